// The doctor window: the first doctor's row, the change decided by the newest row, the change
// button that stays disabled once a pending application was seen, the dossier, and the phone
// number checked and saved on closing.
#include "dm.h"
#include "doctor.h"
#include "doctor_window.h"
#include "press.h"
#include "record_grid.h"
#include "scripted_prompt.h"
#include "service_client.h"
#include "test_database.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace yb;

namespace {

// The fixture configures a service at a local address, so the window does not run in standalone
// mode. It also seeds school_config with the given doctor name, and an empty name means no doctor.
// open_application is replaced by a recorder: it stores a copy of the row, or nullopt when called
// without one, and returns apply_result.
struct Fixture : test::SessionFixture {
    ScriptedPrompt prompt;
    ScopedPrompt guard{&prompt};
    // A configured service; the window itself sends nothing.
    std::shared_ptr<ServiceClient> service =
        std::make_shared<ServiceClient>(QStringLiteral("http://127.0.0.1:9/"), 0);
    QList<std::optional<DoctorRow>> opened; // nullopt: apply mode
    bool apply_result = false;
    BrowserWindows pages;

    explicit Fixture(const QString& tag, const QString& doctor = QStringLiteral("王医生"))
        : test::SessionFixture(tag) {
        // The lambda captures `this`, so the fixture must stay where it was constructed for as
        // long as the window can call it.
        pages.open_application = [this](QWidget*, const DoctorRow* row) {
            opened.append(row ? std::optional<DoctorRow>(*row) : std::nullopt);
            return apply_result;
        };
        // The seed runs only if the session opens. Each test catches a failure through its later
        // checks.
        if (open_session())
            (void)s.run(
                QStringLiteral("insert into school_config (id, unitid, doctor, doctor_mob, doctor_sex) "
                               "values (1, 'U100', :A, '13800000000', '女')"),
                {{QStringLiteral("A"), doctor}});
    }
    // Appends the caller's value tuples to a single insert into doctor, with columns id, cname,
    // sex, tel, memo, state.
    bool rows(const QString& values) {
        return test::exec_all(
            s, {QStringLiteral("insert into doctor (id, cname, sex, tel, memo, state) values ") + values});
    }
};

} // namespace

class TstDoctor : public QObject {
    Q_OBJECT
private slots:
    void first_doctor_row_is_created_once();
    void change_follows_the_newest_row_data();
    void change_follows_the_newest_row();
    void pending_row_disables_the_change_for_good();
    void dossier_of_the_current_row();
    void phone_checked_and_saved_on_closing();
    void standalone_change_says_where_to_go();
};

// The inner block destroys the first window before the second opens. The first window creates one
// 录入 row from the seeded doctor and mobile, and a second opening must not add another.
void TstDoctor::first_doctor_row_is_created_once() {
    Fixture f(QStringLiteral("first"));
    {
        DoctorWindow w(f.dm, f.service, f.pages);
        QCOMPARE(w.name_field()->text(), QStringLiteral("王医生"));
        QCOMPARE(w.sex_field()->text(), QStringLiteral("女"));
        QVERIFY(w.name_field()->isReadOnly() && w.sex_field()->isReadOnly() && !w.mob_field()->isReadOnly());
        QCOMPARE(w.grid()->row_count(), 1);
        QCOMPARE(w.grid()->value(QStringLiteral("state")).toString(), QStringLiteral("录入"));
        QCOMPARE(w.grid()->value(QStringLiteral("tel")).toString(), QStringLiteral("13800000000"));
    }
    DoctorWindow again(f.dm, f.service, f.pages);
    QCOMPARE(again.grid()->row_count(), 1);

    // A school without a doctor gets no row.
    Fixture none(QStringLiteral("nodoc"), QString());
    DoctorWindow w(none.dm, none.service, none.pages);
    QCOMPARE(w.grid()->row_count(), 0);
    // Its first application can be made here.
    QVERIFY(test::press(&w, QStringLiteral("change")));
    QCOMPARE(none.opened.size(), 1);
}

// Every state of the newest row except 申请 lets the change open. Both rejection words are accepted.
void TstDoctor::change_follows_the_newest_row_data() {
    QTest::addColumn<QString>("newest");
    QTest::addColumn<bool>("opens");
    QTest::newRow("rejected") << QStringLiteral("否决") << true;
    QTest::newRow("rejected, older word") << QStringLiteral("否定") << true;
    QTest::newRow("entered") << QStringLiteral("录入") << true;
    QTest::newRow("approved") << QStringLiteral("通过") << true;
    QTest::newRow("pending") << QStringLiteral("申请") << false;
}

void TstDoctor::change_follows_the_newest_row() {
    QFETCH(QString, newest);
    QFETCH(bool, opens);
    // Ids 1–3 are inserted, and id 3 is the newest row. The pending row is id 2.
    Fixture f(QStringLiteral("change"));
    // An older pending row further down does not matter: the newest row decides.
    QVERIFY(
        f.rows(QStringLiteral("(1, '王医生', '女', '1', '', '录入'), (2, '李医生', '男', '2', '', '申请'), "
                              "(3, '赵医生', '男', '3', '', '") +
               newest + QStringLiteral("')")));
    DoctorWindow w(f.dm, f.service, f.pages);
    if (!opens) {
        // The pending newest row disabled the button the moment the list opened.
        QVERIFY(!w.change_button()->isEnabled());
        QCOMPARE(doctor_change_for(newest), DoctorChange::wait);
        return;
    }
    QVERIFY(test::press(&w, QStringLiteral("change")));
    QCOMPARE(f.opened.size(), 1);
    // A nullopt entry means open_application was called with a null row, which is apply mode.
    QVERIFY(!f.opened[0].has_value()); // apply mode
}

void TstDoctor::pending_row_disables_the_change_for_good() {
    Fixture f(QStringLiteral("pending"));
    QVERIFY(
        f.rows(QStringLiteral("(1, '王医生', '女', '1', '', '录入'), (2, '李医生', '男', '2', '', '申请'), "
                              "(3, '赵医生', '男', '3', '', '否决')")));
    DoctorWindow w(f.dm, f.service, f.pages);
    QVERIFY(w.change_button()->isEnabled());
    QVERIFY(test::open_tab(&w, QStringLiteral("申请变更记录")));
    // The grid lists the newest row first, so index 1 is id 2, the pending row.
    w.grid()->select_row(1); // onto the pending row
    QVERIFY(!w.change_button()->isEnabled());
    w.grid()->select_row(0);
    // Neither moving back to row 0 nor refreshing re-enables the button once a pending row has
    // been seen.
    w.refresh();
    QVERIFY(!w.change_button()->isEnabled());

    // An application made from the window is pending at once.
    Fixture g(QStringLiteral("applied"));
    QVERIFY(g.rows(QStringLiteral("(1, '王医生', '女', '1', '', '否决')")));
    g.apply_result = true;
    // This recorder writes a 申请 row with serv_id S12 and returns whether the record was made. The
    // window reloads afterwards, so the new row appears first.
    g.pages.open_application = [&g](QWidget*, const DoctorRow*) {
        Sql sql = g.dm.sql();
        return record_application(sql, QStringLiteral("孙医生"), QStringLiteral("女"), QStringLiteral("139"),
                                  QStringLiteral("<p>简历</p>"), QStringLiteral("S12"));
    };
    DoctorWindow v(g.dm, g.service, g.pages);
    QVERIFY(test::press(&v, QStringLiteral("change")));
    QCOMPARE(v.grid()->row_count(), 2);
    QCOMPARE(v.grid()->value(QStringLiteral("state"), 0).toString(), QStringLiteral("申请"));
    QCOMPARE(v.grid()->value(QStringLiteral("serv_id"), 0).toString(), QStringLiteral("S12"));
    QVERIFY(!v.change_button()->isEnabled());
}

void TstDoctor::dossier_of_the_current_row() {
    // No doctor is seeded, so the first window has no rows, and the dossier button only shows a
    // message.
    Fixture f(QStringLiteral("dossier"), QString());
    DoctorWindow empty(f.dm, f.service, f.pages);
    f.prompt.expect_message(QStringLiteral("没有资料可以查看"));
    QVERIFY(test::press(&empty, QStringLiteral("dossier")));
    QVERIFY(f.opened.isEmpty());

    QVERIFY(f.rows(QStringLiteral("(1, '王医生', '女', '1', '<p>一</p>', '录入'), "
                                  "(2, '李医生', '男', '139', '<p>二</p><img src=\"a.png\">', '否决')")));
    DoctorWindow w(f.dm, f.service, f.pages);
    QVERIFY(test::open_tab(&w, QStringLiteral("申请变更记录")));
    // Row 0 is the newest, id 2. Its memo must reach open_application unchanged, HTML included.
    w.grid()->select_row(0);
    QVERIFY(test::press(&w, QStringLiteral("dossier")));
    QCOMPARE(f.opened.size(), 1);
    QVERIFY(f.opened[0].has_value());
    QCOMPARE(f.opened[0]->cname, QStringLiteral("李医生"));
    QCOMPARE(f.opened[0]->tel, QStringLiteral("139"));
    QCOMPARE(f.opened[0]->memo, QStringLiteral("<p>二</p><img src=\"a.png\">"));
}

void TstDoctor::phone_checked_and_saved_on_closing() {
    Fixture f(QStringLiteral("phone"));
    DoctorWindow w(f.dm, f.service, f.pages);
    w.show();
    QLineEdit* mob = w.mob_field();
    mob->selectAll();
    // selectAll makes the typed text replace the seeded number. The field keeps only digits, so
    // "139a-0" becomes "1390".
    QTest::keyClicks(mob, QStringLiteral("139a-0"));
    QCOMPARE(mob->text(), QStringLiteral("1390")); // digits only

    // An emptied number keeps the window open, on the page of the field.
    mob->selectAll();
    QTest::keyClick(mob, Qt::Key_Backspace);
    QVERIFY(test::open_tab(&w, QStringLiteral("申请变更记录")));
    f.prompt.expect_message(QStringLiteral("保健医生电话  不能为空白"));
    QVERIFY(test::press(&w, QStringLiteral("close")));
    QVERIFY(w.isVisible());
    // Closing with an empty number is refused, and the window switches back to tab 0, where the
    // field lives. The stored number stays the seed.
    QCOMPARE(w.tabs()->currentIndex(), 0);
    QCOMPARE(f.one(QStringLiteral("select doctor_mob from school_config")), QStringLiteral("13800000000"));

    // The field is empty at this point, so 21 digits are one over the limit of 20.
    QTest::keyClicks(mob, QStringLiteral("123456789012345678901"));
    f.prompt.expect_message(QStringLiteral("保健医生电话  输入超过最大长度:20"));
    QVERIFY(test::press(&w, QStringLiteral("close")));
    QVERIFY(w.isVisible());

    // One backspace leaves exactly 20 digits. Closing then succeeds, and the number is saved.
    QTest::keyClick(mob, Qt::Key_Backspace);
    QVERIFY(test::press(&w, QStringLiteral("close")));
    QVERIFY(!w.isVisible());
    QCOMPARE(f.one(QStringLiteral("select doctor_mob from school_config")),
             QStringLiteral("12345678901234567890"));
}

// Without a service address the change is refused with guidance, and the recorder is never called.
// The dossier still opens for the row created from the seeded doctor.
void TstDoctor::standalone_change_says_where_to_go() {
    Fixture f(QStringLiteral("alone"));
    auto standalone = std::make_shared<ServiceClient>(QString(), 0);
    DoctorWindow w(f.dm, standalone, f.pages);
    f.prompt.expect_message(QStringLiteral("没有设置服务地址：保健医生变更须经服务审批。\n"
                                           "单机使用时，请在[基本设置]→[基本情况]中直接修改保健医生。"));
    QVERIFY(test::press(&w, QStringLiteral("change")));
    QVERIFY(f.opened.isEmpty());
    // Its dossiers are still shown.
    QVERIFY(test::press(&w, QStringLiteral("dossier")));
    QCOMPARE(f.opened.size(), 1);
}

QTEST_MAIN(TstDoctor)
#include "tst_doctor.moc"
