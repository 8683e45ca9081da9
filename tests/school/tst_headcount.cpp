// The headcount by age: the entry window's layouts and saves, the list with its hidden columns
// and commands (each recomputing or deleting the school standard), and the strictly-before rule.
#include "clock.h"
#include "dm.h"
#include "headcount_windows.h"
#include "press.h"
#include "record_grid.h"
#include "scripted_prompt.h"
#include "test_database.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// The stored date most tests use. The entry window's date field is also set to it before saving.
const QString k_date = QStringLiteral("2024-09-01");

struct Fixture : SessionFixture {
    Fixture()
        : SessionFixture(QStringLiteral("headcount")) {}
    ScriptedPrompt prompt;
    ScopedPrompt guard{&prompt};
    // The fixed clock makes "today" 2024-09-10 for the new-headcount window.
    FixedClock clock{QDateTime(QDate(2024, 9, 10), QTime(9, 0))};

    bool open(const QString& kind = QStringLiteral("幼儿园【学龄前】")) {
        // The clock is installed before the session opens. The destructor body runs before the
        // members are destroyed, so it resets the clock while the clock still exists.
        set_clock(&clock);
        if (!open_session())
            return false;
        // Three standard rows of 2023: girls of 3 at 1200, boys of 3 at 1250, boys of 4 at 1300.
        // These are the values the standard computations below are checked against.
        if (!test::exec_all(
                s, {QStringLiteral(
                        "insert into school_config (id, default_dris, engstand, school_kind) values (1, "
                        "2023, 100, '") +
                        kind + QStringLiteral("')"),
                    QStringLiteral(
                        "insert into dris_v2 (sid, called, AGE, sex, ENGK, FA_R, st_pr_low, st_year) "
                        "values (2023030, 'g3', 3, '女', 1200, 30, 11, 2023), (2023031, 'b3', 3, '男', "
                        "1250, 30, 12, 2023), (2023041, 'b4', 4, '男', 1300, 30, 14, 2023)")}))
            return false;
        // The settings just inserted, such as the school kind in the window titles, come into
        // effect only after this refresh.
        dm.refresh_session_settings();
        return true;
    }
    ~Fixture() { set_clock(nullptr); }

    // "age:boys:girls" of every stored row of the date, by age.
    QString rows(const QString& date) {
        return s
            .value(QStringLiteral("select group_concat(concat(age, ':', m0, ':', f0) order by age) from "
                                  "students where sdate=:A"),
                   {{QStringLiteral("A"), date}})
            .toString();
    }
    // Parses "age:boys:girls" entries separated by commas and inserts one students row per entry.
    // It returns false at the first failed insert, leaving earlier rows in place.
    bool store(const QString& date, const QString& rows) {
        for (const QString& row : rows.split(QLatin1Char(','))) {
            const QStringList p = row.split(QLatin1Char(':'));
            if (!s.run(QStringLiteral("insert into students (sdate, age, m0, f0) values (:A, :B, :C, :D)"),
                       {{QStringLiteral("A"), date},
                        {QStringLiteral("B"), p[0].toInt()},
                        {QStringLiteral("C"), p[1].toInt()},
                        {QStringLiteral("D"), p[2].toInt()}}))
                return false;
        }
        return true;
    }
    // Looks the standard up by called, which the list commands set to the headcount's date.
    QString standard(const QString& date) {
        return s
            .value(QStringLiteral("select concat(sid, ' ', AGE, ' ', ENGK) from dris_v2 where called=:A"),
                   {{QStringLiteral("A"), date}})
            .toString();
    }
};

} // namespace

class TstHeadcount : public QObject {
    Q_OBJECT
private slots:
    void entry_layouts_and_read_only();
    void saves_data();
    void saves();
    void list_columns_and_modes();
    void list_commands_keep_the_standard_in_step();
    void headcount_before_is_strict();
};

void TstHeadcount::entry_layouts_and_read_only() {
    Fixture f;
    QVERIFY(f.open());
    // Stores ages 3, 6, 7 and 9, so that both the kindergarten range (1–7) and the school range
    // (6–18) have some ages stored and some missing.
    QVERIFY(f.store(k_date, QStringLiteral("3:4:5,6:1:2,7:3:4,9:8:8")));
    {
        // A new headcount: today's date, changeable; the kindergarten's ages 1 to 7.
        HeadcountEntry e(f.dm, k_new_headcount, false);
        QCOMPARE(e.windowTitle(), QStringLiteral("幼儿园【学龄前】 人数登记表 "));
        QCOMPARE(e.date_field()->date(), QDate(2024, 9, 10));
        QVERIFY(e.date_field()->isEnabled());
        // Kindergarten fields run from age 1 to 7, so age 8 is hidden.
        QVERIFY(!e.boys_field(7)->isHidden());
        QVERIFY(e.boys_field(8)->isHidden());
        // The new window is for 2024-09-10, which has nothing stored, so it shows zeros even
        // though 2024-09-01 does have data.
        QCOMPARE(e.boys_field(3)->text(), QStringLiteral("0"));
    }
    f.dm.school_kind = QStringLiteral("中小学【学龄】");
    {
        // A stored headcount: its date, fixed; the school's ages 6 to 18 with 6 and 7 filled.
        HeadcountEntry e(f.dm, k_date, false);
        QCOMPARE(e.date_field()->date(), QDate(2024, 9, 1));
        QVERIFY(!e.date_field()->isEnabled());
        QVERIFY(e.boys_field(5)->isHidden());
        QVERIFY(!e.girls_field(18)->isHidden());
        QCOMPARE(e.girls_field(6)->text(), QStringLiteral("2"));
        QCOMPARE(e.boys_field(7)->text(), QStringLiteral("3"));
        // Age 3 lies outside the school range but is still loaded into its hidden field.
        QCOMPARE(e.boys_field(3)->text(), QStringLiteral("4")); // loaded, though not shown
        // Digits only.
        e.boys_field(10)->clear();
        // Characters other than digits are dropped as they are typed: "1a2-" becomes "12".
        QTest::keyClicks(e.boys_field(10), QStringLiteral("1a2-"));
        QCOMPARE(e.boys_field(10)->text(), QStringLiteral("12"));
    }
    {
        // Read-only: nothing to change, "关闭" closes without saving.
        HeadcountEntry e(f.dm, k_date, true);
        QVERIFY(!e.boys_field(9)->isEnabled());
        QVERIFY(e.cancel_button()->isHidden());
        QCOMPARE(e.confirm_button()->text(), QStringLiteral("关闭"));
        // Text set directly in a read-only window must not be saved on close; the check after this
        // block confirms the stored rows did not change.
        e.boys_field(9)->setText(QStringLiteral("99"));
        QVERIFY(test::press(&e, QStringLiteral("ok")));
        QCOMPARE(e.result(), int(QDialog::Accepted));
    }
    QCOMPARE(f.rows(k_date), QStringLiteral("3:4:5,6:1:2,7:3:4,9:8:8"));
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
}

void TstHeadcount::saves_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");  // rows of 2024-09-01 before the save
    QTest::addColumn<QString>("opened");  // the date the window opened with
    QTest::addColumn<QString>("entered"); // age:boys:girls typed in, empty fields elsewhere
    QTest::addColumn<QString>("expected");

    const QString kg = QStringLiteral("幼儿园【学龄前】");
    const QString school = QStringLiteral("中小学【学龄】");
    // The stored ages 9 and 12 are not in the expected result, so a save replaces every row of the
    // date with the window's ages. The empty girls field becomes 0.
    QTest::newRow("kindergarten, 10 boys of 3") << kg << "9:1:1,12:2:2" << k_new_headcount << "3:10:"
                                                << "1:0:0,2:0:0,3:10:0,4:0:0,5:0:0,6:0:0,7:0:0";
    // After the change of school kind the old kindergarten headcount keeps 6 and 7 and loses 1–5.
    QTest::newRow("school kind changed")
        << school << "3:4:5,6:1:2,7:3:4" << k_date << "9:2:"
        << "6:1:2,7:3:4,8:0:0,9:2:0,10:0:0,11:0:0,12:0:0,13:0:0,14:0:0,15:0:0,16:"
           "0:0,17:0:0,18:0:0";
    // The new window starts from zeros, and moving its date onto a stored date does not load that
    // date. So the stored 3:5:5 becomes 3:0:0.
    QTest::newRow("new headcount on a stored date") << kg << "3:5:5,4:1:1" << k_new_headcount << "4:2:1"
                                                    << "1:0:0,2:0:0,3:0:0,4:2:1,5:0:0,6:0:0,7:0:0";
}

void TstHeadcount::saves() {
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(QString, opened);
    QFETCH(QString, entered);
    QFETCH(QString, expected);
    Fixture f;
    QVERIFY(f.open(kind));
    QVERIFY(f.store(k_date, stored));
    // Rows of another date must survive the save, which rules out a delete wider than the saved
    // date.
    QVERIFY(f.store(QStringLiteral("2024-08-01"), QStringLiteral("3:7:7,9:1:1")));
    HeadcountEntry e(f.dm, opened, false);
    // The date is set even when the field is disabled, which has no effect on a programmatic
    // setDate.
    e.date_field()->setDate(QDate(2024, 9, 1));
    const QStringList p = entered.split(QLatin1Char(':'));
    e.boys_field(p[0].toInt())->setText(p[1]);
    e.girls_field(p[0].toInt())->setText(p[2]); // an empty field counts 0
    QVERIFY(test::press(&e, QStringLiteral("ok")));
    QCOMPARE(e.result(), int(QDialog::Accepted));
    QCOMPARE(e.saved_date(), k_date);
    QCOMPARE(f.rows(k_date), expected);
    QCOMPARE(f.rows(QStringLiteral("2024-08-01")), QStringLiteral("3:7:7,9:1:1")); // other dates untouched
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
}

void TstHeadcount::list_columns_and_modes() {
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.store(k_date, QStringLiteral("3:10:10,4:20:0")));
    QVERIFY(f.store(QStringLiteral("2024-10-01"), QStringLiteral("2:1:0")));
    HeadcountList w(f.dm, HeadcountList::Mode::Manage);
    QCOMPARE(w.windowTitle(), QStringLiteral("儿童性别年龄分布幼儿园【学龄前】"));
    RecordGrid* g = w.grid();
    // There is one row per date, with 2024-10-01 first, so the 2024-09-01 values are in row 1.
    QCOMPARE(g->row_count(), 2); // one row per date, newest first
    QCOMPARE(g->value(QStringLiteral("sdate"), 0).toDate(), QDate(2024, 10, 1));
    QCOMPARE(g->value(QStringLiteral("m4"), 1).toInt(), 20);
    QCOMPARE(g->value(QStringLiteral("f3"), 1).toInt(), 10);
    QStringList captions;
    QHeaderView* h = g->horizontalHeader();
    // The loop walks the header in visual order and skips hidden columns. Every shown column after
    // the date must be 53 wide.
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (g->isColumnHidden(logical))
            continue;
        captions << g->model()->headerData(logical, Qt::Horizontal).toString();
        if (logical > 0)
            QCOMPARE(g->columnWidth(logical), 53);
    }
    // Only the kindergarten ages 1–7 show: all boys first, then all girls.
    QCOMPARE(captions, (QStringList{"录入日期", "1岁男", "2岁男", "3岁男", "4岁男", "5岁男", "6岁男", "7岁男",
                                    "1岁女", "2岁女", "3岁女", "4岁女", "5岁女", "6岁女", "7岁女"}));

    f.dm.school_kind = QStringLiteral("中小学【学龄】");
    HeadcountList view(f.dm, HeadcountList::Mode::View);
    QCOMPARE(view.windowTitle(), QStringLiteral("中小学【学龄】"));
    // View mode hides the three editing commands and keeps only close.
    for (const char* hidden : {"add", "modify", "delete"})
        QVERIFY(view.findChild<QPushButton*>(QLatin1String(hidden))->isHidden());
    QVERIFY(!view.findChild<QPushButton*>(QStringLiteral("close"))->isHidden());
    // Columns are found by field name. In school mode, age 5 is below the range and hidden, while
    // age 6 shows.
    const int m5 = view.grid()->query_model()->record().indexOf(QStringLiteral("m5"));
    const int f6 = view.grid()->query_model()->record().indexOf(QStringLiteral("f6"));
    QVERIFY(view.grid()->isColumnHidden(m5));
    QVERIFY(!view.grid()->isColumnHidden(f6));
}

void TstHeadcount::list_commands_keep_the_standard_in_step() {
    Fixture f;
    QVERIFY(f.open());
    HeadcountList w(f.dm, HeadcountList::Mode::Manage);
    QStringList opened;
    QString counts = QStringLiteral("3:10:10,4:20:0");
    // Stands in for the entry window. It records which date was opened, saves the current counts
    // through save_headcount under the date (a new headcount is saved on k_date), and returns the
    // saved day, or nullopt if the save fails.
    w.edit = [&](const QString& date) -> std::optional<QString> {
        opened << date;
        Sql sql = f.dm.sql();
        // Value-initialised, so every age not listed in counts is saved with 0 boys and 0 girls.
        Headcount h{};
        for (const QString& row : counts.split(QLatin1Char(','))) {
            const QStringList p = row.split(QLatin1Char(':'));
            h[p[0].toInt()] = {p[1].toInt(), p[2].toInt()};
        }
        const QString day = date == k_new_headcount ? k_date : date;
        if (!save_headcount(sql, f.dm.school_kind, date, day, h).ok)
            return std::nullopt;
        return day;
    };

    // Adding computes the date's standard (the example: mean age 3.5, 1262.5 kcal).
    QVERIFY(test::press(&w, QStringLiteral("add")));
    QCOMPARE(w.grid()->row_count(), 1);
    QCOMPARE(w.grid()->current_row(), 0);
    const QString first = f.standard(k_date);
    // The sid is not known beforehand, so only the tail is compared. Ten boys and ten girls of 3
    // plus twenty boys of 4 give (20·3+20·4)/40 = 3.5 years and (10·1250+10·1200+20·1300)/40 =
    // 1262.5.
    QVERIFY2(first.endsWith(QStringLiteral(" 3.5000 1262.5000")), qPrintable(first));

    // Editing recomputes it in place.
    counts = QStringLiteral("3:0:5");
    // Modify opens the selected row's date, which is why the second recorded date is k_date and
    // not the new-headcount marker.
    QVERIFY(test::press(&w, QStringLiteral("modify")));
    QCOMPARE(opened, (QStringList{k_new_headcount, k_date}));
    // The sid is unchanged, so the standard is updated rather than added. Five girls of 3 give 3.0
    // and 1200.
    QCOMPARE(f.standard(k_date), first.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" 3.0000 1200.0000"));

    // Deleting asks, then removes the headcount and its standard.
    const QString question = QStringLiteral("真的确认删除吗  \r日期:2024-09-01  人数纪录么？");
    // The first delete is cancelled and the second confirmed. Each press consumes one queued
    // answer.
    f.prompt.expect_ok_cancel(question, false).expect_ok_cancel(question, true);
    QVERIFY(test::press(&w, QStringLiteral("delete")));
    QCOMPARE(w.grid()->row_count(), 1);
    QVERIFY(test::press(&w, QStringLiteral("delete")));
    QCOMPARE(w.grid()->row_count(), 0);
    QVERIFY(f.standard(k_date).isEmpty());
    // Confirming removes the students rows as well as the grid row and the standard.
    QCOMPARE(f.s.value(QStringLiteral("select count(*) from students")).toInt(), 0);
    QCOMPARE(f.prompt.titles().last(), QStringLiteral("警告"));
    // Without a row, editing and deleting do nothing.
    QVERIFY(test::press(&w, QStringLiteral("modify")));
    QVERIFY(test::press(&w, QStringLiteral("delete")));
    // Without a row, modify never calls edit, so only the two earlier dates are recorded.
    QCOMPARE(opened.size(), 2);
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
}

void TstHeadcount::headcount_before_is_strict() {
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.store(k_date, QStringLiteral("3:1:1")));
    // A headcount on 2024-09-01 counts only for later dates: not for the same day, and not for the
    // day before.
    QVERIFY(!has_headcount_before(f.dm, QDate(2024, 9, 1)));
    QVERIFY(has_headcount_before(f.dm, QDate(2024, 9, 2)));
    QVERIFY(!has_headcount_before(f.dm, QDate(2024, 8, 31)));
}

QTEST_MAIN(TstHeadcount)
#include "tst_headcount.moc"
