// Remote table views against the service double: the composed statement and its filter, the
// form of a page request, paging and sorting through the buttons and titles, answers that are no
// page, and the help centre built on them; the customer-service link.
#include "browser_windows.h"
#include "dm.h"
#include "help_centre.h"
#include "press.h"
#include "remote_table_view.h"
#include "scripted_prompt.h"
#include "service_client.h"
#include "service_double.h"
#include "support_chat.h"
#include "tbl_query.h"
#include "test_database.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

using namespace yb;

namespace {

// Starts a fresh service double for each test and a client pointed at its address and token
// offset, with a 2000 ms limit for table-view requests. A failed start is only logged, so it shows
// up as failures in the comparisons that follow.
struct Service {
    ServiceDouble service;
    std::shared_ptr<ServiceClient> client;
    Service() {
        QString error;
        if (!service.start(&error))
            qWarning("double: %s", qPrintable(error));
        ServiceTimeouts t;
        t.table_view_ms = 2000;
        client = std::make_shared<ServiceClient>(service.base_url(), service.token_offset(), t);
    }
    // Collects the sql field of every recorded select request, in the order received. Its size
    // counts the pages fetched so far, and its last entry is the latest statement.
    QStringList sent_statements() const {
        QStringList out;
        for (const auto& r : service.requests(QStringLiteral("select")))
            out << r.field(QStringLiteral("sql"));
        return out;
    }
};

// Reads column 0, the hidden id column, of each row as an integer, which gives the ids in display
// order.
QList<int> ids_shown(const RemoteTableView& v) {
    QList<int> ids;
    for (int r = 0; r < v.row_count(); ++r)
        ids << v.value(r, 0).toInt();
    return ids;
}

} // namespace

class TstRemoteViews : public QObject {
    Q_OBJECT
private slots:
    void statement_and_filter_data();
    void statement_and_filter();
    void page_request_carries_the_view_token();
    void paging_buttons_and_their_limits();
    void title_click_sorts_by_another_column();
    void answers_that_are_no_page_data();
    void answers_that_are_no_page();
    void help_centre_refuses_without_service();
    void help_centre_lists_a_category_and_opens_an_article();
    void support_chat_link();
};

// Each row sets a filter on column 1 (catalog) or column 2 (title) and gives the exact statement
// expected. The doubled blanks inside the base statement are part of what is compared.
void TstRemoteViews::statement_and_filter_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("statement");
    const QString base = QStringLiteral(" select id,catalog,title,sdate  FROM  help_article where 1=1 ");
    QTest::newRow("no filter") << 1 << QString() << base;
    QTest::newRow("plain") << 1 << QStringLiteral("入门指南")
                           << base + QStringLiteral(" and   catalog = '入门指南' ");
    // A quote inside and a reverse solidus at the end: each escaped, the value stays inside its quotes.
    QTest::newRow("quote and trailing reverse solidus")
        << 2 << QStringLiteral("O'Neil\\") << base + QStringLiteral(" and   title = 'O\\'Neil\\\\' ");
    QTest::newRow("double quote") << 2 << QStringLiteral("say \"x\"")
                                  << base + QStringLiteral(" and   title = 'say \\\"x\\\"' ");
    // The leading quote is escaped, so the whole text, comment marker included, stays inside one
    // quoted literal: ' or 1=1 -- becomes '\' or 1=1 -- '.
    QTest::newRow("injection stays a value")
        << 2 << QStringLiteral("' or 1=1 -- ") << base + QStringLiteral(" and   title = '\\' or 1=1 -- ' ");
}

// Built with a null client, so only the composition of statements is exercised and nothing is
// sent.
void TstRemoteViews::statement_and_filter() {
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QString, statement);
    help_http q(nullptr);
    q.setup_member(QStringLiteral("help_article"));
    // A first filter on the same column is set so that each row checks that a second set_filter
    // replaces it rather than adding a second condition.
    q.set_filter(column, QStringLiteral("="), QStringLiteral("something"));
    q.set_filter(column, QStringLiteral("="), value); // an empty value clears the earlier filter
    QCOMPARE(q.select_text(), statement);
    // With no sort column chosen, the page statement orders by id ascending, appended after the
    // filter conditions.
    QCOMPARE(q.page_statement(0), statement + QStringLiteral(" order by id ASC "));
}

// set_next_token(500) makes the issued value predictable, so the expected token field is 500 plus
// the client's offset.
void TstRemoteViews::page_request_carries_the_view_token() {
    Service s;
    s.service.set_next_token(500);
    help_http q(s.client);
    q.setup_member(QStringLiteral("help_article"));
    // setup_view fetches the window's token. Both load_page calls then reuse it, as the gettoken
    // count of 1 below shows.
    QVERIFY(q.setup_view());
    QVERIFY(q.load_page(1).ok);
    QVERIFY(q.load_page(2).ok);
    // One token for the window, sent with the agreed offset on every page.
    QCOMPARE(s.service.requests(QStringLiteral("gettoken")).size(), 1);
    const auto pages = s.service.requests(QStringLiteral("select"));
    QCOMPARE(pages.size(), 2);
    // The second page's request is checked, which shows the token is still sent after the first
    // page.
    const auto& r = pages[1];
    // Part order is compared exactly: token first, then action, statement, page number and page
    // size.
    QCOMPARE(r.part_names(), (QStringList{"token", "action", "sql", "pageno", "pagenums"}));
    QCOMPARE(r.field(QStringLiteral("token")), QString::number(500 + s.service.token_offset()));
    QCOMPARE(r.field(QStringLiteral("action")), QStringLiteral("select"));
    QCOMPARE(r.field(QStringLiteral("pageno")), QStringLiteral("2"));
    // pagenums carries the page size, 20 rows per page.
    QCOMPARE(r.field(QStringLiteral("pagenums")), QStringLiteral("20"));
    QCOMPARE(r.header("Connection"), QByteArray("close"));
    QCOMPARE(r.header("User-Agent"),
             QByteArray(
                 "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:2.0b13pre) Gecko/20110307 Firefox/4.0b13pre"));
    // token_valid holds the double's verdict on the token received. value_or(false) turns an
    // absent verdict into a failure.
    QVERIFY(r.token_valid.value_or(false));
    QVERIFY(s.client->online());
}

// The double's default help_article table holds 45 rows, so at 20 per page there are 3 pages of
// 20, 20 and 5 rows.
void TstRemoteViews::paging_buttons_and_their_limits() {
    Service s;
    ScriptedPrompt prompt;
    ScopedPrompt guard(&prompt);
    help_http q(s.client);
    q.setup_member(QStringLiteral("help_article"));
    RemoteTableView v(q);
    // Before setup_view, the label shows 0 of 0 pages.
    QCOMPARE(v.page_label()->text(), QStringLiteral("0/0"));
    v.setup_view();
    // setup_view hides column 0 and sets the header titles. The hidden column is still filled, as
    // ids_shown relies on.
    QVERIFY(v.grid()->isColumnHidden(0));
    QCOMPARE(v.grid()->horizontalHeaderItem(3)->text(), QStringLiteral("发布时间"));
    QVERIFY(v.load_page(1));
    QCOMPARE(v.page_label()->text(), QStringLiteral("1/3"));
    QCOMPARE(v.row_count(), 20);
    // The hidden id column is filled and read back like any other.
    QCOMPARE(ids_shown(v).first(), 1);
    QCOMPARE(v.value(19, 2), QStringLiteral("入门第20篇：如何设计一周带量食谱"));

    // Presses a named button, then checks the page label and the total number of select statements
    // sent since the view opened. The count is cumulative and starts at 1 after load_page(1).
    auto pressed = [&](const char* button, const char* label, int requests) {
        const bool ok = test::press(&v, QLatin1String(button));
        return ok && v.page_label()->text() == QLatin1String(label) && s.sent_statements().size() == requests;
    };
    // first_page while already on page 1 still sends a statement (count 1 to 2). previous_page, by
    // contrast, sends nothing at the lower limit.
    QVERIFY(pressed("first_page", "1/3", 2));
    QVERIFY(pressed("previous_page", "1/3", 2)); // on page 1: nothing sent
    QVERIFY(pressed("next_page", "2/3", 3));
    QVERIFY(pressed("next_page", "3/3", 4));
    // 45 rows less the 40 on pages 1 and 2 leave 5 rows, ids 41 to 45, on page 3.
    QCOMPARE(v.row_count(), 5);
    QCOMPARE(ids_shown(v), (QList<int>{41, 42, 43, 44, 45}));
    QVERIFY(pressed("next_page", "3/3", 4)); // on the last page: nothing sent
    QVERIFY(pressed("previous_page", "2/3", 5));
    // last_page from page 2 sends one statement (count 5 to 6) and lands on 3/3.
    QVERIFY(pressed("last_page", "3/3", 6));
}

// Three rows whose id order, title order and date order all differ, so each sort shows in the ids
// displayed.
void TstRemoteViews::title_click_sorts_by_another_column() {
    Service s;
    ScriptedPrompt prompt;
    ScopedPrompt guard(&prompt);
    QJsonArray rows;
    const QStringList titles{QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("乙")};
    // Dates fall as the id rises, so an ascending date sort shows ids 3, 2, 1. By code point the
    // titles order as 丙 < 乙 < 甲, which gives ids 1, 3, 2.
    for (int i = 0; i < titles.size(); ++i)
        rows.append(QJsonObject{{QStringLiteral("id"), i + 1},
                                {QStringLiteral("catalog"), QStringLiteral("入门指南")},
                                {QStringLiteral("title"), titles[i]},
                                {QStringLiteral("sdate"), QStringLiteral("2025-01-0%1").arg(3 - i)}});
    s.service.set_table(QStringLiteral("help_article"), rows);
    help_http q(s.client);
    q.setup_member(QStringLiteral("help_article"));
    RemoteTableView v(q);
    v.setup_view();
    QVERIFY(v.load_page(1));
    QCOMPARE(ids_shown(v), (QList<int>{1, 2, 3}));
    // The view is shown so the header has real geometry for the simulated clicks.
    v.show();
    QHeaderView* header = v.grid()->horizontalHeader();
    auto click_title = [&](int column) {
        // Clicks the middle of a section in viewport coordinates, so the click lands on that
        // column's title whatever the column widths.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    // A new sort column refetches the current page. That adds one statement (count 1 to 2), ending
    // in the new order clause.
    click_title(2); // "标题": the same page in the new order
    QCOMPARE(s.sent_statements().size(), 2);
    QVERIFY(s.sent_statements().last().endsWith(QStringLiteral(" order by title ASC ")));
    QCOMPARE(ids_shown(v), (QList<int>{1, 3, 2}));
    QCOMPARE(q.sort_column(), 2);
    // Clicking the column already sorted by sends nothing; there is no toggle to descending.
    click_title(2); // the current sort column: nothing
    QCOMPARE(s.sent_statements().size(), 2);
    click_title(3);
    QVERIFY(s.sent_statements().last().endsWith(QStringLiteral(" order by sdate ASC ")));
    QCOMPARE(ids_shown(v), (QList<int>{3, 2, 1}));
    // Paging keeps the order chosen.
    QVERIFY(test::press(&v, QStringLiteral("first_page")));
    QVERIFY(s.sent_statements().last().endsWith(QStringLiteral(" order by sdate ASC ")));
}

// Each row opens the view and loads page 2, so there is something to keep. It then scripts one
// answer for page 1 and checks what remains on screen.
void TstRemoteViews::answers_that_are_no_page_data() {
    QTest::addColumn<QByteArray>("body");  // empty: the double's own page
    QTest::addColumn<QByteArray>("total"); // "-": counted by the double; "": header left out
    QTest::addColumn<bool>("fail_token");  // the window's token could not be fetched
    QTest::addColumn<QString>("message");  // empty: the page loads
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("rows");
    // An empty list is a valid page: the label becomes 1/1, not 1/0, and the grid is emptied.
    QTest::newRow("empty list, no total")
        << QByteArray("[]") << QByteArray("") << false << QString() << QStringLiteral("1/1") << 0;
    QTest::newRow("total zero") << QByteArray("[]") << QByteArray("0") << false << QString()
                                << QStringLiteral("1/1") << 0;
    // With the double's own 20-row page, a negative or non-numeric total still loads and counts as
    // a single page.
    QTest::newRow("total negative") << QByteArray() << QByteArray("-40") << false << QString()
                                    << QStringLiteral("1/1") << 20;
    QTest::newRow("total not a number")
        << QByteArray() << QByteArray("many") << false << QString() << QStringLiteral("1/1") << 20;
    // A JSON null and the text "null" both show as an empty cell, while the id 7 shows as "7".
    QTest::newRow("null values") << QByteArray(
                                        R"([{"id":7,"catalog":null,"title":"null","sdate":"2025-01-01"}])")
                                 << QByteArray("1") << false << QString() << QStringLiteral("1/1") << 1;
    // A body that is no JSON list fails with the message. The label stays at 2/3, from the page
    // loaded before.
    QTest::newRow("not a list") << QByteArray(R"({"error":"x"})") << QByteArray("-") << false
                                << QStringLiteral("服务器应答错误: 返回的不是数据列表")
                                << QStringLiteral("2/3") << 20;
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << QByteArray("-") << false
                              << QStringLiteral("服务器应答错误: 返回的不是数据列表") << QStringLiteral("2/3")
                              << 20;
    // The token fails during setup_view, so no page was ever shown and the label stays 0/0.
    // load_page then reports the connection message, including the HTTP status.
    QTest::newRow("no token") << QByteArray() << QByteArray("-") << true
                              << QStringLiteral("无法连接服务器，请稍后再试。\n服务器错误 (HTTP 500)")
                              << QStringLiteral("0/0") << 0;
}

void TstRemoteViews::answers_that_are_no_page() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, total);
    QFETCH(bool, fail_token);
    QFETCH(QString, message);
    QFETCH(QString, label);
    QFETCH(int, rows);
    Service s;
    ScriptedPrompt prompt;
    ScopedPrompt guard(&prompt);
    // The token failure is set before setup_view, because that is where the view fetches its
    // token.
    if (fail_token)
        s.service.set_failure(QStringLiteral("gettoken"), ServiceDouble::Failure::status_500);
    help_http q(s.client);
    q.setup_member(QStringLiteral("help_article"));
    RemoteTableView v(q);
    v.setup_view();
    // A failed token fetch during setup turns the client offline; a good one leaves it online.
    QCOMPARE(s.client->online(), !fail_token);
    if (!fail_token)
        QVERIFY(v.load_page(2)); // a page shown before the answer in question

    // An empty body keeps the double's own page, and "-" leaves the total to the double, so each
    // row scripts only what it tests.
    if (!body.isEmpty())
        s.service.set_answer(QStringLiteral("select"), body);
    if (total != "-")
        s.service.set_total_record(total);
    if (!message.isEmpty())
        prompt.expect_message(message);
    // load_page returns true exactly when no message is expected.
    QCOMPARE(v.load_page(1), message.isEmpty());
    QVERIFY2(prompt.verify(), prompt.report().constData());
    // A failed answer leaves the page and the grid as they were.
    QCOMPARE(v.page_label()->text(), label);
    QCOMPARE(v.row_count(), rows);
    if (QByteArray(QTest::currentDataTag()) == "null values") {
        QCOMPARE(v.value(0, 0), QStringLiteral("7"));
        QCOMPARE(v.value(0, 1), QString());
        QCOMPARE(v.value(0, 2), QString());
    }
    // After a refused answer, page 2 is still shown. Its first id is 21, the first row after the
    // 20 on page 1.
    if (!message.isEmpty() && !fail_token)
        QCOMPARE(v.value(0, 0), QStringLiteral("21"));
}

// Two ways of having no service; both end in the same message.
void TstRemoteViews::help_centre_refuses_without_service() {
    test::SessionFixture f(QStringLiteral("helpoff"));
    QVERIFY(f.open_session());
    ScriptedPrompt prompt;
    ScopedPrompt guard(&prompt);
    prompt.expect_message(QStringLiteral("网络错误，无法显示"));
    // A client with an empty base address and offset 0 stands for a session with no service
    // configured.
    auto standalone = std::make_shared<ServiceClient>(QString(), 0);
    open_help_centre(f.dm, standalone, {}, nullptr);
    QVERIFY2(prompt.verify(), prompt.report().constData());

    // A configured service found unreachable refuses the same way, and nothing is sent.
    Service s;
    // The flag alone decides: the double is running, yet no request reaches it.
    s.client->set_online(false);
    prompt.expect_message(QStringLiteral("网络错误，无法显示"));
    open_help_centre(f.dm, s.client, {}, nullptr);
    QVERIFY2(prompt.verify(), prompt.report().constData());
    QVERIFY(s.service.requests().isEmpty());
}

// The categories are inserted in falling id order, so listing them by id, 1 before 2, is really
// checked.
void TstRemoteViews::help_centre_lists_a_category_and_opens_an_article() {
    test::SessionFixture f(QStringLiteral("help"));
    QVERIFY(f.open_session());
    QVERIFY(test::exec_all(f.s, {QStringLiteral("insert into help_class (id, name) values (2, '常见问题'), "
                                                "(1, '入门指南')")}));
    Service s;
    ScriptedPrompt prompt;
    ScopedPrompt guard(&prompt);
    QList<std::pair<QString, QString>> opened;
    BrowserWindows pages;
    pages.show_help_page = [&](QWidget*, const QString& category, const QString& id) {
        opened.append({category, id});
    };

    // Showing the window selects the first category and loads its first page. That category fills
    // 2 pages, and its statement is filtered by that catalog.
    HelpCentre w(f.dm, s.client, pages);
    w.show();
    QCOMPARE(w.categories()->count(), 2);
    QCOMPARE(w.categories()->item(0)->text(), QStringLiteral("入门指南")); // in id order
    QCOMPARE(w.view()->page_label()->text(), QStringLiteral("1/2"));
    QVERIFY(s.sent_statements().last().contains(QStringLiteral(" and   catalog = '入门指南' ")));

    // next_page moves within the current category, to page 2 of 2.
    QVERIFY(test::press(w.view(), QStringLiteral("next_page")));
    QCOMPARE(w.view()->page_label()->text(), QStringLiteral("2/2"));
    // Another category starts again from page 1.
    w.categories()->setCurrentRow(1);
    // Changing category resets to page 1. The second category's 15 rows fit on one page.
    QCOMPARE(w.view()->page_label()->text(), QStringLiteral("1/1"));
    QCOMPARE(w.view()->row_count(), 15);
    // The new statement carries exactly one catalog condition, so the previous category's filter
    // is replaced, not kept alongside.
    QCOMPARE(s.sent_statements().last().count(QStringLiteral("catalog =")), 1);

    // Row 2 on that page is the article with id 33. The view button hands the category "help" and
    // that id to the browser callback.
    w.view()->grid()->setCurrentCell(2, 2);
    QVERIFY(test::press(&w, QStringLiteral("view")));
    QCOMPARE(opened, (QList<std::pair<QString, QString>>{{QStringLiteral("help"), QStringLiteral("33")}}));
    // A double-click opens the article clicked.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The window was waited on until exposed, so mouse events reach the grid's viewport.
    QTableWidget* grid = w.view()->grid();
    const QRect cell = grid->visualRect(grid->model()->index(0, 2));
    // The single click selects the cell first, so the double-click opens row 0, the article with
    // id 31.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.last().second, QStringLiteral("31"));
    // All the paging and category changes above shared the one token fetched when the view opened.
    QCOMPARE(s.service.requests(QStringLiteral("gettoken")).size(), 1);
}

// The opener's callbacks stand in for the desktop. has_handler tells whether a scheme has a
// program, and open records the address instead of launching anything.
void TstRemoteViews::support_chat_link() {
    ScriptedPrompt prompt;
    ScopedPrompt guard(&prompt);
    QList<QUrl> opened;
    UrlOpener opener;
    bool handler = true;
    opener.has_handler = [&](const QString& scheme) { return scheme == QLatin1String("tencent") && handler; };
    opener.open = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    // With a numeric account and a handler present, one link is opened, with the account as its
    // uin parameter.
    QVERIFY(open_support_chat(QStringLiteral("800000000"), opener));
    QCOMPARE(opened, (QList<QUrl>{QUrl(QStringLiteral("tencent://message/?uin=800000000&Site=&Menu=yes"))}));

    // Without a handler, nothing is opened. The message names the account so the user can reach it
    // another way.
    handler = false;
    prompt.expect_message(
        QStringLiteral("没有找到可以打开在线客服的即时通讯程序，请先安装并登录。\n客服号码: 800000000"));
    QVERIFY(!open_support_chat(QStringLiteral("800000000"), opener));
    // An account that is no number never becomes part of a link.
    prompt.expect_message(
        QStringLiteral("在线客服号码设置有误: \"80&x=1\"\n请在 config.ini 的 [settings] 中把 "
                       "support_account 设为客服号码。"));
    // This account would add a parameter to the link, so it is refused with a message pointing at
    // the setting. opened still holds only the first link.
    QVERIFY(!open_support_chat(QStringLiteral("80&x=1"), opener));
    QCOMPARE(opened.size(), 1);
    QVERIFY2(prompt.verify(), prompt.report().constData());
}

QTEST_MAIN(TstRemoteViews)
#include "tst_remote_views.moc"
