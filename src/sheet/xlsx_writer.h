#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

namespace yb {

/// How a cell looks: type, alignment, frame and number format.
struct CellStyle {
    enum class Align { general, left, center, right };

    QString font_name;     ///< empty: the workbook's default font
    double font_size = 11; ///< points
    bool bold = false;
    Align align = Align::general;
    bool vcenter = true;   ///< centred vertically
    bool border = false;   ///< thin black lines around the cell
    bool wrap = false;     ///< wrap long text
    QString number_format; ///< e.g. "yyyy-mm-dd", "0.00"; empty: General

    bool operator==(const CellStyle&) const = default;
};

/// Writes an Office Open XML workbook (.xlsx). Cells are text, numbers or dates; each may carry a
/// style. The workbook is written to a temporary file beside the target and renamed over it only
/// when it is complete, so a failure never leaves half a file (and never harms an older one).
///
///     XlsxWriter w(path);
///     w.add_sheet("儿童");
///     const int head = w.style({.font_size = 11, .align = CellStyle::Align::center});
///     w.write_text(0, 0, "学号", head);
///     if (!w.finish(&error)) ...
///
/// Rows and columns count from 0. The first failure is kept; later calls do nothing and
/// finish() reports it.
class XlsxWriter {
public:
    explicit XlsxWriter(QString path);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    /// Adds a sheet and makes it the one written to. Characters a sheet name cannot carry
    /// ([ ] : * ? / \) are dropped and the name is cut to 31 characters.
    void add_sheet(const QString& name);
    /// The index of a style for the write calls (the same style gives the same index).
    int style(const CellStyle& s);

    void write_text(int row, int col, const QString& text, int style = -1);
    void write_number(int row, int col, double value, int style = -1);
    /// A date cell; a style without a number format shows it as yyyy-mm-dd. Dates before 1900
    /// are written as text (the format has no serial for them).
    void write_date(int row, int col, const QDate& date, int style = -1);
    void write_date_time(int row, int col, const QDateTime& t, int style = -1);
    /// An empty cell that still shows its style (frame, background).
    void write_blank(int row, int col, int style);

    /// Width of columns first..last in characters of the default font.
    void set_column_width(int first, int last, double width);
    /// Height of a row in points.
    void set_row_height(int row, double height);
    /// Keeps `rows` rows and `cols` columns in view while scrolling.
    void freeze_panes(int rows, int cols);

    /// Writes the workbook and renames it over the target. False with `error` (in Chinese)
    /// when anything failed; the target is then untouched.
    [[nodiscard]] bool finish(QString* error = nullptr);

    bool ok() const;
    QString error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

/// The styles of a plain table export: captions in 11-point 宋体, data in 9-point, dates shown as
/// yyyy-mm-dd; every cell centred and framed with thin lines.
struct TableStyles {
    int caption = -1;
    int data = -1;
    int date = -1;
};
TableStyles add_table_styles(XlsxWriter& w);

} // namespace yb
