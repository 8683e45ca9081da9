// The growth chart: one child's examinations (another child under the same number left out),
// the four tabs with the WHO and the national curves, saving and printing by the buttons, and
// the command line's growth rate and growth history.
#include "ctl_run.h"
#include "dm.h"
#include "growth_chart_window.h"
#include "press.h"
#include "reference_data.h"
#include "scripted_prompt.h"
#include "test_database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// Number 7 is 李乐 (boy, born 2021-03-01), examined four times, once without measurements;
// an earlier examination gave the same number to another child.
const QStringList k_rows{
    QStringLiteral("insert into phy_exam_person_full (ex_Id, sdate, ch_id, ch_name, ch_birth, ch_sex, H, W) "
                   "values (1, '2022-09-01', '7', '王小明', '2019-05-05', '男', '100', '15'),"
                   " (2, '2023-03-01', '7', '李乐', '2021-03-01', '男', '86.5', '12.1'),"
                   " (3, '2023-09-01', '7', '李乐', '2021-03-01', '男', '', ''),"
                   " (4, '2024-03-01', '7', '李乐', '2021-03-01', '男', '95.2', '14.3'),"
                   " (5, '2026-09-01', '7', '李乐', '2021-03-01', '男', '118', '21.5'),"
                   " (5, '2026-09-01', '8', '赵小红', '2022-01-01', '女', '105', '16')")};

// Returns how many measurements the view plots, read from the scatter series named "child_points",
// or 0 when the chart has no such series.
int point_count(QChartView* view) {
    auto* points = view->chart()->findChild<QScatterSeries*>(QStringLiteral("child_points"));
    // findChild only reaches series that are child objects of the chart, so on a miss the chart's
    // own series list is searched by object name.
    if (!points)
        for (QAbstractSeries* s : view->chart()->series())
            if (s->objectName() == QLatin1String("child_points"))
                points = static_cast<QScatterSeries*>(s);
    return points ? int(points->count()) : 0;
}

} // namespace

// QtTest runs initTestCase, then each test slot in declaration order, then cleanupTestCase; every
// test reads the one session and the rows set up once in initTestCase.
class TstGrowthChart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_f.reset(); }

    void history_of_one_child();
    void tabs_and_curves();
    void save_and_print_by_the_buttons();
    void nothing_to_draw();
    void command_line_rate();
    void command_line_history();

private:
    // Created in initTestCase and released in cleanupTestCase.
    std::unique_ptr<SessionFixture> m_f;
};

void TstGrowthChart::initTestCase() {
    m_f = std::make_unique<SessionFixture>(QStringLiteral("chart"));
    // The session must be open before the reference tables and the examination rows can be written
    // through it.
    QVERIFY(m_f->open_session());
    QString error;
    // The reference rows feed the z-scores, curves and national bands that the later tests
    // compare.
    QVERIFY2(load_reference_data(m_f->dm.conn(), &error), qPrintable(error));
    QVERIFY(test::exec_all(m_f->s, k_rows));
}

void TstGrowthChart::history_of_one_child() {
    Sql sql = m_f->dm.sql();
    // Of the five rows under number 7, the one with another name and birth counts in
    // other_child_rows and the one with empty H and W counts in incomplete_rows, leaving three
    // rows.
    const GrowthHistory h = growth_history(sql, QStringLiteral("7"));
    QVERIFY2(h.ok, qPrintable(h.message));
    QCOMPARE(h.name, QStringLiteral("李乐"));
    QCOMPARE(h.birth, QDate(2021, 3, 1));
    QCOMPARE(h.other_child_rows, 1);
    QCOMPARE(h.incomplete_rows, 1);
    QStringList dates;
    for (const GrowthMeasurement& m : h.rows)
        dates << m.sdate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + m.z.waz.text;
    QCOMPARE(dates, (QStringList{"2023-03-01 -0.03", "2024-03-01 -0.03", "2026-09-01 0.77"}));
}

void TstGrowthChart::tabs_and_curves() {
    ScriptedPrompt prompt;
    // For this scope the window's dialogs go to the scripted prompt, so no real dialog blocks the
    // test.
    ScopedPrompt guard(&prompt);
    Tgrowth_chart w(m_f->dm, QStringLiteral("7"));
    QCOMPARE(w.tabs()->count(), 4);
    QStringList captions;
    for (int i = 0; i < 4; ++i)
        captions << w.tabs()->tabText(i);
    QCOMPARE(captions, (QStringList{"年龄别体重", "年龄别身高", "身高别体重", "年龄别BMI"}));
    // The header reports the one row of the other child found under number 7.
    QVERIFY(w.findChild<QLabel*>(QStringLiteral("header"))->text().contains(QStringLiteral("另有 1 条")));

    // WHO: five curves and the child; the measurement at 66 months is past the curves.
    QChartView* wfa = w.view(GrowthTab::weight_for_age);
    // Five reference curves plus two further series, one of them the child_points scatter counted
    // next.
    QCOMPARE(wfa->chart()->series().size(), 5 + 2);
    QCOMPARE(point_count(wfa), 2);
    QCOMPARE(w.panel(GrowthTab::weight_for_age).outside.size(), 1);
    QVERIFY(w.panel(GrowthTab::weight_for_age).outside[0].startsWith(QStringLiteral("2026-09-01（5岁6月）")));
    QVERIFY(w.findChild<QLabel*>(QStringLiteral("outside"))->text().contains(QStringLiteral("2026-09-01")));
    // The WHO median at 36 months, drawn from the LMS: 14.3 kg for boys.
    const ChartLine& median = w.panel(GrowthTab::weight_for_age).lines[2];
    QCOMPARE(median.label, QStringLiteral("中位数"));
    bool found = false;
    for (const QPointF& p : median.points)
        if (qAbs(p.x() - 1092 / 30.4375) < 1e-9) {
            QCOMPARE(QString::number(p.y(), 'f', 1), QStringLiteral("14.3"));
            found = true;
        }
    // Without this flag, a median with no point at that x would pass unchecked.
    QVERIFY(found);
    // Weight for height: the latest examination is past 2 years, so the curves are those of
    // standing height; the examination at 730 days (lying length) is listed instead.
    QVERIFY(test::open_tab(&w, QStringLiteral("身高别体重")));
    // An x_min of 65 cm marks the standing-height curves; two examinations are listed outside
    // instead of plotted, the 2023-03-01 one among them.
    QCOMPARE(w.panel(GrowthTab::weight_for_height).x_min, 65.0);
    QCOMPARE(point_count(w.view(GrowthTab::weight_for_height)), 1);
    QCOMPARE(w.panel(GrowthTab::weight_for_height).outside.size(), 2);
    QVERIFY(w.findChild<QLabel*>(QStringLiteral("outside"))->text().contains(QStringLiteral("2023-03-01")));

    // The national standard's percentiles reach 81 months: all three measurements are drawn.
    QVERIFY(test::open_tab(&w, QStringLiteral("年龄别体重")));
    // Index 1 of the curves box selects the national standard, which curves() then reports.
    w.findChild<QComboBox*>(QStringLiteral("curves"))->setCurrentIndex(1);
    QCOMPARE(w.curves(), GrowthCurves::china);
    QCOMPARE(point_count(w.view(GrowthTab::weight_for_age)), 3);
    QCOMPARE(w.panel(GrowthTab::weight_for_age).lines.first().label, QStringLiteral("P3"));
    // With x_max at 81 months the 66-month examination falls inside, so all three measurements are
    // plotted.
    QCOMPARE(w.panel(GrowthTab::weight_for_age).x_max, 81.0);
    QVERIFY(
        w.panel(GrowthTab::weight_for_age).marks[0].tooltip.contains(QStringLiteral("2022 标准: P25–P50")));
}

void TstGrowthChart::save_and_print_by_the_buttons() {
    ScriptedPrompt prompt;
    ScopedPrompt guard(&prompt);
    QTemporaryDir dir;
    // The path has no extension; both the expected message and the image load add ".png".
    const QString path = dir.filePath(QStringLiteral("lile"));
    // Expectations are consumed in order: the save dialog answers with path, then the confirmation
    // message must follow.
    prompt.expect_save_file(path).expect_message(QStringLiteral("图片已保存: ") + path +
                                                 QStringLiteral(".png"));
    Tgrowth_chart w(m_f->dm, QStringLiteral("7"));
    w.show();
    QVERIFY(test::press(&w, QStringLiteral("save_picture")));
    QVERIFY2(prompt.verify(), prompt.report().constData());
    const QImage saved(path + QStringLiteral(".png"));
    QVERIFY(!saved.isNull());
    // A width above 400 shows that a rendered chart was written rather than an empty image.
    QVERIFY(saved.width() > 400);

    // Printing shows a preview; close it as the user would.
    bool previewed = false;
    // The preview is modal and press does not return until it closes, so this timer, queued first,
    // fires inside the preview's event loop, checks its title and closes it; previewed stays false
    // if no modal widget is up by then.
    QTimer::singleShot(200, this, [&previewed] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            previewed = modal->windowTitle() == QStringLiteral("打印 生长曲线");
            modal->close();
        }
    });
    QVERIFY(test::press(&w, QStringLiteral("print")));
    QVERIFY(previewed);
}

void TstGrowthChart::nothing_to_draw() {
    ScriptedPrompt prompt;
    ScopedPrompt guard(&prompt);
    // Number 99 has no rows, so the only expected effect is this message; verify fails on a
    // missing or unexpected prompt.
    prompt.expect_message(QStringLiteral("没有学号为 99 的体检记录"));
    open_growth_chart(m_f->dm, QStringLiteral("99"), nullptr);
    QVERIFY2(prompt.verify(), prompt.report().constData());
}

void TstGrowthChart::command_line_rate() {
    const QString home = m_f->dm.home;
    auto rate = [&home](const QStringList& args) {
        // Every call prefixes "growth rate" and runs against the fixture's home directory.
        return test::run_ctl(home, QStringList{QStringLiteral("growth"), QStringLiteral("rate")} + args);
    };
    // A newborn boy of 55 cm and 4.3 kg; head, haemoglobin and eyes not given.
    test::CtlRun r = rate({"--sex", "男", "--birth", "2024-01-01", "--date", "2024-01-01", "--height", "55",
                           "--weight", "4.3"});
    QCOMPARE(r.exit_code, 0);
    // Keys come in a fixed order; "-" and "/" stand in the places where no grade applies.
    QCOMPARE(r.out,
             QStringLiteral("months: 0\nH_res: 上\na_h_low: -\nW_res: 中上\nw_w_low: -\nhw_res: 中-\n"
                            "F_res: 正常\nT_res: 未捡\na_hem_res: 未检\ne_e_low: /\nwaz: 1.79\nhaz: 2.70\n"
                            "whz: -0.66\nbaz: 0.61\ncn_wfa: 上\ncn_hfa: 上\ncn_wfh: 中\ncn_status: 正常\n"
                            "cn_wfa_pct: >P97\ncn_hfa_pct: >P97\n"));
    // Past 60 months: empty values end at the colon.
    r = rate({"--sex", "男", "--birth", "2022-01-01", "--date", "2027-02-01", "--height", "110", "--weight",
              "18"});
    QCOMPARE(r.exit_code, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // SkipEmptyParts drops only the trailing newline, so all 20 keys are present even when their
    // values are empty.
    QCOMPARE(lines.size(), 20);
    QCOMPARE(lines.mid(1, 4), (QStringList{"H_res:", "a_h_low:", "W_res:", "w_w_low:"}));
    // At 61 months whz has no value while the other three z-scores do.
    QCOMPARE(lines.mid(10, 4), (QStringList{"waz: -0.21", "haz: -0.06", "whz:", "baz: -0.31"}));

    r = rate({"--sex", "x", "--birth", "2022-01-01", "--date", "2024-01-01"});
    // Invalid input exits with 1, writes the reason to stderr and nothing to stdout.
    QCOMPARE(r.exit_code, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.contains(QStringLiteral("性别必须为 男 或 女")));
    r = rate({"--sex", "女", "--birth", "2024-01-02", "--date", "2024-01-01"});
    QCOMPARE(r.exit_code, 1);
    QVERIFY(r.err.contains(QStringLiteral("出生日期不能晚于检查日期")));
    r = rate({"--sex", "女", "--birth", "2024-13-01", "--date", "2024-01-01"});
    // An unreadable date and an unknown option both exit with 2, unlike the rule failures above.
    QCOMPARE(r.exit_code, 2);
    r = rate({"--sex", "女", "--birth", "2024-01-01", "--date", "2024-01-01", "--bogus", "1"});
    QCOMPARE(r.exit_code, 2);
}

void TstGrowthChart::command_line_history() {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("wfa.png"));
    const test::CtlRun r = test::run_ctl(m_f->dm.home, {QStringLiteral("growth"), QStringLiteral("history"),
                                                        QStringLiteral("7"), QStringLiteral("--png"), png});
    QCOMPARE(r.exit_code, 0);
    // Each complete measurement gives one tab-separated line: date, months of age, height, weight
    // and four z-scores; the 66-month line leaves its seventh field empty.
    QCOMPARE(r.out, QStringLiteral("2023-03-01\t23\t86.5\t12.1\t-0.03\t-0.43\t0.24\t0.35\n"
                                   "2024-03-01\t36\t95.2\t14.3\t-0.03\t-0.24\t0.17\t0.14\n"
                                   "2026-09-01\t66\t118\t21.5\t0.77\t1.07\t\t0.13\n"));
    const QImage image(png);
    // The --png file is written at a fixed 1200 × 800.
    QCOMPARE(image.size(), QSize(1200, 800));
    const test::CtlRun none = test::run_ctl(
        m_f->dm.home, {QStringLiteral("growth"), QStringLiteral("history"), QStringLiteral("99")});
    // An unknown number exits with 1 and reports the same message the window shows.
    QCOMPARE(none.exit_code, 1);
    QVERIFY(none.err.contains(QStringLiteral("没有学号为 99 的体检记录")));
}

// QTEST_MAIN creates a QApplication, which the chart window and its modal preview need.
QTEST_MAIN(TstGrowthChart)
#include "tst_growth_chart.moc"
