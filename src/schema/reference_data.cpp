#include "reference_data.h"
#include "db_error_text.h"

#include "classify.h"
#include "delivered_rows.h"
#include "growth_reference_data.h"
#include "reference_files.h"
#include "schema.h"
#include "spell_code.h"

#include <QSqlError>
#include <QSqlQuery>

namespace yb {

namespace {

// In load order: categories before foods; the growth tables last.
const char* const k_tables[] = {
    "food_cat_big",
    "food_cat_detial",
    "food_normal_cat",
    "food_nutr",
    "food_nutr_quality",
    "food_alias",
    "dris_v2",
    "dris_low",
    "code_boy_w_h_060m",
    "code_girl_w_h_060m",
    "code_height_weight_boy_map",
    "code_height_weight_girl_map",
    "code_boy_fat",
    "code_girl_fat",
    "code_boy_header",
    "code_girl_header",
};

// The table the program ships whole and nobody edits: emptied before loading, so that an alias a
// newer release no longer ships does not stay behind.
constexpr const char* k_whole_table = "food_alias";

// What a new database starts with, and only a new one: the dish keywords and the starter
// library of dishes (file, table).
const char* const k_starter_tables[][2] = {
    {"starter_food_e_cat", "food_e_cat"},
    {"starter_food_m_a", "food_m_a"},
    {"starter_food_m_b", "food_m_b"},
};
// The maker the starter dishes carry, so that a school tells them from its own.
constexpr const char* k_starter_maker = "示例餐品";
// The origin code of a dish made on this workstation: a school edits the starter dishes as its own.
constexpr int k_local_dish = 50050;

bool fail(const QString& text, QString* error) {
    if (error)
        *error = text;
    return false;
}

QString query_error(const QSqlQuery& q) {
    const QSqlError e = q.lastError();
    return error_text(e);
}

// Appends the spell code of the names in `name_column` as `spell_column`.
bool add_spell_codes(ReferenceFile* file, const QString& name_column, const QString& spell_column,
                     QString* error) {
    const qsizetype name = file->columns.indexOf(name_column);
    if (name < 0)
        return fail(QStringLiteral("no %1 column").arg(name_column), error);
    file->columns << spell_column;
    for (QList<QVariant>& row : file->rows)
        row << make_spell_code(row[name].toString());
    return true;
}

// The shipped rows of `file_name`, with the columns the program derives when loading.
bool reference_rows(const QString& file_name, ReferenceFile* file, QString* error) {
    if (!read_reference_file(file_name, file, error))
        return false;
    bool ok = true;
    if (file_name == QLatin1String("food_nutr"))
        ok = add_spell_codes(file, QStringLiteral("FOODNAME"), QStringLiteral("SPELL"), error);
    if (file_name == QLatin1String("starter_food_m_a")) {
        ok = add_spell_codes(file, QStringLiteral("CNAME"), QStringLiteral("PYM"), error);
        file->columns << QStringLiteral("catid") << QStringLiteral("maker");
        for (QList<QVariant>& row : file->rows)
            row << k_local_dish << QString::fromUtf8(k_starter_maker);
    }
    if (!ok && error)
        *error = file_name + QStringLiteral(".tsv: ") + *error;
    return ok;
}

bool write_delivered_rows(QSqlDatabase& db, QString* error) {
    for (const DeliveredRows& d : delivered_rows()) {
        QSqlQuery q(db);
        if (!d.exists.isEmpty()) {
            if (!q.exec(d.exists))
                return fail(query_error(q) + QStringLiteral("\n") + d.exists, error);
            if (q.next())
                continue;
        }
        if (!q.prepare(d.insert))
            return fail(query_error(q) + QStringLiteral("\n") + d.insert, error);
        for (const auto& [name, value] : d.binds)
            q.bindValue(QLatin1Char(':') + name, value);
        if (!q.exec())
            return fail(query_error(q) + QStringLiteral("\n") + d.insert, error);
    }
    return true;
}

// Whether the database holds the foods of an earlier release without their sources and flags.
// A database made by the program holds some 2,000 shipped foods; one with only a few foods of its
// own (a fixture, or foods entered by hand) is left as it is.
bool needs_food_quality(QSqlDatabase& db, bool* needed, QString* error) {
    QSqlQuery q(db);
    if (!q.exec(
            QStringLiteral("select (select count(*) from food_nutr) >= 1800 and not exists (select 1 from "
                           "food_nutr_quality)")) ||
        !q.next())
        return fail(query_error(q), error);
    *needed = q.value(0).toInt() == 1;
    return true;
}

bool ensure_food_quality(QSqlDatabase& db, QString* error) {
    bool needed = false;
    if (!needs_food_quality(db, &needed, error))
        return false;
    return !needed || load_reference_data(db, error);
}

} // namespace

QList<ReferenceTable> reference_tables() {
    QList<ReferenceTable> out;
    for (const char* table : k_tables) {
        ReferenceFile file;
        QString error;
        if (!read_reference_file(QString::fromLatin1(table), &file, &error))
            return {};
        out << ReferenceTable{QString::fromLatin1(table), int(file.rows.size())};
    }
    return out;
}

QList<ReferenceTable> starter_tables() {
    QList<ReferenceTable> out;
    for (const auto& [file_name, table] : k_starter_tables) {
        ReferenceFile file;
        QString error;
        if (!read_reference_file(QString::fromLatin1(file_name), &file, &error))
            return {};
        out << ReferenceTable{QString::fromLatin1(table), int(file.rows.size())};
    }
    return out;
}

bool load_reference_data(QSqlDatabase db, QString* error, bool new_database) {
    // Read everything first: a damaged file stops the load before the database is touched.
    QList<QPair<QString, ReferenceFile>> files;
    for (const char* table : k_tables) {
        ReferenceFile file;
        if (!reference_rows(QString::fromLatin1(table), &file, error))
            return false;
        files << qMakePair(QString::fromLatin1(table), file);
    }
    // The starter keywords and dishes go into the empty tables of a new database only: a school's
    // keywords and dishes are its own, whatever it deleted or renamed.
    if (new_database)
        for (const auto& [file_name, table] : k_starter_tables) {
            ReferenceFile file;
            if (!reference_rows(QString::fromLatin1(file_name), &file, error))
                return false;
            files << qMakePair(QString::fromLatin1(table), file);
        }

    QSqlQuery q(db);
    q.exec(QStringLiteral("COMMIT"));
    if (!db.transaction())
        return fail(db.lastError().text(), error);
    bool ok = true;
    for (const auto& [table, file] : files) {
        if (table == QLatin1String(k_whole_table) &&
            !(ok = q.exec(QStringLiteral("DELETE FROM `%1`").arg(table)))) {
            fail(table + QStringLiteral(": ") + query_error(q), error);
            break;
        }
        if (!(ok = replace_reference_rows(db, table, file, error)))
            break;
    }
    if (ok)
        ok = load_growth_references(db, error);
    if (ok)
        ok = write_delivered_rows(db, error);
    // The foods just written are unclassified (xiancat 0); so are rows of earlier loads that a
    // later one replaced.
    if (ok)
        ok = classify_foods(db, error);
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit())
        return fail(db.lastError().text(), error);
    return true;
}

bool prepare_database(QSqlDatabase db, QString* error, bool* created) {
    bool fresh = false;
    if (!apply_schema(db, error, &fresh))
        return false;
    if (created)
        *created = fresh;
    if (fresh)
        return load_reference_data(db, error, true);
    // A database made before the growth references were shipped gets them now; one made before
    // the foods' sources and flags were (it holds the shipped foods but no quality rows) gets the
    // whole reference data of this release.
    return ensure_growth_references(db, error) && ensure_food_quality(db, error);
}

} // namespace yb
