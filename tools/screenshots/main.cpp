// Takes screenshots of the program's windows for people to look at:
//   yb_screenshots OUTPUT_DIR
// Run it under a virtual display (scripts/screenshots does). It makes a throw-away home folder
// with its own private database, logs in as the delivered user and grabs each window.
#include "children_shots.h"
#include "class_windows.h"
#include "command_bar.h"
#include "command_handlers.h"
#include "dish_header_dialog.h"
#include "dish_library.h"
#include "dish_library_window.h"
#include "dm.h"
#include "dris_list_window.h"
#include "event_shots.h"
#include "exam_shots.h"
#include "food_browser.h"
#include "food_choose_form.h"
#include "foodbase_window.h"
#include "group_shots.h"
#include "growth_shots.h"
#include "headcount_windows.h"
#include "keyword_chooser.h"
#include "login_dialog.h"
#include "mainform.h"
#include "menu_list_window.h"
#include "new_menu_dialog.h"
#include "person_shots.h"
#include "planner_window.h"
#include "priced_food.h"
#include "priced_food_editor.h"
#include "priced_food_window.h"
#include "reference_data_shots.h"
#include "report_engine.h"
#include "report_params.h"
#include "sample_data.h"
#include "school_standard.h"
#include "service_client.h"
#include "service_shots.h"
#include "settings_window.h"
#include "sharing_shots.h"
#include "shipped_files.h"
#include "shot_helpers.h"
#include "shots_maintenance.h"
#include "shots_templates.h"
#include "standard_shots.h"
#include "startup.h"
#include "users.h"
#include "web_engine.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace yb;

namespace {

// Saves whatever the widget shows right now. Callers settle first so that layout and painting are
// finished.
void save(QWidget* w, const QString& dir, const QString& name) {
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Fills in the school's address and contacts, four classes and two terms of headcounts, and works
// out the school standard for each term. It then grabs the settings tabs, the class editor and
// picker, the headcount list and entry, and the nutrient reference list.
void shoot_school(TDM1& dm, const QString& dir) {
    Sql sql = dm.sql();
    sample_run(sql,
               QStringLiteral(
                   "update school_config set city='杭州', area='西湖区', street='北山街道', "
                   "school_addr='湖滨路1号', man='张园长', man_tel='057188886666', man_mob='13900000000', "
                   "doctor='王医生', doctor_mob='13800000000'"));
    sample_run(sql, QStringLiteral(
                        "insert ignore into class_setup (idx, cname, level, F_cname, isfirst) values "
                        "(1, '大一班', '大班', '毕业离园', '否'), (2, '大二班', '大班', '毕业离园', '否'), "
                        "(3, '中一班', '中班', '大一班', '否'), (4, '小一班', '小班', '中一班', '是')"));
    // Each pair is a date plus comma-separated rows of "age:m0:f0". For example "3:18:16" gives
    // age 3 with m0=18 and f0=16.
    const QList<std::pair<QString, QString>> headcounts{
        {QStringLiteral("2024-09-01"), QStringLiteral("2:3:4,3:18:16,4:20:22,5:19:17,6:6:5")},
        {QStringLiteral("2025-03-01"), QStringLiteral("2:1:2,3:17:15,4:21:20,5:20:18,6:8:6")}};
    for (const auto& [date, rows] : headcounts) {
        // "replace into" lets a run overwrite rows it wrote before. compute_school_standard for a
        // date runs only after all of that date's rows are written.
        for (const QString& row : rows.split(QLatin1Char(','))) {
            const QStringList p = row.split(QLatin1Char(':'));
            sample_run(sql,
                       QStringLiteral("replace into students (sdate, age, m0, f0) values (:A, :B, :C, :D)"),
                       {{QStringLiteral("A"), date},
                        {QStringLiteral("B"), p[0].toInt()},
                        {QStringLiteral("C"), p[1].toInt()},
                        {QStringLiteral("D"), p[2].toInt()}});
        }
        compute_school_standard(dm, date);
    }
    // Runs after the school_config update and before any settings window is built.
    dm.refresh_session_settings();
    {
        TForm11 w(dm, make_service_client(dm));
        w.show();
        const char* const names[] = {"settings_basic", "settings_meals", "settings_classes", "settings_term",
                                     "settings_account"};
        // Stops at whichever comes first, the tab count or the five names, so names[i] never reads
        // past the array.
        for (int i = 0; i < w.tabs()->count() && i < 5; ++i) {
            w.tabs()->setCurrentIndex(i);
            settle();
            save(&w, dir, QLatin1String(names[i]));
        }
    }
    {
        ClassEditor e(dm, std::nullopt);
        e.show();
        settle();
        save(&e, dir, QStringLiteral("class_editor"));
        // The editor is still open while the picker is grabbed, because both live to the end of
        // this block.
        ClassPicker p(dm);
        p.show();
        settle();
        save(&p, dir, QStringLiteral("class_picker"));
    }
    {
        HeadcountList w(dm, HeadcountList::Mode::Manage);
        w.show();
        settle();
        save(&w, dir, QStringLiteral("headcount_list"));
        // 2025-03-01 is one of the two headcount dates written above, so the entry opens on rows
        // that exist.
        HeadcountEntry e(dm, QStringLiteral("2025-03-01"), false);
        e.show();
        settle();
        save(&e, dir, QStringLiteral("headcount_entry"));
    }
    {
        TDris_List_frm w(dm, AnalysisServices{});
        w.show();
        settle();
        save(&w, dir, QStringLiteral("dris_list"));
    }
}

// Writes six priced foods first, so the priced-food windows have rows to show. It then grabs each
// food and dish window through the shoot lambda.
void shoot_food(TDM1& dm, const QString& dir) {
    auto shoot = [&dir](QWidget* w, const char* name) {
        w->show();
        settle();
        save(w, dir, QLatin1String(name));
    };
    Sql sql = dm.sql();
    // Each entry is written as id, name, category, the fixed "500" and "0", and the price, in that
    // order.
    const struct {
        const char *id, *name, *cat, *price;
    } priced[] = {
        {"012001", "稻米（代表值）", "粮油", "3.2"},   {"043119", "番茄[西红柿]", "蔬菜", "4.5"},
        {"043208", "黄瓜（鲜）[胡瓜]", "蔬菜", "3.8"}, {"081101", "猪肉（代表值，fat30g）", "畜肉", "16"},
        {"111101", "鸡蛋（代表值）", "禽蛋", "6.5"},   {"031301", "豆腐（代表值）", "豆制品", "2.5"}};
    for (const auto& p : priced)
        write_priced_food(dm,
                          {QString::fromUtf8(p.id), QString::fromUtf8(p.name), QString::fromUtf8(p.cat),
                           QStringLiteral("500"), QStringLiteral("0"), QString::fromUtf8(p.price)},
                          true, nullptr);
    {
        Tfoodbase w(dm);
        shoot(&w, "food_list");
        // The same window is grabbed again after the search text changes, giving food_list and
        // food_list_search.
        w.browser()->search_field()->setText(QStringLiteral("dm"));
        shoot(&w, "food_list_search");
    }
    {
        Tfood_choose_form w(dm, QStringLiteral("043119"), QStringLiteral("番茄[西红柿]"),
                            QStringLiteral("60"), 0);
        shoot(&w, "food_picker");
    }
    {
        Tfoodbase_cust w(dm, {});
        // Selects the first top-level item. This relies on the priced foods written above having
        // filled the tree.
        w.tree()->setCurrentItem(w.tree()->topLevelItem(0));
        shoot(&w, "priced_foods");
    }
    {
        Tfood_base_cust_form w(dm, QStringLiteral("043119"), QStringLiteral("蔬菜"));
        shoot(&w, "priced_food_editor");
    }
    {
        Tfood_one_mat w(dm, Tfood_one_mat::Mode::Management);
        shoot(&w, "dish_library");
    }
    {
        Tfood_one_mat w(dm, Tfood_one_mat::Mode::Selection);
        shoot(&w, "dish_library_selection");
    }
    {
        Tfood_m_forma w(dm, 1);
        shoot(&w, "dish_header");
    }
    {
        TEATCAT w(dm, QStringLiteral("午餐,荤菜"));
        shoot(&w, "dish_keywords");
    }
}

} // namespace

// Steps run in a fixed order. The session starts, the school row exists, the login screen is
// grabbed, the login is applied, then the main window is shown. The menu from make_sample_school
// is shared by the menu, group, person, template and sharing shots. The report engine is
// configured before the steps that export PDFs.
int main(int argc, char** argv) {
    prepare_web_engine();
    QApplication app(argc, argv);
    setup_application_identity();
    // Without an argument the pictures go to "shots" under the working directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots");
    QDir().mkpath(out);

    // The QTemporaryDir removes the home folder and its database when main returns.
    QTemporaryDir home(QStringLiteral("/tmp/yb-shots-XXXXXX"));
    // Set before TDM1 is constructed, so the value is already in the environment when the data
    // module starts.
    qputenv("YUMBREL_DB_MANAGED_PORT", "0");
    install_shipped_files(home.path());
    TDM1 dm(home.path());
    QString message;
    std::shared_ptr<ServiceClient> service;
    // If the session fails, both the session message and dm.last_error are printed and the program
    // exits with status 1.
    if (!start_session(dm, &service, &message)) {
        qWarning("session: %s %s", qPrintable(message), qPrintable(dm.last_error));
        return 1;
    }
    Sql sql = dm.sql();
    // Inserts a row with id 1 when the table is empty, so the update below has a row to change.
    if (sql.value(QStringLiteral("select count(*) from school_config")).toInt() == 0)
        sample_run(sql, QStringLiteral("insert into school_config (id) values (1)"));
    sample_run(sql,
               QStringLiteral("update school_config set school_name='阳光实验幼儿园', user_type='企业'"));
    dm.program_version = read_program_version();

    {
        TForm10 login(dm);
        login.account_field()->setText(QStringLiteral("admin"));
        login.show();
        settle();
        save(&login, out, QStringLiteral("login"));
    }

    const LoginResult r = check_login(sql, QStringLiteral("admin"), QStringLiteral("123456"));
    // If the check fails, a copy is forced to ok with a fixed user name. apply_login still runs
    // and the main window has a user to show.
    LoginResult shown = r;
    if (!r.ok) {
        shown.user_name = QStringLiteral("保健医生");
        shown.ok = true;
    }
    apply_login(dm, shown, QStringLiteral("123456"));

    Tmainform window(dm, service);
    install_command_handlers(window, dm);
    window.run_login = [] { return true; };
    window.showMaximized();
    // Without a window manager nobody maximises the window: give it the screen.
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    settle(800);
    save(&window, out, QStringLiteral("mainform"));
    // Pages 0, 5 and 6 are saved as mainform_page0, mainform_page5 and mainform_page6. Page 1 is
    // opened afterwards for the standard dialogs.
    for (int page : {0, 5, 6}) {
        window.command_bar()->open_page(page);
        settle(200);
        save(&window, out, QStringLiteral("mainform_page%1").arg(page));
    }
    window.command_bar()->open_page(1);
    shoot_standard_dialogs(dm, window, out);
    window.hide();

    shoot_school(dm, out);
    shoot_children(dm, out);

    // Menus: the list, the new-menu dialog, the planner with a full week and its analysis, the report.
    const QDate monday(2024, 9, 2);
    // The menu number is 0 if creating the menu fails; the later shots still run with that value.
    const int sid = make_sample_school(dm, monday);
    {
        Tfood_paper_list list(dm, {}, Tfood_paper_list::Mode::Design);
        // The list starts 30 days before the sample Monday, so the menu dated on that Monday lies
        // inside the range.
        list.from_field()->setDate(monday.addDays(-30));
        list.list();
        list.show();
        settle();
        save(&list, out, QStringLiteral("menu_list"));
    }
    {
        Tnew_food_paper_info d(dm, 0);
        d.description()->setText(QStringLiteral("秋季第二周食谱"));
        d.show();
        settle();
        save(&d, out, QStringLiteral("menu_new"));
    }
    {
        Tplan_food_week_form planner(dm, {}, sid);
        planner.resize(1500, 860);
        planner.show();
        settle();
        save(&planner, out, QStringLiteral("planner_week"));
        // Switches to the second "pages" tab and calls comment() before grabbing, which gives
        // planner_analysis.
        planner.findChild<QTabWidget*>(QStringLiteral("pages"))->setCurrentIndex(1);
        planner.comment();
        settle();
        save(&planner, out, QStringLiteral("planner_analysis"));
    }
    shoot_food(dm, out);
    shoot_reference_data(dm, out);
    shoot_growth(dm, out);
    shoot_events(dm, out);
    shoot_exams(dm, out);
    shoot_maintenance(dm, service, out);
    shoot_service(dm, out);
    // Configured before shoot_group, shoot_person and exportreport, which all write report PDFs.
    configure_report_engine(dm.connection_settings(), dm.program_folder);
    shoot_group(dm, out, sid, monday);
    shoot_person(dm, out, sid, monday);
    QString error;
    // The menu report uses the sample menu number and the same Monday written as text.
    exportreport(report_template_path(QStringLiteral("食谱制作.fw6")),
                 make_report_params({{QStringLiteral("food_paper_id"), QString::number(sid)},
                                     {QStringLiteral("sdate"), QStringLiteral("2024-09-02")}}),
                 0, QDir(out).filePath(QStringLiteral("menu_report.pdf")), &error);
    shoot_templates(dm, sid, out);
    shoot_sharing(dm, sid, out);
    return 0;
}
