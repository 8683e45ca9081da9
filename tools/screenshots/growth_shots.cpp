/*
 * Puts two children's examination histories into phy_exam_person_full and saves their growth chart
 * windows as PNG files. add_child writes one row per examination. shoot_child builds the chart
 * window for a child id and grabs all four tabs. It then switches the "curves" combo to its second
 * entry and grabs the first two tabs again. Last, it renders the weight-for-age panel off screen
 * at 1200×800. shoot_growth writes both children's rows before it builds either window, so each
 * window is created after its data exists.
 */
#include "growth_shots.h"

#include "dm.h"
#include "growth_chart_paint.h"
#include "growth_chart_window.h"
#include "sample_data.h"
#include "shot_helpers.h"

#include <QComboBox>
#include <QDir>
#include <QTabWidget>

namespace yb {

namespace {

// One examination. Date, height and weight are kept as text and bound as they are, so "76.5"
// reaches column H unchanged.
struct Exam {
    const char* date;
    const char* height;
    const char* weight;
};

void add_child(Sql& sql, const QString& id, const QString& name, const QString& sex, const QString& birth,
               const QList<Exam>& exams) {
    // The counter starts again at 900 on each call and is increased before use, so a child's first
    // examination gets ex_Id 901 and the eighth gets 908.
    int ex = 900;
    for (const Exam& e : exams)
        sample_run(sql,
                   QStringLiteral(
                       "insert into phy_exam_person_full (ex_Id, sdate, ch_id, ch_name, ch_birth, ch_sex, "
                       "ch_clsname, H, W) values (:A, :B, :C, :D, :E, :F, '中一班', :G, :H)"),
                   {{QStringLiteral("A"), ++ex},
                    {QStringLiteral("B"), QString::fromLatin1(e.date)},
                    {QStringLiteral("C"), id},
                    {QStringLiteral("D"), name},
                    {QStringLiteral("E"), birth},
                    {QStringLiteral("F"), sex},
                    {QStringLiteral("G"), QString::fromLatin1(e.height)},
                    {QStringLiteral("H"), QString::fromLatin1(e.weight)}});
}

void shoot_child(TDM1& dm, const QString& id, const QString& tag, const QString& dir) {
    // The file suffixes follow the tab order, so index i in the loops below picks the name for tab
    // i. The first loop assumes the window has at least four tabs.
    const char* const tabs[] = {"wfa", "hfa", "wfh", "bfa"};
    Tgrowth_chart w(dm, id);
    w.resize(1280, 860);
    w.show();
    for (int i = 0; i < 4; ++i) {
        w.tabs()->setCurrentIndex(i);
        // The tab change has to be painted before grab(), otherwise the picture shows the previous
        // tab.
        settle();
        w.grab().save(
            QDir(dir).filePath(QStringLiteral("growth_%1_%2.png").arg(tag, QLatin1String(tabs[i]))));
    }
    // Only tabs 0 and 1 (wfa and hfa) are grabbed again with the second curve set. The file name
    // gains "_cn_", for example growth_boy_cn_hfa.png.
    w.findChild<QComboBox*>(QStringLiteral("curves"))->setCurrentIndex(1);
    for (int i : {0, 1}) {
        w.tabs()->setCurrentIndex(i);
        settle();
        w.grab().save(
            QDir(dir).filePath(QStringLiteral("growth_%1_cn_%2.png").arg(tag, QLatin1String(tabs[i]))));
    }
    // The picture of the command line's --png.
    growth_chart_image(w.panel(GrowthTab::weight_for_age), w.history().sex == QStringLiteral("女"),
                       QSize(1200, 800))
        .save(QDir(dir).filePath(QStringLiteral("growth_%1_printed_cn_wfa.png").arg(tag)));
}

} // namespace

void shoot_growth(TDM1& dm, const QString& dir) {
    Sql sql = dm.sql();
    add_child(sql, QStringLiteral("G1"), QStringLiteral("李乐"), QStringLiteral("男"),
              QStringLiteral("2020-03-10"),
              {{"2021-03-15", "76.5", "9.9"},
               {"2021-09-15", "82.8", "11.0"},
               {"2022-03-15", "87.9", "12.3"},
               {"2022-09-15", "92.0", "13.4"},
               {"2023-03-15", "96.3", "14.6"},
               {"2023-09-15", "100.0", "15.6"},
               {"2024-03-15", "103.5", "16.7"},
               {"2024-09-15", "107.0", "17.9"}});
    add_child(sql, QStringLiteral("G2"), QStringLiteral("赵小红"), QStringLiteral("女"),
              QStringLiteral("2019-11-20"),
              {{"2020-11-25", "72.8", "8.6"},
               {"2021-05-25", "79.0", "9.7"},
               {"2021-11-25", "84.2", "10.9"},
               {"2022-05-25", "88.0", "11.8"},
               {"2022-11-25", "92.0", "12.9"},
               {"2023-05-25", "95.5", "13.8"},
               {"2023-11-25", "99.0", "14.9"},
               {"2024-05-25", "102.5", "16.0"}});
    // The tag goes only into file names: the boy's first tab is saved as growth_boy_wfa.png.
    shoot_child(dm, QStringLiteral("G1"), QStringLiteral("boy"), dir);
    shoot_child(dm, QStringLiteral("G2"), QStringLiteral("girl"), dir);
}

} // namespace yb
