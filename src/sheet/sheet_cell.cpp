/*
 * Turns stored spreadsheet values into the text and dates a reader sees, and keeps a sheet's cells
 * in sparse ordered maps. sheet_number_text formats numbers. sheet_serial_date turns serials into
 * dates and sheet_date_serial turns dates back into serials. is_date_format and
 * is_builtin_date_format decide whether a number is shown as a date. SheetData keeps row → column
 * → cell maps with a running count of distinct cells, which set() keeps up to date as the class's
 * only mutator. caption_columns and import_text read a filled SheetData for an import.
 */
#include "sheet_cell.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace yb {

namespace {

// Counting from 1899-12-30 puts serial 61 on 1900-03-01. Earlier serials count from 1899-12-31
// instead, because the 1900 system counts a 1900-02-29.
const QDate k_epoch1900(1899, 12, 30); // serial 0 of the 1900 system from 1900-03-01 on
const QDate k_epoch1904(1904, 1, 1);
constexpr qint64 k_ms_per_day = 86400000;
constexpr double k_last_serial = 2958465; // 9999-12-31 in the 1900 system

} // namespace

QString sheet_number_text(double value) {
    // Infinities and NaN skip the 15-digit rounding and print as QString gives them.
    if (!std::isfinite(value))
        return QString::number(value);
    // A spreadsheet shows 15 significant digits; the binary remainder beyond them (0.1 + 0.2
    // stored as 0.30000000000000004) is not what the user typed.
    const double shown = QString::number(value, 'g', 15).toDouble();
    // 'f' with shortest precision never uses an exponent, so 13800138000 stays whole. The round
    // trip above makes 0.30000000000000004 read back as 0.3 before printing.
    QString text = QString::number(shown, 'f', QLocale::FloatingPointShortest);
    // Negative zero prints as "-0" and is shown as plain 0.
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

std::optional<QDateTime> sheet_serial_date(double serial, bool date1904) {
    // The extra day past k_last_serial lets times on 9999-12-31 through. The year check below
    // drops anything that lands in year 10000.
    if (!std::isfinite(serial) || serial < 0 || serial > k_last_serial + 1)
        return std::nullopt;
    qint64 days = qint64(std::floor(serial));
    qint64 ms = qRound64((serial - double(days)) * double(k_ms_per_day));
    // A fraction within half a millisecond of 1 rounds to a full day. That day is carried into the
    // date so the time stays below 24:00.
    if (ms >= k_ms_per_day) {
        ++days;
        ms -= k_ms_per_day;
    }
    QDate d;
    if (date1904) {
        d = k_epoch1904.addDays(days);
    } else {
        // Serial 60 is 1900-02-29, a day that never was; serials below 1 are times of "day 0".
        if (days < 1 || days == 60)
            return std::nullopt;
        // Serial 59 gives 1899-12-31 + 59 = 1900-02-28, and serial 61 gives 1899-12-30 + 61 =
        // 1900-03-01.
        d = days < 60 ? QDate(1899, 12, 31).addDays(days) : k_epoch1900.addDays(days);
    }
    if (!d.isValid() || d.year() > 9999)
        return std::nullopt;
    // Marked UTC so the wall-clock time is kept with no local-zone conversion.
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

double sheet_date_serial(const QDateTime& t) {
    const QDate d = t.date();
    // Inverse of the 1900 branch above: 1900-01-01 gives 1 and 1900-03-01 gives 61. The time adds
    // the fraction of a day, so 12:00 adds 0.5.
    const qint64 days = d < QDate(1900, 3, 1) ? QDate(1899, 12, 31).daysTo(d) : k_epoch1900.daysTo(d);
    return double(days) + double(t.time().msecsSinceStartOfDay()) / double(k_ms_per_day);
}

bool is_builtin_date_format(int id) {
    static constexpr int dates[] = {14, 15, 16, 17, 22, 27, 28, 29, 30, 31, 36, 50, 51, 52, 53, 54, 57, 58};
    return std::find(std::begin(dates), std::end(dates), id) != std::end(dates);
}

bool is_date_format(const QString& code) {
    // Collects the lower-cased characters of the first section left after quoted text, escapes and
    // bracketed tags are skipped.
    QString tokens;
    bool elapsed_time = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) { // quoted text: "年", "月"
            // An unclosed quote ends the scan, keeping only what came before it.
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                break;
            i = end;
            continue;
        }
        if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // The following character is skipped too, so "\d" or "*y" gives no date letter.
            ++i; // an escaped character, a space as wide as one, a fill character
            continue;
        }
        if (c == QLatin1Char('[')) { // colours, conditions, locales; [h] [mm] [ss] are elapsed times
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // A tag counts as elapsed time only when all its characters are the same h, m or s, so
            // [mm] qualifies but [red] does not.
            if (!inner.isEmpty() && inner.count(inner[0]) == inner.size() &&
                (inner[0] == QLatin1Char('h') || inner[0] == QLatin1Char('m') ||
                 inner[0] == QLatin1Char('s')))
                elapsed_time = true;
            i = end;
            continue;
        }
        if (c == QLatin1Char(';')) // only the first section decides
            break;
        tokens += c.toLower();
    }
    tokens.remove(QStringLiteral("general"));
    // "am/pm" holds an m that would otherwise read as a month.
    tokens.remove(QStringLiteral("am/pm"));
    tokens.remove(QStringLiteral("a/p"));
    // Any y or d makes a date even beside a time, so "yyyy-mm-dd hh:mm" is a date.
    if (tokens.contains(QLatin1Char('y')) || tokens.contains(QLatin1Char('d')))
        return true;
    const bool time = elapsed_time || tokens.contains(QLatin1Char('h')) || tokens.contains(QLatin1Char('s'));
    // A lone m is a month only without h, s or an elapsed tag, so "hh:mm" and "[h]:mm" are not
    // dates.
    return tokens.contains(QLatin1Char('m')) && !time;
}

QString SheetCell::display() const {
    switch (kind) {
    case Kind::empty:
        return {};
    case Kind::number:
        return sheet_number_text(number);
    case Kind::date:
        // A date at exactly midnight shows without its time part.
        return date_time.time().msecsSinceStartOfDay() == 0
                   ? date_time.date().toString(QStringLiteral("yyyy-MM-dd"))
                   : date_time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case Kind::text:
    case Kind::boolean:
    case Kind::error:
        return text;
    }
    return {};
}

bool SheetCell::blank() const {
    return display().trimmed().isEmpty();
}

void SheetData::set(int row, int col, SheetCell cell) {
    Row& r = m_rows[row];
    // The count grows only when (row, col) was empty, so replacing a cell leaves cell_count
    // unchanged.
    if (r.find(col) == r.end())
        ++m_cells;
    r[col] = std::move(cell);
}

const SheetCell* SheetData::cell(int row, int col) const {
    const auto r = m_rows.find(row);
    if (r == m_rows.end())
        return nullptr;
    const auto c = r->second.find(col);
    return c == r->second.end() ? nullptr : &c->second;
}

QString SheetData::display(int row, int col) const {
    const SheetCell* c = cell(row, col);
    return c ? c->display() : QString();
}

int SheetData::first_used_row() const {
    // Rows are visited in ascending order. Rows whose cells are all empty or whitespace are passed
    // over.
    for (const auto& [index, cells] : m_rows)
        for (const auto& [col, c] : cells)
            if (!c.blank())
                return index;
    return -1;
}

int SheetData::last_used_row() const {
    // Unlike first_used_row, blank cells count here, so a row of formatted empty cells can be the
    // last used row.
    for (auto r = m_rows.rbegin(); r != m_rows.rend(); ++r)
        if (!r->second.empty())
            return r->first;
    return -1;
}

const SheetData::Row& SheetData::row(int row) const {
    // A missing row returns a shared static empty row, so callers can iterate without a null
    // check.
    static const Row empty;
    const auto r = m_rows.find(row);
    return r == m_rows.end() ? empty : r->second;
}

QHash<int, int> caption_columns(const SheetData& sheet, int row, const QStringList& captions) {
    QHash<int, int> found;
    if (row < 0)
        return found;
    // Columns come in ascending order and each caption is taken once, so with repeated headings
    // the leftmost column wins. Two equal captions both map to the same column.
    for (const auto& [col, cell] : sheet.row(row)) {
        const QString text = cell.display().trimmed();
        for (int c = 0; c < captions.size(); ++c)
            if (captions[c] == text && !found.contains(c))
                found.insert(c, col);
    }
    return found;
}

QString import_text(const SheetCell* cell) {
    // A date drops its time here, so 2021-05-01 08:30:00 imports as 2021-05-01.
    if (cell && cell->kind == SheetCell::Kind::date)
        return cell->date_time.date().toString(QStringLiteral("yyyy-MM-dd"));
    if (cell)
        return cell->display().trimmed();
    return {};
}

} // namespace yb
