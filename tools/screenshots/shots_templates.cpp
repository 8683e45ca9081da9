/*
 * Fills the template store and takes the template screenshots. It writes menu sid's summary,
 * exports that menu to a file in a temporary folder and imports it back as a template with its own
 * labels. It then stores eleven platform templates built from the same menu's JSON, with ids
 * counting up from 100101. The template list is shot in manage mode, with a tag filter, and in
 * select mode, and the new-menu dialog is shot after its templates button picks one. The imported
 * template is printed to PDF only when the import gave an id.
 */
#include "shots_templates.h"

#include "dm.h"
#include "menu_evaluation.h"
#include "menu_file.h"
#include "new_menu_dialog.h"
#include "record_grid.h"
#include "report_engine.h"
#include "report_params.h"
#include "sample_data.h"
#include "shot_helpers.h"
#include "template_list_window.h"
#include "template_store.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace yb {

namespace {

void save(QWidget* w, const QString& dir, const QString& name) {
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

void shoot_templates(TDM1& dm, int sid, const QString& dir) {
    Sql sql = dm.sql();
    if (!write_menu_summary(sql, sid))
        qWarning("summary: %s", qPrintable(sql.error()));

    // The school's own menu, exported and imported back as a template.
    QTemporaryDir files;
    // The file lives inside the QTemporaryDir, which removes its folder when the function returns.
    const QString file = QDir(files.path()).filePath(QStringLiteral("秋季第一周"));
    const MenuFileResult written = export_menu_file(sql, sid, file, menu_file_password(dm));
    // Import is tried only after a successful export; otherwise an empty ImportResult carries on,
    // and its sid decides below whether the labels, the dialog's choice and the PDF use the
    // imported template.
    const ImportResult imported =
        written.ok ? import_menu_file(sql, file, menu_file_password(dm)) : ImportResult{};
    if (imported.sid <= 0)
        qWarning("template: %s %s", qPrintable(written.message), qPrintable(imported.message));
    else
        sample_run(sql,
                   QStringLiteral("update public_food_cookbook_main set remarks='三餐两点 秋季 本园', "
                                  "cat='秋季', age='3-6岁', price='12元' where sid=:A"),
                   {{QStringLiteral("A"), imported.sid}});

    // Eleven more as the platform would send them.
    std::optional<QString> json = menu_file_json(sql, sid, nullptr);
    const struct {
        const char* name;
        const char* tags;
        const char* cat;
        const char* age;
        const char* price;
    } platform[] = {
        {"春季营养食谱(一)", "三餐两点 春季", "春季", "3-6岁", "10元"},
        {"春季营养食谱(二)", "三餐两点 春季 清淡", "春季", "3-6岁", "10元"},
        {"夏季清凉食谱", "三餐一点 夏季", "夏季", "3-6岁", "11元"},
        {"夏季防暑食谱", "三餐一点 夏季 消暑", "夏季", "4-6岁", "11元"},
        {"秋季润燥食谱", "三餐两点 秋季", "秋季", "3-6岁", "12元"},
        {"秋季进补食谱", "三餐两点 秋季 高蛋白", "秋季", "5-6岁", "13元"},
        {"冬季暖身食谱", "三餐两点 冬季", "冬季", "3-6岁", "12元"},
        {"冬季滋补食谱", "三餐一点 冬季", "冬季", "4-6岁", "13元"},
        {"春节假期食谱", "两餐一点 节假日", "春节", "3-6岁", "15元"},
        {"托班软食食谱", "三餐两点 托班 软食", "全年", "2-3岁", "9元"},
        {"控糖均衡食谱", "三餐一点 控糖", "全年", "3-6岁", "10元"},
    };
    // The platform states each template's energy; here it is the menu's own.
    const QString energy = sql.value(QStringLiteral("select ENGK from food_cookbook_dris where sid=:A"),
                                     {{QStringLiteral("A"), sid}})
                               .toString();
    // Each row gets the next id, 100101 to 100111; the dialog below falls back to 100101 when the
    // import gave no template.
    int n = 100101;
    for (const auto& p : platform) {
        // Without the menu's JSON no platform template can be built, so the loop stops before
        // storing any.
        if (!json)
            break;
        const PlatformTemplate about{QString::fromUtf8(p.name),
                                     QString::fromUtf8(p.tags),
                                     QString::fromUtf8(p.price),
                                     QString::fromUtf8(p.cat),
                                     energy,
                                     QStringLiteral("2023版"),
                                     QString::fromUtf8(p.age)};
        const StoreResult r = store_platform_template(sql, n++, *json, about);
        if (!r.ok)
            qWarning("platform template: %s", qPrintable(r.message));
    }

    {
        Tfood_paper_lists list(dm, {}, Tfood_paper_lists::Mode::Manage);
        list.show();
        settle();
        save(&list, dir, QStringLiteral("template_list"));
        // Setting the text is what filters the list; the short settle lets it redraw before the
        // picture.
        list.tag_filter()->setText(QStringLiteral("三餐两点 秋季"));
        settle(150);
        save(&list, dir, QStringLiteral("template_list_filtered"));
    }
    {
        Tfood_paper_lists list(dm, {}, Tfood_paper_lists::Mode::Select);
        list.show();
        list.grid()->select_row(2);
        settle();
        save(&list, dir, QStringLiteral("template_list_selection"));
    }
    {
        Tnew_food_paper_info d(dm, 0);
        const int chosen = imported.sid > 0 ? imported.sid : 100101;
        // Replacing pick_template makes the templates button take this id directly, so the picture
        // shows the dialog after a choice.
        d.pick_template = [chosen] { return chosen; };
        d.description()->setText(QStringLiteral("秋季第三周食谱"));
        d.show();
        settle();
        d.findChild<QPushButton*>(QStringLiteral("templates"))->click();
        settle(150);
        save(&d, dir, QStringLiteral("menu_new_from_template"));
    }
    // Only the imported template is known here by its own id, so the PDF is skipped when the
    // import failed.
    if (imported.sid > 0) {
        QString error;
        if (!exportreport(
                report_template_path(QStringLiteral("食谱模板.fw6")),
                make_report_params({{QStringLiteral("food_paper_id"), QString::number(imported.sid)},
                                    {QStringLiteral("sdate"), QStringLiteral("2024-09-02")}}),
                0, QDir(dir).filePath(QStringLiteral("template_report.pdf")), &error))
            qWarning("template report: %s", qPrintable(error));
    }
}

} // namespace yb
