/*
 * Saves the help centre, notices, doctor windows and doctor application form, all running against
 * a local service double. The double must start first; its base URL and token offset make the
 * client that the windows share. The help classes, notices and doctor rows are written to the
 * database before any window is built. The application form is grabbed only after its web page
 * reports ready and its editor has been filled in by script.
 */
#include "service_shots.h"

#include "dm.h"
#include "doctor_application_window.h"
#include "doctor_window.h"
#include "help_centre.h"
#include "notice_windows.h"
#include "sample_data.h"
#include "service_client.h"
#include "service_double.h"
#include "shot_helpers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace yb {

namespace {

void shoot(QWidget* w, const QString& dir, const char* name) {
    w->show();
    settle();
    w->grab().save(QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".png")));
}

} // namespace

void shoot_service(TDM1& dm, const QString& dir) {
    ServiceDouble double_service;
    QString error;
    // If the double cannot start, the error is printed and none of these windows are grabbed.
    if (!double_service.start(&error)) {
        qWarning("service double: %s", qPrintable(error));
        return;
    }
    auto client = std::make_shared<ServiceClient>(double_service.base_url(), double_service.token_offset());

    Sql sql = dm.sql();
    sample_run(sql, QStringLiteral(
                        "insert ignore into help_class (id, name) values (1, '入门指南'), (2, '常见问题')"));
    sample_run(sql, QStringLiteral(
                        "replace into system_notice (id, title, catalog, author, sdate) values "
                        "(11, '关于2025年春季学期膳食营养分析报表上报的通知', '通知', '平台运营部', "
                        "'2025-02-20 09:30:00'), "
                        "(12, '食物成分表已更新至第6版标准数据', '更新', '数据中心', '2025-03-03 14:00:00'), "
                        "(13, '春季传染病预防工作提示', '提示', '保健指导组', '2025-03-10 08:15:00')"));
    sample_run(sql, QStringLiteral("update school_config set doctor='王医生', doctor_sex='女', "
                                   "doctor_mob='13800000000'"));
    sample_run(
        sql,
        QStringLiteral(
            "insert ignore into doctor (id, cname, sex, tel, memo, state, apply_date, s_date, serv_id) "
            "values "
            "(1, '王医生', '女', '13800000000', '', '录入', '2023-09-01', null, null), "
            "(2, '李医生', '男', '13900002222', '<p>公共卫生专业本科，从业八年。</p>', '否决', '2024-09-05', "
            "'2024-09-09 10:00:00', '17'), "
            "(3, '孙医生', '女', '13700003333', '<p>儿科护理专业，持保健医生上岗证。</p>', '申请', "
            "'2025-03-01', "
            "null, '21')"));

    {
        HelpCentre w(dm, client, {});
        shoot(&w, dir, "help_centre");
    }
    {
        NoticeList w(dm, {});
        shoot(&w, dir, "notice_list");
    }
    {
        NoticeTip tip(QStringLiteral("通知提示"), QStringLiteral("您有3条新的系统通知消息"));
        // The tip lives on the stack, so it must not delete itself when it closes.
        tip.setAttribute(Qt::WA_DeleteOnClose, false);
        shoot(&tip, dir, "notice_pop_up");
    }
    {
        DoctorWindow w(dm, client, {});
        shoot(&w, dir, "doctor_current");
        w.tabs()->setCurrentIndex(1);
        shoot(&w, dir, "doctor_history");
    }
    {
        DoctorApplicationWindow w(dm, client, nullptr);
        w.name_field()->setText(QStringLiteral("赵医生"));
        w.tel_field()->setText(QStringLiteral("13600004444"));
        w.show();
        // Waits up to 30 seconds, checking every 100 ms, for the page to be ready. After that the
        // script and the grab run whether or not it became ready.
        const QDeadlineTimer deadline(30000);
        while (!w.ready() && !deadline.hasExpired())
            settle(100);
        // What a doctor writes into the editor.
        w.browser()->page()->runJavaScript(QStringLiteral(
            "var e = document.getElementById('editor'); if (e) e.innerHTML = '<p><b>赵医生</b>，"
            "预防医学专业本科，2016年起在社区卫生服务中心从事儿童保健工作。</p>"
            "<p>持有保健医生上岗证和执业医师资格证书。</p>';"));
        // Gives the page time to draw the HTML the script inserted before the grab.
        settle(800);
        shoot(&w, dir, "doctor_application");
    }
}

} // namespace yb
