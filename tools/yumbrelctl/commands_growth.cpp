/*
 * Registers two growth commands. growth rate parses named options into a GrowthInput and prints
 * the stored grades, WHO z-scores and standard ratings as "key: value" lines; growth history
 * prints one tab-separated line per measurement of a child and can save the weight-for-age chart
 * as a PNG. Both parse options with the options helper, which accepts only --name value pairs from
 * a fixed list of names.
 */
#include "clock.h"
#include "cn_standard.h"
#include "ctl.h"
#include "dm.h"
#include "growth_chart_data.h"
#include "growth_chart_paint.h"
#include "growth_evaluation.h"
#include "growth_history.h"
#include "measurement.h"
#include "who_reference.h"

#include <QDate>
#include <QHash>

namespace yb {

namespace {

const QString k_rate_usage = QStringLiteral(
    "growth rate --sex 男|女 --birth yyyy-MM-dd --date yyyy-MM-dd [--height T] [--weight T] [--head T] "
    "[--hb T] [--left T] [--right T]");
const QString k_history_usage = QStringLiteral("growth history CH_ID [--png FILE]");

// "--name value" pairs of `allowed` names; nothing on an unknown name or a name without value.
std::optional<QHash<QString, QString>> options(const QStringList& a, const QStringList& allowed) {
    QHash<QString, QString> out;
    // Steps two at a time, so every name must be followed by its value; "--sex 男 --date" fails
    // because --date has none, and a repeated name keeps its last value.
    for (qsizetype i = 0; i < a.size(); i += 2) {
        if (!a[i].startsWith(QLatin1String("--")) || !allowed.contains(a[i].mid(2)) || i + 1 >= a.size())
            return std::nullopt;
        out.insert(a[i].mid(2), a[i + 1]);
    }
    return out;
}

// Rates one examination: the grades as stored, the WHO z-scores and the 2022 standard's
// ratings, one "key: value" line each.
int rate(Ctl& c, const QStringList& a) {
    // The parser makes every option optional; only birth and date are checked below, and an absent
    // sex or measurement reaches the evaluation as an empty string.
    const auto o = options(a, {QStringLiteral("sex"), QStringLiteral("birth"), QStringLiteral("date"),
                               QStringLiteral("height"), QStringLiteral("weight"), QStringLiteral("head"),
                               QStringLiteral("hb"), QStringLiteral("left"), QStringLiteral("right")});
    if (!o)
        return c.usage(k_rate_usage);
    GrowthInput in;
    in.sex = o->value(QStringLiteral("sex"));
    // fromString gives an invalid date for a missing or malformed value, which the check below
    // turns into a usage message.
    in.birth = QDate::fromString(o->value(QStringLiteral("birth")), QLatin1String(k_date_format));
    in.date = QDate::fromString(o->value(QStringLiteral("date")), QLatin1String(k_date_format));
    if (!in.birth.isValid() || !in.date.isValid())
        return c.usage(k_rate_usage);
    in.height = o->value(QStringLiteral("height"));
    in.weight = o->value(QStringLiteral("weight"));
    in.head = o->value(QStringLiteral("head"));
    in.haemoglobin = o->value(QStringLiteral("hb"));
    in.left_eye = o->value(QStringLiteral("left"));
    in.right_eye = o->value(QStringLiteral("right"));

    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    // Only the stored grades can fail the command; z-scores and ratings are printed with whatever
    // text they hold.
    const GrowthGrades g = evaluate_growth(sql, in);
    if (!g.ok)
        return c.fail(g.message);
    const ZScores z = who_zscores(sql, in.sex, in.birth, in.date, in.height, in.weight);
    const CnRatings cn = cn_ratings(sql, in.sex, in.birth, in.date, in.height, in.weight, in.head);

    const QList<std::pair<const char*, QString>> lines{
        {"months", QString::number(months_of_age(in.birth, in.date))},
        {"H_res", g.H_res},
        {"a_h_low", g.a_h_low},
        {"W_res", g.W_res},
        {"w_w_low", g.w_w_low},
        {"hw_res", g.hw_res},
        {"F_res", g.F_res},
        {"T_res", g.T_res},
        {"a_hem_res", g.a_hem_res},
        {"e_e_low", g.e_e_low},
        {"waz", z.waz.text},
        {"haz", z.haz.text},
        {"whz", z.whz.text},
        {"baz", z.baz.text},
        {"cn_wfa", cn.wfa.text},
        {"cn_hfa", cn.hfa.text},
        {"cn_wfh", cn.wfh.text},
        {"cn_status", cn.status.text},
        {"cn_wfa_pct", cn.wfa_pct.text},
        {"cn_hfa_pct", cn.hfa_pct.text},
    };
    // An empty value prints just "key:", so every key appears, in this fixed order, even when
    // nothing was rated.
    for (const auto& [key, value] : lines) {
        c.out() << key << ':';
        if (!value.isEmpty())
            c.out() << ' ' << value;
        c.out() << '\n';
    }
    c.out().flush();
    return 0;
}

// One child's measurements as the growth chart uses them; --png draws its weight-for-age tab.
int history(Ctl& c, const QStringList& a) {
    // The child's id must come first; options are parsed only from the words after it.
    if (a.isEmpty() || a[0].startsWith(QLatin1String("--")))
        return c.usage(k_history_usage);
    const auto o = options(a.mid(1), {QStringLiteral("png")});
    if (!o)
        return c.usage(k_history_usage);
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    Sql sql = dm->sql();
    // The WHO reference is loaded once and shared by the history and the chart.
    const std::shared_ptr<const WhoReference> who = who_reference(sql);
    const GrowthHistory h = growth_history(sql, *who, a[0]);
    if (!h.ok)
        return c.fail(h.message);
    // Columns are date, months, height, weight, then the four z-scores.
    for (const GrowthMeasurement& m : h.rows)
        c.out() << QStringList{date_text(m.sdate), QString::number(m.months),
                               m.height,           m.weight,
                               m.z.waz.text,       m.z.haz.text,
                               m.z.whz.text,       m.z.baz.text}
                       .join(QLatin1Char('\t'))
                << '\n';
    c.out().flush();
    // The table is flushed before drawing, so it is already written even if saving the image
    // fails.
    if (o->contains(QStringLiteral("png"))) {
        const QString file = o->value(QStringLiteral("png"));
        const GrowthChartPanel panel =
            growth_chart_panel(h, GrowthTab::weight_for_age, GrowthCurves::who, *who, *cn_standard(sql));
        // The second argument is true only when the history's sex is exactly 女; the image is 1200
        // by 800 pixels.
        if (!growth_chart_image(panel, h.sex == QStringLiteral("女"), QSize(1200, 800)).save(file, "PNG"))
            return c.fail(QStringLiteral("图片保存失败: ") + file);
    }
    return 0;
}

} // namespace

QList<CtlCommand> growth_commands() {
    return {
        {QStringLiteral("growth rate"), k_rate_usage, &rate, QStringLiteral("评价一次体检的各项指标")},
        {QStringLiteral("growth history"), k_history_usage, &history,
         QStringLiteral("输出一个幼儿的历次测量 (可保存生长曲线图)")},
    };
}

YB_CTL_COMMANDS(growth_commands);

} // namespace yb
