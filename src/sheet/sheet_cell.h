#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace yb {

/// One cell of a sheet as it was read: its kind and its value.
struct SheetCell {
    enum class Kind {
        empty,   ///< a cell element without a value (a formatted empty cell)
        text,    ///< a shared, inline or formula string
        number,  ///< a number without a date format
        date,    ///< a number with a date format, or an ISO date cell
        boolean, ///< TRUE / FALSE
        error,   ///< a formula error such as #N/A
    };
    Kind kind = Kind::empty;
    QString text;        ///< text, error and boolean cells: the text as stored
    double number = 0;   ///< number and date cells: the stored number (the serial of a date)
    QDateTime date_time; ///< date cells: the date and time (no time zone)

    /// The cell as a person reads it: text as stored, a number in its shortest form
    /// (2021001, 13800138000, 3.3), a date as yyyy-MM-dd (with " hh:mm:ss" when it has a time),
    /// TRUE/FALSE, the error code; empty for an empty cell.
    QString display() const;
    /// Whether display() is empty after trimming blanks.
    bool blank() const;
};

/// A number as text in its shortest form, read to the 15 significant digits a spreadsheet
/// keeps: 2021001, 13800138000, 0.1, 3.3 (never 2.021001e+06 or 3.3000000000000003).
QString sheet_number_text(double value);

/// The day a spreadsheet serial stands for (fractions give the time of day). In the 1900 system
/// serial 1 is 1900-01-01 and the serial 60 of the non-existent 1900-02-29 gives nothing; in the
/// 1904 system serial 0 is 1904-01-01. Nothing for serials outside 1900/1904 to 9999.
std::optional<QDateTime> sheet_serial_date(double serial, bool date1904 = false);
/// The serial of a day in the 1900 system.
double sheet_date_serial(const QDateTime& t);

/// Whether a number format code shows a date (y, d or a month m outside a time), once quoted
/// text, escapes, colours and locale tags are left out. Time-only formats are not dates.
bool is_date_format(const QString& code);
/// Whether a built-in number format id is a date format (14–17, 22, and the East Asian dates
/// 27–31, 36, 50–54, 57, 58).
bool is_builtin_date_format(int id);

/// The cells of one sheet, rows and columns counted from 0.
class SheetData {
public:
    using Row = std::map<int, SheetCell>;

    /// Stores `cell` at (row, col), replacing what was there.
    void set(int row, int col, SheetCell cell);
    /// The cell at (row, col); nullptr when the sheet has no cell element there.
    const SheetCell* cell(int row, int col) const;
    /// The display text of (row, col); empty when there is no cell.
    QString display(int row, int col) const;

    /// The first row holding a cell that is not blank; -1 for a sheet without one.
    int first_used_row() const;
    /// The last row holding any cell element, formatted empty cells included; -1 when none.
    int last_used_row() const;
    /// The cells of a row; an empty row when it has none.
    const Row& row(int row) const;
    const std::map<int, Row>& rows() const { return m_rows; }
    qsizetype cell_count() const { return m_cells; }

private:
    std::map<int, Row> m_rows;
    qsizetype m_cells = 0;
};

/// Where an import finds its columns: for each of `captions`, the sheet column in `row` whose
/// text (trimmed) is that caption; the first such column wins, a caption not there is left out.
/// Keys are indices into `captions`.
QHash<int, int> caption_columns(const SheetData& sheet, int row, const QStringList& captions);
/// A cell's text as an import reads it: a date as yyyy-MM-dd, anything else as it is shown,
/// trimmed; empty without a cell.
QString import_text(const SheetCell* cell);

} // namespace yb
