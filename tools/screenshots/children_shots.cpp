// Screenshots of the children windows: the registry with a class's worth of children, the child
// editor, the leavers, the picker, the promotion tab, the class list and a roster; and the
// registry's export as a workbook beside them.
#include "children_shots.h"

#include "child_editor.h"
#include "child_picker.h"
#include "children.h"
#include "children_sheet.h"
#include "children_window.h"
#include "class_list_window.h"
#include "dm.h"
#include "leavers_window.h"
#include "record_grid.h"
#include "sample_data.h"
#include "service_client.h"
#include "settings_window.h"
#include "shot_helpers.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>

namespace yb {

namespace {

// The widget is shown and settle() runs before grab(), so the picture is taken after show and
// settle have been processed. The file is `name`.png in `dir`.
void shoot(QWidget* w, const QString& dir, const char* name) {
    w->show();
    settle();
    w->grab().save(QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".png")));
}

// The indexing in make_children depends on these counts: ten surnames (i % 10), eighteen given
// names ((i * 7) % 18) and five streets (i % 5).
const char* const k_surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周"};
const char* const k_given[] = {"子涵", "欣怡", "梓轩", "浩然", "雨桐", "宇航", "思彤", "俊杰", "诗涵",
                               "博文", "一诺", "可馨", "明轩", "语嫣", "天佑", "若曦", "子墨", "安琪"};
const char* const k_streets[] = {"文三路", "天目山路", "学院路", "教工路", "保俶路"};

// Forty children in the sample school's four classes and sixty leavers of three years.
void make_children(Sql& sql) {
    const QStringList classes{QStringLiteral("大一班"), QStringLiteral("大二班"), QStringLiteral("中一班"),
                              QStringLiteral("小一班")};
    // Because 7 and 18 share no factor, (i * 7) % 18 runs through all eighteen given names every
    // eighteen children. For example, i = 3 gives surname 3 and given name 3, and i = 4 gives
    // surname 4 and given name 10.
    auto name = [](int i) {
        return QString::fromUtf8(k_surnames[i % 10]) + QString::fromUtf8(k_given[(i * 7) % 18]);
    };
    // Children 0 to 39 stay in the registry and 40 to 99 become leavers. Classes go round in turn,
    // so each class gets ten current children.
    for (int i = 0; i < 100; ++i) {
        const bool leaver = i >= 40;
        const QString klass = classes[i % 4];
        // The age comes only from the first character of the class name. Birth days stop at 28 so
        // every month, February included, gives a valid date. Example: i = 13 is in 大二班, is age 5,
        // and is born 2019-02-10.
        const int age = klass.startsWith(QStringLiteral("大"))   ? 5
                        : klass.startsWith(QStringLiteral("中")) ? 4
                                                                 : 3;
        const QDate birth = QDate(2024 - age, 1 + i % 12, 1 + (i * 5) % 28);
        // BH numbers of leavers (2019040 to 2019099) and of current children (2024000 to 2024039)
        // never overlap. Only every third child is a boy. Kind indexes 1 + i % 6 and 1 + i % 3
        // skip entry 0. Entry happens in September of the third year after birth.
        Binds b{{QStringLiteral("BH"), QString::number(leaver ? 2019000 + i : 2024000 + i)},
                {QStringLiteral("Cname"), name(i)},
                {QStringLiteral("sex"), i % 3 ? QStringLiteral("女") : QStringLiteral("男")},
                {QStringLiteral("class_name"), klass},
                {QStringLiteral("birth"), birth.toString(Qt::ISODate)},
                {QStringLiteral("birthweight"), QStringLiteral("3.%1").arg(i % 9 + 1)},
                {QStringLiteral("gest"), QString::number(37 + i % 4)},
                {QStringLiteral("birthkind"), birth_kinds()[1 + i % 6]},
                {QStringLiteral("feed"), feed_kinds()[1 + i % 3]},
                {QStringLiteral("mname"), QString::fromUtf8(k_surnames[(i + 3) % 10]) + QStringLiteral("丽")},
                {QStringLiteral("fname"), QString::fromUtf8(k_surnames[i % 10]) + QStringLiteral("强")},
                {QStringLiteral("mtel"), QStringLiteral("1380571%1").arg(1000 + i * 37)},
                {QStringLiteral("ftel"), QStringLiteral("1390571%1").arg(2000 + i * 41)},
                {QStringLiteral("homeaddr"),
                 QStringLiteral("杭州市西湖区%1%2号").arg(QString::fromUtf8(k_streets[i % 5])).arg(10 + i)},
                {QStringLiteral("remark"), i % 5 == 0 ? QStringLiteral("对花生过敏") : QString()},
                {QStringLiteral("entdate"), QDate(2024 - age + 3, 9, 1).toString(Qt::ISODate)}};
        // The column and placeholder lists are built before the leaver fields are appended, so
        // both inserts share them. For the first binds they read "BH, Cname, …" and ":BH, :Cname,
        // …", and the leaver insert adds its two extra columns by hand.
        QString columns, values;
        for (const auto& [field, value] : b) {
            columns += (columns.isEmpty() ? QString() : QStringLiteral(", ")) + field;
            values += (values.isEmpty() ? QStringLiteral(":") : QStringLiteral(", :")) + field;
        }
        // Leavers leave in July of 2023, 2024 or 2025, on day 1 to 20. Those with i % 4 == 0 are
        // marked as transfers and the rest as graduates.
        if (leaver) {
            b.push_back(
                {QStringLiteral("leavedate"), QDate(2023 + i % 3, 7, 1 + i % 20).toString(Qt::ISODate)});
            b.push_back({QStringLiteral("leave_reason"),
                         i % 4 ? QStringLiteral("毕业离园") : QStringLiteral("转退园")});
            sample_run(sql,
                       QStringLiteral("insert into child_baseinfo_leave (") + columns +
                           QStringLiteral(", leavedate, leave_reason) values (") + values +
                           QStringLiteral(", :leavedate, :leave_reason)"),
                       b);
        } else {
            sample_run(sql,
                       QStringLiteral("insert into child_baseinfo (") + columns +
                           QStringLiteral(") values (") + values + QStringLiteral(")"),
                       b);
        }
    }
    // These statements name teachers for two classes. replace into rewrites any class_info row
    // with the same key instead of failing.
    sample_run(sql, QStringLiteral(
                        "update class_setup set maintech='陈老师', othertech='林老师' where cname='大一班'"));
    sample_run(sql, QStringLiteral("update class_setup set maintech='吴老师' where cname='中一班'"));
    sample_run(sql, QStringLiteral("replace into class_info (Y, start_date_a) values (0, '2024-07-20')"));
}

} // namespace

// Sample rows are inserted first, and each window lives in its own block so it is destroyed before
// the next one is built.
void shoot_children(TDM1& dm, const QString& dir) {
    Sql sql = dm.sql();
    make_children(sql);
    {
        ChildRegistry w(dm, ChildRegistry::Mode::manage);
        w.resize(1400, 760);
        shoot(&w, dir, "children_registry");
        // The export reads the same query the registry shows, so the workbook matches the
        // screenshot. A failed export only prints a warning.
        const QList<QSqlRecord> all = fetch_records(sql, registry_query());
        const ChildExportResult r =
            export_children(all, QDir(dir).filePath(QStringLiteral("children_export.xlsx")));
        if (!r.ok)
            qWarning("export: %s", qPrintable(r.error));
    }
    {
        ChildRegistry w(dm, ChildRegistry::Mode::class_view);
        // The class view is filtered by typing into its search field before the shot.
        w.search_bar()->text_field()->setText(QStringLiteral("大一"));
        shoot(&w, dir, "children_class_view");
    }
    {
        // min(ID) picks the lowest registry id. The editor built with std::nullopt is the form for
        // a new child.
        const int id = sql.value(QStringLiteral("select min(ID) from child_baseinfo")).toInt();
        ChildEditor e(dm, load_child(sql, id));
        shoot(&e, dir, "child_editor");
        ChildEditor blank(dm, std::nullopt);
        shoot(&blank, dir, "child_editor_new");
    }
    {
        LeaversWindow w(dm);
        w.year_choice()->setCurrentIndex(1);
        shoot(&w, dir, "leavers");
    }
    {
        ChildPicker p(dm, QString(), QStringLiteral("王"));
        shoot(&p, dir, "child_picker");
    }
    {
        TForm11 w(dm, make_service_client(dm));
        w.show(); // showing opens the first tab
        w.tabs()->setCurrentIndex(3);
        shoot(&w, dir, "settings_term_children");
    }
    {
        ClassListWindow w(dm);
        shoot(&w, dir, "class_list");
        ClassRoster r(dm, QStringLiteral("大一班"));
        shoot(&r, dir, "class_roster");
        // The teacher editor opens for the class in the grid's current row. That shot is skipped
        // when no teachers load for that id.
        const std::optional<ClassTeachers> t =
            load_class_teachers(sql, w.grid()->value(QStringLiteral("id")).toInt());
        if (t) {
            ClassTeacherEditor e(dm, *t);
            shoot(&e, dir, "class_teachers");
        }
    }
}

} // namespace yb
