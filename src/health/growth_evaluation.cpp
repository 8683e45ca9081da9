#include "growth_evaluation.h"
#include "db_error_text.h"

#include "measurement.h"

#include <QHash>
#include <QSqlError>
#include <QSqlRecord>

#include <array>

namespace yb {

namespace {

const QString k_lowest = QStringLiteral("下下");
const QString k_low = QStringLiteral("下");
const QString k_not_taken = QStringLiteral("未捡");
const QString k_none = QStringLiteral("/");
const QString k_yes = QStringLiteral("是");
const QString k_dash = QStringLiteral("-");

using Limits = std::array<DecimalText, 7>; // -3 SD, -2, -1, median, +1, +2, +3 SD

// A fetched row by column name in lower case: the synchronisation writes rows whose columns
// are spelt "Mon", "SD1", "ND3", ...
using Row = QHash<QString, QVariant>;

Row read_row(const QSqlQuery& q) {
    Row row;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        row.insert(r.fieldName(i).toLower(), q.value(i));
    return row;
}

// The seven limits named by `columns` (lower case), or nothing when one of them is missing.
std::optional<Limits> limits(const Row& row, const std::array<const char*, 7>& columns) {
    Limits out;
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::optional<DecimalText> v = table_value(row.value(QLatin1String(columns[i])));
        if (!v)
            return std::nullopt;
        out[i] = *v;
    }
    return out;
}

// The banding rule: below the median the same for every rating; above it a height on a limit
// goes into the upper band, the other measurements into the lower one.
QString band(const DecimalText& x, const Limits& r, bool height) {
    const QStringList& words = growth_grade_words();
    if (x < r[0])
        return words[0];
    if (x < r[1])
        return words[1];
    if (x < r[2])
        return words[2];
    if (x < r[3])
        return words[3];
    if (x == r[3])
        return words[4];
    for (int i = 4; i < 7; ++i) {
        const bool below = height ? x < r[i] : !(r[i] < x);
        if (below)
            return words[i + 1];
    }
    return words[8];
}

const std::array<const char*, 7> k_height_columns{"nd3neg", "nd2neg", "nd1neg", "n", "nd1", "nd2", "nd3"};
const std::array<const char*, 7> k_weight_columns{"sd3neg", "sd2neg", "sd1neg", "m", "sd1", "sd2", "sd3"};
const std::array<const char*, 7> k_map_columns{"sdl3", "sdl2", "sdl1", "m", "sdm1", "sdm2", "sdm3"};

DecimalText dec(const char* text) {
    return *DecimalText::parse(QLatin1String(text));
}

QString rate_eyes(const DecimalText& left, const DecimalText& right, int months) {
    QString out = k_none;
    const DecimalText zero;
    if (months >= 48) {
        const bool older = months >= 60;
        const DecimalText decimal_limit = dec(older ? "0.8" : "0.6");
        const DecimalText five_limit = dec(older ? "4.9" : "4.8");
        const DecimalText sum = left + right;
        const bool decimal_notation = !(dec("4.0") < sum);
        const DecimalText& limit = decimal_notation ? decimal_limit : five_limit;
        const DecimalText top = dec(decimal_notation ? "2.0" : "5.3");
        const bool normal = limit < left && limit < right && !(top < left) && !(top < right);
        if (normal)
            out = QStringLiteral("正常");
        else if (left == zero || right == zero)
            out = QStringLiteral("未检");
        else
            out = QStringLiteral("异常");
    }
    for (const DecimalText* eye : {&left, &right})
        if ((dec("2.0") < *eye && *eye < dec("4.0")) || dec("5.3") < *eye)
            out = QStringLiteral("填写错误");
    return out;
}

QString rate_haemoglobin(const DecimalText& hb) {
    if (hb.is_zero())
        return QStringLiteral("未检");
    if (dec("109") < hb)
        return QStringLiteral("正常");
    if (!(hb < dec("90")))
        return QStringLiteral("轻度");
    if (!(hb < dec("60")))
        return QStringLiteral("中度");
    return QStringLiteral("重度");
}

} // namespace

const QStringList& growth_grade_words() {
    static const QStringList words{QStringLiteral("下下"), QStringLiteral("下"), QStringLiteral("中下"),
                                   QStringLiteral("中-"),  QStringLiteral("中"), QStringLiteral("中+"),
                                   QStringLiteral("中上"), QStringLiteral("上"), QStringLiteral("上上")};
    return words;
}

// The four statements of one sex, prepared on first use.
struct GrowthRater::Statements {
    struct Statement {
        QString text;
        QSqlQuery q;
        bool prepared = false;
        QHash<QString, QList<QHash<QString, QVariant>>> rows; // by the bound value
    };
    Statement age;    // height and weight for age by month
    Statement map;    // weight for height: the row at or below the height, and the one below it
    Statement fat;    // obesity limits, the same way by H
    Statement header; // head circumference by month
};

namespace {

// The statement of the row with the greatest key not above a value, the row below it (for the
// table's step) and the table's greatest key. The key column is named in any letter case.
QString at_or_below(const QString& table, const QString& key) {
    return QStringLiteral("select t.*, (select max(%2) from %1) as yb_top from %1 t "
                          "where t.%2 <= cast(:H as decimal(30,4)) order by t.%2 desc limit 2")
        .arg(table, key);
}

} // namespace

GrowthRater::GrowthRater(Sql& sql)
    : m_sql(sql) {}

GrowthRater::~GrowthRater() = default;

GrowthGrades evaluate_growth(Sql& sql, const GrowthInput& in) {
    GrowthRater rater(sql);
    return rater.rate(in);
}

GrowthGrades GrowthRater::rate(const GrowthInput& in) {
    GrowthGrades g;
    const std::optional<int> sex = sex_code(in.sex);
    auto invalid = [&g](const QString& message) {
        g.ok = false;
        g.message = message;
        return g;
    };
    if (!sex)
        return invalid(QStringLiteral("性别必须为 男 或 女"));
    if (!in.birth.isValid() || !in.date.isValid())
        return invalid(QStringLiteral("出生日期和检查日期必须填写"));
    if (in.date < in.birth)
        return invalid(QStringLiteral("出生日期不能晚于检查日期"));

    std::unique_ptr<Statements>& st = m_st[*sex - 1];
    if (!st) {
        st = std::make_unique<Statements>();
        const QString who = *sex == 1 ? QStringLiteral("boy") : QStringLiteral("girl");
        st->age.text = QStringLiteral("select * from code_%1_w_h_060m where mon = :A").arg(who);
        st->map.text =
            at_or_below(QStringLiteral("code_height_weight_%1_map").arg(who), QStringLiteral("Height"));
        st->fat.text = at_or_below(QStringLiteral("code_%1_fat").arg(who), QStringLiteral("H"));
        st->header.text = QStringLiteral("select * from code_%1_header where mon = :A").arg(who);
    }

    // Runs one statement with its one value; the rows it gives, or nothing on a database error.
    bool failed = false;
    auto fetch = [this, &failed](Statements::Statement& s, const QString& name,
                                 const QVariant& value) -> QList<Row> {
        const QString key = value.toString();
        if (const auto it = s.rows.constFind(key); it != s.rows.constEnd())
            return *it;
        if (!s.prepared) {
            s.q = QSqlQuery(m_sql.db());
            if (!s.q.prepare(s.text)) {
                failed = true;
                m_sql.fail(error_text(s.q.lastError()), s.text);
                return {};
            }
            s.prepared = true;
        }
        s.q.bindValue(QLatin1Char(':') + name, value);
        if (!s.q.exec()) {
            failed = true;
            s.prepared = false; // prepare again next time (the table may come back)
            m_sql.fail(error_text(s.q.lastError()), s.text);
            return {};
        }
        QList<Row> rows;
        while (s.q.next())
            rows << read_row(s.q);
        s.q.finish();
        s.rows.insert(key, rows);
        return rows;
    };

    const int months = months_of_age(in.birth, in.date);
    const DecimalText height = measurement_value(in.height);
    const DecimalText weight = measurement_value(in.weight);
    const DecimalText head = measurement_value(in.head);

    // 1. Eyesight.
    g.e_e_low = rate_eyes(measurement_value(in.left_eye, 2), measurement_value(in.right_eye, 2), months);

    // 3. Height and weight for age.
    const QList<Row> age_rows = fetch(st->age, QStringLiteral("A"), months);
    if (!age_rows.isEmpty()) {
        const Row& row = age_rows.first();
        g.H_res = k_dash;
        if (const auto l = limits(row, k_height_columns))
            g.H_res = band(height, *l, true);
        g.a_h_low = g.H_res == k_low || g.H_res == k_lowest ? k_yes : k_dash;
        g.W_res = k_dash;
        if (const auto l = limits(row, k_weight_columns))
            g.W_res = band(weight, *l, false);
        g.w_w_low = g.W_res == k_low || g.W_res == k_lowest ? k_yes : k_dash;
    }

    // 4. A measurement not taken is rated as such, and never counts as low.
    if (weight.is_zero()) {
        g.W_res = k_not_taken;
        g.w_w_low = k_dash;
    }
    if (height.is_zero()) {
        g.H_res = k_not_taken;
        g.a_h_low = k_dash;
    }

    // 5. Weight for height, at every age, for a child both measured.
    g.hw_res = k_none;
    g.F_res = k_none;
    // The row at or below `value` of a table keyed by `key`, unless the value lies beyond the
    // table: at least one row step above its greatest key.
    auto row_at = [&](Statements::Statement& s, const QString& key) -> std::optional<Row> {
        const QList<Row> rows = fetch(s, QStringLiteral("H"), height.rounded(4));
        if (rows.isEmpty())
            return std::nullopt;
        const std::optional<DecimalText> at = table_value(rows[0].value(key));
        const std::optional<DecimalText> top = table_value(rows[0].value(QStringLiteral("yb_top")));
        if (!at || !top)
            return std::nullopt;
        if (*at == *top) {
            const std::optional<DecimalText> below =
                rows.size() > 1 ? table_value(rows[1].value(key)) : std::nullopt;
            const DecimalText step = below ? *top - *below : DecimalText();
            const bool beyond = step.is_zero() ? *top < height : !(height < *top + step);
            if (beyond)
                return std::nullopt;
        }
        return rows[0];
    };
    if (!height.is_zero() && !weight.is_zero()) {
        if (const std::optional<Row> row = row_at(st->map, QStringLiteral("height"))) {
            if (const auto l = limits(*row, k_map_columns))
                g.hw_res = band(weight, *l, false);
            const std::optional<DecimalText> sdl3 = table_value(row->value(QStringLiteral("sdl3")));
            const std::optional<DecimalText> sdl2 = table_value(row->value(QStringLiteral("sdl2")));
            const std::optional<DecimalText> sdl1 = table_value(row->value(QStringLiteral("sdl1")));
            if (sdl3 && weight < *sdl3)
                g.F_res = QStringLiteral("重度消瘦");
            if (sdl3 && !(weight < *sdl3))
                g.F_res = QStringLiteral("中度消瘦");
            if (sdl2 && !(weight < *sdl2))
                g.F_res = QStringLiteral("轻度消瘦");
            if (sdl1 && !(weight < *sdl1)) {
                g.F_res = QStringLiteral("正常");
                if (const std::optional<Row> fat = row_at(st->fat, QStringLiteral("h"))) {
                    const struct {
                        const char* column;
                        const char* status;
                    } grades[] = {
                        {"sd1", "超重"}, {"sd2", "轻度肥胖"}, {"sd3", "中度肥胖"}, {"sd5", "重度肥胖"}};
                    for (const auto& grade : grades) {
                        const std::optional<DecimalText> limit =
                            table_value(fat->value(QLatin1String(grade.column)));
                        if (limit && *limit < weight)
                            g.F_res = QString::fromUtf8(grade.status);
                    }
                }
            }
        }
    }

    // 6. Head circumference, up to 36 months.
    if (months > 36) {
        g.T_res = QStringLiteral("超出范围");
    } else {
        const QList<Row> rows = fetch(st->header, QStringLiteral("A"), months);
        if (!rows.isEmpty())
            if (const auto l = limits(rows.first(), k_weight_columns))
                g.T_res = band(head, *l, false);
        if (head.is_zero())
            g.T_res = k_not_taken;
    }

    // 7. Haemoglobin.
    g.a_hem_res = rate_haemoglobin(measurement_value(in.haemoglobin));

    if (failed) {
        GrowthGrades bad;
        bad.ok = false;
        bad.message = QStringLiteral("读取生长标准表失败: ") + m_sql.error();
        return bad;
    }
    return g;
}

} // namespace yb
