#include "reference_data.h"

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

bool fail(const QString& text, QString* error) {
    if (error)
        *error = text;
    return false;
}

QString query_error(const QSqlQuery& q) {
    const QSqlError e = q.lastError();
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// The shipped rows of `table`, with the columns the program derives when loading.
bool reference_rows(const QString& table, ReferenceFile* file, QString* error) {
    if (!read_reference_file(table, file, error))
        return false;
    if (table == QLatin1String("food_nutr")) {
        const qsizetype name = file->columns.indexOf(QStringLiteral("FOODNAME"));
        if (name < 0)
            return fail(QStringLiteral("food_nutr.tsv: no FOODNAME column"), error);
        file->columns << QStringLiteral("SPELL");
        for (QList<QVariant>& row : file->rows)
            row << make_spell_code(row[name].toString());
    }
    return true;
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

bool load_reference_data(QSqlDatabase db, QString* error) {
    // Read everything first: a damaged file stops the load before the database is touched.
    QList<QPair<QString, ReferenceFile>> files;
    for (const char* table : k_tables) {
        ReferenceFile file;
        if (!reference_rows(QString::fromLatin1(table), &file, error))
            return false;
        files << qMakePair(QString::fromLatin1(table), file);
    }

    QSqlQuery q(db);
    q.exec(QStringLiteral("COMMIT"));
    if (!db.transaction())
        return fail(db.lastError().text(), error);
    bool ok = true;
    for (const auto& [table, file] : files)
        if (!(ok = replace_reference_rows(db, table, file, error)))
            break;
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
    // A database made before the growth references were shipped gets them now.
    return fresh ? load_reference_data(db, error) : ensure_growth_references(db, error);
}

} // namespace yb
