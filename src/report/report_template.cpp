/*
 * Turns an XML report template into a ReportTemplate. parse_report_template requires a <report>
 * root and reads its page attributes. It then walks the root's children: <param>, <query> and
 * <source> are collected as names or text, and every other element goes to read_block, which fills
 * one ReportBlock per known element name. The attribute helpers supply fallbacks, so a missing or
 * unparsable attribute never fails the parse on its own. The first reader error ends the walk and
 * is reported with its line number.
 */
#include "report_template.h"

#include <QXmlStreamReader>

namespace yb {

namespace {

double number_attr(const QXmlStreamAttributes& a, const char* name, double fallback) {
    const QString v = a.value(QLatin1String(name)).toString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : fallback;
}

// Unlike number_attr, an attribute that is present but empty returns the empty string, not
// `fallback`.
QString text_attr(const QXmlStreamAttributes& a, const char* name, const QString& fallback = {}) {
    return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString() : fallback;
}

// Case-insensitive: only "1", "true" and "yes" count, so "on", "2" or an absent attribute give
// false.
bool bool_attr(const QXmlStreamAttributes& a, const char* name) {
    const QString v = a.value(QLatin1String(name)).toString().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

// Items are not trimmed: columns="a, b" gives "a" and " b".
QStringList list_attr(const QXmlStreamAttributes& a, const char* name) {
    const QString v = text_attr(a, name);
    return v.isEmpty() ? QStringList() : v.split(QLatin1Char(','));
}

// Reads the rest of an element whose content is text, with its whitespace trimmed line by line.
QString element_text(QXmlStreamReader& x) {
    // IncludeChildElements keeps the text of nested elements but drops their tags.
    const QString t = x.readElementText(QXmlStreamReader::IncludeChildElements);
    QStringList lines = t.split(QLatin1Char('\n'));
    for (QString& l : lines)
        l = l.trimmed();
    // Only leading and trailing blank lines go; inner blank lines stay, so "\n  a\n\n  b\n"
    // becomes "a\n\nb".
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

bool read_block(QXmlStreamReader& x, ReportBlock* b) {
    const QString name = x.name().toString();
    const QXmlStreamAttributes a = x.attributes();
    // These common attributes are read for every kind, including kinds that do not use them.
    b->align = text_attr(a, "align");
    b->size = number_attr(a, "size", 0);
    b->bold = bool_attr(a, "bold");
    b->query = text_attr(a, "query");
    b->height = number_attr(a, "height", 0);
    using K = ReportBlock::Kind;
    if (name == QLatin1String("title") || name == QLatin1String("heading") || name == QLatin1String("text")) {
        b->kind = name == QLatin1String("title")     ? K::Title
                  : name == QLatin1String("heading") ? K::Heading
                                                     : K::Text;
        // Reading the text consumes the end tag, so the caller's next readNextStartElement
        // continues at the next sibling.
        b->text = element_text(x);
        return true;
    }
    if (name == QLatin1String("spacer")) {
        b->kind = K::Spacer;
        // Any content of the element is discarded.
        x.skipCurrentElement();
        return true;
    }
    if (name == QLatin1String("pagebreak")) {
        b->kind = K::PageBreak;
        x.skipCurrentElement();
        return true;
    }
    if (name == QLatin1String("image")) {
        b->kind = K::Image;
        b->src = text_attr(a, "src");
        x.skipCurrentElement();
        return true;
    }
    if (name == QLatin1String("chart")) {
        b->kind = K::Chart;
        b->chart_type = text_attr(a, "type", QStringLiteral("bar"));
        b->label_field = text_attr(a, "label");
        b->value_field = text_attr(a, "value");
        b->color_field = text_attr(a, "color");
        b->axis_min = number_attr(a, "min", 0);
        b->axis_max = number_attr(a, "max", 0);
        b->text = text_attr(a, "title");
        // An absent, zero or negative height gives the chart a height of 70.
        if (b->height <= 0)
            b->height = 70;
        x.skipCurrentElement();
        return true;
    }
    if (name == QLatin1String("fields")) {
        b->kind = K::Fields;
        // Zero or negative gives 1, and fractions truncate, so 2.7 gives 2.
        b->columns = qMax(1, int(number_attr(a, "columns", 2)));
        // Returns false at </fields>, consuming it. It also returns false on a reader error, which
        // the caller then sees through hasError.
        while (x.readNextStartElement()) {
            if (x.name() != QLatin1String("field")) {
                x.raiseError(QStringLiteral("<fields> holds only <field>"));
                // The error set by raiseError makes the caller stop and report this message with a
                // line number.
                return false;
            }
            const QString label = x.attributes().value(QLatin1String("label")).toString();
            b->fields.append({label, element_text(x)});
        }
        return true;
    }
    if (name == QLatin1String("table")) {
        b->kind = K::Table;
        b->group = text_attr(a, "group");
        b->totals_label = text_attr(a, "totals");
        b->empty_text = text_attr(a, "empty");
        while (x.readNextStartElement()) {
            if (x.name() != QLatin1String("column")) {
                x.raiseError(QStringLiteral("<table> holds only <column>"));
                return false;
            }
            const QXmlStreamAttributes c = x.attributes();
            ReportColumn col;
            col.field = text_attr(c, "field");
            // A column without a title is headed by its field name.
            col.title = text_attr(c, "title", col.field);
            col.width = number_attr(c, "width", 1);
            col.align = text_attr(c, "align");
            // Absent gives -1; a fractional value truncates.
            col.decimals = int(number_attr(c, "decimals", -1));
            col.total = bool_attr(c, "total");
            col.text = element_text(x);
            b->table_columns << col;
        }
        return true;
    }
    if (name == QLatin1String("pivot")) {
        b->kind = K::Pivot;
        b->row_field = text_attr(a, "row");
        b->row_title = text_attr(a, "row-title");
        // The default label is the row field in braces, so row="name" gives "{name}". An explicit
        // row-label="" stays empty.
        b->row_label = text_attr(a, "row-label", QLatin1Char('{') + b->row_field + QLatin1Char('}'));
        b->column_field = text_attr(a, "column");
        b->column_values = list_attr(a, "columns");
        b->column_titles = list_attr(a, "titles");
        b->empty_text = text_attr(a, "empty");
        b->skip_empty = bool_attr(a, "skip-empty");
        b->cell = element_text(x);
        return true;
    }
    // An unknown element stops the whole parse instead of being skipped.
    x.raiseError(QStringLiteral("unknown element <%1>").arg(name));
    return false;
}

} // namespace

bool parse_report_template(const QByteArray& xml, ReportTemplate* out, QString* error) {
    QXmlStreamReader x(xml);
    ReportTemplate t;
    // The first element must be <report>; anything before it or a different name fails here.
    if (!x.readNextStartElement() || x.name() != QLatin1String("report")) {
        if (error)
            *error = QStringLiteral("报表模板格式错误: 缺少 <report>");
        return false;
    }
    const QXmlStreamAttributes a = x.attributes();
    t.title = text_attr(a, "title");
    t.landscape = text_attr(a, "orientation") == QLatin1String("landscape");
    // Margin defaults to 15 and font size to 10 when the attribute is absent or not numeric.
    t.margin_mm = number_attr(a, "margin", 15);
    t.font_size = number_attr(a, "font-size", 10);
    // Assigned only when present, so an absent footer leaves ReportTemplate's own value in place.
    if (a.hasAttribute(QLatin1String("footer")))
        t.footer = text_attr(a, "footer");
    while (x.readNextStartElement()) {
        // Blocks keep document order, and declarations may appear anywhere among them.
        if (x.name() == QLatin1String("param")) {
            t.params << x.attributes().value(QLatin1String("name")).toString();
            x.skipCurrentElement();
        } else if (x.name() == QLatin1String("query")) {
            const QString name = x.attributes().value(QLatin1String("name")).toString();
            t.queries.append({name, element_text(x)});
        } else if (x.name() == QLatin1String("source")) {
            t.sources << x.attributes().value(QLatin1String("name")).toString();
            x.skipCurrentElement();
        } else {
            ReportBlock b;
            // The partly filled block is dropped, and hasError below reports the cause.
            if (!read_block(x, &b))
                break;
            t.blocks << b;
        }
    }
    // This also catches malformed XML found by readNextStartElement, which ends the loop the same
    // way.
    if (x.hasError()) {
        if (error)
            *error =
                QStringLiteral("报表模板格式错误 (第 %1 行): %2").arg(x.lineNumber()).arg(x.errorString());
        return false;
    }
    *out = t;
    // `out` is assigned only on success, so it is left untouched on any failure.
    return true;
}

} // namespace yb
