// The synchronisation: pending prices and the school's basic data up; reference data,
// platform templates and fix-up statements down.
#include "classify.h"
#include "clock.h"
#include "db_error_text.h"
#include "food_search.h"
#include "ini_file.h"
#include "record_json.h"
#include "school_settings.h"
#include "service_client.h"
#include "spell_code.h"
#include "sync_run.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace yb {

namespace {

const QString k_epoch = QStringLiteral("1970-10-10 00:00:01");

// A failure that ends the run: its text follows "同步错误: ".
struct Failed {
    QString text;
};

// What the school's database says about a column.
struct ColumnInfo {
    bool numeric = false; ///< a number or date column: an empty text there means "no value"
    bool nullable = true;
    QVariant fallback; ///< the column's default (for an empty value of a number column)
};

bool numeric_type(const QString& t) {
    static const QStringList types = {
        QStringLiteral("tinyint"),  QStringLiteral("smallint"),  QStringLiteral("mediumint"),
        QStringLiteral("int"),      QStringLiteral("bigint"),    QStringLiteral("decimal"),
        QStringLiteral("float"),    QStringLiteral("double"),    QStringLiteral("date"),
        QStringLiteral("datetime"), QStringLiteral("timestamp"), QStringLiteral("time")};
    return types.contains(t.toLower());
}

// The columns of `table` in the school's database, by lower-case name; empty when the table
// does not exist.
QHash<QString, ColumnInfo> table_columns(Sql& sql, const QString& table) {
    QHash<QString, ColumnInfo> out;
    QSqlQuery q = sql.query(QStringLiteral("select COLUMN_NAME, DATA_TYPE, IS_NULLABLE, COLUMN_DEFAULT from "
                                           "information_schema.COLUMNS where TABLE_SCHEMA = DATABASE() and "
                                           "TABLE_NAME = :A"),
                            {{QStringLiteral("A"), table}});
    while (sql.ok() && q.next()) {
        ColumnInfo c;
        c.numeric = numeric_type(q.value(1).toString());
        c.nullable = q.value(2).toString() == QLatin1String("YES");
        QString d = q.value(3).toString();
        // MariaDB writes text defaults quoted and a missing one as NULL (or the word).
        if (q.value(3).isNull() || d == QLatin1String("NULL"))
            c.fallback = QVariant();
        else {
            if (d.size() >= 2 && d.startsWith(QLatin1Char('\'')) && d.endsWith(QLatin1Char('\'')))
                d = d.mid(1, d.size() - 2);
            c.fallback = d;
        }
        out.insert(q.value(0).toString().toLower(), c);
    }
    return out;
}

// The value of `key` in an element (the exact name first, then without regard to case).
// Numbers and yes/no values are taken as their text; an object or an array is refused.
bool element_text(const QJsonObject& o, const QString& key, QVariant* value, QString* why) {
    auto it = o.constFind(key);
    if (it == o.constEnd())
        for (auto i = o.constBegin(); i != o.constEnd(); ++i)
            if (i.key().compare(key, Qt::CaseInsensitive) == 0) {
                it = i;
                break;
            }
    if (it == o.constEnd()) {
        *why = QStringLiteral("缺少字段 ") + key;
        return false;
    }
    const QJsonValue v = it.value();
    switch (v.type()) {
    case QJsonValue::String:
        *value = v.toString();
        return true;
    case QJsonValue::Double: {
        const double d = v.toDouble();
        *value = d == double(qint64(d)) && qAbs(d) < 9e15
                     ? QString::number(qint64(d))
                     : QString::number(d, 'f', QLocale::FloatingPointShortest);
        return true;
    }
    case QJsonValue::Bool:
        *value = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    case QJsonValue::Null:
        *value = QVariant();
        return true;
    default:
        *why = QStringLiteral("字段 ") + key + QStringLiteral(" 的值不是文字或数字");
        return false;
    }
}

// One kind of row the synchronisation writes. Rows go in multi-row statements of up to 100;
// when one fails, its rows run one by one to name the element at fault.
class RowWriter {
public:
    static constexpr qsizetype batch = 100;

    /// `keys` are the element's keys and the table's columns alike; `fixed` columns follow with
    /// values of the run's own. `upsert`: insert, or update every column but the first.
    RowWriter(Sql& sql, QString tag, QString table, QStringList keys,
              QList<std::pair<QString, QVariant>> fixed, bool upsert)
        : m_sql(sql)
        , m_tag(std::move(tag))
        , m_table(std::move(table))
        , m_keys(std::move(keys))
        , m_fixed(std::move(fixed)) {
        QStringList columns;
        for (const QString& k : m_keys)
            columns << quote_identifier(k);
        for (const auto& f : m_fixed)
            columns << quote_identifier(f.first);
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        m_row_marks = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        m_head = (upsert ? QStringLiteral("insert into ") : QStringLiteral("replace into ")) +
                 quote_identifier(m_table) + QStringLiteral(" (") + columns.join(QLatin1Char(',')) +
                 QStringLiteral(") values ");
        if (upsert) {
            QStringList updates;
            for (qsizetype i = 1; i < columns.size(); ++i)
                updates << columns[i] + QStringLiteral("=values(") + columns[i] + QLatin1Char(')');
            m_tail = QStringLiteral(" on duplicate key update ") + updates.join(QLatin1Char(','));
        }
        m_columns = table_columns(sql, m_table);
    }

    /// Replaces a value before it is bound (the spell code of a food without one, say).
    std::function<void(QList<QVariant>&)> adjust;

    /// Takes element `n` (counted from 0); written by flush() at the latest, or when a batch is
    /// full. Throws Failed on a bad element or a database error.
    void write(const QJsonValue& element, qsizetype n) {
        if (m_columns.isEmpty())
            throw Failed{m_tag + QStringLiteral(": 本地没有表 ") + m_table};
        if (!element.isObject())
            throw Failed{row_text(n) + QStringLiteral("不是对象")};
        const QJsonObject o = element.toObject();
        QList<QVariant> values;
        values.reserve(m_keys.size() + m_fixed.size());
        for (const QString& key : m_keys) {
            QVariant v;
            QString why;
            if (!element_text(o, key, &v, &why))
                throw Failed{row_text(n) + why};
            values << v;
        }
        for (const auto& f : m_fixed)
            values << f.second;
        if (adjust)
            adjust(values);
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QString name = i < m_keys.size() ? m_keys[i] : m_fixed[i - m_keys.size()].first;
            const ColumnInfo c = m_columns.value(name.toLower());
            QVariant& v = values[i];
            // The service writes a missing number as an empty text: it stays missing (NULL), or
            // takes the column's default where the column cannot hold NULL.
            if (c.numeric && (v.isNull() || v.toString().trimmed().isEmpty()))
                v = c.nullable ? QVariant() : c.fallback;
            else if (!c.numeric && v.isNull() && !c.nullable)
                v = c.fallback.isNull() ? QVariant(QString()) : c.fallback;
        }
        m_pending.append({n, values});
        if (m_pending.size() >= batch)
            flush();
    }

    /// Writes the rows taken so far.
    void flush() {
        if (m_pending.isEmpty())
            return;
        if (!exec(m_pending)) {
            // The failed statement changed nothing; row by row, the first to fail is named.
            for (const Pending& p : std::as_const(m_pending))
                if (!exec({p}))
                    throw Failed{row_text(p.n) + m_error};
            throw Failed{m_tag + QStringLiteral(": ") + m_error};
        }
        m_pending.clear();
    }

private:
    struct Pending {
        qsizetype n;
        QList<QVariant> values;
    };

    bool exec(const QList<Pending>& rows) {
        QStringList marks;
        for (qsizetype i = 0; i < rows.size(); ++i)
            marks << m_row_marks;
        const QString statement = m_head + marks.join(QLatin1Char(',')) + m_tail;
        QSqlQuery q(m_sql.db());
        bool ok = q.prepare(statement);
        int at = 0;
        for (const Pending& p : rows)
            for (const QVariant& v : p.values)
                q.bindValue(at++, v);
        ok = ok && q.exec();
        if (!ok) {
            const QSqlError e = q.lastError();
            m_error = error_text(e);
            m_sql.fail(m_error, m_head + m_row_marks + m_tail);
        }
        return ok;
    }

    QString row_text(qsizetype n) const { return m_tag + QStringLiteral(" 第 %1 行: ").arg(n + 1); }

    Sql& m_sql;
    QString m_tag;
    QString m_table;
    QStringList m_keys;
    QList<std::pair<QString, QVariant>> m_fixed;
    QString m_head, m_row_marks, m_tail;
    QHash<QString, ColumnInfo> m_columns;
    QList<Pending> m_pending;
    QString m_error;
};

QJsonArray tag_array(const ServiceReply& reply, const QString& tag) {
    bool ok = true;
    const QJsonArray a = reply.array(tag, &ok);
    if (!ok)
        throw Failed{QStringLiteral("数据格式错误: ") + tag + QStringLiteral(" 不是数组")};
    return a;
}

void check(Sql& sql, bool ok) {
    if (!ok)
        throw Failed{sql.error()};
}

void check_stop(const SyncRun& run) {
    if (run.stop_requested())
        throw Failed{QStringLiteral("程序退出, 同步中止")};
}

QStringList keys(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names)
        out << QString::fromLatin1(n);
    return out;
}

// The REPLACE tables of the reference data, in the order they are applied.
struct ReplaceTable {
    const char* tag;
    const char* table;
    QStringList columns;
    const char* done; ///< the status after it, or nullptr
};

const QList<ReplaceTable>& growth_tables() {
    static const QList<ReplaceTable> t = {
        {"code_boy_fat", "code_boy_fat", keys({"H", "M", "SD1", "SD2", "SD3", "sd5"}), nullptr},
        {"code_girl_fat", "code_girl_fat", keys({"H", "M", "sd1", "sd2", "sd3", "sd5"}), nullptr},
        {"code_boy_header", "code_boy_header",
         keys({"Mon", "sd3neg", "sd2neg", "sd1neg", "M", "SD1", "SD2", "SD3"}), nullptr},
        {"code_girl_header", "code_girl_header",
         keys({"Mon", "sd3neg", "sd2neg", "sd1neg", "M", "sd1", "sd2", "sd3"}), nullptr},
        {"code_boy_w_h_060m", "code_boy_w_h_060m",
         keys({"Mon", "SD3neg", "SD2neg", "SD1neg", "M", "SD1", "SD2", "SD3", "ND3neg", "ND2neg", "ND1neg",
               "N", "ND1", "ND2", "Nd3"}),
         nullptr},
        {"code_girl_w_h_060m", "code_girl_w_h_060m",
         keys({"Mon", "sd3neg", "sd2neg", "sd1neg", "M", "sd1", "sd2", "sd3", "nd3neg", "nd2neg", "nd1neg",
               "N", "nd1", "nd2", "nd3"}),
         nullptr},
        {"code_height_weight_boy_map", "code_height_weight_boy_map",
         keys({"Height", "sdl3", "sdl2", "sdl1", "M", "sdm1", "sdm2", "sdm3"}), nullptr},
        {"code_height_weight_girl_map", "code_height_weight_girl_map",
         keys({"Height", "sdl3", "sdl2", "sdl1", "M", "sdm1", "sdm2", "sdm3"}), nullptr},
    };
    return t;
}

const QStringList& food_columns() {
    static const QStringList c =
        keys({"FOODID",   "FOODNAME",   "FOODISH",    "WATER",       "ENERGY", "ENERGY_KJ", "PROTEIN",
              "FAT",      "CARBOHYDRA", "FIBER",      "CHOLESTEROL", "ASH",    "VITA",      "RETINOL",
              "CAROTENE", "THIAMIN",    "RIBOFLAVIN", "NIACIN",      "VITC",   "VITE",      "A_VIT_E",
              "CA",       "P",          "K",          "NA",          "MG",     "FE",        "ZN",
              "SE",       "CU",         "MN",         "I",           "VITB6",  "FOLATE",    "REMARK",
              "SPELL",    "CAT",        "BIGCAT",     "mincat",      "ver",    "xiancat"});
    return c;
}

void write_all(const SyncRun& run, RowWriter& w, const QJsonArray& rows) {
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i % RowWriter::batch == 0)
            check_stop(run);
        w.write(rows[i], i);
    }
    w.flush();
}

// Step 7: the data tags, in order, inside the caller's transaction.
void apply_reference_data(const SyncRun& run, const ServiceReply& reply, const QString& city) {
    Sql& sql = run.sql;
    {
        const QJsonArray rows = tag_array(reply, QStringLiteral("food_supply"));
        RowWriter w(sql, QStringLiteral("food_supply"), QStringLiteral("supply_price"),
                    keys({"foodid", "foodcat", "foodname", "supply", "price", "baseweight"}),
                    {{QStringLiteral("area"), city}, {QStringLiteral("ver"), date_time_text(clock().now())}},
                    true);
        w.adjust = [](QList<QVariant>& v) {
            // The weight is a whole number of grams.
            bool ok = false;
            const int grams = v[5].toString().trimmed().toInt(&ok);
            if (!ok)
                throw Failed{QStringLiteral("food_supply: baseweight 不是整数: ") + v[5].toString()};
            v[5] = grams;
        };
        write_all(run, w, rows);
    }
    {
        const QJsonArray rows = tag_array(reply, QStringLiteral("dris_v2"));
        RowWriter w(
            sql, QStringLiteral("dris_v2"), QStringLiteral("dris_v2"),
            keys({"sid",       "called",    "AGE",      "sex",      "ENGK",         "PR",        "FA_R",
                  "FA_W",      "VA",        "CARB",     "Vb1",      "VB2",          "VB3",       "VC",
                  "CA",        "ZN",        "Fe",       "SE",       "VE",           "st_pr_low", "st_pr_h",
                  "st_carb_l", "st_carb_h", "st_fat_l", "st_fat_h", "st_hieg_pr_l", "st_year"}),
            {}, true);
        write_all(run, w, rows);
    }
    {
        const QJsonArray rows = tag_array(reply, QStringLiteral("city_code"));
        RowWriter w(sql, QStringLiteral("city_code"), QStringLiteral("code_city"),
                    keys({"city_id", "city_name", "ver"}), {}, false);
        write_all(run, w, rows);
        run.report(QStringLiteral("城市代码表同步完成"));
    }
    {
        const QJsonArray rows = tag_array(reply, QStringLiteral("area_code"));
        RowWriter w(sql, QStringLiteral("area_code"), QStringLiteral("code_area"),
                    keys({"city_id", "area_id", "area_name", "ver"}), {}, false);
        write_all(run, w, rows);
        run.report(QStringLiteral("区县代码表同步完成"));
    }
    for (const ReplaceTable& t : growth_tables()) {
        const QJsonArray rows = tag_array(reply, QString::fromLatin1(t.tag));
        RowWriter w(sql, QString::fromLatin1(t.tag), QString::fromLatin1(t.table), t.columns, {}, false);
        write_all(run, w, rows);
    }
    {
        run.report(QStringLiteral("准备处理食物材料库"));
        const QJsonArray rows = tag_array(reply, QStringLiteral("food_nutr_code"));
        RowWriter w(sql, QStringLiteral("food_nutr_code"), QStringLiteral("food_nutr"), food_columns(), {},
                    false);
        const qsizetype id = food_columns().indexOf(QStringLiteral("FOODID"));
        const qsizetype name = food_columns().indexOf(QStringLiteral("FOODNAME"));
        const qsizetype spell = food_columns().indexOf(QStringLiteral("SPELL"));
        // A synchronised food's values are the service's: its quality row says where they come
        // from and what of energy and the three macronutrients is missing, as a shipped row does
        // (a shipped row's doubts were about the shipped values and no longer apply).
        static const std::pair<const char*, const char*> k_main_values[] = {
            {"ENERGY", "能量"}, {"PROTEIN", "蛋白质"}, {"FAT", "脂肪"}, {"CARBOHYDRA", "碳水化合物"}};
        QList<std::pair<qsizetype, QString>> main_values;
        for (const auto& [column, caption] : k_main_values)
            main_values.append({food_columns().indexOf(QLatin1String(column)), QString::fromUtf8(caption)});
        QJsonArray quality;
        // A food the service sends without its spell code gets one as the shipped foods do.
        w.adjust = [id, name, spell, &main_values, &quality](QList<QVariant>& v) {
            if (v[spell].toString().trimmed().isEmpty())
                v[spell] = make_spell_code(v[name].toString());
            QStringList missing;
            for (const auto& [column, caption] : std::as_const(main_values))
                if (v[column].isNull() || v[column].toString().trimmed().isEmpty())
                    missing << caption;
            quality.append(QJsonObject{
                {QStringLiteral("FOODID"), v[id].toString()},
                {QStringLiteral("source"), QString::fromLatin1(k_service_food_source)},
                {QStringLiteral("qc_flag"), missing.isEmpty() ? QString() : QStringLiteral("incomplete")},
                {QStringLiteral("qc_note"),
                 missing.isEmpty() ? QString()
                                   : QStringLiteral("缺少") + missing.join(QStringLiteral("、"))}});
        };
        const qsizetype total = rows.size();
        for (qsizetype i = 0; i < total; ++i) {
            if (i % 100 == 0)
                check_stop(run);
            w.write(rows[i], i);
            if (i % 100 == 0) {
                w.flush(); // the status follows the rows written
                run.report(QStringLiteral("食物材料库同步[%1%]").arg(i * 100 / total));
            }
        }
        w.flush();
        RowWriter q(sql, QStringLiteral("food_nutr_code"), QStringLiteral("food_nutr_quality"),
                    keys({"FOODID", "source", "qc_flag", "qc_note"}), {}, false);
        write_all(run, q, quality);
        // New foods get their protein-source class like the shipped ones (only those without one).
        QString error;
        if (total > 0 && !classify_foods(sql.db(), &error)) {
            sql.fail(error);
            throw Failed{error};
        }
        run.report(QStringLiteral("食物材料库同步完成[100%]."));
    }
    {
        const QJsonArray rows = tag_array(reply, QStringLiteral("log_delete_code"));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (!rows[i].isObject())
                throw Failed{QStringLiteral("log_delete_code 第 %1 行: 不是对象").arg(i + 1)};
            const QJsonObject o = rows[i].toObject();
            QVariant tab, col, id;
            QString why;
            if (!element_text(o, QStringLiteral("tab"), &tab, &why) ||
                !element_text(o, QStringLiteral("col"), &col, &why) ||
                !element_text(o, QStringLiteral("del_id"), &id, &why))
                throw Failed{QStringLiteral("log_delete_code 第 %1 行: ").arg(i + 1) + why};
            // Only a table and column of the school's own database; the names are quoted, the
            // value bound.
            const QHash<QString, ColumnInfo> columns = table_columns(sql, tab.toString());
            check(sql, sql.ok());
            if (columns.isEmpty() || !columns.contains(col.toString().toLower())) {
                run.log(QStringLiteral("log_delete_code refused: ") + tab.toString() + QLatin1Char('.') +
                        col.toString() + QStringLiteral(" does not exist"));
                continue;
            }
            check(sql, sql.run(QStringLiteral("delete from ") + quote_identifier(tab.toString()) +
                                   QStringLiteral(" where ") + quote_identifier(col.toString()) +
                                   QStringLiteral(" = :A"),
                               {{QStringLiteral("A"), id}}));
        }
    }
}

// Step 10: the fix-up statements, one statement each, logged before they run.
void run_fixups(const SyncRun& run, const ServiceReply& reply) {
    const QJsonArray rows = tag_array(reply, QStringLiteral("FIXSQLS"));
    if (rows.isEmpty())
        return;
    if (run.account.compare(QLatin1String("root"), Qt::CaseInsensitive) == 0) {
        // Statements from outside never run with the server's administrator rights.
        run.log(QStringLiteral("upgradesql refused: the connection uses the administrator account"));
        return;
    }
    QString last_id;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        check_stop(run);
        if (!rows[i].isObject())
            throw Failed{QStringLiteral("FIXSQLS 第 %1 行: 不是对象").arg(i + 1)};
        const QJsonObject o = rows[i].toObject();
        QVariant id, text, code;
        QString why;
        if (!element_text(o, QStringLiteral("ID"), &id, &why) ||
            !element_text(o, QStringLiteral("SQLS"), &text, &why))
            throw Failed{QStringLiteral("FIXSQLS 第 %1 行: ").arg(i + 1) + why};
        if (!element_text(o, QStringLiteral("ERRCODE"), &code, &why))
            code = QString();
        last_id = id.toString();
        const QString sqls = text.toString();
        const QString tail = QStringLiteral("  id= ") + last_id + QStringLiteral("  sql ") + sqls.left(100);
        run.log(QStringLiteral("upgradesql exec start") + tail);
        // Prepared, so the server runs exactly one statement whatever the text holds.
        QSqlQuery q(run.sql.db());
        const bool ok = q.prepare(sqls) && q.exec();
        if (ok) {
            run.log(QStringLiteral("upgradesql exec very ok") + tail);
            continue;
        }
        const QSqlError e = q.lastError();
        const QString native = e.nativeErrorCode().trimmed();
        if (!native.isEmpty() && native == code.toString().trimmed())
            run.log(QStringLiteral("upgradesql exec may ok") + tail);
        else {
            run.log(QStringLiteral("upgradesql exec Error") + tail);
            run.log(QStringLiteral("upgradesql error: ") + e.text());
        }
    }
    QString error;
    if (!IniFile(run.config_path)
             .write(QStringLiteral("version"), QStringLiteral("upgradeid"), last_id, &error))
        throw Failed{QStringLiteral("config.ini 写入失败: ") + error};
}

} // namespace

QString price_version(Sql& sql) {
    QVariant v = sql.value(QStringLiteral("select min(ver) from supply_price where cu_price > 0"));
    if (v.isNull())
        v = sql.value(QStringLiteral("select min(ver) from supply_price"));
    if (v.isNull())
        return k_epoch;
    return date_time_text(v.toDateTime());
}

SyncResult run_synchronisation(const SyncRun& run, bool full) {
    SyncResult result;
    if (!run.client.online())
        return result;
    Sql& sql = run.sql;
    SyncRun r = run;
    r.report(QStringLiteral("准备同步数据(代码表,消息,通知等)"));
    try {
        // Step 3: what the service is told about this school's copy.
        QSqlQuery q = sql.query(QStringLiteral("select lastdownload, city from school_config limit 1"));
        check(sql, sql.ok());
        QString last_download = k_epoch;
        QString city;
        if (q.next()) {
            if (!q.value(0).isNull())
                last_download = date_time_text(q.value(0).toDateTime());
            city = q.value(1).toString();
        }
        r.id.city = city;
        QString prices = price_version(sql);
        check(sql, sql.ok());

        // Step 4: the school's changed prices.
        QSqlQuery changed =
            sql.query(QStringLiteral("select foodid,foodcat,area,foodname,cu_price price,baseweight  from "
                                     "supply_price where up_load_flag=1 "));
        check(sql, sql.ok());
        const ServiceReply uploaded = upload_last_price(r.client, r.id, records_to_json(changed));
        if (uploaded.failure == ServiceFailure::transport || uploaded.failure == ServiceFailure::token)
            throw Failed{uploaded.error};
        if (uploaded.ok())
            check(sql, sql.run(QStringLiteral(
                           "update supply_price set  up_load_flag = 0 where up_load_flag = 1")));

        // The basic data the school saved while it worked without the service.
        const QVariant flag = sql.value(QStringLiteral("select up_load_flag from school_config limit 1"));
        check(sql, sql.ok());
        if (flag.toInt() == 1) {
            const SchoolSettings settings = load_school_settings(sql);
            const ServiceReply sent = send_basic_data(r.client, r.id, settings.basic);
            if (sent.ok())
                check(sql, sql.run(QStringLiteral(
                               "update school_config set up_load_flag = 0, user_type = '企业'")));
            else
                r.log(QStringLiteral("学校基本信息上传失败: ") +
                      (sent.message.isEmpty() ? sent.error : sent.message));
        }

        // Step 5.
        if (full) {
            last_download = k_epoch;
            prices = k_epoch;
        }

        // Step 6.
        SyncVersions versions;
        versions.last_download = last_download;
        versions.price_last_download = prices;
        versions.maxsqlid =
            IniFile(r.config_path)
                .read(QStringLiteral("version"), QStringLiteral("upgradeid"), QStringLiteral("0"));
        const ServiceReply reply = get_last_code(r.client, r.id, versions);
        if (reply.failure == ServiceFailure::transport || reply.failure == ServiceFailure::token)
            throw Failed{reply.error};
        check_stop(r);
        {
            Transaction t(sql);
            check(sql, t.ok());
            // Step 7.
            bool is_zero = false;
            const int code = reply.tag(QStringLiteral("code")).toInt(&is_zero);
            if (reply.http_status == 200 && is_zero && code == 0)
                apply_reference_data(r, reply, city);
            // Step 8: stamped whatever the answer said, but never after an error.
            check(sql,
                  sql.run(QStringLiteral("update school_config set  lastdownload = CURRENT_TIMESTAMP ")));
            check(sql, t.commit());
        }
        // Step 9.
        {
            r.report(QStringLiteral("同步食谱库......"));
            const QJsonArray templates = tag_array(reply, QStringLiteral("paper_modal_list"));
            Transaction t(sql);
            check(sql, t.ok());
            for (qsizetype i = 0; i < templates.size(); ++i) {
                check_stop(r);
                QString error;
                if (!store_platform_element(sql, templates[i], true, &error))
                    throw Failed{error};
                r.report(QStringLiteral("同步食谱库......No.%1/总共%2").arg(i + 1).arg(templates.size()));
            }
            check(sql, t.commit());
        }
        // Step 10.
        r.report(QStringLiteral("同步食谱库......"));
        run_fixups(r, reply);
        result.ok = true;
        result.status = QStringLiteral("本次同步完成.");
    } catch (const Failed& f) {
        // The open transaction was rolled back on the way out; earlier commits stay.
        result.status = QStringLiteral("同步错误: ") + f.text;
    }
    r.report(result.status);
    r.log(result.status);
    return result;
}

} // namespace yb
