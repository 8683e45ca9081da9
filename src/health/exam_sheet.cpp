/*
 * Moves the children's rows of one examination between the database and .xlsx sheets. Export reads
 * the rows of phy_exam_person_full through exam_rows_query and writes the leading columns of
 * exam_columns() as captions, dates, numbers or text. Import runs in two passes: check_exam_sheet
 * matches the sheet's captions to exam_columns() indices, checks every row and builds an
 * ExamImportPlan without touching the database. import_exam_rows then rates each planned row with
 * GrowthRater and updates or inserts it, all inside one transaction. import_exam_file chains the
 * sheet reader, the check and the import, and stops at the first refusal.
 */
#include "exam_sheet.h"

#include "children.h"
#include "clock.h"
#include "decimal_text.h"
#include "exam_columns.h"
#include "exam_sessions.h"
#include "growth_evaluation.h"
#include "xlsx_reader.h"
#include "xlsx_writer.h"

#include <QHash>
#include <QSqlQuery>

namespace yb {

namespace {

using Kind = ExamColumn::Kind;

// Indices of exam_columns() the import needs by name.
enum Col {
    // Each value is a position in exam_columns(), so reordering that table changes which column
    // the checks and the rating read.
    col_id = 0,
    col_name = 1,
    col_birth = 2,
    col_class = 3,
    col_date = 4,
    col_sex = 6,
    col_height = 7,
    col_weight = 9,
    col_left = 11,
    col_right = 12,
    col_head = 21,
    col_hem = 26,
};

// Widths are 12 for dates and 24 for the memo column; any other column gets 2.2 per character of
// its title, but at least 7. A four-character title gives 8.8 and a two-character one gives 7.
double column_width(const ExamColumn& c) {
    if (c.kind == Kind::date)
        return 12;
    if (QLatin1String(c.field) == QLatin1String("memo"))
        return 24;
    return qMax(7.0, QString::fromUtf8(c.sheet_title).size() * 2.2);
}

// Names a sheet row in messages; row 1 is the first row under the titles.
QString row_text(int number) {
    return QStringLiteral("第 ") + QString::number(number) + QStringLiteral(" 行 ");
}

} // namespace

// ---------------------------------------------------------------------------------------- export

QList<QSqlRecord> fetch_exam_rows(Sql& sql, int exam) {
    const ListQuery lq = exam_rows_query(exam);
    QList<QSqlRecord> out;
    QSqlQuery q = sql.query(lq.statement, lq.binds);
    // A failed query returns an empty list, the same result as an examination with no rows.
    if (!sql.ok())
        return out;
    // The columns' description once; each row a copy of it with its values (asking the driver for
    // the record of every row describes all 60 columns anew each time).
    const QSqlRecord shape = q.record();
    const int n = shape.count();
    while (q.next()) {
        QSqlRecord r = shape;
        for (int i = 0; i < n; ++i)
            r.setValue(i, q.value(i));
        out << r;
    }
    return out;
}

ExamExportResult export_exam_rows(const QList<QSqlRecord>& rows, int columns, const QString& path) {
    const auto& all = exam_columns();
    // The count is clamped to at least one column and at most the size of exam_columns(): 0 gives
    // 1, and 100 gives all of them.
    const int n = qBound(1, columns, int(all.size()));
    XlsxWriter w(path);
    w.add_sheet(QStringLiteral("体检结果"));
    const TableStyles styles = add_table_styles(w);

    for (int c = 0; c < n; ++c) {
        w.write_text(0, c, QString::fromUtf8(all[size_t(c)].sheet_title), styles.caption);
        w.set_column_width(c, c, column_width(all[size_t(c)]));
    }
    w.set_row_height(0, 20);
    // Data start under the caption row.
    int r = 1;
    for (const QSqlRecord& rec : rows) {
        for (int c = 0; c < n; ++c) {
            const ExamColumn& col = all[size_t(c)];
            const QVariant v = rec.value(QLatin1String(col.field));
            const QString text = v.toString();
            // Null and empty values become styled blank cells so the frame stays unbroken; date
            // columns keep the date style even when blank.
            if (v.isNull() || text.isEmpty()) {
                w.write_blank(r, c, col.kind == Kind::date ? styles.date : styles.data);
            } else if (col.kind == Kind::date && v.toDate().isValid()) {
                w.write_date(r, c, v.toDate(), styles.date);
            } else if (col.kind == Kind::number && DecimalText::parse(text)) {
                w.write_number(r, c, DecimalText::parse(text)->to_double(), styles.data);
            } else {
                w.write_text(r, c, text, styles.data); // a measurement typed as text stays what it was
            }
        }
        ++r;
    }
    w.freeze_panes(1, 2);
    ExamExportResult result;
    // finish reports success and fills result.error; rows counts the records only when the file
    // was written.
    result.ok = w.finish(&result.error);
    result.rows = result.ok ? int(rows.size()) : 0;
    return result;
}

// ---------------------------------------------------------------------------------------- import

ExamImportCheck check_exam_sheet(const SheetData& sheet) {
    const auto& all = exam_columns();
    ExamImportCheck check;
    ExamImportPlan& plan = check.plan;

    // The titles: the first used row; the first column carrying a title wins.
    const int title_row = sheet.first_used_row();
    QStringList titles;
    for (const ExamColumn& col : all)
        titles << QString::fromUtf8(col.sheet_title);
    // index of exam_columns() → column of the sheet
    const QHash<int, int> sheet_col = caption_columns(sheet, title_row, titles);
    // The six columns that must be present; the same list later requires each row to be non-empty
    // in them.
    const std::pair<int, const char*> required[] = {{col_id, "学号"},     {col_name, "姓名"},
                                                    {col_class, "班级"},  {col_sex, "性别"},
                                                    {col_height, "身高"}, {col_weight, "体重"}};
    for (const auto& [c, name] : required) {
        if (!sheet_col.contains(c)) {
            check.message = QString::fromUtf8(name) + QStringLiteral(" 列没有找到，请完善 excel 后再导入");
            return check;
        }
    }
    // The results are computed, never read.
    for (int c = 0; c < int(all.size()); ++c)
        if (sheet_col.contains(c) && !all[size_t(c)].result)
            plan.columns << c;

    QHash<QString, int> seen; // number → first row giving it
    // Every row from just below the titles to the last used row is read, empty ones included; an
    // empty row then fails the required check.
    for (int r = title_row + 1; r <= sheet.last_used_row(); ++r) {
        ExamImportPlan::Row row;
        // The number is counted from the title row, so the first data row is 1 whichever sheet row
        // holds the titles.
        row.number = r - title_row;
        QStringList shown; // as the sheet shows it, for the messages
        for (const int c : std::as_const(plan.columns)) {
            const QString text = import_text(sheet.cell(r, sheet_col.value(c)));
            shown << text;
            // The literal text NULL becomes no value, which the import binds as SQL null.
            if (text == QStringLiteral("NULL"))
                row.values << std::nullopt;
            else
                row.values << text;
        }
        // value reads a column through plan.columns and treats NULL as empty, so a NULL in a
        // required column refuses the row as well.
        auto value = [&](int c) { return row.values[plan.columns.indexOf(c)].value_or(QString()); };
        for (const auto& [c, name] : required) {
            if (value(c).isEmpty()) {
                check.message = QStringLiteral("第 ") + QString::number(row.number) +
                                QStringLiteral(" 行 excel 表格 数据 不完整，检查 学号，姓名，班级 性别 身高 "
                                               "体重  7项 必须填写!");
                return check;
            }
        }
        // Columns are checked in plan order, and the first failure ends the whole check, so at
        // most one message is given.
        for (int i = 0; i < plan.columns.size(); ++i) {
            const int c = plan.columns[i];
            const ExamColumn& col = all[size_t(c)];
            const QString title = QString::fromUtf8(col.sheet_title);
            std::optional<QString>& v = row.values[i];
            // refuse quotes the cell as the sheet shows it, before any date rewriting, and drops
            // the rows planned so far.
            auto refuse = [&](const QString& reason) {
                check.message = row_text(row.number) + title + QStringLiteral(" [") + shown[i] +
                                QStringLiteral("] ") + reason;
                plan.rows.clear();
                return check;
            };
            // v holds a value here because the required check already refused a NULL or empty sex;
            // only the exact texts 男 and 女 pass.
            if (c == col_sex && *v != QStringLiteral("男") && *v != QStringLiteral("女"))
                return refuse(QStringLiteral("无法识别"));
            // Dates are rewritten in date_text's form so the plan carries a single format; an
            // empty date stays empty and the import falls back later.
            if (col.kind == Kind::date && v && !v->isEmpty()) {
                const std::optional<QDate> d = parse_child_date(*v);
                if (!d)
                    return refuse(QStringLiteral("无法识别"));
                *v = date_text(*d);
            }
            if (c == col_id) {
                // A child number repeated within the sheet is refused at its second row.
                if (seen.contains(*v)) {
                    check.message =
                        row_text(row.number) + QStringLiteral("学号 [") + *v + QStringLiteral("] 重复");
                    return check;
                }
                seen.insert(*v, row.number);
            }
            // Length is counted in QString characters, after dates are rewritten; a NULL value is
            // never too long.
            if (v && col.max_chars > 0 && v->size() > col.max_chars)
                return refuse(QStringLiteral("超过最大长度:") + QString::number(col.max_chars));
        }
        plan.rows << row;
    }
    check.ok = true;
    return check;
}

ExamImportResult import_exam_rows(Sql& sql, int exam, const ExamImportPlan& plan) {
    const auto& all = exam_columns();
    ExamImportResult result;
    // give_up discards any counts gathered, so a refused import reports zero rows, added and
    // updated.
    auto give_up = [&](const QString& message) {
        result = ExamImportResult();
        result.message = message;
        return result;
    };
    // A number of 0 leaves out the row prefix, for errors not tied to a row; the server's error
    // text is appended.
    auto failed = [&](int number) {
        return give_up(QStringLiteral("导入失败, 已全部撤销, 没有导入任何数据。\r\n\r\n") +
                       (number > 0 ? row_text(number) : QString()) + sql.error());
    };

    // Every statement below runs inside t, and each early return leaves without commit.
    Transaction t(sql);
    if (!t.ok())
        return failed(0);
    // A missing examination with the database still ok is a refusal; a failed read is a database
    // error.
    const std::optional<ExamSession> session = load_exam(sql, exam);
    if (!session) {
        if (!sql.ok())
            return failed(0);
        return give_up(QStringLiteral("没有编号为 ") + QString::number(exam) + QStringLiteral(" 的体检"));
    }

    // The rows already in the examination, by number.
    struct Stored {
        int id = 0;
        QDate sdate;
        QDate birth;
    };
    QHash<QString, Stored> stored;
    {
        // The examination's existing rows are locked for the transaction while they are read;
        // stored maps each child number to its row id and stored dates.
        QSqlQuery q = sql.query(
            QStringLiteral(
                "select id, ch_id, sdate, ch_birth from phy_exam_person_full where ex_Id=:A for update"),
            {{QStringLiteral("A"), exam}});
        if (!sql.ok())
            return failed(0);
        while (q.next())
            stored.insert(q.value(1).toString(),
                          {q.value(0).toInt(), q.value(2).toDate(), q.value(3).toDate()});
    }
    // The registry's dates of birth, read when a row needs one.
    std::optional<QHash<QString, QDate>> registry;
    // The whole child_baseinfo table is read for the first row that lacks both a sheet and a
    // stored birth date, then reused; an invalid date there counts as none.
    auto registry_birth = [&](const QString& number) -> std::optional<QDate> {
        if (!registry) {
            registry.emplace();
            QSqlQuery q = sql.query(QStringLiteral("select BH, birth from child_baseinfo"));
            if (!sql.ok())
                return std::nullopt;
            while (q.next())
                registry->insert(q.value(0).toString(), q.value(1).toDate());
        }
        const QDate d = registry->value(number);
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    };

    GrowthRater rater(sql);
    for (const ExamImportPlan::Row& row : plan.rows) {
        QHash<int, std::optional<QString>> v; // by index of exam_columns()
        for (int i = 0; i < plan.columns.size(); ++i)
            v.insert(plan.columns[i], row.values[i]);
        // text turns a column the sheet lacks and a NULL value alike into an empty string.
        auto text = [&v](int c) { return v.value(c).value_or(QString()); };
        const QString number = text(col_id);
        const auto found = stored.constFind(number);
        const Stored* old = found == stored.constEnd() ? nullptr : &found.value();

        // The examination date is the sheet's, else the stored row's, else the examination's own
        // sdate. An empty date cell for a child not yet stored therefore takes session->sdate.
        QDate date = parse_date(text(col_date));
        if (!date.isValid())
            date = old && old->sdate.isValid() ? old->sdate : session->sdate;
        QDate birth = parse_date(text(col_birth));
        if (!birth.isValid() && old)
            birth = old->birth;
        // An empty result from registry_birth means either the child is missing or the query
        // failed; sql.ok() tells the two apart.
        if (!birth.isValid()) {
            if (const std::optional<QDate> b = registry_birth(number))
                birth = *b;
            else if (!sql.ok())
                return failed(row.number);
        }
        if (!birth.isValid())
            return give_up(row_text(row.number) + QStringLiteral("学号 [") + number +
                           QStringLiteral("] 没有出生日期, 登记中也没有找到"));

        // Rating takes the resolved dates and the raw sheet texts. A refusal while the database is
        // still ok is a data problem and is reported with its row.
        const GrowthGrades g =
            rater.rate(GrowthInput{text(col_sex), text(col_height), text(col_weight), text(col_head),
                                   text(col_hem), text(col_left), text(col_right), birth, date});
        if (!g.ok) {
            if (!sql.ok())
                return failed(row.number);
            return give_up(row_text(row.number) + g.message);
        }
        const int months = months_of_age(birth, date);

        // The sheet's date and birth columns are skipped here and bound below from the resolved
        // values, so a stored or registry fallback is written too.
        Binds binds;
        for (const int c : plan.columns)
            if (c != col_date && c != col_birth)
                binds.push_back({QString::fromUtf8(all[size_t(c)].field),
                                 v.value(c) ? QVariant(*v.value(c)) : QVariant()});
        binds.push_back({QStringLiteral("sdate"), date_text(date)});
        binds.push_back({QStringLiteral("ch_birth"), date_text(birth)});
        binds.push_back({QStringLiteral("M"), months});
        binds.push_back({QStringLiteral("age"), age_text(months)});
        // The nine ratings are bound by field name alongside the sheet's columns.
        const QList<std::pair<const char*, QString>> results{
            {"H_res", g.H_res},     {"W_res", g.W_res},         {"hw_res", g.hw_res},
            {"F_res", g.F_res},     {"T_res", g.T_res},         {"a_h_low", g.a_h_low},
            {"w_w_low", g.w_w_low}, {"a_hem_res", g.a_hem_res}, {"e_e_low", g.e_e_low}};
        for (const auto& [field, value] : results)
            binds.push_back({QString::fromUtf8(field), value});

        // Names, placeholders and SET clauses come from the same binds, so every bind name must be
        // a column name. row_id and ex_Id are pushed afterwards, which keeps row_id out of SET.
        QStringList names, holders, sets;
        for (const auto& [name, value] : binds) {
            names << name;
            holders << QLatin1Char(':') + name;
            sets << name + QStringLiteral("=:") + name;
        }
        QSqlQuery q(sql.db());
        if (old) {
            binds.push_back({QStringLiteral("row_id"), old->id});
            if (!sql.exec(q,
                          QStringLiteral("update phy_exam_person_full set ") +
                              sets.join(QStringLiteral(", ")) + QStringLiteral(" where id=:row_id"),
                          binds))
                return failed(row.number);
            ++result.updated;
        } else {
            // ex_Id is appended to names and holders by hand because those lists were built before
            // it was pushed.
            binds.push_back({QStringLiteral("ex_Id"), exam});
            names << QStringLiteral("ex_Id");
            holders << QStringLiteral(":ex_Id");
            if (!sql.exec(q,
                          QStringLiteral("insert into phy_exam_person_full (") +
                              names.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                              holders.join(QStringLiteral(", ")) + QLatin1Char(')'),
                          binds))
                return failed(row.number);
            // Recording the new row keeps stored in step with the table, so a later row with the
            // same number would update it.
            stored.insert(number, {q.lastInsertId().toInt(), date, birth});
            ++result.added;
        }
        ++result.rows;
    }
    // Only a successful commit makes the counts stand; a failed commit gives up like any other
    // error.
    if (!t.commit())
        return failed(0);
    result.ok = true;
    result.message = QStringLiteral("导入完成！");
    return result;
}

ExamImportResult import_exam_file(Sql& sql, int exam, const QString& path) {
    ExamImportResult result;
    // Each stage's refusal is returned as it is; rows and counts stay zero unless the import pass
    // runs.
    const SheetReadResult read = read_first_sheet(path);
    if (!read.ok) {
        result.message = QStringLiteral("无法读取该 excel 文件: ") + read.message;
        return result;
    }
    const ExamImportCheck check = check_exam_sheet(read.sheet);
    if (!check.ok) {
        result.message = check.message;
        return result;
    }
    return import_exam_rows(sql, exam, check.plan);
}

} // namespace yb
