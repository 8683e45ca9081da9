/*
 * Moves children between the child_baseinfo table and .xlsx files, with child_sheet_columns()
 * giving each column's field, caption, byte limit and date flag. Export writes a caption row and
 * then one row per record. Import runs in two passes. check_children_sheet matches captions to
 * columns, then validates and normalises every row into a ChildImportPlan without touching the
 * database. import_children writes that plan in one transaction, updating children whose 学号
 * already exists and inserting the rest. import_children_file chains reading the first sheet, the
 * check and the import, and stops at the first refusal.
 */
#include "children_sheet.h"

#include "children.h"
#include "gbk.h"
#include "xlsx_reader.h"
#include "xlsx_writer.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

namespace yb {

namespace {

// Column widths of the export, in characters, by column of child_sheet_columns().
constexpr double k_widths[19] = {12, 10, 10, 6, 12, 12, 12, 10, 10, 6, 10, 10, 10, 14, 14, 30, 20, 20, 20};

// Indices into child_sheet_columns() of the four columns every row must fill; import_children also
// relies on 学号 being index 0 when it looks up existing children.
enum Required { col_bh = 0, col_name = 1, col_class = 2, col_sex = 3 };

// Builds a refusal naming the row number the spreadsheet shows, the caption and the value as
// typed. For example, row 5 with 性别 "M" gives "检查EXCEL文件第5行: 性别 [M] 应为 男 或 女".
QString row_refusal(int sheet_row, const QString& caption, const QString& value, const QString& reason) {
    return QStringLiteral("检查EXCEL文件第") + QString::number(sheet_row) + QStringLiteral("行: ") + caption +
           QStringLiteral(" [") + value + QStringLiteral("] ") + reason;
}

} // namespace

// ---------------------------------------------------------------------------------------- export

QList<QSqlRecord> fetch_records(Sql& sql, const ListQuery& query) {
    QList<QSqlRecord> out;
    QSqlQuery q = sql.query(query.statement, query.binds);
    // Rows are collected only while the Sql reports no error, so a failing query gives an empty
    // list rather than an error.
    while (sql.ok() && q.next())
        out << q.record();
    return out;
}

ChildExportResult export_children(const QList<QSqlRecord>& children, const QString& path) {
    const auto& columns = child_sheet_columns();
    XlsxWriter w(path);
    w.add_sheet(QStringLiteral("在校学生"));
    const TableStyles styles = add_table_styles(w);

    for (int c = 0; c < int(columns.size()); ++c) {
        w.write_text(0, c, columns[size_t(c)].caption, styles.caption);
        w.set_column_width(c, c, k_widths[c]);
    }
    // Row 0 holds the captions, and children start at row 1; the frozen pane set below keeps the
    // caption row in view while scrolling.
    w.set_row_height(0, 20);
    int row = 1;
    for (const QSqlRecord& child : children) {
        for (int c = 0; c < int(columns.size()); ++c) {
            const ChildColumn& col = columns[size_t(c)];
            const QVariant v = child.value(col.field);
            // A null or empty value still gets a styled blank cell so the frame lines stay
            // unbroken; a date column's blank keeps the date style.
            if (v.isNull() || v.toString().isEmpty()) {
                w.write_blank(row, c, col.date ? styles.date : styles.data);
            } else if (col.date) {
                const QDate d = v.toDate();
                // A date column whose value does not convert to a valid QDate is written as its
                // text rather than dropped.
                if (d.isValid())
                    w.write_date(row, c, d, styles.date);
                else
                    w.write_text(row, c, v.toString(), styles.data);
            } else {
                w.write_text(row, c, v.toString(), styles.data);
            }
        }
        ++row;
    }
    w.freeze_panes(1, 0);
    ChildExportResult r;
    r.ok = w.finish(&r.error);
    // The row count is reported only when finish succeeded; on failure the error text is whatever
    // the writer filled in.
    r.rows = r.ok ? int(children.size()) : 0;
    return r;
}

// ---------------------------------------------------------------------------------------- import

ChildImportCheck check_children_sheet(const SheetData& sheet) {
    // Anchored, so "12a", an empty text and an 11-digit number all fail. It is static so the
    // pattern is built once.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,10}$"));
    const auto& columns = child_sheet_columns();
    ChildImportCheck check;
    ChildImportPlan& plan = check.plan;

    // The captions: the first used row; the first column carrying a caption wins.
    const int caption_row = sheet.first_used_row();
    QStringList captions;
    for (const ChildColumn& col : columns)
        captions << col.caption;
    // column of child_sheet_columns() → column of the sheet
    const QHash<int, int> sheet_col = caption_columns(sheet, caption_row, captions);
    const std::pair<int, const char*> required[] = {
        {col_bh, "学号"}, {col_name, "姓名"}, {col_class, "班级"}, {col_sex, "性别"}};
    for (const auto& [c, name] : required) {
        if (!sheet_col.contains(c)) {
            check.message = QString::fromUtf8(name) + QStringLiteral(" 没有找到，请完善 excel 后再导入");
            return check;
        }
    }
    // plan.columns follows the order of child_sheet_columns(), not the sheet's own order, so row
    // values and the SQL placeholders follow that order too.
    for (int c = 0; c < int(columns.size()); ++c)
        if (sheet_col.contains(c))
            plan.columns << c;

    QHash<QString, int> seen; // number → sheet row that gave it first
    // Every row down to the last used one is checked. A blank row at the end therefore fails the
    // required-value test, which is why that message mentions trailing blank rows.
    for (int r = caption_row + 1; r <= sheet.last_used_row(); ++r) {
        ChildImportPlan::Row row;
        // r counts from 0, while the spreadsheet counts from 1: r 3 is row 4.
        row.sheet_row = r + 1;
        // Keeps the text as typed, because date values in row.values are rewritten below and the
        // message must show the original.
        QStringList raw; // as the sheet shows it, for the messages
        for (const int c : std::as_const(plan.columns)) {
            const QString text = import_text(sheet.cell(r, sheet_col.value(c)));
            raw << text;
            row.values << text;
        }
        // The caption check guarantees the four required columns are in plan.columns, so indexOf
        // never yields -1 here.
        auto value = [&](int column) { return row.values[plan.columns.indexOf(column)]; };
        if (value(col_bh).isEmpty() || value(col_name).isEmpty() || value(col_class).isEmpty() ||
            value(col_sex).isEmpty()) {
            check.message = QStringLiteral("数据不完整 或(学号、姓名、性别、班级)四个必录入项有遗漏, "
                                           "或文件尾部存在空白行(需删除)。\r\n\r\n检查EXCEL文件第") +
                            QString::number(row.sheet_row) + QStringLiteral("行");
            return check;
        }
        // Cells are checked left to right in plan order, and the check returns at the first
        // refusal, so only one problem is reported per attempt.
        for (int i = 0; i < plan.columns.size(); ++i) {
            const ChildColumn& col = columns[size_t(plan.columns[i])];
            QString& v = row.values[i];
            QString reason;
            if (plan.columns[i] == col_bh) {
                if (!digits.match(v).hasMatch()) {
                    reason = QStringLiteral("只能是数字, 最多10位");
                } else if (seen.contains(v)) {
                    reason = QStringLiteral("学号与第") + QString::number(seen.value(v)) +
                             QStringLiteral("行重复");
                } else {
                    seen.insert(v, row.sheet_row);
                }
            } else if (plan.columns[i] == col_sex) {
                if (v != QStringLiteral("男") && v != QStringLiteral("女"))
                    reason = QStringLiteral("应为 男 或 女");
            } else if (col.date) {
                // An empty date is allowed and stays empty. A readable date is normalised, e.g.
                // "2020/3/5" becomes "2020-03-05".
                if (!v.isEmpty()) {
                    const std::optional<QDate> d = parse_child_date(v);
                    if (d)
                        v = d->toString(QStringLiteral("yyyy-MM-dd"));
                    else
                        reason = QStringLiteral("不是有效日期");
                }
            } else if (gbk_length(v) > col.max_bytes) {
                reason = QStringLiteral("超过最大长度:") + QString::number(col.max_bytes);
            }
            if (!reason.isEmpty()) {
                check.message = row_refusal(row.sheet_row, col.caption, raw[i], reason);
                return check;
            }
        }
        plan.rows << row;
    }
    check.ok = true;
    return check;
}

ChildImportResult import_children(Sql& sql, const ChildImportPlan& plan) {
    const auto& columns = child_sheet_columns();
    ChildImportResult result;
    // Clears every count and reports the server's error. The sheet row is named only when one is
    // known; 0 is passed for transaction, lookup and commit errors. Returning through here skips
    // the commit below.
    auto failed = [&](int sheet_row) {
        result.message = QStringLiteral("导入失败, 已全部撤销, 没有导入任何数据。\r\n\r\n") +
                         (sheet_row > 0 ? QStringLiteral("EXCEL文件第") + QString::number(sheet_row) +
                                              QStringLiteral("行: ")
                                        : QString()) +
                         sql.error();
        result.added = result.updated = result.rows = 0;
        return result;
    };

    QString names, values, set;
    // Placeholders are numbered by plan position, not by column index. With columns {0,1,2,3} the
    // insert binds :C0 to :C3, and the update sets BH=:C0 and so on. Field names come only from
    // child_sheet_columns(), never from sheet text.
    for (int i = 0; i < plan.columns.size(); ++i) {
        const QString field = columns[size_t(plan.columns[i])].field;
        const QString holder = QStringLiteral(":C%1").arg(i);
        const QString sep = i == 0 ? QString() : QStringLiteral(", ");
        names += sep + field;
        values += sep + holder;
        set += sep + field + QLatin1Char('=') + holder;
    }
    const QString insert = QStringLiteral("insert into child_baseinfo (") + names +
                           QStringLiteral(") values (") + values + QLatin1Char(')');
    const QString update =
        QStringLiteral("update child_baseinfo set ") + set + QStringLiteral(" where ID=:ID");

    Transaction t(sql);
    if (!t.ok())
        return failed(0);
    QHash<QString, int> existing; // number → ID
    {
        // "for update" locks the existing rows for this transaction, so the number-to-ID map stays
        // valid while rows are written. If a number appears twice in the table, the last ID read
        // wins.
        QSqlQuery q = sql.query(QStringLiteral("select ID, BH from child_baseinfo for update"));
        if (!sql.ok())
            return failed(0);
        while (q.next())
            existing.insert(q.value(1).toString(), q.value(0).toInt());
    }
    // Position of 学号 in the plan; if it were absent, every row would take the insert path with an
    // empty number.
    const int bh_index = int(plan.columns.indexOf(0));
    for (const ChildImportPlan::Row& row : plan.rows) {
        Binds binds;
        for (int i = 0; i < plan.columns.size(); ++i) {
            const bool date = columns[size_t(plan.columns[i])].date;
            const QString& v = row.values[i];
            // An empty date binds as SQL NULL; other empty texts bind as empty strings.
            binds.push_back({QStringLiteral("C%1").arg(i), date && v.isEmpty() ? QVariant() : QVariant(v)});
        }
        const QString number = bh_index >= 0 ? row.values[bh_index] : QString();
        const auto found = existing.constFind(number);
        if (found != existing.constEnd()) {
            binds.push_back({QStringLiteral("ID"), found.value()});
            if (!sql.run(update, binds))
                return failed(row.sheet_row);
            ++result.updated;
        } else {
            // A query object of its own is used so that lastInsertId can be read after the insert.
            QSqlQuery q(sql.db());
            if (!sql.exec(q, insert, binds))
                return failed(row.sheet_row);
            // Keeps the map in step with the table, so a later row with the same number would
            // update this child rather than insert it again.
            existing.insert(number, q.lastInsertId().toInt());
            ++result.added;
        }
        ++result.rows;
    }
    if (!t.commit())
        return failed(0);
    result.ok = true;
    result.message = QStringLiteral("导入完成！");
    return result;
}

// A read failure or a check refusal returns before any database work, with the check's message
// passed on unchanged.
ChildImportResult import_children_file(Sql& sql, const QString& path) {
    ChildImportResult result;
    const SheetReadResult read = read_first_sheet(path);
    if (!read.ok) {
        result.message = QStringLiteral("无法读取该 excel 文件: ") + read.message;
        return result;
    }
    const ChildImportCheck check = check_children_sheet(read.sheet);
    if (!check.ok) {
        result.message = check.message;
        return result;
    }
    return import_children(sql, check.plan);
}

} // namespace yb
