// The settings window: its tabs, the meal pattern's sum rule and short name, and the basic
// data saved through the web service (online, refused, offline) after the field checks.
#include "ctl_run.h"
#include "dm.h"
#include "press.h"
#include "scripted_prompt.h"
#include "service_client.h"
#include "service_double.h"
#include "settings_pages.h"
#include "settings_window.h"
#include "test_database.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace yb;
using yb::test::SessionFixture;

namespace {

// Session fixture tagged "settings" that installs a scripted prompt for as long as it lives. The
// prompt is declared before the guard, so it is built first and destroyed last, and the guard
// never points at a dead prompt.
struct Fixture : SessionFixture {
    Fixture()
        : SessionFixture(QStringLiteral("settings")) {}
    ScriptedPrompt prompt;
    ScopedPrompt guard{&prompt};

    // Returns false when the session cannot open. Otherwise it seeds one school_config row and two
    // dris_v2 editions (2013, 2023). The comma expression calls refresh_session_settings only
    // after both inserts succeed, since && short-circuits, and then yields true. The seed serves
    // m1 m0 n1 n0 d1 but not d0. Its rates are 25+5+35+5+30+0 = 100, which is why the stored
    // foodkind is three meals and two snacks [早午].
    bool open() {
        if (!open_session())
            return false;
        return test::exec_all(
                   s,
                   {QStringLiteral(
                        "insert into school_config (id, unitid, school_name, city, area, street, "
                        "school_addr, man, "
                        "man_tel, man_mob, doctor, doctor_mob, school_kind, user_type, default_dris, "
                        "engstand, m1, m0, "
                        "n1, n0, d1, d0, m1rate, m0rate, n1rate, n0rate, d1rate, d0rate, foodkind) values "
                        "(1, 'U100', "
                        "'阳光幼儿园', '杭州', '西湖区', '北山街道', '湖滨路1号', '张园长', '057188886666', "
                        "'13900000000', '王医生', '13800000000', '幼儿园【学龄前】', '个人', 2023, 100, '1', "
                        "'1', '1', "
                        "'1', '1', '0', 25, 5, 35, 5, 30, 0, '三餐[早午晚]二点[早午]')"),
                    QStringLiteral(
                        "insert into dris_v2 (sid, called, AGE, sex, st_year) values (2013031, 'a', 3, "
                        "'男', 2013), (2023031, 'b', 3, '男', 2023)")}) &&
               (dm.refresh_session_settings(), true);
    }
};

// Unchecks all six slots before checking the listed ones, so any slot not in `served` ends up
// unchecked. A slot that is checked again has its rate typed after the check.
void set_meals(MealPatternPage* page, const QList<std::pair<MealSlot, QString>>& served) {
    for (int i = 0; i < 6; ++i)
        page->meal_box(MealSlot(i))->setChecked(false);
    for (const auto& [slot, rate] : served) {
        page->meal_box(slot)->setChecked(true);
        page->rate_field(slot)->setText(rate);
    }
}

} // namespace

class TstSchoolSettings : public QObject {
    Q_OBJECT
private slots:
    void foodkind_data();
    void foodkind();
    void window_opens_on_the_first_of_its_tabs();
    void meal_pattern_save_data();
    void meal_pattern_save();
    void basic_data_checks_fields_in_order();
    void basic_data_save_data();
    void basic_data_save();
    void command_line_sets_the_basic_data();
};

// Codes are space-separated and their order does not matter: "d0 m0" still gives the snacks as
// [早晚]. An empty row expects a null QString.
void TstSchoolSettings::foodkind_data() {
    QTest::addColumn<QString>("served"); // meal codes
    QTest::addColumn<QString>("expected");
    QTest::newRow("three meals, afternoon snack") << "m1 n1 d1 n0" << QStringLiteral("三餐[早午晚]一点[午]");
    QTest::newRow("everything") << "m1 m0 n1 n0 d1 d0" << QStringLiteral("三餐[早午晚]三点[早午晚]");
    QTest::newRow("lunch only") << "n1" << QStringLiteral("一餐[午]");
    QTest::newRow("snacks only") << "d0 m0" << QStringLiteral("二点[早晚]");
    QTest::newRow("nothing") << "" << QString();
}

// Builds the six flags in meal_slots() order by asking whether each slot's code appears among the
// split codes. build_foodkind therefore sees slot positions, never the order of the text. With ""
// the split yields one empty token, which matches no code, so every flag is false.
void TstSchoolSettings::foodkind() {
    QFETCH(QString, served);
    QFETCH(QString, expected);
    std::array<bool, 6> flags{};
    for (int i = 0; i < 6; ++i)
        flags[i] = served.split(QLatin1Char(' ')).contains(meal_slots()[i].code);
    QCOMPARE(build_foodkind(flags), expected);
}

// The login name and password are set before the window is built because the account tab reads
// them at construction. It later shows "admin", and the typed "wrong" differs from "123456".
void TstSchoolSettings::window_opens_on_the_first_of_its_tabs() {
    Fixture f;
    QVERIFY(f.open());
    f.dm.user_name = QStringLiteral("保健医生");
    f.dm.login_name = QStringLiteral("admin");
    f.dm.login_password = QStringLiteral("123456");
    TForm11 w(f.dm, nullptr);
    QStringList tabs;
    for (int i = 0; i < w.tabs()->count(); ++i)
        tabs << w.tabs()->tabText(i);
    QCOMPARE(tabs, (QStringList{"基本情况", "就餐设定", "班级设置", "学期设置", "账号更改"}));
    // Tab 3 is selected before show() so the check below proves that showing the window returns it
    // to the first tab.
    w.tabs()->setCurrentIndex(3);
    w.show();
    QCOMPARE(w.tabs()->currentIndex(), 0);

    // The loaded row; without a service the school sets its name and doctor here itself.
    BasicInfoPage* basic = w.basic_page();
    QCOMPARE(basic->field(QStringLiteral("man_tel"))->text(), QStringLiteral("057188886666"));
    QVERIFY(basic->field(QStringLiteral("school_name"))->isEnabled());
    QVERIFY(basic->field(QStringLiteral("doctor"))->isEnabled());
    MealPatternPage* meals = w.meal_page();
    QCOMPARE(meals->rate_field(slot_n1)->text(), QStringLiteral("35"));
    // d0 is '0' in the seed, so its rate field starts disabled.
    QVERIFY(!meals->rate_field(slot_d0)->isEnabled());
    // The two editions come from the two st_year values inserted into dris_v2. The current edition
    // is the seeded default_dris.
    QCOMPARE(meals->edition_field()->count(), 2);
    QCOMPARE(meals->edition_field()->currentText(), QStringLiteral("2023"));
    QCOMPARE(meals->foodkind_label()->text(), QStringLiteral("三餐[早午晚]二点[早午]"));

    // The account tab shows the session's user and saves through the account change.
    AccountPage* account = w.account_page();
    QCOMPARE(account->findChild<QLabel*>(QStringLiteral("old_login_name"))->text(), QStringLiteral("admin"));
    QCOMPARE(account->field(QStringLiteral("question"))->text(), QStringLiteral("我的手机后四位是"));
    account->field(QStringLiteral("old_password"))->setText(QStringLiteral("wrong"));
    // The scripted prompt must know the message before the press that raises it. verify() later
    // checks that it appeared.
    f.prompt.expect_message(QStringLiteral("旧密码输入错误!!"));
    QVERIFY(test::open_tab(&w, QStringLiteral("账号更改")));
    QVERIFY(test::press(account, QStringLiteral("save")));
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
}

// `rates` holds code=rate tokens, and unlisted slots are unchecked. `uncheck` names one slot
// cleared after filling. An empty `foodkind` marks a refused save. `engstand` is typed into the
// energy-standard field.
void TstSchoolSettings::meal_pattern_save_data() {
    QTest::addColumn<QString>("rates"); // code=rate, …; the others unchecked
    QTest::addColumn<QString>("uncheck");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("foodkind");
    QTest::addColumn<QString>("meal_text");
    QTest::addColumn<QString>("engstand");

    const QString saved = QStringLiteral("食谱营养比例设置已经保存!");
    const QString bad_standard = QStringLiteral("能量标准 输入错误, 应为大于 0 小于 1000 的百分数");
    const QString refused = QStringLiteral("所有勾选项 比率合计应为 100 ");
    // 30+40+20+10 = 100 over m1 n1 d1 n0, so three meals and the lunch snack are saved.
    QTest::newRow("30/40/20/10") << "m1=30 n1=40 d1=20 n0=10"
                                 << "" << saved << "三餐[早午晚]一点[午]"
                                 << "早午晚餐-午点"
                                 << "90";
    // Unchecking n1 resets its rate to 0, leaving 30+20+10 = 60, so the sum rule refuses the save.
    QTest::newRow("lunch unchecked after 40") << "m1=30 n1=40 d1=20 n0=10"
                                              << "n1" << refused << ""
                                              << ""
                                              << "90";
    // 30+40+19.99+10 = 99.99 is refused: the sum must reach 100, not merely round to it.
    QTest::newRow("99.99") << "m1=30 n1=40 d1=19.99 n0=10"
                           << "" << refused << ""
                           << ""
                           << "90";
    // Decimal rates count: 30.5+69.5 = 100 over two meals is accepted.
    QTest::newRow("30.5 + 69.5") << "m1=30.5 n1=69.5"
                                 << "" << saved << "二餐[早午]"
                                 << "早午餐-点"
                                 << "90";
    // The rates are valid here, so only the empty energy standard can cause the message.
    QTest::newRow("energy standard empty") << "m1=30.5 n1=69.5"
                                           << "" << bad_standard << ""
                                           << ""
                                           << "";
    // Zero is outside the required range of above 0 and below 1000, so it is refused like an empty
    // value.
    QTest::newRow("energy standard 0") << "m1=30.5 n1=69.5"
                                       << "" << bad_standard << ""
                                       << ""
                                       << "0";
}

void TstSchoolSettings::meal_pattern_save() {
    QFETCH(QString, rates);
    QFETCH(QString, uncheck);
    QFETCH(QString, message);
    QFETCH(QString, foodkind);
    QFETCH(QString, meal_text);
    QFETCH(QString, engstand);
    Fixture f;
    QVERIFY(f.open());
    TForm11 w(f.dm, nullptr);
    MealPatternPage* page = w.meal_page();
    QList<std::pair<MealSlot, QString>> served;
    // Each token is split on '='. p[0] is matched against every slot code, and p[1] becomes that
    // slot's rate text.
    for (const QString& pair : rates.split(QLatin1Char(' '))) {
        const QStringList p = pair.split(QLatin1Char('='));
        for (int i = 0; i < 6; ++i)
            if (meal_slots()[i].code == p[0])
                served.append({MealSlot(i), p[1]});
    }
    set_meals(page, served);
    // Only a slot whose code equals `uncheck` is cleared. An empty `uncheck` matches no code. A
    // cleared slot must show rate 0 and be disabled, which is what makes the sum drop.
    for (int i = 0; i < 6; ++i)
        if (meal_slots()[i].code == uncheck) {
            page->meal_box(MealSlot(i))->setChecked(false);
            QCOMPARE(page->rate_field(MealSlot(i))->text(), QStringLiteral("0"));
            QVERIFY(!page->rate_field(MealSlot(i))->isEnabled());
        }
    // The 2013 edition differs from the seeded 2023, so a saved row and session can be told apart
    // from the seed.
    page->edition_field()->setCurrentText(QStringLiteral("2013"));
    page->engstand_field()->setText(engstand);

    f.prompt.expect_message(message);
    QVERIFY(test::open_tab(&w, QStringLiteral("就餐设定")));
    QVERIFY(test::press(page, QStringLiteral("save")));
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
    // A refused save must leave the seed exactly as it was: n1rate 35.00 and default_dris 2023.
    if (foodkind.isEmpty()) {
        // Refused: the row is as it was.
        QCOMPARE(f.one(QStringLiteral(
                     "select concat(foodkind, ' ', n1rate, ' ', default_dris) from school_config")),
                 QStringLiteral("三餐[早午晚]二点[早午] 35.00 2023"));
        return;
    }
    QCOMPARE(page->foodkind_label()->text(), foodkind);
    // The flag string is m1 m0 n1 n0 d1 d0. The four-slot row (m1 n1 d1 n0) gives 101110 and the
    // two-slot row (m1 n1) gives 101000. The engstand of 90 reads back as 90.00.
    QCOMPARE(f.one(QStringLiteral("select concat(foodkind, ' ', m1, m0, n1, n0, d1, d0, ' ', engstand, ' ', "
                                  "default_dris) from school_config")),
             foodkind + QLatin1Char(' ') +
                 (served.size() == 4 ? QStringLiteral("101110") : QStringLiteral("101000")) +
                 QStringLiteral(" 90.00 2013"));
    // m0 is unchecked in every accepted row, so its seeded rate of 5 must be stored as 0.
    QCOMPARE(f.one(QStringLiteral("select m0rate from school_config")), QStringLiteral("0.00"));
    // The session follows: the edition and the meal pattern record.
    QCOMPARE(f.dm.default_dris, 2013);
    QCOMPARE(f.dm.school_config.meal_text, meal_text);
    QCOMPARE(f.dm.school_config.foodkind, foodkind);
}

// The window is shown and activated because hasFocus() can only be true in the active window. The
// test checks that the failing field receives focus.
void TstSchoolSettings::basic_data_checks_fields_in_order() {
    Fixture f;
    QVERIFY(f.open());
    TForm11 w(f.dm, nullptr);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    BasicInfoPage* page = w.basic_page();
    // Both the landline and the doctor's mobile are wrong: the landline is checked first.
    page->field(QStringLiteral("man_tel"))->clear();
    // 21 characters, one over the doctor-mobile limit of 20.
    page->field(QStringLiteral("doctor_mob"))->setText(QStringLiteral("123456789012345678901"));
    f.prompt.expect_message(QStringLiteral("负责人座机  不能为空白"));
    QVERIFY(test::press(page, QStringLiteral("save")));
    QVERIFY(page->field(QStringLiteral("man_tel"))->hasFocus());
    // With the landline filled, the next failing field in the check order is the doctor's mobile.
    page->field(QStringLiteral("man_tel"))->setText(QStringLiteral("1"));
    f.prompt.expect_message(QStringLiteral("医生手机  输入超过最大长度:20"));
    QVERIFY(test::press(page, QStringLiteral("save")));
    QVERIFY(page->field(QStringLiteral("doctor_mob"))->hasFocus());
    // 负责人 allows 10 bytes: five Chinese characters, not six.
    page->field(QStringLiteral("man"))->setText(QStringLiteral("欧阳诸葛长青"));
    f.prompt.expect_message(QStringLiteral("负责人  输入超过最大长度:10"));
    QVERIFY(test::press(page, QStringLiteral("save")));
    // All three messages must have been shown, in the order they were expected.
    QVERIFY2(f.prompt.verify(), f.prompt.report().constData());
}

void TstSchoolSettings::basic_data_save_data() {
    QTest::addColumn<QString>("service"); // standalone, online, refused, offline
    QTest::addColumn<QString>("message");
    QTest::newRow("standalone") << "standalone" << QStringLiteral("学校基本信息已经保存!");
    QTest::newRow("online") << "online" << QStringLiteral("学校基本信息已经保存!");
    QTest::newRow("refused") << "refused" << QStringLiteral("编号: U100 名称:  阳光幼儿园 变更失败!!!");
    QTest::newRow("offline") << "offline" << QStringLiteral("网络错误: 无法连接服务器");
}

// The service double is started for every row, even standalone, so requests() can prove that
// nothing was sent. "refused" makes school_baseinfo_update answer with a wrong code. "offline"
// stops the double after start, so its address still exists but nothing answers.
void TstSchoolSettings::basic_data_save() {
    QFETCH(QString, service);
    QFETCH(QString, message);
    Fixture f;
    QVERIFY(f.open());
    ServiceDouble double_;
    QVERIFY(double_.start());
    if (service == QLatin1String("refused"))
        double_.set_failure(QStringLiteral("school_baseinfo_update"), ServiceDouble::Failure::wrong_code);
    if (service == QLatin1String("offline"))
        double_.stop(); // nothing listens there any more
    const bool standalone = service == QLatin1String("standalone");
    // Without a service the client has no address and sends nothing.
    auto client =
        std::make_shared<ServiceClient>(standalone ? QString() : double_.base_url(), double_.token_offset());
    TForm11 w(f.dm, client);
    BasicInfoPage* page = w.basic_page();
    // The name and the doctor are the school's own to set only when it works on its own.
    QCOMPARE(page->field(QStringLiteral("school_name"))->isEnabled(), standalone);
    QCOMPARE(page->field(QStringLiteral("doctor"))->isEnabled(), standalone);
    if (standalone) {
        page->field(QStringLiteral("school_name"))->setText(QStringLiteral("向日葵幼儿园"));
        page->field(QStringLiteral("doctor"))->setText(QStringLiteral("李医生"));
    }
    page->field(QStringLiteral("school_addr"))->setText(QStringLiteral("湖滨路2号"));
    page->field(QStringLiteral("man_mob"))->setText(QStringLiteral("13911112222"));
    // Index 1 of the school-kind list is "中小学【学龄】", the value checked in the row and session
    // below.
    page->school_kind_field()->setCurrentIndex(1);
    f.prompt.expect_message(message);
    QVERIFY(test::press(page, QStringLiteral("save")));
    // With a service the exchange runs off the window's thread: the answer comes a little later.
    QTRY_COMPARE(f.prompt.shown().size(), 1);
    QVERIFY(page->isEnabled());

    const QString row =
        f.one(QStringLiteral("select concat(school_name, ' ', doctor, ' ', school_addr, ' ', man_mob, ' ', "
                             "school_kind, ' ', user_type, ' ', up_load_flag) from school_config"));
    // Refused and offline saves store nothing: the row equals the seed with up_load_flag 0, and
    // the session keeps the old school kind.
    if (service == QLatin1String("refused") || service == QLatin1String("offline")) {
        QCOMPARE(row, QStringLiteral("阳光幼儿园 王医生 湖滨路1号 13900000000 幼儿园【学龄前】 个人 0"));
        QCOMPARE(f.dm.school_kind, QStringLiteral("幼儿园【学龄前】"));
        return;
    }
    QCOMPARE(f.dm.school_kind, QStringLiteral("中小学【学龄】"));
    if (standalone) {
        // Saved here, all of it, marked for the service a school may configure later; the
        // session and a reopened window show it.
        QCOMPARE(row, QStringLiteral("向日葵幼儿园 李医生 湖滨路2号 13911112222 中小学【学龄】 个人 1"));
        QCOMPARE(f.dm.school_name, QStringLiteral("向日葵幼儿园"));
        QCOMPARE(f.dm.doctor, QStringLiteral("李医生"));
        // A second window built on the same session must load the newly saved name.
        TForm11 again(f.dm, client);
        QCOMPARE(again.basic_page()->field(QStringLiteral("school_name"))->text(),
                 QStringLiteral("向日葵幼儿园"));
        QVERIFY(double_.requests(QStringLiteral("school_baseinfo_update")).isEmpty());
        return;
    }
    // Accepted by the service: the name and doctor stay the service's, the account type follows it.
    QCOMPARE(row, QStringLiteral("阳光幼儿园 王医生 湖滨路2号 13911112222 中小学【学龄】 企业 0"));
    QCOMPARE(f.dm.user_type, QStringLiteral("企业"));
    const QList<ServiceDouble::Request> sent = double_.requests(QStringLiteral("school_baseinfo_update"));
    QCOMPARE(sent.size(), 1);
    // The service receives the loaded name, not an edited one, because the name field is disabled
    // when a service is configured. manager_tel is the seeded landline, which was not touched.
    QCOMPARE(sent[0].field(QStringLiteral("unitname")), QStringLiteral("阳光幼儿园"));
    QCOMPARE(sent[0].field(QStringLiteral("unitaddr")), QStringLiteral("湖滨路2号"));
    QCOMPARE(sent[0].field(QStringLiteral("manager_tel")), QStringLiteral("057188886666"));
    QCOMPARE(sent[0].field(QStringLiteral("area")), QStringLiteral("西湖区"));
    // The accepted answer carries ent_type 企业, and the stored user_type and the session both take
    // it over.
    QCOMPARE(sent[0].field(QStringLiteral("ent_type")), QStringLiteral("企业"));
}

// Runs the command-line tool against the fixture's home, so it reads and writes the same
// school_config row as the window.
void TstSchoolSettings::command_line_sets_the_basic_data() {
    Fixture f;
    QVERIFY(f.open());
    // Standalone (no service address in the home): saved here, name and doctor included.
    test::CtlRun r = test::run_ctl(f.dm.home, {QStringLiteral("school"), QStringLiteral("set"),
                                               QStringLiteral("school_name=向日葵幼儿园"),
                                               QStringLiteral("doctor=李医生")});
    QVERIFY2(r.exit_code == 0, qPrintable(r.err));
    // The tool prints the saved row as JSON. up_load_flag 1 matches the window's standalone save.
    QVERIFY2(r.out.contains(QStringLiteral("\"school_name\":\"向日葵幼儿园\"")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("\"up_load_flag\":1")), qPrintable(r.out));
    QCOMPARE(f.one(QStringLiteral("select doctor from school_config")), QStringLiteral("李医生"));
    // The window's checks, with its messages; nothing changes.
    r = test::run_ctl(f.dm.home,
                      {QStringLiteral("school"), QStringLiteral("set"), QStringLiteral("man_tel=")});
    // A failed field check exits with 1 and puts the window's own message on stderr.
    QCOMPARE(r.exit_code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("负责人座机  不能为空白"));
    // An unknown field name exits with 2, which is distinct from a failed check.
    QCOMPARE(test::run_ctl(f.dm.home,
                           {QStringLiteral("school"), QStringLiteral("set"), QStringLiteral("colour=red")})
                 .exit_code,
             2);
    // Neither failed run may change the stored landline.
    QCOMPARE(f.one(QStringLiteral("select man_tel from school_config")), QStringLiteral("057188886666"));
}

// QTEST_MAIN supplies main() and the application object. The moc include is required because
// Q_OBJECT classes are declared in this .cpp.
QTEST_MAIN(TstSchoolSettings)
#include "tst_school_settings.moc"
