// The doctor application window and the help page viewer in the embedded browser, end to end
// against the service double's editor and help pages (offscreen): the readiness signal, the
// application sent and recorded, the abandoned dossier's pictures, view mode, an editor that
// never gets ready; the viewer's address and the page's request to close it.
#include "dm.h"
#include "doctor_application_window.h"
#include "help_links.h"
#include "help_page_viewer.h"
#include "press.h"
#include "scripted_prompt.h"
#include "service_client.h"
#include "service_double.h"
#include "test_database.h"
#include "web_engine.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace yb;

namespace {

constexpr int k_page_wait_ms = 20000; // the first page starts the browser engine

struct Fixture : test::SessionFixture {
    ServiceDouble service;
    std::shared_ptr<ServiceClient> client;
    ScriptedPrompt prompt;
    ScopedPrompt guard{&prompt};

    explicit Fixture(const QString& tag)
        : test::SessionFixture(tag) {
        QString error;
        if (!service.start(&error))
            qWarning("double: %s", qPrintable(error));
        client = std::make_shared<ServiceClient>(service.base_url(), service.token_offset());
        if (open_session())
            (void)s.run(
                QStringLiteral("insert into school_config (id, unitid, school_name) values (1, 'U100', "
                               "'阳光幼儿园')"));
        dm.refresh_session_settings();
    }
};

// Runs a script in the page and waits for its result.
QVariant run_script(QWebEngineView* view, const QString& script) {
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        qWarning("no answer from the page to: %s", qPrintable(script));
    return result;
}

// What a user types into the editor.
void write_dossier(QWebEngineView* view, const QString& html) {
    run_script(view, QStringLiteral("document.getElementById('editor').innerHTML = ") + QStringLiteral("'") +
                         html + QStringLiteral("'; true"));
}

} // namespace

class TstDoctorApplication : public QObject {
    Q_OBJECT
private slots:
    void application_is_sent_and_recorded();
    void service_refusal_keeps_the_window_open();
    void closing_drops_the_pictures_of_an_abandoned_dossier_data();
    void closing_drops_the_pictures_of_an_abandoned_dossier();
    void view_mode_shows_the_dossier_read_only();
    void editor_that_never_gets_ready();
    void help_page_viewer();
};

// The happy path: the blank-name check, typed fields and editor content, then the confirmation,
// the request sent and the stored doctor row.
void TstDoctorApplication::application_is_sent_and_recorded() {
    Fixture f(QStringLiteral("apply"));
    DoctorApplicationWindow w(f.dm, f.client, nullptr);
    w.show();
    // ready() turns true only after the double's editor page has loaded in the embedded browser,
    // and building the window must fetch that page exactly once.
    QTRY_VERIFY_WITH_TIMEOUT(w.ready(), k_page_wait_ms);
    QCOMPARE(f.service.requests(QStringLiteral("edit")).size(), 1);

    // The fields are checked first, in order.
    f.prompt.expect_message(QStringLiteral("姓名  不能为空白"));
    // With every field empty, the first check to fail is the name, so only the blank-name message
    // is expected and the window stays open for the rest of the test.
    QVERIFY(test::press(&w, QStringLiteral("apply")));
    // Chinese comes in whole, as from an input method.
    QTest::sendKeyEvent(QTest::Click, w.name_field(), Qt::Key_unknown, QStringLiteral("孙医生"),
                        Qt::NoModifier);
    w.sex_choice()->setCurrentText(QStringLiteral("男"));
    QTest::keyClicks(w.tel_field(), QStringLiteral("139x00001111"));
    // The tel field takes digits only: typing 139x00001111 leaves 13900001111.
    QCOMPARE(w.tel_field()->text(), QStringLiteral("13900001111"));
    write_dossier(w.browser(), QStringLiteral("<p>从业八年</p><img src=\"/up/1.png\">"));

    // Accepting the confirmation lets the request go out; the window hides once the double's
    // answer is accepted.
    f.prompt.expect_ok_cancel(QStringLiteral("确定医生[孙医生]信息无误并申请吗?"), true);
    QVERIFY(test::press(&w, QStringLiteral("apply")));
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 5000);
    // verify() checks that every expected prompt arrived in the scripted order, and report()
    // explains any mismatch.
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    QVERIFY(w.applied());

    const auto sent = f.service.requests(QStringLiteral("apply_new_doctor"));
    QCOMPARE(sent.size(), 1);
    // The multipart parts are compared in order, not only as a set.
    QCOMPARE(sent[0].part_names(),
             (QStringList{"action", "unit_id", "unit_name", "cname", "csex", "ctel", "cinfo", "applydate"}));
    QCOMPARE(sent[0].field(QStringLiteral("cname")), QStringLiteral("孙医生"));
    QCOMPARE(sent[0].field(QStringLiteral("csex")), QStringLiteral("男"));
    QCOMPARE(sent[0].field(QStringLiteral("ctel")), QStringLiteral("13900001111"));
    QCOMPARE(sent[0].field(QStringLiteral("cinfo")),
             QStringLiteral("<p>从业八年</p><img src=\"/up/1.png\">"));
    QCOMPARE(sent[0].field(QStringLiteral("unit_name")), QStringLiteral("阳光幼儿园"));
    // The row of the pending application carries the service's id; the pictures stay.
    QCOMPARE(
        f.one(QStringLiteral("select concat_ws('|', cname, sex, tel, state, serv_id, apply_date is not null) "
                             "from doctor")),
        QStringLiteral("孙医生|男|13900001111|申请|1|1")); // the double's first answer has id 1
    // The dossier HTML is stored in memo exactly as it was sent in cinfo.
    QCOMPARE(f.one(QStringLiteral("select memo from doctor")), sent[0].field(QStringLiteral("cinfo")));
    // After a successful application no cleanup request goes out, so the pictures are kept.
    QVERIFY(f.service.requests(QStringLiteral("delete_tmp_upload_files")).isEmpty());
}

// A refusal in the answer, and then no answer at all, must both leave the window open with nothing
// stored.
void TstDoctorApplication::service_refusal_keeps_the_window_open() {
    Fixture f(QStringLiteral("refused"));
    // CODE and MSG set the fields of the double's apply_new_doctor answer; the window shows the
    // refusal as its fixed prefix followed by MSG.
    f.service.set_tag(QStringLiteral("apply_new_doctor"), QStringLiteral("CODE"), QStringLiteral("2"));
    f.service.set_tag(QStringLiteral("apply_new_doctor"), QStringLiteral("MSG"), QStringLiteral("资料不全"));
    DoctorApplicationWindow w(f.dm, f.client, nullptr);
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.ready(), k_page_wait_ms);
    w.name_field()->setText(QStringLiteral("孙医生"));
    w.tel_field()->setText(QStringLiteral("139"));
    f.prompt.expect_ok_cancel(QStringLiteral("确定医生[孙医生]信息无误并申请吗?"), true);
    f.prompt.expect_message(QStringLiteral("申请发生错误:资料不全"));
    QVERIFY(test::press(&w, QStringLiteral("apply")));
    // The error message only comes after the answer, so verify() is polled instead of checked
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(f.prompt.verify(), 5000);
    QVERIFY(w.isVisible());
    QVERIFY(!w.applied());
    // A refused application writes no doctor row.
    QCOMPARE(f.one(QStringLiteral("select count(*) from doctor")), QStringLiteral("0"));

    // No answer at all: the network's words, then the refusal with an empty message.
    f.service.stop();
    // With the double stopped, two messages are expected in order: the connection error, then the
    // refusal prefix with an empty MSG.
    f.prompt.expect_ok_cancel(QStringLiteral("确定医生[孙医生]信息无误并申请吗?"), true);
    f.prompt.expect_message(QStringLiteral("发生错误: 无法连接服务器"));
    f.prompt.expect_message(QStringLiteral("申请发生错误:"));
    QVERIFY(test::press(&w, QStringLiteral("apply")));
    // A failed connection takes longer to report than an answer does, hence the longer wait.
    QTRY_VERIFY_WITH_TIMEOUT(f.prompt.verify(), 8000);
    QCOMPARE(f.one(QStringLiteral("select count(*) from doctor")), QStringLiteral("0"));
}

// clean_up is true exactly for the rows whose dossier holds an img, whether the window closes
// through cancel or through a declined confirmation.
void TstDoctorApplication::closing_drops_the_pictures_of_an_abandoned_dossier_data() {
    QTest::addColumn<QString>("dossier");
    QTest::addColumn<bool>("cancel_confirmation"); // closed by cancelling "申请" instead of "取消"
    QTest::addColumn<bool>("clean_up");
    QTest::newRow("pictures") << QStringLiteral("<p>简历</p><img src=\"/up/2.png\">") << false << true;
    QTest::newRow("no pictures") << QStringLiteral("<p>简历</p>") << false << false;
    QTest::newRow("confirmation cancelled") << QStringLiteral("<img src=\"/up/3.png\">") << true << true;
}

void TstDoctorApplication::closing_drops_the_pictures_of_an_abandoned_dossier() {
    QFETCH(QString, dossier);
    QFETCH(bool, cancel_confirmation);
    QFETCH(bool, clean_up);
    Fixture f(QStringLiteral("close"));
    DoctorApplicationWindow w(f.dm, f.client, nullptr);
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.ready(), k_page_wait_ms);
    write_dossier(w.browser(), dossier);
    // Declining the confirmation also closes the window, just as cancel does.
    if (cancel_confirmation) {
        w.name_field()->setText(QStringLiteral("孙医生"));
        w.tel_field()->setText(QStringLiteral("139"));
        f.prompt.expect_ok_cancel(QStringLiteral("确定医生[孙医生]信息无误并申请吗?"), false);
        QVERIFY(test::press(&w, QStringLiteral("apply")));
    } else {
        QVERIFY(test::press(&w, QStringLiteral("cancel")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 5000);
    QVERIFY(f.service.requests(QStringLiteral("apply_new_doctor")).isEmpty());
    const auto dropped = f.service.requests(QStringLiteral("delete_tmp_upload_files"));
    QCOMPARE(dropped.size(), clean_up ? 1 : 0);
    if (clean_up) {
        // The cleanup request carries the whole dossier HTML as info, together with the school's
        // unit id U100 from the fixture.
        QCOMPARE(dropped[0].field(QStringLiteral("info")), dossier);
        QCOMPARE(dropped[0].field(QStringLiteral("unit_id")), QStringLiteral("U100"));
    }
}

// Passing a row opens the window in view mode: the fields are filled and disabled before the page
// is ready, apply is relabelled and cancel is hidden.
void TstDoctorApplication::view_mode_shows_the_dossier_read_only() {
    Fixture f(QStringLiteral("view"));
    DoctorRow row;
    row.cname = QStringLiteral("李医生");
    row.sex = QStringLiteral("男");
    row.tel = QStringLiteral("13900002222");
    // A single quote, a double quote and a backslash in the memo check that it reaches the page
    // unchanged.
    row.memo = QStringLiteral("<p>资格证书 'A' \"B\" \\ </p><img src=\"/up/9.png\">");
    row.state = QStringLiteral("申请");
    DoctorApplicationWindow w(f.dm, f.client, &row);
    w.show();
    QCOMPARE(w.name_field()->text(), QStringLiteral("李医生"));
    QCOMPARE(w.sex_choice()->currentText(), QStringLiteral("男"));
    QVERIFY(!w.name_field()->isEnabled() && !w.sex_choice()->isEnabled() && !w.tel_field()->isEnabled());
    QCOMPARE(w.apply_button()->text(), QStringLiteral("关闭"));
    QVERIFY(w.cancel_button()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(w.ready(), k_page_wait_ms);
    // The dossier reached the editor unchanged, and the editor is read-only.
    QCOMPARE(run_script(w.browser(), QStringLiteral("document.getElementById('uevalue').value")).toString(),
             row.memo);
    QCOMPARE(run_script(w.browser(),
                        QStringLiteral("document.getElementById('editor').getAttribute('contenteditable')"))
                 .toString(),
             QStringLiteral("false"));
    // In view mode apply only closes the window.
    QVERIFY(test::press(&w, QStringLiteral("apply")));
    QTRY_VERIFY(!w.isVisible());
    // Its pictures belong to a real application: nothing is dropped.
    QVERIFY(f.service.requests(QStringLiteral("delete_tmp_upload_files")).isEmpty());
}

// The double's edit page here holds only the textarea and no editor element, so the page finishes
// loading but the window never becomes ready.
void TstDoctorApplication::editor_that_never_gets_ready() {
    Fixture f(QStringLiteral("notready"));
    f.service.set_answer(QStringLiteral("edit"),
                         "<html><body><textarea id='uevalue'></textarea></body></html>");
    DoctorApplicationWindow w(f.dm, f.client, nullptr);
    bool loaded = false;
    // loadFinished is the only sign of progress to wait on, since ready() stays false for the
    // whole test.
    connect(w.browser(), &QWebEngineView::loadFinished, this, [&](bool) { loaded = true; });
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(loaded, k_page_wait_ms);
    QVERIFY(!w.ready());
    w.name_field()->setText(QStringLiteral("孙医生"));
    w.tel_field()->setText(QStringLiteral("139"));
    // Apply with an unready editor shows the wait message and sends nothing, even though the name
    // and tel fields are filled in.
    f.prompt.expect_message(QStringLiteral("申请资料编辑器还没有加载完成，请稍候再申请。"));
    QVERIFY(test::press(&w, QStringLiteral("apply")));
    QVERIFY(test::press(&w, QStringLiteral("cancel")));
    QVERIFY(!w.isVisible()); // at once
    QVERIFY(f.service.requests(QStringLiteral("apply_new_doctor")).isEmpty());
    // Neither an application nor a cleanup request goes out when the editor was never ready.
    QVERIFY(f.service.requests(QStringLiteral("delete_tmp_upload_files")).isEmpty());
}

void TstDoctorApplication::help_page_viewer() {
    Fixture f(QStringLiteral("viewer"));
    // help_page_url puts help_id, cat and unitid in that order after the help_show endpoint.
    const QUrl url = help_page_url(f.client->endpoints().help_show, QStringLiteral("notice"),
                                   QStringLiteral("8"), QStringLiteral("U100"));
    QCOMPARE(url.toString(),
             f.service.base_url() +
                 QStringLiteral("food_service/help_show.php?help_id=8&cat=notice&unitid=U100"));
    // An empty category and id are left out, so only unitid remains in the query.
    QCOMPARE(help_page_url(f.client->endpoints().help_show, {}, {}, QStringLiteral("U100")).toString(),
             f.service.base_url() + QStringLiteral("food_service/help_show.php?unitid=U100"));

    HelpPageViewer viewer(url);
    viewer.show();
    QTRY_VERIFY_WITH_TIMEOUT(viewer.loaded(), k_page_wait_ms);
    // value(0) yields an empty request when none was recorded, so a missing request fails the
    // comparison instead of crashing.
    QCOMPARE(f.service.requests(QStringLiteral("help_show")).value(0).query,
             QStringLiteral("help_id=8&cat=notice&unitid=U100"));
    // The 10px body margin is set after the page loads, so the comparison is polled.
    QTRY_COMPARE_WITH_TIMEOUT(
        run_script(viewer.browser(), QStringLiteral("document.body.style.margin")).toString(),
        QStringLiteral("10px"), 5000);
    // The page asks to close its window: the viewer closes.
    run_script(viewer.browser(), QStringLiteral("document.getElementById('close').click(); true"));
    // The close button's click in the page ends with the viewer hidden.
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.isVisible(), 5000);
}

int main(int argc, char** argv) {
    // prepare_web_engine is called before the QApplication exists, which is why main is written
    // out here instead of using QTEST_MAIN.
    prepare_web_engine();
    QApplication app(argc, argv);
    TstDoctorApplication t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_doctor_application.moc"
