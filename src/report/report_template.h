#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace yb {

/// A column of a table block.
struct ReportColumn {
    QString field; ///< value of the row's field, or...
    QString text;  ///< ...a cell template such as "{cname} {w:1}g"
    QString title;
    double width = 1;   ///< share of the table's width
    QString align;      ///< left, center, right (numbers default to right)
    int decimals = -1;  ///< round half away from zero to this many places; -1: as the database gives it
    bool total = false; ///< summed in the totals row
};

/// One block of a report's body, drawn top to bottom.
struct ReportBlock {
    enum class Kind { Title, Heading, Text, Fields, Table, Pivot, Chart, Image, Spacer, PageBreak };
    Kind kind = Kind::Text;

    QString text;    ///< title, heading and text: the text template
    QString query;   ///< table, pivot, chart, fields: the query they read
    QString align;   ///< text alignment
    double size = 0; ///< font size in points; 0 for the block kind's default
    bool bold = false;
    double height = 0; ///< chart, image, spacer: height in millimetres

    // Fields: label/value pairs laid out in `columns` columns.
    QList<QPair<QString, QString>> fields;
    int columns = 2;

    // Table.
    QList<ReportColumn> table_columns;
    QString group;        ///< a group heading row each time this template's text changes
    QString totals_label; ///< non-empty: a totals row with this label in the first column
    QString empty_text;   ///< shown instead of the table when the query has no rows

    // Pivot (cross table): one row per distinct row key, one column per column value.
    QString row_field;
    QString row_title;
    QString row_label; ///< template of a row's first cell
    QString column_field;
    QStringList column_values; ///< fixed column order; empty: in order of appearance
    QStringList column_titles; ///< titles for column_values; defaults to the values
    QString cell;              ///< template of one line of a cell; the lines of a cell are joined
    bool skip_empty = false;   ///< leave out fixed columns that have no lines at all

    // Chart.
    QString chart_type; ///< bar or pie
    QString label_field;
    QString value_field;
    QString color_field; ///< optional colour per row (name or #rrggbb)
    double axis_min = 0;
    double axis_max = 0; ///< 0: from the data

    // Image.
    QString src; ///< relative to the program folder
};

/// A report template: parameters, named read-only queries and the body.
struct ReportTemplate {
    QString title;
    bool landscape = false;
    double margin_mm = 15;
    double font_size = 10;
    QStringList params;
    QList<QPair<QString, QString>> queries; ///< name, SQL with :param placeholders
    /// Data sources of the program (report_sources.h) whose row sets the report reads by name.
    QStringList sources;
    QList<ReportBlock> blocks;
    QString footer = QStringLiteral("第 {page} 页  共 {pages} 页");
};

/// Parses a template file's text. On error returns false with a message naming the line.
bool parse_report_template(const QByteArray& xml, ReportTemplate* out, QString* error);

} // namespace yb
