// The report engine: parameter strings, templates, the report list, and a PDF whose Chinese
// text reads back as written.
#include "analysis_report_source.h"
#include "ctl_run.h"
#include "report_data.h"
#include "report_engine.h"
#include "report_list.h"
#include "report_params.h"
#include "report_template.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace yb;
using yb::test::TestDatabase;

// Each case that needs a database opens its own TestDatabase under a distinct name. The PDF cases
// read text back with pdftotext and either skip or check less when it is missing.
class TstReport : public QObject {
    Q_OBJECT
private slots:
    void parameter_string_round_trip_data();
    void parameter_string_round_trip();
    void template_errors_name_the_line();
    void report_list_lookups();
    void queries_are_bound_and_read_only();
    void pdf_carries_readable_chinese_text();
    void every_shipped_template_prints();
    void command_line_prints_on_a_new_home();
    void heading_stays_with_its_table();
};

// The same two parameters as text, with and without a trailing "~~". Each row builds the string
// with its flag, and the string must parse back to the same pairs, so parsing accepts both
// endings.
void TstReport::parameter_string_round_trip_data() {
    QTest::addColumn<bool>("final");
    QTest::addColumn<QString>("text");
    QTest::newRow("with final separator") << true << "food_paper_id=12~~sdate=2024-09-02~~";
    QTest::newRow("group analysis, without") << false << "food_paper_id=12~~sdate=2024-09-02";
}

void TstReport::parameter_string_round_trip() {
    QFETCH(bool, final);
    QFETCH(QString, text);
    const ReportParams p{{QStringLiteral("food_paper_id"), QStringLiteral("12")},
                         {QStringLiteral("sdate"), QStringLiteral("2024-09-02")}};
    QCOMPARE(make_report_params(p, final), text);
    QCOMPARE(parse_report_params(text), p);
}

void TstReport::template_errors_name_the_line() {
    ReportTemplate t;
    QString error;
    QVERIFY(!parse_report_template("<report>\n<title>x</title>\n<bogus/>\n</report>", &t, &error));
    QVERIFY2(error.contains(QStringLiteral("第 3 行")), qPrintable(error));
    // A valid template then refills the same t with one query and one table block whose column
    // keeps decimals="2".
    QVERIFY(parse_report_template(
        "<report><query name=\"q\">select 1</query><table query=\"q\">"
        "<column field=\"a\" title=\"甲\" decimals=\"2\" total=\"1\"/></table></report>",
        &t, &error));
    QCOMPARE(t.queries.size(), 1);
    QCOMPARE(t.blocks.size(), 1);
    QCOMPARE(t.blocks[0].table_columns[0].decimals, 2);
}

// Replaces the database's own rows with three. list_reports keeps the two whose second column is
// 1, and the result puts id 1 before id 2 although id 2 was inserted first. find_report matches on
// both name and that column, so the same name with 3 finds nothing and gives an empty id.
void TstReport::report_list_lookups() {
    TestDatabase t(QStringLiteral("replist"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    // The database comes with the program's own reports; this case lists its own.
    QVERIFY(test::exec_all(s, {QStringLiteral("delete from report_list"),
                               QStringLiteral("insert into report_list values (2, 1, '营养素摄入', 'a.fw6'),"
                                              " (1, 1, '食物来源', 'b.fw6'), (3, 3, '记账', 'c.fw6')")}));
    QCOMPARE(list_reports(s, 1), QStringList({QStringLiteral("食物来源"), QStringLiteral("营养素摄入")}));
    const ReportRef r = find_report(s, QStringLiteral("营养素摄入"), 1);
    QCOMPARE(r.id, QStringLiteral("2"));
    QCOMPARE(r.fr3name, QStringLiteral("a.fw6"));
    QVERIFY(find_report(s, QStringLiteral("营养素摄入"), 3).id.isEmpty());
}

void TstReport::queries_are_bound_and_read_only() {
    TestDatabase t(QStringLiteral("repdata"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    // Two foods: 米饭 as BH 1 and 面条 as BH 2.
    QVERIFY(s.run(QStringLiteral("insert into food_m_a (BH, CNAME) values (1, '米饭'), (2, '面条')")));
    ReportTemplate tpl;
    QString error;
    QVERIFY(parse_report_template(
        "<report><query name=\"d\">select BH from food_m_a where CNAME = :bh</query></report>", &tpl,
        &error));
    ReportData d;
    // A value with a quote stays a value.
    QVERIFY2(load_report_data(t.db(), tpl, {{QStringLiteral("bh"), QStringLiteral("米饭' or '1'='1")}}, &d,
                              &error),
             qPrintable(error));
    // No rows: the quotes stayed inside the compared value, so the where clause was not widened to
    // every row.
    QCOMPARE(d.queries[QStringLiteral("d")].rows.size(), 0);
    QVERIFY(load_report_data(t.db(), tpl, {{QStringLiteral("bh"), QStringLiteral("面条")}}, &d, &error));
    // {d.BH} takes the field from query d's single row and {param.bh} the parameter itself. BH 2
    // and 面条 give "2/面条".
    QCOMPARE(expand_template(QStringLiteral("{d.BH}/{param.bh}"), d), QStringLiteral("2/面条"));
    // Without bh the load fails, and the error names the missing parameter.
    QVERIFY(!load_report_data(t.db(), tpl, {}, &d, &error));
    QVERIFY2(error.contains(QStringLiteral("bh")), qPrintable(error));

    // The delete query parses, but loading it fails, and the count of 2 shows nothing was removed.
    QVERIFY(parse_report_template("<report><query name=\"x\">delete from food_m_a</query></report>", &tpl,
                                  &error));
    QVERIFY(!load_report_data(t.db(), tpl, {}, &d, &error));
    QCOMPARE(s.value(QStringLiteral("select count(*) from food_m_a")).toInt(), 2);
}

// Fills one school and one menu, points the report engine at the source templates folder, exports
// 数据概况.fw6 and reads the PDF back as text.
void TstReport::pdf_carries_readable_chinese_text() {
    TestDatabase t(QStringLiteral("reppdf"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(test::exec_all(
        s,
        {QStringLiteral("insert into school_config (school_name, school_kind, doctor, default_dris, engstand)"
                        " values ('向日葵幼儿园', '幼儿园【学龄前】', '王医生', 2023, 100)"),
         QStringLiteral("insert into food_cookbook_main (sid, name, DRIS, sdate, isok) values"
                        " (1, '秋季第一周', '2024-09-01', '2024-09-02', '是')")}));
    QTemporaryDir out;
    configure_report_engine(
        t.settings(),
        QDir(qEnvironmentVariable("YB_SOURCE_DIR")).filePath(QStringLiteral("templates")) + QLatin1Char('/'));
    const QString pdf = out.filePath(QStringLiteral("概况.pdf"));
    QString error;
    QVERIFY2(exportreport(report_template_path(QStringLiteral("数据概况.fw6")),
                          QStringLiteral("sdate=2024-12-31~~"), 0, pdf, &error),
             qPrintable(error));
    QVERIFY(QFile::exists(pdf));

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The skip comes after the export, so without pdftotext the PDF is still built and checked to
    // exist.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QProcess p;
    // "-" sends the text to stdout, and -enc UTF-8 matches the fromUtf8 decoding below.
    p.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The printed date expected is the sdate passed in, 2024-12-31, so the check does not depend
    // on the day the test runs.
    for (const char* expected : {"向日葵幼儿园 数据概况", "秋季第一周", "王医生", "打印日期：2024-12-31"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)),
                 qPrintable(QString::fromUtf8(expected) + QStringLiteral(" not in:\n") + text));
    // Extraction may put spaces between the glyphs of the footer, so the page 1 of 1 line is
    // matched with \s* between its parts.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("第\\s*1\\s*页\\s*共\\s*1\\s*页"))));
}

namespace {

// What each shipped template is printed with here, and a text its first page must show. A
// template the program ships without an entry here fails the test, so none goes untried.
struct TemplateCase {
    // Parameter string handed to exportreport, in the name=value~~ form.
    const char* params;
    // Text that pdftotext must find on page 1 of the PDF.
    const char* shows;
};
// Built once on first call and then shared. The values match rows of template_fixture.
// food_paper_id 1 is the menu 秋季第一周 and 500000 the public menu 推荐一周. desid 1 and 2 are the
// weighing and bookkeeping weeks, 2023041 is the dris_v2 sid, and ch_id 7 is the autumn
// examination. sid 1001 and 1002 are the two children examined.
const QHash<QString, TemplateCase>& template_cases() {
    static const QHash<QString, TemplateCase> cases{
        {QStringLiteral("数据概况.fw6"), {"sdate=2024-12-31~~", "向日葵幼儿园 数据概况"}},
        {QStringLiteral("食谱制作.fw6"), {"food_paper_id=1~~sdate=2024-09-02~~", "秋季第一周"}},
        {QStringLiteral("食谱模板.fw6"), {"food_paper_id=500000~~sdate=2024-09-02~~", "推荐一周"}},
        {QStringLiteral("一周营养分析.fw6"),
         {"sdate=2024-09-02~~food_paper_id=1~~desid=1~~drisid=2023版4岁男", "向日葵幼儿园 一周营养分析"}},
        {QStringLiteral("一周食物消耗明细.fw6"),
         {"sdate=2024-09-02~~food_paper_id=1~~desid=1~~drisid=2023版4岁男", "向日葵幼儿园 一周食物消耗明细"}},
        {QStringLiteral("食材成本估算.fw6"),
         {"sdate=2024-09-02~~food_paper_id=1~~desid=1~~drisid=2023版4岁男", "向日葵幼儿园 食材成本估算"}},
        {QStringLiteral("个人营养分析.fw6"),
         {"sid=2023041~~desid=1~~food_paper_id=1~~sdate=2024-09-02~~", "向日葵幼儿园 个人营养分析"}},
        {QStringLiteral("个人每日食物摄入明细.fw6"),
         {"sid=2023041~~desid=1~~food_paper_id=1~~sdate=2024-09-02~~", "向日葵幼儿园 个人每日食物摄入明细"}},
        {QStringLiteral("个人食物登记表.fw6"),
         {"sid=2023041~~desid=2~~food_paper_id=0~~sdate=2024-09-09~~", "向日葵幼儿园 个人食物登记表"}},
        {QStringLiteral("食物下锅量剩余量登记.fw6"),
         {"sdate=2024-09-09~~food_paper_id=0~~desid=2~~drisid=2023版4岁男",
          "向日葵幼儿园 食物下锅量/剩余量登记"}},
        {QStringLiteral("儿童健康检查分析表.fw6"), {"ch_id=7~~", "大一班"}},
        {QStringLiteral("年龄分段体检报告.fw6"), {"ch_id=7~~", "5岁"}},
        {QStringLiteral("发育评价报告汇总_BOY.fw6"), {"sid=1001~~desid=7~~", "张小明"}},
        {QStringLiteral("发育评价报告汇总_GIRL.fw6"), {"sid=1002~~desid=7~~", "张小红"}},
    };
    return cases;
}

// A school with one menu and one template of two dishes, their foods and summaries.
QStringList template_fixture() {
    // exec_all runs the statements in order. The rows hang together by key: the dishes and foods
    // of menu 1 and public menu 500000 share its sid. food_cookbook_b rows point at dishes by BH
    // and at food_nutr by FBH. Both children appear under exam 7, while only 1001 has the spring
    // exam 6.
    return {
        QStringLiteral(
            "insert into school_config (school_name, school_kind, doctor, default_dris, engstand, m1, "
            "n1, m1rate, n1rate, foodkind) values ('向日葵幼儿园', '幼儿园【学龄前】', '王医生', "
            "2023, 100, '1', '1', 40, 60, '二餐[早午]')"),
        QStringLiteral("insert into dris_v2 (sid, called, AGE, sex, ENGK, PR, FA_W, CARB, st_year) values "
                       "(2023041, '2023版4岁男', 4, '男', 1300, 30, 45, 150, 2023)"),
        QStringLiteral("insert into food_nutr (FOODID, FOODNAME, FOODISH, ENERGY, PROTEIN, FAT, CARBOHYDRA) "
                       "values ('011201', '稻米', 100, 346, 7.4, 0.8, 77.9), ('111101', '鸡蛋', 88, 139, "
                       "13.1, 8.6, 2.4)"),
        QStringLiteral("insert into food_cookbook_main (sid, name, DRIS, sdate, isok, engstand, m1, n1, "
                       "foodkind) values (1, '秋季第一周', '2023版4岁男', '2024-09-02', '是', 100, 1, 1, "
                       "'二餐[早午]')"),
        QStringLiteral("insert into food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY, SDATE) values "
                       "(1, 1, '早餐', '蒸蛋', 1, '2024-09-02'), (1, 2, '午餐', '米饭', 1, '2024-09-02')"),
        QStringLiteral(
            "insert into food_cookbook_b (sid, BH, FBH, FFN, W) values (1, 1, '111101', '鸡蛋', 50), "
            "(1, 2, '011201', '稻米', 75)"),
        QStringLiteral(
            "insert into food_cookbook_dris (sid, ENGK, PR, FA, CARB) values (1, 650, 15, 9, 110)"),
        QStringLiteral("insert into public_food_cookbook_main (sid, name, DRIS, sdate, engstand, m1, n1, "
                       "foodkind) values (500000, '推荐一周', '2023版4岁男', '2024-09-02', 100, 1, 1, "
                       "'二餐[早午]')"),
        QStringLiteral("insert into public_food_cookbook_a (sid, BH, CAT, CNAME, WEEKDAY, SDATE) values "
                       "(500000, 1, '早餐', '蒸蛋', 1, '2024-09-02')"),
        QStringLiteral("insert into public_food_cookbook_b (sid, BH, FBH, FFN, W) values "
                       "(500000, 1, '111101', '鸡蛋', 50)"),
        QStringLiteral("insert into public_food_cookbook_dris (sid, ENGK, PR, FA, CARB) values "
                       "(500000, 300, 7, 4, 5)"),
        // A weighing week (1) and a bookkeeping week (2) of group dining records.
        QStringLiteral(
            "insert into food_all_ana (desid, sdate, act, school_sdate, drisid, food_paper_id) values "
            "(1, '2024-09-02', '称重法', '2024-09-01', '2023版4岁男', 1),"
            " (2, '2024-09-09', '记账法', '2024-09-01', '2023版4岁男', 0)"),
        QStringLiteral(
            "insert into food_age_attend (sdate, age, sat, full, desid) values "
            "('2024-09-02', 4, 1, 20, 1), ('2024-09-02', 4, 2, 20, 1), ('2024-09-02', 4, 3, 20, 1),"
            " ('2024-09-02', 4, 4, 20, 1), ('2024-09-02', 4, 5, 20, 1), ('2024-09-09', 4, 1, 20, 2),"
            " ('2024-09-09', 4, 2, 20, 2), ('2024-09-09', 4, 3, 20, 2), ('2024-09-09', 4, 4, 20, 2),"
            " ('2024-09-09', 4, 5, 20, 2)"),
        QStringLiteral(
            "insert into food_day_used_and_left (sdate, sat, cat, od, fbh, ffn, avg, am, tta, lefts,"
            " desid) values ('2024-09-02', 1, '早餐', 1, '111101', '鸡蛋', 50, 20, 2, 0.1, 1),"
            " ('2024-09-02', 1, '午餐', 3, '011201', '稻米', 75, 20, 3, 0.2, 1)"),
        QStringLiteral(
            "insert into food_day_used_and_left_v1 (sdate, fbh, ffn, tta, lefts, remark, desid) values "
            "('2024-09-09', '011201', '稻米', 15, 1, '', 2)"),
        QStringLiteral(
            "insert into supply_price (foodid, foodname, price, baseweight) values ('011201', '稻米', 3,"
            " 500)"),
        // One child's weighing week (1) and bookkeeping week (2).
        QStringLiteral(
            "insert into food_person_ana (desid, act, name, sex, birth, testage, drisid, sdate,"
            " food_paper_id) values (1, '称重法', '小明', '男', '2020-03-01', 4, '2023041', '2024-09-02', 1),"
            " (2, '记账法', '小明', '男', '2020-03-01', 4, '2023041', '2024-09-09', 0)"),
        QStringLiteral(
            "insert into food_person_attend (desid, sat, full) values (1, 1, 1), (1, 2, 1), (1, 3, 1),"
            " (1, 4, 1), (1, 5, 1), (2, 1, 1), (2, 2, 1), (2, 3, 1), (2, 4, 1), (2, 5, 1)"),
        QStringLiteral(
            "insert into food_person_used_and_left (desID, sat, cat, od, fbh, ffn, avg, am, tta, lefts)"
            " values (1, 1, '早餐', 1, '111101', '鸡蛋', 50, 1, 0.1, 0.02),"
            " (1, 1, '午餐', 3, '011201', '稻米', 75, 1, 0.15, 0)"),
        QStringLiteral(
            "insert into food_person_used_and_left_v1 (desID, fbh, ffn, tta, lefts, remark) values "
            "(2, '011201', '稻米', 0.8, 0.1, '')"),
        // An examination of two children; the boy was examined in spring too.
        QStringLiteral("insert into phy_exam (BH, sdate, exam_desc) values (6, '2024-03-01', '春季体检'), "
                       "(7, '2024-09-10', '秋季体检')"),
        QStringLiteral(
            "insert into phy_exam_person_full (ex_Id, sdate, ch_id, ch_name, ch_clsname, ch_birth, "
            "ch_sex, M, age, H, W, H_res, W_res, hw_res, F_res, a_h_low, w_w_low, a_hem, a_hem_res, "
            "e_e_low, a_caries) values "
            "(6, '2024-03-01', '1001', '张小明', '大一班', '2018-05-04', '男', 69, '5岁9月', '115', "
            "'20', '中', '中', '中', '正常', '-', '-', '', '未检', '正常', '0'),"
            "(7, '2024-09-10', '1001', '张小明', '大一班', '2018-05-04', '男', 76, '6岁4月', '118.5', "
            "'21.2', '中', '中-', '中-', '正常', '-', '-', '112', '正常', '正常', '1'),"
            "(7, '2024-09-10', '1002', '张小红', '中一班', '2019-02-11', '女', 66, '5岁6月', '108', "
            "'17', '中-', '中-', '中', '轻度消瘦', '-', '-', '100', '轻度', '异常', '0')"),
    };
}

} // namespace

// Prints every .fw6 in the source templates folder, in name order, with its parameters from
// template_cases. A file without an entry fails by name, and the first failure ends the loop. The
// analysis report sources are registered before any export. Without pdftotext each template is
// still exported; only the page-1 text check is left out.
void TstReport::every_shipped_template_prints() {
    TestDatabase t(QStringLiteral("reptpl"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    Sql s = t.sql();
    QVERIFY(test::exec_all(s, template_fixture()));
    register_analysis_report_sources();
    const QString folder = QDir(qEnvironmentVariable("YB_SOURCE_DIR")).filePath(QStringLiteral("templates"));
    configure_report_engine(t.settings(), folder + QLatin1Char('/'));
    const QStringList shipped = QDir(folder).entryList({QStringLiteral("*.fw6")}, QDir::Files, QDir::Name);
    QVERIFY(!shipped.isEmpty());
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QTemporaryDir out;
    for (const QString& name : shipped) {
        QVERIFY2(template_cases().contains(name), qPrintable(name + QStringLiteral(": no test parameters")));
        const TemplateCase c = template_cases().value(name);
        const QString pdf = out.filePath(name + QStringLiteral(".pdf"));
        QString error;
        QVERIFY2(exportreport(report_template_path(name), QString::fromUtf8(c.params), 0, pdf, &error),
                 qPrintable(name + QStringLiteral(": ") + error));
        if (pdftotext.isEmpty())
            continue;
        QProcess p;
        // -l 1 stops extraction after the first page, where the expected text must be.
        p.start(pdftotext, {QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-enc"),
                            QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QString::fromUtf8(c.shows)), qPrintable(name + QStringLiteral(":\n") + text));
    }
}

void TstReport::command_line_prints_on_a_new_home() {
    // A home the program never ran in: the command line brings the templates along itself.
    TestDatabase t(QStringLiteral("repctl"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    const QString home = t.make_home();
    // The home starts without the template, so a PDF made later shows the command line found it
    // elsewhere.
    QVERIFY(!QFile::exists(QDir(home).filePath(QStringLiteral("数据概况.fw6"))));
    const QString pdf = QDir(home).filePath(QStringLiteral("out.pdf"));
    const test::CtlRun r =
        test::run_ctl(home, {QStringLiteral("report"), QStringLiteral("pdf"), QStringLiteral("数据概况.fw6"),
                             QStringLiteral("sdate=2024-12-31~~"), pdf});
    QVERIFY2(r.exit_code == 0, qPrintable(r.err));
    // Only that a non-empty file came out; the text itself is checked in
    // pdf_carries_readable_chinese_text.
    QVERIFY(QFileInfo(pdf).size() > 0);
}

// A spacer pushes a heading to the foot of page 1, and the heading must move to page 2 with its
// table rather than stay alone at the bottom. The case needs pdftotext, so it skips before doing
// any work.
void TstReport::heading_stays_with_its_table() {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    TestDatabase t(QStringLiteral("repkeep"));
    QVERIFY2(t.ok(), qPrintable(t.error()));
    QTemporaryDir dir;
    // The temporary folder serves as the template folder, and the template is written there.
    configure_report_engine(t.settings(), dir.path() + QLatin1Char('/'));
    // A spacer that leaves just room for the heading at the foot of page 1 (A4: 297 mm, margins).
    QFile f(dir.filePath(QStringLiteral("k.fw6")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // If margin and height are millimetres, as the comment above has it, A4 leaves 297 − 2 × 15 =
    // 267 mm. The 245 mm spacer then leaves 22 mm at the foot of page 1.
    f.write("<report title=\"k\" margin=\"15\"><query name=\"q\">select 'gamma' as g union all select "
            "'delta'</query><spacer height=\"245\"/><heading>alpha</heading><table query=\"q\">"
            "<column field=\"g\" title=\"beta\"/></table></report>");
    f.close();
    const QString pdf = dir.filePath(QStringLiteral("k.pdf"));
    QString error;
    // The query takes no parameters, so an empty string is passed.
    QVERIFY2(exportreport(dir.filePath(QStringLiteral("k.fw6")), QString(), 0, pdf, &error),
             qPrintable(error));
    // Text of page n alone, with -f and -l both set to n.
    auto page = [&](int n) {
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                            QString::number(n), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // Page 1 must not hold the heading. Page 2 must hold both the heading and the first row,
    // gamma, so the heading moved with its table.
    QVERIFY2(!page(1).contains(QStringLiteral("alpha")), qPrintable(page(1)));
    QVERIFY2(page(2).contains(QStringLiteral("alpha")) && page(2).contains(QStringLiteral("gamma")),
             qPrintable(page(2)));
}

// QTEST_MAIN rather than the GUI-less form, so a GUI application object exists while reports are
// painted to PDF.
QTEST_MAIN(TstReport)
#include "tst_report.moc"
