// Start-up: the error box when the database cannot be reached, the single instance, and the
// input check every dialog uses.
#include "dm.h"
#include "ini_file.h"
#include "input_check.h"
#include "scripted_prompt.h"
#include "service_client.h"
#include "single_instance.h"
#include "startup.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace yb;

// The application identity is set once, and the launcher test checks what it set. Each of the
// other tests works in its own temporary home directory.
class TstStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setup_application_identity(); }
    void server_down_shows_the_startup_error();
    void second_instance_asks_the_first_to_come_forward();
    void check_input_on_widgets();
    void windows_carry_the_launchers_names_and_icon();
};

// The application name, the desktop file name and a window icon are checked. The icon must offer
// 16, 32, 48 and 256 px sizes and produce a real 48 px image.
void TstStartup::windows_carry_the_launchers_names_and_icon() {
    // The launcher's StartupWMClass and file name, and the icon in the launcher's sizes.
    QCOMPARE(QApplication::applicationName(), QStringLiteral("yumbrel"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.yumbrel.Yumbrel"));
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (int size : {16, 32, 48, 256})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    QVERIFY(!QApplication::windowIcon().pixmap(48).toImage().isNull());
}

// The config points the database at a socket file that does not exist and sets managed to 0. So
// start_session fails and fills in message, and show_startup_error wraps that message in the fixed
// start-up error text under the application title.
void TstStartup::server_down_shows_the_startup_error() {
    QTemporaryDir home;
    // config_path derives the ini file's location from the home directory, so each temporary home
    // has its own config.
    IniFile ini(config_path(home.path()));
    ini.write(QStringLiteral("database"), QStringLiteral("socket"),
              home.filePath(QStringLiteral("down.sock")));
    ini.write(QStringLiteral("database"), QStringLiteral("managed"), QStringLiteral("0"));
    TDM1 dm(home.path());
    QString message;
    std::shared_ptr<ServiceClient> service;
    QVERIFY(!start_session(dm, &service, &message));
    QVERIFY(service); // made even when the session fails, so nothing dereferences a null client

    ScriptedPrompt p;
    p.expect_message(QStringLiteral("应用错误信息:\n\n数据库没有连接成功.请检查系统\n\n 无法启动."));
    ScopedPrompt guard(&p);
    show_startup_error(message);
    QVERIFY2(p.verify(), p.report().constData());
    QCOMPARE(p.titles().value(0), QStringLiteral("Yumbrel"));
}

// The first instance claims the home. A second instance in the same home fails to claim it, and
// the first must receive activation_requested within 3000 ms. The claim is per home, so a
// different directory claims independently.
void TstStartup::second_instance_asks_the_first_to_come_forward() {
    QTemporaryDir home;
    SingleInstance first(home.path());
    QVERIFY(first.claim());
    QSignalSpy spy(&first, &SingleInstance::activation_requested);
    SingleInstance second(home.path());
    QVERIFY(!second.claim());
    QVERIFY(spy.wait(3000));
    // Another home is another program.
    QTemporaryDir other;
    SingleInstance elsewhere(other.path());
    QVERIFY(elsewhere.claim());
}

// Hidden and disabled widgets pass the check without being read. A failed check shows its message
// and moves focus to the failing widget.
void TstStartup::check_input_on_widgets() {
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* name = new QLineEdit(&w);
    auto* hidden = new QLineEdit(&w);
    auto* disabled = new QLineEdit(&w);
    auto* combo = new QComboBox(&w);
    combo->setEditable(true);
    for (QWidget* c : {static_cast<QWidget*>(name), static_cast<QWidget*>(hidden),
                       static_cast<QWidget*>(disabled), static_cast<QWidget*>(combo)})
        layout->addWidget(c);
    hidden->hide();
    disabled->setEnabled(false);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    ScriptedPrompt p;
    ScopedPrompt guard(&p);
    // Both edits are empty and would fail the blank check if they were visible and enabled.
    QVERIFY(check_input(hidden, 10, false, QStringLiteral("隐藏")));
    QVERIFY(check_input(disabled, 10, false, QStringLiteral("禁用")));
    // Under a limit of 100, 51 of these characters are rejected and 50 are accepted. That fits two
    // units per character: 51 give 102, over the limit, and 50 give exactly 100.
    name->setText(QString(51, QChar(0x7c73)));
    p.expect_message(QStringLiteral("食物名称  输入超过最大长度:100"));
    // Focus starts on the combo, so moving it to name shows that the failing check took focus.
    combo->setFocus();
    QVERIFY(!check_input(name, 100, false, QStringLiteral("食物名称")));
    QVERIFY(name->hasFocus());
    name->setText(QString(50, QChar(0x7c73)));
    QVERIFY(check_input(name, 100, false, QStringLiteral("食物名称")));
    // An empty editable combo is checked through its current text, and with false as the third
    // argument blank input is refused.
    combo->setCurrentText(QString());
    p.expect_message(QStringLiteral("说明  不能为空白"));
    QVERIFY(!check_input(combo, 40, false, QStringLiteral("说明")));
    QVERIFY(combo->hasFocus());
    QVERIFY2(p.verify(), p.report().constData());
}

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
