// The reference-intake list: its columns in order and the headcount button that only a school
// standard enables.
#include "dm.h"
#include "dris_list_window.h"
#include "record_grid.h"
#include "test_database.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTest>

using namespace yb;
using yb::test::TestDatabase;

class TstDrisList : public QObject {
    Q_OBJECT
private slots:
    void columns_and_headcount_button();
};

// Opens a session on a fresh test database, adds four reference rows and opens the list with a
// stub headcount service. It then checks the captions in on-screen order, the row order, and which
// selected rows enable the button.
void TstDrisList::columns_and_headcount_button() {
    TestDatabase db(QStringLiteral("drislist"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    TDM1 dm(db.make_home());
    QString message;
    QVERIFY2(dm.open_session(&message, {false, false}), qPrintable(message));
    Sql s = db.sql();
    // Two per-sex rows of age 3, and two rows with sex '-' named like dates, one of them with a
    // fractional age.
    QVERIFY(test::exec_all(
        s, {QStringLiteral("insert into dris_v2 (sid, called, AGE, sex, ENGK, FA_W, st_year) values "
                           "(2023031, '2023版3岁男', 3, '男', 1250, 48.6111, 2023),"
                           "(2023030, '2023版3岁女', 3, '女', 1200, 46.6667, 2023),"
                           "(2023100, '2000-01-01', 3, '-', 1200, 40, 2023),"
                           "(2023200, '2024-09-01', 3.5, '-', 1262.5, 49.0972, 2023)")}));

    QStringList shown_headcounts;
    AnalysisServices services;
    // Records each date the button passes instead of opening a window, so the clicks can be
    // checked afterwards.
    services.show_headcount = [&](QWidget*, const QString& date) { shown_headcounts << date; };
    TDris_List_frm w(dm, services);
    RecordGrid* g = w.grid();
    QStringList captions;
    QHeaderView* h = g->horizontalHeader();
    // Visual positions are mapped to logical columns so the captions come out in the order shown,
    // with hidden fields skipped.
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (!g->isColumnHidden(logical))
            captions << g->model()->headerData(logical, Qt::Horizontal).toString();
    }
    QCOMPARE(captions, (QStringList{"版本标准",     "标识",        "年龄(岁)",  "性别",      "能量(kCal)",
                                    "蛋白质(g)",    "脂肪能量(%)", "脂肪(g)",   "维A(μg)",   "碳水化合物(g)",
                                    "维B1(mg)",     "维B2(mg)",    "维B3(mg)",  "维C(mg)",   "维E(mg)",
                                    "钙(mg)",       "Zn(mg)",      "铁(mg)",    "硒(μg)",    "蛋白质下限%",
                                    "蛋白质上限%",  "碳水下限%",   "碳水上限%", "脂肪下限%", "脂肪上限%",
                                    "优质蛋白下限%"}));

    // Ordered by edition, age, then sex descending: the boys' row of age 3 before the girls'.
    QCOMPARE(g->row_count(), 4);
    // Finds rows by the called field, which value() reads whether or not it is shown; gives -1
    // when no row matches.
    auto row_of = [&](const QString& called) {
        for (int r = 0; r < g->row_count(); ++r)
            if (g->value(QStringLiteral("called"), r).toString() == called)
                return r;
        return -1;
    };
    QVERIFY(row_of(QStringLiteral("2023版3岁男")) < row_of(QStringLiteral("2023版3岁女")));
    // Only the first case should enable the button; the other date-named row and a per-sex row
    // should not.
    const struct {
        const char* called;
        bool enabled;
    } cases[] = {{"2024-09-01", true}, {"2023版3岁男", false}, {"2000-01-01", false}};
    for (const auto& c : cases) {
        g->select_row(row_of(QString::fromUtf8(c.called)));
        QVERIFY2(w.headcount_button()->isEnabled() == c.enabled, c.called);
        // The click goes to the button found by its object name. A disabled QPushButton ignores
        // it, so only the enabled case reaches the service.
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("headcount")), Qt::LeftButton);
    }
    // Only the school standard's headcount opens, through the button a user presses.
    QCOMPARE(shown_headcounts, QStringList{QStringLiteral("2024-09-01")});
}

QTEST_MAIN(TstDrisList)
#include "tst_dris_list.moc"
