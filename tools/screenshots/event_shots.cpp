/*
 * Seeds ten health events into food_event, then saves the event register, an empty event form and
 * the form of a stored event as PNG files. An event with an upload date is stored as reported
 * ("是") with that date, and one without as not reported ("否") with a NULL date. Each window is
 * built in its own block, so it is gone before the next is made.
 */
#include "event_shots.h"

#include "dm.h"
#include "event_windows.h"
#include "record_grid.h"
#include "sample_data.h"
#include "shot_helpers.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace yb {

namespace {

// The widget is shown and settle() runs before the grab. The picture is saved as `name`.png in
// `dir`.
void shoot(QWidget* w, const QString& dir, const char* name) {
    w->show();
    settle();
    w->grab().save(QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".png")));
}

} // namespace

void shoot_events(TDM1& dm, const QString& dir) {
    Sql sql = dm.sql();
    // A null up_date marks an event that was never uploaded.
    const struct {
        const char *header, *sdate, *firster, *maintech, *info1, *info2, *up_date;
    } events[] = {
        {"中一班三名儿童午餐后呕吐", "2025-03-04", "李老师", "王医生",
         "3月4日午餐后约40分钟，中一班3名儿童先后出现恶心、呕吐，其中1名伴有腹痛。当即停止该班午点，"
         "留取午餐留样，通知家长，2名儿童由家长接回观察，1名送医院就诊。\n其余班级未见同类症状。",
         "疑似食源性疾病，待留样检验结果；不排除诺如病毒感染。", "2025-03-04"},
        {"大二班发现手足口病疑似病例", "2025-02-26", "张老师", "王医生",
         "晨检发现大二班1名儿童手心、口腔有疱疹，体温37.8℃，已隔离并通知家长带往医院确诊。",
         "疑似手足口病，班级已全面消毒，加强晨午检。", "2025-02-27"},
        {"小一班儿童午睡时流鼻血", "2025-02-18", "赵阿姨", "王医生",
         "午睡时1名儿童流鼻血，约5分钟止住，精神状态良好。", "天气干燥所致，无需特殊处理。", nullptr},
        {"厨房冷藏柜温度异常", "2025-01-09", "陈师傅", "王医生",
         "早上检查发现冷藏柜温度为12℃，柜内食材已全部封存不用，联系维修。", "设备故障，未影响当日供餐。",
         "2025-01-09"},
        {"中二班水痘病例", "2024-12-16", "刘老师", "王医生",
         "中二班1名儿童确诊水痘，已居家隔离，班级停止混班活动14天，每日消毒两次。",
         "水痘散发病例，持续观察21天。", "2024-12-17"},
        {"幼儿户外活动擦伤", "2024-11-22", "孙老师", "王医生",
         "户外活动时1名儿童跌倒，膝盖擦伤，已清洗消毒包扎并告知家长。", "一般意外伤害。", nullptr},
        {"流感样病例增多", "2024-11-05", "李老师", "王医生",
         "一周内全园因发热、咳嗽请假的儿童达到18人，主要集中在大班。",
         "流感样病例聚集，已报告并加强通风消毒。", "2024-11-06"},
        {"食堂发现过期酱油", "2024-10-14", "陈师傅", "王医生",
         "库房检查发现2瓶酱油超过保质期3天，未使用，已销毁并登记。", "进货验收和库存管理需加强。", nullptr},
        {"儿童误食纽扣电池（未遂）", "2024-09-27", "周老师", "王医生",
         "自由活动时1名儿童将玩具内的纽扣电池放入口中，老师及时发现取出，未吞咽。",
         "玩具电池仓未固定，已排查全园玩具。", nullptr},
        {"开学体检发现视力异常", "2024-09-10", "王医生", "王医生",
         "开学体检中有6名儿童视力低于同龄标准，已通知家长到医院复查。", "需跟踪复查结果。", "2024-09-12"},
    };
    // Placeholders A to H follow the column order. An empty QVariant binds SQL NULL for the upload
    // date of unreported events.
    for (const auto& e : events)
        sample_run(sql,
                   QStringLiteral("insert into food_event (header, sdate, firster, maintech, info1, info2, "
                                  "up_load, up_date) values (:A, :B, :C, :D, :E, :F, :G, :H)"),
                   {{QStringLiteral("A"), QString::fromUtf8(e.header)},
                    {QStringLiteral("B"), QString::fromUtf8(e.sdate)},
                    {QStringLiteral("C"), QString::fromUtf8(e.firster)},
                    {QStringLiteral("D"), QString::fromUtf8(e.maintech)},
                    {QStringLiteral("E"), QString::fromUtf8(e.info1)},
                    {QStringLiteral("F"), QString::fromUtf8(e.info2)},
                    {QStringLiteral("G"), e.up_date ? QStringLiteral("是") : QStringLiteral("否")},
                    {QStringLiteral("H"), e.up_date ? QVariant(QString::fromUtf8(e.up_date)) : QVariant()}});
    {
        Tfood_event_List_frm w(dm, nullptr);
        shoot(&w, dir, "event_register");
    }
    {
        EventForm form(dm, std::nullopt);
        // The reporter field is filled, so the new-event shot shows a started form rather than an
        // empty one.
        form.firster_field()->setText(QStringLiteral("李老师"));
        shoot(&form, dir, "event_form_new");
    }
    {
        // min(idx) takes the lowest stored index. When the table held no earlier rows, that is the
        // first event above, which has an upload date, so the form shows a reported event.
        const int idx = sql.value(QStringLiteral("select min(idx) from food_event")).toInt();
        EventForm form(dm, load_event(sql, idx));
        shoot(&form, dir, "event_form_reported");
    }
}

} // namespace yb
