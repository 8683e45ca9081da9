/*
 * Lays out and paints a report template on a paged device. Layout walks the template's blocks in
 * order and measures each one with the device's font metrics. For every page it records drawing
 * closures with their positions. Only after all blocks are placed, when the page count is known,
 * does run replay each page's closures and draw the footer with page numbers. Positions are device
 * units, and mm() converts millimetres through the device's logical dpi. ensure() starts a new
 * page when content would pass the body height, which leaves out a footer band.
 */
#include "report_render.h"

#include "decimal_text.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QtMath>

#include <cmath>

#include <functional>

namespace yb {

namespace {

using Op = std::function<void(QPainter&, int page, int pages)>;

const QColor k_border(0x80, 0x80, 0x80);
const QColor k_header_fill(0xE3, 0xEB, 0xF3);
const QColor k_group_fill(0xF3, 0xF3, 0xF3);
const QColor k_heading_line(0x3A, 0x6E, 0xA5);
// How much of what follows a heading must fit on its page (a table header and two rows).
constexpr double k_keep_with_heading_mm = 24;

// An empty or unknown value gives the fallback, which each block kind picks for itself.
Qt::Alignment alignment(const QString& align, Qt::Alignment fallback) {
    if (align == QLatin1String("left"))
        return Qt::AlignLeft;
    if (align == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (align == QLatin1String("right"))
        return Qt::AlignRight;
    return fallback;
}

// Table cells use this test to decide whether a cell is right-aligned by default.
bool looks_numeric(const QString& s) {
    return DecimalText::parse(s).has_value();
}

// Checks the four fixed names first, then any name Qt knows, and falls back to the palette by row.
// The palette repeats every ten rows, so row 12 with no colour gets palette[2].
QColor color_of(const QString& name, int index) {
    static const QColor palette[] = {QColor(0x4E, 0x79, 0xA7), QColor(0xF2, 0x8E, 0x2B),
                                     QColor(0x59, 0xA1, 0x4F), QColor(0xE1, 0x57, 0x59),
                                     QColor(0x76, 0xB7, 0xB2), QColor(0xED, 0xC9, 0x48),
                                     QColor(0xB0, 0x7A, 0xA1), QColor(0xFF, 0x9D, 0xA7),
                                     QColor(0x9C, 0x75, 0x5F), QColor(0xBA, 0xB0, 0xAC)};
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("green"))
        return QColor(0x3C, 0xA5, 0x4A);
    if (n == QLatin1String("red"))
        return QColor(0xD9, 0x45, 0x3B);
    if (n == QLatin1String("grey") || n == QLatin1String("gray"))
        return QColor(0xA0, 0xA0, 0xA0);
    if (n == QLatin1String("white"))
        return Qt::white;
    if (!n.isEmpty() && QColor::isValidColorName(n))
        return QColor::fromString(n);
    return palette[index % 10];
}

// Lays blocks out page by page; painting happens afterwards, when the page count is known.
class Layout {
public:
    // Keeps references to the template and the data, so both must outlive run. Layout starts with
    // one empty page.
    Layout(QPagedPaintDevice* dev, const ReportTemplate& t, const ReportData& d, QString images)
        : m_dev(dev)
        , m_t(t)
        , m_d(d)
        , m_images(std::move(images)) {
        // Device units per millimetre, taken from the vertical dpi and used for horizontal sizes
        // too.
        m_mm = dev->logicalDpiY() / 25.4;
        m_width = dev->width();
        const QFontMetricsF fm(report_font(8), dev);
        // The footer band is two lines of 8-point text, and the body gets the rest of the page.
        m_footer_h = fm.height() * 2;
        m_body_h = dev->height() - m_footer_h;
        m_pages.emplace_back();
    }

    int run(QPainter& p) {
        for (const ReportBlock& b : m_t.blocks)
            place(b);
        const int pages = int(m_pages.size());
        for (int i = 0; i < pages; ++i) {
            // The device starts on its first page, so newPage is called only between pages.
            if (i > 0)
                m_dev->newPage();
            for (const Op& op : m_pages[i])
                op(p, i + 1, pages);
            if (!m_t.footer.isEmpty()) {
                p.setFont(report_font(8));
                p.setPen(QColor(0x60, 0x60, 0x60));
                // The footer is expanded separately for each page, with that page's number and the
                // total.
                const QString text = expand_template(m_t.footer, m_d, nullptr, -1, i + 1, pages);
                p.drawText(QRectF(0, m_dev->height() - m_footer_h * 0.8, m_width, m_footer_h * 0.8),
                           Qt::AlignHCenter | Qt::AlignBottom, text);
            }
        }
        return pages;
    }

private:
    double mm(double v) const { return v * m_mm; }

    void new_page() {
        m_pages.emplace_back();
        m_y = 0;
    }
    // No break happens at the top of a page, so a block taller than a page is placed on a fresh
    // page and runs over instead of pushing out empty pages.
    void ensure(double h) {
        if (m_y > 0 && m_y + h > m_body_h)
            new_page();
    }
    void add(Op op) { m_pages.back().push_back(std::move(op)); }

    // Empty text is measured as one line, so an empty paragraph still takes a line's height. The
    // 1e6-tall box lets only the width limit wrapping.
    double text_height(const QFont& f, const QString& text, double width) const {
        const QFontMetricsF fm(f, m_dev);
        if (text.isEmpty())
            return fm.height();
        return fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
    }

    void paragraph(const QString& text, const QFont& font, Qt::Alignment align, double gap_after,
                   bool underline) {
        const double h = text_height(font, text, m_width);
        ensure(h + gap_after);
        // The rectangle holds the position at placing time, and the closure copies it for painting
        // later.
        const QRectF r(0, m_y, m_width, h);
        add([=, this](QPainter& p, int, int) {
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(r, int(align) | Qt::TextWordWrap, text);
            if (underline) {
                p.setPen(QPen(k_heading_line, mm(0.4)));
                p.drawLine(QPointF(r.left(), r.bottom() + mm(0.8)), QPointF(r.right(), r.bottom() + mm(0.8)));
            }
        });
        m_y += h + gap_after;
    }

    void place(const ReportBlock& b) {
        using K = ReportBlock::Kind;
        const double base = m_t.font_size;
        switch (b.kind) {
        case K::Title:
            paragraph(expand_template(b.text, m_d), report_font(b.size > 0 ? b.size : base + 7, true),
                      alignment(b.align, Qt::AlignHCenter), mm(4), false);
            break;
        case K::Heading: {
            // 2 mm goes before a heading, except at the top of a page.
            m_y += m_y > 0 ? mm(2) : 0;
            // A heading never stays alone at the foot of a page: room for it and the start of
            // what it heads (a table's header and first rows), or it goes to the next page.
            const QFont f = report_font(b.size > 0 ? b.size : base + 2, true);
            // A heading 6 mm tall needs 6 + 3 + 24 = 33 mm left on the page, or it starts the next
            // page.
            ensure(text_height(f, expand_template(b.text, m_d), m_width) + mm(3) +
                   mm(k_keep_with_heading_mm));
            paragraph(expand_template(b.text, m_d), report_font(b.size > 0 ? b.size : base + 2, true),
                      alignment(b.align, Qt::AlignLeft), mm(3), true);
            break;
        }
        case K::Text:
            // A text block with a query fills its undotted fields from that query's first row.
            paragraph(expand_template(b.text, m_d, rows(b), rows(b) ? 0 : -1),
                      report_font(b.size > 0 ? b.size : base, b.bold), alignment(b.align, Qt::AlignLeft),
                      mm(1.5), false);
            break;
        case K::Spacer:
            // A spacer defaults to 4 mm. It can pass the body height, and then the next block's
            // ensure breaks the page.
            m_y += mm(b.height > 0 ? b.height : 4);
            break;
        case K::PageBreak:
            // The break happens even on an empty page, so two page breaks in a row leave a blank
            // page.
            new_page();
            break;
        case K::Fields:
            fields(b);
            break;
        case K::Table:
            table(b);
            break;
        case K::Pivot:
            pivot(b);
            break;
        case K::Chart:
            chart(b);
            break;
        case K::Image:
            image(b);
            break;
        }
    }

    const ReportRows* rows(const ReportBlock& b) const {
        auto it = m_d.queries.find(b.query);
        return it == m_d.queries.end() ? nullptr : &it.value();
    }

    // Lays the fields out as a grid of `columns` cells per line: a bold label with "：" and its
    // value wrapped in the rest of the cell. Each line is as tall as its tallest value. b.columns
    // is both the divisor of the cell width and the loop step, so it is expected to be at least 1.
    void fields(const ReportBlock& b) {
        const QFont label_font = report_font(b.size > 0 ? b.size : m_t.font_size, true);
        const QFont value_font = report_font(b.size > 0 ? b.size : m_t.font_size);
        const int cols = b.columns;
        const double cell_w = m_width / cols;
        const ReportRows* r = rows(b);
        for (int i = 0; i < b.fields.size(); i += cols) {
            double h = 0;
            QList<QPair<QString, QString>> line;
            for (int c = 0; c < cols && i + c < b.fields.size(); ++c) {
                const auto& f = b.fields[i + c];
                const QString value = expand_template(f.second, m_d, r, r ? 0 : -1);
                line.append({f.first + QStringLiteral("："), value});
                const QFontMetricsF fm(label_font, m_dev);
                const double label_w = fm.horizontalAdvance(f.first + QStringLiteral("：")) + mm(1);
                h = qMax(h, text_height(value_font, value, cell_w - label_w - mm(2)));
            }
            ensure(h + mm(1));
            const double y = m_y;
            add([=, this](QPainter& p, int, int) {
                for (int c = 0; c < line.size(); ++c) {
                    const double x = c * cell_w;
                    p.setFont(label_font);
                    p.setPen(QColor(0x30, 0x30, 0x30));
                    // The label width is measured again at paint time, with the same font and the
                    // painter's device.
                    const QFontMetricsF fm(label_font, p.device());
                    const double label_w = fm.horizontalAdvance(line[c].first) + mm(1);
                    p.drawText(QRectF(x, y, label_w, h), Qt::AlignLeft | Qt::AlignTop, line[c].first);
                    p.setFont(value_font);
                    p.setPen(Qt::black);
                    p.drawText(QRectF(x + label_w, y, cell_w - label_w - mm(2), h),
                               Qt::AlignLeft | Qt::TextWordWrap, line[c].second);
                }
            });
            m_y += h + mm(1);
        }
        m_y += mm(1.5);
    }

    struct Cell {
        QString text;
        Qt::Alignment align;
    };

    // Draws one row of cells with borders; `fill` paints the background when valid.
    void row(const QList<Cell>& cells, const QList<double>& widths, const QFont& font, QColor fill,
             double h) {
        // The row's top is recorded now. An invalid QColor means no background is painted.
        const double y = m_y;
        add([=, this](QPainter& p, int, int) {
            double x = 0;
            p.setFont(font);
            for (int i = 0; i < cells.size(); ++i) {
                const QRectF r(x, y, widths[i], h);
                if (fill.isValid())
                    p.fillRect(r, fill);
                p.setPen(QPen(k_border, mm(0.15)));
                p.drawRect(r);
                p.setPen(Qt::black);
                // Text sits 1 mm in from the sides and 0.6 mm from the top and bottom. row_height
                // matches this by measuring at width − 2 mm and adding 1.2 mm.
                p.drawText(r.adjusted(mm(1), mm(0.6), -mm(1), -mm(0.6)),
                           int(cells[i].align) | Qt::AlignVCenter | Qt::TextWordWrap, cells[i].text);
                x += widths[i];
            }
        });
        m_y += h;
    }

    double row_height(const QList<Cell>& cells, const QList<double>& widths, const QFont& font) const {
        double h = 0;
        for (int i = 0; i < cells.size(); ++i)
            h = qMax(h, text_height(font, cells[i].text, widths[i] - mm(2)));
        return h + mm(1.2);
    }

    // Places rows, repeating the header at the top of every new page.
    void rows_with_header(const QList<Cell>& header, const QList<QList<Cell>>& body, const QList<int>& kinds,
                          const QList<double>& widths, const QFont& font, const QFont& header_font) {
        const double hh = row_height(header, widths, header_font);
        auto put_header = [&] { row(header, widths, header_font, k_header_fill, hh); };
        // The header and the first body row are kept on the same page.
        ensure(hh + (body.isEmpty() ? 0 : row_height(body.first(), widths, font)));
        put_header();
        for (int i = 0; i < body.size(); ++i) {
            // Kinds: 0 is data in the regular font; 1 (group) and 2 (totals) use the bold font.
            // Only group rows get the grey fill.
            const QFont& f = kinds[i] == 0 ? font : header_font;
            const double h = row_height(body[i], widths, f);
            // A row that would pass the body starts a new page with the header repeated. A row
            // taller than a whole page still runs over.
            if (m_y + h > m_body_h) {
                new_page();
                put_header();
            }
            row(body[i], widths, f, kinds[i] == 1 ? k_group_fill : QColor(), h);
        }
        m_y += mm(3);
    }

    void table(const ReportBlock& b) {
        const ReportRows* r = rows(b);
        // Tables default to one point below the template's base size.
        const QFont font = report_font(b.size > 0 ? b.size : m_t.font_size - 1);
        const QFont bold = report_font(b.size > 0 ? b.size : m_t.font_size - 1, true);
        // With no query or no rows, only the optional empty_text is placed, and no header is
        // drawn.
        if (!r || r->rows.isEmpty()) {
            if (!b.empty_text.isEmpty())
                paragraph(b.empty_text, font, Qt::AlignLeft, mm(2), false);
            return;
        }
        double total_w = 0;
        for (const ReportColumn& c : b.table_columns)
            total_w += c.width;
        QList<double> widths;
        QList<Cell> header;
        for (const ReportColumn& c : b.table_columns) {
            // Widths are shares of the body width: column widths 2, 1, 1 on a 180-unit body give
            // 90, 45 and 45.
            widths << m_width * c.width / total_w;
            header << Cell{c.title, Qt::AlignHCenter};
        }
        QList<QList<Cell>> body;
        QList<int> kinds; // 0 data, 1 group, 2 totals
        QList<std::optional<DecimalText>> sums(b.table_columns.size());
        QString last_group;
        for (int i = 0; i < r->rows.size(); ++i) {
            if (!b.group.isEmpty()) {
                const QString g = expand_template(b.group, m_d, r, i);
                // A group row goes in whenever the expanded group text differs from the previous
                // row's, so unsorted rows repeat a group.
                if (i == 0 || g != last_group) {
                    QList<Cell> gr;
                    gr << Cell{g, Qt::AlignLeft};
                    for (int c = 1; c < b.table_columns.size(); ++c)
                        gr << Cell{QString(), Qt::AlignLeft};
                    body << gr;
                    kinds << 1;
                    last_group = g;
                }
            }
            QList<Cell> cells;
            for (int c = 0; c < b.table_columns.size(); ++c) {
                const ReportColumn& col = b.table_columns[c];
                // A column with a text template is expanded for the row; otherwise it shows the
                // field's value.
                QString v = col.text.isEmpty() ? r->text(i, col.field) : expand_template(col.text, m_d, r, i);
                if (col.decimals >= 0)
                    v = round_text(v, col.decimals);
                if (col.total) {
                    // Sums use the raw field value, not the rounded text shown, and skip values
                    // that are not decimal. A column with no number shows no total.
                    const auto d = DecimalText::parse(r->text(i, col.field));
                    if (d)
                        sums[c] = sums[c] ? *sums[c] + *d : *d;
                }
                cells << Cell{v, alignment(col.align, looks_numeric(v) ? Qt::AlignRight : Qt::AlignLeft)};
            }
            body << cells;
            kinds << 0;
        }
        if (!b.totals_label.isEmpty()) {
            QList<Cell> t;
            for (int c = 0; c < b.table_columns.size(); ++c) {
                const ReportColumn& col = b.table_columns[c];
                QString v;
                if (c == 0)
                    v = b.totals_label;
                else if (col.total && sums[c])
                    v = col.decimals >= 0 ? sums[c]->rounded(col.decimals) : sums[c]->shortest();
                // The first column always holds the label and never a sum.
                t << Cell{v, c == 0 ? Qt::AlignLeft : Qt::AlignRight};
            }
            body << t;
            kinds << 2;
        }
        rows_with_header(header, body, kinds, widths, font, bold);
    }

    // Builds a cross table. Rows are keyed by row_field in order of first appearance. Columns are
    // keyed by column_field in first appearance, or fixed by column_values. All cell lines for one
    // row and column pair are joined with newlines.
    void pivot(const ReportBlock& b) {
        const ReportRows* r = rows(b);
        const QFont font = report_font(b.size > 0 ? b.size : m_t.font_size - 1);
        const QFont bold = report_font(b.size > 0 ? b.size : m_t.font_size - 1, true);
        if (!r || r->rows.isEmpty()) {
            if (!b.empty_text.isEmpty())
                paragraph(b.empty_text, font, Qt::AlignLeft, mm(2), false);
            return;
        }
        QStringList row_keys, row_labels, col_keys = b.column_values;
        QStringList titles = b.column_titles;
        const bool fixed_columns = !col_keys.isEmpty();
        // The unit separator 0x1f joins the two keys, so different pairs stay apart as long as no
        // key contains that character.
        QHash<QString, QStringList> cells; // "row\x1fcol" -> lines
        for (int i = 0; i < r->rows.size(); ++i) {
            const QString rk = r->text(i, b.row_field);
            const QString ck = r->text(i, b.column_field);
            if (!row_keys.contains(rk)) {
                row_keys << rk;
                // A row's label is expanded from the first data row with that key.
                row_labels << expand_template(b.row_label, m_d, r, i);
            }
            // With fixed columns, values missing from the list are still collected in `cells` but
            // never shown.
            if (!fixed_columns && !col_keys.contains(ck))
                col_keys << ck;
            const QString line = expand_template(b.cell, m_d, r, i);
            // Empty expansions are not stored, which lets skip_empty drop a column with no text at
            // all.
            if (!line.isEmpty())
                cells[rk + QChar(0x1f) + ck] << line;
        }
        if (b.skip_empty) {
            QStringList kept, kept_titles;
            for (int c = 0; c < col_keys.size(); ++c) {
                bool any = false;
                for (const QString& rk : row_keys)
                    any = any || cells.contains(rk + QChar(0x1f) + col_keys[c]);
                if (any) {
                    kept << col_keys[c];
                    // Titles are picked by the column's original index, so they stay matched to
                    // their keys after columns are dropped.
                    kept_titles << (c < b.column_titles.size() ? b.column_titles[c] : col_keys[c]);
                }
            }
            col_keys = kept;
            titles = kept_titles;
        }
        QList<double> widths;
        // The label column takes 10% of the width and the others share the rest; with five columns
        // each gets 18%.
        const double first_w = m_width * 0.1;
        widths << first_w;
        for (int c = 0; c < col_keys.size(); ++c)
            widths << (m_width - first_w) / col_keys.size();
        QList<Cell> header;
        header << Cell{b.row_title, Qt::AlignHCenter};
        for (int c = 0; c < col_keys.size(); ++c)
            header << Cell{c < titles.size() ? titles[c] : col_keys[c], Qt::AlignHCenter};
        QList<QList<Cell>> body;
        QList<int> kinds;
        for (int i = 0; i < row_keys.size(); ++i) {
            QList<Cell> line;
            line << Cell{row_labels[i], Qt::AlignHCenter};
            for (const QString& ck : col_keys)
                line << Cell{cells.value(row_keys[i] + QChar(0x1f) + ck).join(QLatin1Char('\n')),
                             Qt::AlignLeft};
            body << line;
            kinds << 0;
        }
        rows_with_header(header, body, kinds, widths, font, bold);
    }

    void chart(const ReportBlock& b) {
        const ReportRows* r = rows(b);
        const double h = mm(b.height);
        ensure(h + mm(3));
        QList<QString> labels;
        QList<QString> value_labels;
        QList<double> values;
        QList<QColor> colors;
        if (r)
            for (int i = 0; i < r->rows.size(); ++i) {
                labels << r->text(i, b.label_field);
                const QString v = r->text(i, b.value_field);
                value_labels << round_text(v, 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
                // A value that is not a number plots as 0.
                values << v.toDouble();
                colors << color_of(b.color_field.isEmpty() ? QString() : r->text(i, b.color_field), i);
            }
        const QRectF area(0, m_y, m_width, h);
        const QString title = expand_template(b.text, m_d);
        const double base = m_t.font_size;
        const bool pie = b.chart_type == QLatin1String("pie");
        const double axis_min = b.axis_min, axis_max = b.axis_max;
        // The unit is copied into the closure, which paints after layout has finished.
        const double unit = m_mm;
        add([=, this](QPainter& p, int, int) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            QRectF plot = area;
            if (!title.isEmpty()) {
                p.setFont(report_font(base, true));
                const double th = QFontMetricsF(p.font(), p.device()).height() * 1.4;
                p.drawText(QRectF(area.left(), area.top(), area.width(), th),
                           Qt::AlignHCenter | Qt::AlignVCenter, title);
                plot.setTop(area.top() + th);
            }
            p.setFont(report_font(base - 2));
            const QFontMetricsF fm(p.font(), p.device());
            if (values.isEmpty()) {
                p.drawText(plot, Qt::AlignCenter, QStringLiteral("（无数据）"));
            } else if (pie) {
                double total = 0;
                for (double v : values)
                    total += qMax(0.0, v);
                // Negative values count as zero. The diameter is the smaller of the plot height
                // and 45% of its width, less 4 mm.
                const double d = qMin(plot.height(), plot.width() * 0.45) - unit * 4;
                const QRectF circle(plot.left() + unit * 6, plot.top() + (plot.height() - d) / 2, d, d);
                double angle = 90 * 16;
                for (int i = 0; i < values.size(); ++i) {
                    // Angles are in sixteenths of a degree and start at the top. A negative span
                    // turns clockwise, so a 25% share spans −1440.
                    const double span = total > 0 ? -qMax(0.0, values[i]) / total * 360 * 16 : 0;
                    p.setBrush(colors[i]);
                    p.setPen(QPen(Qt::white, unit * 0.3));
                    p.drawPie(circle, int(angle), int(span));
                    angle += span;
                }
                double ly = circle.top();
                // The legend is one column starting 10 mm right of the circle, one line per value.
                const double lx = circle.right() + unit * 10;
                for (int i = 0; i < values.size(); ++i) {
                    p.setBrush(colors[i]);
                    p.setPen(QPen(k_border, unit * 0.15));
                    p.drawRect(QRectF(lx, ly + fm.height() * 0.2, fm.height() * 0.7, fm.height() * 0.7));
                    p.setPen(Qt::black);
                    p.drawText(QPointF(lx + fm.height(), ly + fm.ascent()), labels[i]);
                    ly += fm.height() * 1.3;
                }
            } else {
                double lo = axis_min, hi = axis_max;
                // The template's range is used only when its max is above its min. Otherwise lo is
                // the smaller of 0 and the lowest value, and hi is the highest value times 1.1, or
                // lo + 1 when that is not above lo.
                if (hi <= lo) {
                    lo = qMin(0.0, *std::min_element(values.begin(), values.end()));
                    hi = *std::max_element(values.begin(), values.end());
                    hi = hi <= lo ? lo + 1 : hi * 1.1;
                }
                // Four steps of 1, 2 or 5 times a power of ten, so the axis reads round numbers.
                const double raw = (hi - lo) / 4;
                // With lo 0 and hi 100, raw is 25, the magnitude 10 and the step 25, so hi stays
                // 100. With hi 110 the step is 50 and hi becomes 200.
                const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
                double step = magnitude;
                for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
                    if (f * magnitude >= raw) {
                        step = f * magnitude;
                        break;
                    }
                // Only a range taken from the data is rounded up to four whole steps; the
                // template's range is kept as given.
                if (axis_max <= axis_min)
                    hi = lo + step * 4;
                const double label_h = fm.height() * 1.3;
                // The axis labels get room for five digits plus 2 mm.
                const double axis_w = fm.horizontalAdvance(QStringLiteral("00000")) + unit * 2;
                const QRectF bars(plot.left() + axis_w, plot.top() + fm.height(), plot.width() - axis_w,
                                  plot.height() - label_h - fm.height());
                p.setPen(QPen(k_border, unit * 0.2));
                p.drawLine(bars.bottomLeft(), bars.bottomRight());
                p.drawLine(bars.bottomLeft(), bars.topLeft());
                for (int k = 0; k <= 4; ++k) {
                    const double v = lo + (hi - lo) * k / 4;
                    const double y = bars.bottom() - bars.height() * k / 4;
                    p.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), unit * 0.1));
                    if (k > 0)
                        p.drawLine(QPointF(bars.left(), y), QPointF(bars.right(), y));
                    p.setPen(Qt::black);
                    p.drawText(QRectF(plot.left(), y - fm.height() / 2, axis_w - unit, fm.height()),
                               Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'g', 6));
                }
                const double slot = bars.width() / values.size();
                for (int i = 0; i < values.size(); ++i) {
                    // Values are clamped into the range, so bars never leave the plot.
                    const double v = qBound(lo, values[i], hi);
                    const double top = bars.bottom() - bars.height() * (v - lo) / (hi - lo);
                    // Each bar is 60% of its slot and centred in it.
                    const QRectF bar(bars.left() + slot * i + slot * 0.2, top, slot * 0.6,
                                     bars.bottom() - top);
                    p.fillRect(bar, colors[i]);
                    p.setPen(Qt::black);
                    p.drawText(QRectF(bar.left() - slot * 0.2, top - fm.height(), slot, fm.height()),
                               Qt::AlignHCenter | Qt::AlignBottom, value_labels[i]);
                    p.drawText(QRectF(bars.left() + slot * i, bars.bottom() + unit, slot, label_h),
                               Qt::AlignHCenter | Qt::AlignTop, labels[i]);
                }
            }
            p.restore();
        });
        m_y += h + mm(3);
    }

    void image(const ReportBlock& b) {
        // The path is the image folder and src joined as they are. An image that cannot be read
        // places nothing and takes no space.
        const QImage img(m_images + b.src);
        if (img.isNull())
            return;
        const double h = mm(b.height > 0 ? b.height : 20);
        // The width follows the image's aspect at the given height (20 mm by default) and is
        // capped at the body width. A capped image is squeezed, because its height is kept.
        const double w = qMin(m_width, h * img.width() / qMax(1, img.height()));
        ensure(h + mm(2));
        const QRectF r((m_width - w) / 2, m_y, w, h);
        add([=, this](QPainter& p, int, int) { p.drawImage(r, img); });
        m_y += h + mm(2);
    }

    QPagedPaintDevice* m_dev;
    const ReportTemplate& m_t;
    const ReportData& m_d;
    QString m_images;
    double m_mm = 1;
    double m_width = 0;
    double m_body_h = 0;
    double m_footer_h = 0;
    double m_y = 0;
    // One list of drawing closures per page; back() is the page being filled.
    std::vector<std::vector<Op>> m_pages;
};

} // namespace

QFont report_font(double point_size, bool bold) {
    QFont f;
    // The families are tried in order for the glyphs.
    f.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    f.setPointSizeF(point_size);
    f.setBold(bold);
    return f;
}

// An A4 page with the same margin in millimetres on every side; painting coordinates and the
// device's width and height then refer to the area inside the margins.
void setup_report_page(QPagedPaintDevice* device, const ReportTemplate& t) {
    const QPageLayout layout(
        QPageSize(QPageSize::A4), t.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(t.margin_mm, t.margin_mm, t.margin_mm, t.margin_mm), QPageLayout::Millimeter);
    device->setPageLayout(layout);
}

// The painter must already be active on `device`, whose page layout was set before the painter
// began.
int paint_report(QPainter& painter, QPagedPaintDevice* device, const ReportTemplate& t, const ReportData& d,
                 const QString& image_folder) {
    Layout layout(device, t, d, image_folder);
    return layout.run(painter);
}

} // namespace yb
