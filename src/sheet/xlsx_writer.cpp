/*
 * Writes an .xlsx workbook with libxlsxwriter into a temporary file beside the target, and renames
 * it over the target only in finish(). Impl holds the workbook, the current sheet, a cache of
 * styles paired with their library formats, the lower-cased sheet names already used, and the
 * first error. Once an error is recorded or the workbook is gone, every call returns without
 * effect. Cell writes pass through usable(), which checks the place and adds a "Sheet1" when no
 * sheet exists yet, then through check(), which turns a library error into a message with the
 * 1-based row and column. Any failure in finish() or the destructor deletes the temporary file.
 */
#include "xlsx_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace yb {

struct XlsxWriter::Impl {
    QString path;
    QString temp_path;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    // The position in this vector is the index style() returns; the formats come from
    // workbook_add_format and are never freed here.
    std::vector<std::pair<CellStyle, lxw_format*>> styles;
    // Kept lower-cased, so names that differ only in case count as duplicates.
    QSet<QString> sheet_names;
    QString error;

    // Also true once finish() or discard() has cleared the workbook, so no call reaches a closed
    // workbook.
    bool failed() const { return !error.isEmpty() || !workbook; }

    // Only the first message is kept; later failures, often caused by the first, cannot hide it.
    void fail(const QString& message) {
        if (error.isEmpty())
            error = message;
    }

    // Records a failed cell write with the cell's place.
    void check(lxw_error e, int row, int col) {
        if (e == LXW_NO_ERROR)
            return;
        fail(QStringLiteral("写入第 %1 行第 %2 列失败: %3")
                 .arg(row + 1)
                 .arg(col + 1)
                 .arg(QString::fromUtf8(lxw_strerror(e))));
    }

    bool usable(int row, int col) {
        if (failed())
            return false;
        // The bounds are tested before any sheet is created, so an out-of-range first write fails
        // without adding "Sheet1".
        if (row < 0 || col < 0 || row >= LXW_ROW_MAX || col >= LXW_COL_MAX) {
            fail(QStringLiteral("单元格位置超出范围: 第 %1 行第 %2 列").arg(row + 1).arg(col + 1));
            return false;
        }
        if (!sheet)
            add_sheet(QStringLiteral("Sheet1"));
        return sheet != nullptr;
    }

    // An index outside the cache, including the default -1, gives null, which the library treats
    // as no format.
    lxw_format* format(int index) const {
        return index >= 0 && size_t(index) < styles.size() ? styles[size_t(index)].second : nullptr;
    }

    // Example: "Q1/Q2" becomes "Q1Q2"; a second "sheet1" after "Sheet1" becomes "sheet1 (2)", then
    // "sheet1 (3)", and so on.
    void add_sheet(const QString& wanted) {
        QString name;
        for (const QChar c : wanted)
            if (!QStringLiteral("[]:*?/\\").contains(c))
                name += c;
        // The name is cut first and trimmed afterwards, so the result can be shorter than the
        // maximum.
        name = name.left(LXW_SHEETNAME_MAX).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("Sheet");
        const QString base = name;
        for (int n = 2; sheet_names.contains(name.toLower()); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            // The base is shortened to leave room for the suffix, e.g. a 31-character name with "
            // (2)" keeps its first 27 characters.
            name = base.left(LXW_SHEETNAME_MAX - int(suffix.size())) + suffix;
        }
        sheet_names.insert(name.toLower());
        sheet = workbook_add_worksheet(workbook, name.toUtf8().constData());
        // The sheet stays null here, so usable() returns false for every later write.
        if (!sheet)
            fail(QStringLiteral("无法建立工作表 ") + name);
    }

    // Safe to call twice, because both the workbook and the path are cleared; after a successful
    // finish() the path is already empty, so nothing is removed.
    void discard() {
        if (workbook) {
            // Closing is the library's only way to free a workbook; the file it writes is
            // the temporary one, removed right after.
            workbook_close(workbook);
            workbook = nullptr;
        }
        if (!temp_path.isEmpty())
            QFile::remove(temp_path);
        temp_path.clear();
    }
};

XlsxWriter::XlsxWriter(QString path)
    : d(std::make_unique<Impl>()) {
    d->path = std::move(path);
    const QFileInfo target(d->path);
    // The temporary file lies beside the target, so the final rename stays on one file system.
    QTemporaryFile temp(target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() +
                                                      QStringLiteral(".XXXXXX.part")));
    // Without this the file would vanish when temp goes out of scope, before the library writes to
    // that name.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        d->fail(QStringLiteral("无法在文件夹 ") + QDir::toNativeSeparators(target.absolutePath()) +
                QStringLiteral(" 中写入文件: ") + temp.errorString());
        return;
    }
    d->temp_path = temp.fileName();
    // Closed so the library can open and write the file by its name.
    temp.close();
    d->workbook = workbook_new(QFile::encodeName(d->temp_path).constData());
    if (!d->workbook)
        d->fail(QStringLiteral("无法建立 Excel 工作簿"));
}

XlsxWriter::~XlsxWriter() {
    d->discard();
}

bool XlsxWriter::ok() const {
    return !d->failed();
}

QString XlsxWriter::error() const {
    return d->error;
}

void XlsxWriter::add_sheet(const QString& name) {
    if (!d->failed())
        d->add_sheet(name);
}

// The search runs before the failure test, so a known style keeps its index even after an error; a
// new style after a failure gets -1, which format() maps to no format.
int XlsxWriter::style(const CellStyle& s) {
    for (size_t i = 0; i < d->styles.size(); ++i)
        if (d->styles[i].first == s)
            return int(i);
    if (d->failed())
        return -1;
    lxw_format* f = workbook_add_format(d->workbook);
    if (!s.font_name.isEmpty())
        format_set_font_name(f, s.font_name.toUtf8().constData());
    // The size is always set, so the default of 11 points applies even when no font is named.
    format_set_font_size(f, s.font_size);
    if (s.bold)
        format_set_bold(f);
    switch (s.align) {
    case CellStyle::Align::general:
        break;
    case CellStyle::Align::left:
        format_set_align(f, LXW_ALIGN_LEFT);
        break;
    case CellStyle::Align::center:
        format_set_align(f, LXW_ALIGN_CENTER);
        break;
    case CellStyle::Align::right:
        format_set_align(f, LXW_ALIGN_RIGHT);
        break;
    }
    // Vertical centring is set by a separate call that combines with the horizontal alignment
    // above.
    if (s.vcenter)
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (s.border) {
        format_set_border(f, LXW_BORDER_THIN);
        format_set_border_color(f, LXW_COLOR_BLACK);
    }
    if (s.wrap)
        format_set_text_wrap(f);
    if (!s.number_format.isEmpty())
        format_set_num_format(f, s.number_format.toUtf8().constData());
    d->styles.emplace_back(s, f);
    return int(d->styles.size() - 1);
}

void XlsxWriter::write_text(int row, int col, const QString& text, int style) {
    if (!d->usable(row, col))
        return;
    d->check(worksheet_write_string(d->sheet, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(),
                                    d->format(style)),
             row, col);
}

void XlsxWriter::write_number(int row, int col, double value, int style) {
    if (!d->usable(row, col))
        return;
    d->check(worksheet_write_number(d->sheet, lxw_row_t(row), lxw_col_t(col), value, d->format(style)), row,
             col);
}

void XlsxWriter::write_date(int row, int col, const QDate& date, int style) {
    write_date_time(row, col, QDateTime(date, QTime(0, 0)), style);
}

void XlsxWriter::write_date_time(int row, int col, const QDateTime& t, int style) {
    if (!d->usable(row, col))
        return;
    // Midnight counts as a date without a time.
    const bool has_time = t.time().msecsSinceStartOfDay() != 0;
    // Example: a date in 1899 is written as the text "1899-12-31" instead of a date serial.
    if (!t.isValid() || t.date().year() < 1900 || t.date().year() > 9999) {
        write_text(
            row, col,
            t.toString(has_time ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : QStringLiteral("yyyy-MM-dd")),
            style);
        return;
    }
    // A date needs a number format to show as one.
    CellStyle s =
        style >= 0 && size_t(style) < d->styles.size() ? d->styles[size_t(style)].first : CellStyle{};
    if (s.number_format.isEmpty()) {
        // Without a style, a plain cell has no format at all, so vertical centring is dropped to
        // make the date differ from it only in its number format.
        if (style < 0)
            s.vcenter = false;
        s.number_format = has_time ? QStringLiteral("yyyy-mm-dd hh:mm:ss") : QStringLiteral("yyyy-mm-dd");
        style = this->style(s);
    }
    lxw_datetime dt{t.date().year(), t.date().month(),  t.date().day(),
                    t.time().hour(), t.time().minute(), t.time().second() + t.time().msec() / 1000.0};
    d->check(worksheet_write_datetime(d->sheet, lxw_row_t(row), lxw_col_t(col), &dt, d->format(style)), row,
             col);
}

void XlsxWriter::write_blank(int row, int col, int style) {
    if (!d->usable(row, col))
        return;
    d->check(worksheet_write_blank(d->sheet, lxw_row_t(row), lxw_col_t(col), d->format(style)), row, col);
}

void XlsxWriter::set_column_width(int first, int last, double width) {
    // Only the larger column is checked against the limits; an error is reported at the first
    // column.
    if (!d->usable(0, qMax(first, last)))
        return;
    d->check(worksheet_set_column(d->sheet, lxw_col_t(first), lxw_col_t(last), width, nullptr), 0, first);
}

void XlsxWriter::set_row_height(int row, double height) {
    if (!d->usable(row, 0))
        return;
    d->check(worksheet_set_row(d->sheet, lxw_row_t(row), height, nullptr), row, 0);
}

void XlsxWriter::freeze_panes(int rows, int cols) {
    if (!d->usable(rows, cols))
        return;
    // The library's return value is not checked here.
    worksheet_freeze_panes(d->sheet, lxw_row_t(rows), lxw_col_t(cols));
}

// Steps run in order: add a sheet if none exists, close the workbook to write the file, set
// permissions, rename. A second call after success finds the workbook null and reports "无法建立 Excel
// 工作簿".
bool XlsxWriter::finish(QString* error) {
    auto give_up = [&] {
        d->discard();
        if (error)
            *error = d->error;
        return false;
    };
    if (d->failed()) {
        // fail() keeps any earlier message, so this text appears only when no reason was recorded.
        d->fail(QStringLiteral("无法建立 Excel 工作簿"));
        return give_up();
    }
    if (!d->sheet)
        d->add_sheet(QStringLiteral("Sheet1"));
    const lxw_error e = workbook_close(d->workbook);
    // Cleared whether or not closing succeeded, since closing has freed the workbook and discard()
    // must not close it again.
    d->workbook = nullptr;
    if (e != LXW_NO_ERROR) {
        d->fail(QStringLiteral("写入 Excel 文件失败: ") + QString::fromUtf8(lxw_strerror(e)));
        return give_up();
    }
    // A temporary file is private to its owner; the finished workbook is an ordinary file.
    QFile::setPermissions(d->temp_path,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Until this rename succeeds the target is untouched; on failure give_up() removes the
    // temporary file.
    if (std::rename(QFile::encodeName(d->temp_path).constData(), QFile::encodeName(d->path).constData()) !=
        0) {
        d->fail(QStringLiteral("无法保存文件 ") + QDir::toNativeSeparators(d->path) + QStringLiteral(": ") +
                QString::fromLocal8Bit(std::strerror(errno)));
        return give_up();
    }
    // The temporary name no longer exists after the rename, so the destructor has nothing to
    // remove.
    d->temp_path.clear();
    return true;
}

// Caption and data differ only in font size; date adds a number format to data. vcenter keeps its
// default of true, so every cell is centred both ways and framed.
TableStyles add_table_styles(XlsxWriter& w) {
    CellStyle caption;
    caption.font_name = QStringLiteral("宋体");
    caption.font_size = 11;
    caption.align = CellStyle::Align::center;
    caption.border = true;
    CellStyle data = caption;
    data.font_size = 9;
    CellStyle date = data;
    date.number_format = QStringLiteral("yyyy-mm-dd");
    TableStyles styles;
    styles.caption = w.style(caption);
    styles.data = w.style(data);
    styles.date = w.style(date);
    return styles;
}

} // namespace yb
