/*
 * Writes a grid's headers and rows to a file in one of five formats listed in a format table,
 * whose order drives the file-dialog filter, extension matching and the fallback format. Excel
 * files go through XlsxWriter with a bold header row and numeric cells written as numbers; text,
 * CSV, HTML and RTF are built as bytes in memory and written through QSaveFile. Cells flagged as
 * numbers are right-aligned in the Excel, HTML and RTF output.
 */
#include "grid_file.h"

#include "xlsx_writer.h"

#include <QFileInfo>
#include <QSaveFile>

namespace yb {

namespace {

// The number of decimals a number's text shows (so that the spreadsheet shows it alike).
int decimals_of(const QString& text) {
    // Counts characters after the first dot: "12.50" has its dot at 2 of 5 characters, giving 2
    // and later the format "0.00"; "7" gives 0 and "0".
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : int(text.size() - dot - 1);
}

bool write_xlsx(const GridTable& g, const QString& path, QString* error) {
    XlsxWriter w(path);
    w.add_sheet(QStringLiteral("Sheet1"));
    CellStyle head_style;
    head_style.bold = true;
    head_style.align = CellStyle::Align::center;
    head_style.border = true;
    CellStyle text_style;
    text_style.border = true;
    const int head = w.style(head_style);
    const int text = w.style(text_style);
    for (int c = 0; c < g.headers.size(); ++c) {
        w.write_text(0, c, g.headers[c], head);
        // Width follows the header's length: a 3-character header gets the minimum 8, a
        // 10-character one 22.
        w.set_column_width(c, c, qMax(8.0, g.headers[c].size() * 2.2));
    }
    for (int r = 0; r < g.rows.size(); ++r)
        for (int c = 0; c < g.rows[r].size(); ++c) {
            const GridCell& cell = g.rows[r][c];
            bool ok = false;
            // A cell flagged as a number whose text does not parse is written as text, so its
            // value is kept.
            const double v = cell.text.toDouble(&ok);
            if (cell.number && ok) {
                const int places = decimals_of(cell.text);
                const QString format = places > 0 ? QStringLiteral("0.") + QString(places, QLatin1Char('0'))
                                                  : QStringLiteral("0");
                CellStyle number_style;
                number_style.align = CellStyle::Align::right;
                number_style.border = true;
                number_style.number_format = format;
                // Row r + 1 because row 0 holds the headers; a style is requested per number cell
                // since its format depends on that cell's text.
                w.write_number(r + 1, c, v, w.style(number_style));
            } else if (cell.text.isEmpty()) {
                w.write_blank(r + 1, c, text);
            } else {
                w.write_text(r + 1, c, cell.text, text);
            }
        }
    w.freeze_panes(1, 0);
    return w.finish(error);
}

QString csv_field(const QString& s) {
    // Only fields with a comma, quote or line break are quoted; inner quotes are doubled, so a"b
    // becomes "a""b".
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
        !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString txt_field(QString s) {
    // A tab or line break inside a cell would start another column or row.
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Headers and rows share one line builder, each line ending in CRLF; the bytes start with the
// UTF-8 byte order mark followed by the UTF-8 text.
QByteArray delimited(const GridTable& g, QChar sep, QString (*field)(QString)) {
    QString out;
    auto line = [&](const QStringList& cells) {
        QStringList f;
        for (const QString& c : cells)
            f << field(c);
        out += f.join(sep) + QStringLiteral("\r\n");
    };
    line(g.headers);
    for (const auto& r : g.rows) {
        QStringList cells;
        for (const GridCell& c : r)
            cells << c.text;
        line(cells);
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

QByteArray html(const GridTable& g) {
    QString out =
        QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title></title></head>\n"
                       "<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<tr>");
    for (const QString& h : g.headers)
        out += QStringLiteral("<th>") + h.toHtmlEscaped() + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\n");
    for (const auto& r : g.rows) {
        out += QStringLiteral("<tr>");
        for (const GridCell& c : r)
            out += (c.number ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) +
                   c.text.toHtmlEscaped() + QStringLiteral("</td>");
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body></html>\n");
    return out.toUtf8();
}

// RTF text: control characters escaped, everything beyond ASCII as \uN? (N a signed 16-bit
// code unit; characters beyond the BMP as their two surrogates).
QString rtf_text(const QString& s) {
    QString out;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        // Backslash and braces would otherwise be read as RTF syntax; other control characters
        // become spaces.
        if (u == '\\' || u == '{' || u == '}')
            out += QLatin1Char('\\') + QString(c);
        else if (u == '\n')
            out += QStringLiteral("\\line ");
        else if (u < 0x20)
            out += QLatin1Char(' ');
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}

QByteArray rtf(const GridTable& g) {
    const int columns = int(g.headers.size());
    const int width = 1600; // twips per column
    QString row_def = QStringLiteral("\\trowd\\trgaph70");
    for (int c = 1; c <= columns; ++c)
        row_def += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1")
                       .arg(c * width);
    QString out =
        QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}"
                       "\\uc1\\f0\\fs20\n");
    auto line = [&](const QList<GridCell>& cells, bool bold) {
        out += row_def + QLatin1Char('\n');
        // Number cells are right-aligned with \qr; header cells are wrapped in a bold group.
        for (const GridCell& c : cells)
            out += QStringLiteral("\\pard\\intbl") +
                   (c.number ? QStringLiteral("\\qr ") : QStringLiteral(" ")) +
                   (bold ? QStringLiteral("{\\b ") + rtf_text(c.text) + QLatin1Char('}') : rtf_text(c.text)) +
                   QStringLiteral("\\cell\n");
        out += QStringLiteral("\\row\n");
    };
    QList<GridCell> head;
    // Headers become non-number cells so they can share the row builder.
    for (const QString& h : g.headers)
        head << GridCell{h, false};
    line(head, true);
    for (const auto& r : g.rows)
        line(r, false);
    out += QStringLiteral("\\pard\n}\n");
    return out.toLatin1(); // pure ASCII by construction
}

} // namespace

const QList<GridFileFormat>& grid_file_formats() {
    // Order matters: it is the order of the dialog's filters, the first matching extension wins in
    // grid_file_type, and the first entry is grid_file_format's fallback.
    static const QList<GridFileFormat> f{
        {GridFileType::xlsx, QStringLiteral("Excel 文档 (*.xlsx)"), QStringLiteral(".xlsx")},
        {GridFileType::txt, QStringLiteral("Text files (*.txt)"), QStringLiteral(".txt")},
        {GridFileType::csv, QStringLiteral("Comma separated values (*.csv)"), QStringLiteral(".csv")},
        {GridFileType::htm, QStringLiteral("HTML file (*.htm)"), QStringLiteral(".htm")},
        {GridFileType::rtf, QStringLiteral("Word 文档 (*.rtf)"), QStringLiteral(".rtf")},
    };
    return f;
}

QString grid_file_filter() {
    QStringList f;
    for (const GridFileFormat& g : grid_file_formats())
        f << g.filter;
    // Qt's file dialogs separate filters with ";;".
    return f.join(QStringLiteral(";;"));
}

std::optional<GridFileType> grid_file_type(const QString& path) {
    for (const GridFileFormat& g : grid_file_formats())
        if (path.endsWith(g.extension, Qt::CaseInsensitive))
            return g.type;
    // A path with none of the five extensions gives no type, leaving the choice to the caller.
    return std::nullopt;
}

const GridFileFormat& grid_file_format(GridFileType type) {
    for (const GridFileFormat& g : grid_file_formats())
        if (g.type == type)
            return g;
    return grid_file_formats().first();
}

bool write_grid_file(const GridTable& grid, const QString& path, GridFileType type, QString* error) {
    if (type == GridFileType::xlsx)
        return write_xlsx(grid, path, error);
    QByteArray bytes;
    switch (type) {
    case GridFileType::txt:
        bytes = delimited(grid, QLatin1Char('\t'), &txt_field);
        break;
    case GridFileType::csv:
        bytes = delimited(grid, QLatin1Char(','), [](QString s) { return csv_field(s); });
        break;
    case GridFileType::htm:
        bytes = html(grid);
        break;
    case GridFileType::rtf:
    case GridFileType::xlsx:
        bytes = rtf(grid);
        break;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        // The message names only the file, not its folder, followed by the device's error text.
        if (error)
            *error = QStringLiteral("无法写入文件 ") + QFileInfo(path).fileName() + QStringLiteral(": ") +
                     f.errorString();
        return false;
    }
    return true;
}

} // namespace yb
