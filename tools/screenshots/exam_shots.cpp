/*
 * Fills an examination scenario and saves the examination windows, a workbook and four PDF
 * reports. Children are inserted first if needed. Three examinations are created, and three
 * classes are added to the spring and autumn ones. Every entry of those two is then measured and
 * saved before any window opens, so each window reads complete rows through the same Sql. The
 * report engine is configured only after the windows, just before the PDF exports that need it.
 */
#include "exam_shots.h"

#include "clock.h"
#include "dm.h"
#include "exam_brief_window.h"
#include "exam_entry.h"
#include "exam_form_window.h"
#include "exam_list_window.h"
#include "exam_manager_window.h"
#include "exam_sessions.h"
#include "exam_sheet.h"
#include "record_grid.h"
#include "report_engine.h"
#include "report_params.h"
#include "sample_data.h"
#include "shot_helpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>

#include <cmath>

namespace yb {

namespace {

// The widget is shown and settle() runs before the grab. The picture is saved as `name`.png in
// `dir`.
void save(QWidget* w, const QString& dir, const QString& name) {
    w->show();
    settle();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Thirty children in three classes when the registry has none of its own.
void make_children(Sql& sql) {
    // Nothing is added once the registry has 30 children. "insert ignore" also skips rows whose
    // keys already exist, so the BH numbers 2024100 to 2024129 may be only partly new.
    if (sql.value(QStringLiteral("select count(*) from child_baseinfo")).toInt() >= 30)
        return;
    // Class and birth year both follow i % 3, so 大一班 is born in 2019, 中一班 in 2020 and 小一班 in 2021.
    // Days stop at 27, so every date is valid.
    const char* const names[] = {"王子涵", "李欣怡", "张梓轩", "刘浩然", "陈雨桐",
                                 "杨宇航", "黄思彤", "赵俊杰", "吴诗涵", "周博文"};
    const QStringList classes{QStringLiteral("大一班"), QStringLiteral("中一班"), QStringLiteral("小一班")};
    for (int i = 0; i < 30; ++i)
        sample_run(
            sql,
            QStringLiteral("insert ignore into child_baseinfo (BH, Cname, sex, class_name, birth) values "
                           "(:A, :B, :C, :D, :E)"),
            {{QStringLiteral("A"), QString::number(2024100 + i)},
             {QStringLiteral("B"), QString::fromUtf8(names[i % 10])},
             {QStringLiteral("C"), i % 2 ? QStringLiteral("女") : QStringLiteral("男")},
             {QStringLiteral("D"), classes[i % 3]},
             {QStringLiteral("E"), date_text(QDate(2019 + i % 3, 1 + i % 12, 1 + i % 27))}});
}

// Measurements of a child of `months`, near the middle of the growth curves with some spread.
void measure(ExamEntry& e, int months, int i) {
    // Height grows with the log of age and is varied by ±3.5% through sin(i·1.7), with 0.8 cm
    // added for boys. Weight follows a 0.82 power of months and varies by ±11%. Example: months 36
    // and i 0 give height 49.9 + 25·ln 7 ≈ 98.5 and weight 3.3 + 0.52·36^0.82·1.11 ≈ 14.2.
    const double wave = std::sin(i * 1.7);
    const double height = 49.9 + 25.0 * std::log1p(months / 6.0) * (1 + 0.035 * wave) +
                          (e.ch_sex == QStringLiteral("男") ? 0.8 : 0);
    const double weight = 3.3 + 0.52 * std::pow(months, 0.82) * (1 + 0.11 * std::cos(i * 2.3));
    e.values[QStringLiteral("H")] = QString::number(height, 'f', 1);
    e.values[QStringLiteral("W")] = QString::number(weight, 'f', 1);
    // "T" is filled only up to 36 months, and the eye values only from 48 months. One child in
    // nine gets the lower left value.
    if (months <= 36)
        e.values[QStringLiteral("T")] = QString::number(46 + months * 0.12 + wave, 'f', 1);
    // The value ranges from 104 to 128 as (i * 7) % 25 cycles.
    e.values[QStringLiteral("a_hem")] = QString::number(104 + (i * 7) % 25);
    if (months >= 48) {
        e.values[QStringLiteral("lefteye")] = i % 9 == 4 ? QStringLiteral("4.7") : QStringLiteral("5.0");
        e.values[QStringLiteral("righteye")] = QStringLiteral("4.9");
    }
    e.values[QStringLiteral("a_tooth")] = QStringLiteral("20");
    e.values[QStringLiteral("a_caries")] = QString::number(i % 5 == 2 ? 2 : 0);
    e.values[QStringLiteral("e_hear")] = QStringLiteral("正常");
    e.values[QStringLiteral("b_face")] = i % 11 == 3 ? QStringLiteral("苍白") : QStringLiteral("红润");
    e.values[QStringLiteral("c_eye_2")] = QStringLiteral("正常");
    e.values[QStringLiteral("b_dri")] = QStringLiteral("好");
}

} // namespace

void shoot_exams(TDM1& dm, const QString& dir) {
    Sql sql = dm.sql();
    make_children(sql);
    // The school year of the sample children (born 2019 to 2021 in 大, 中 and 小一班), so that
    // their ages fit the growth tables.
    const int year = 2024;
    // All three examinations share the year. The June one is never checked, gets no classes and
    // stays empty.
    const ExamCreated spring = create_exam(dm, QDate(year, 3, 12), QStringLiteral("%1年春季体检").arg(year),
                                           QStringLiteral("身高体重、视力、血红蛋白"));
    const ExamCreated autumn =
        create_exam(dm, QDate(year, 9, 16), QStringLiteral("%1年秋季入园体检").arg(year),
                    QStringLiteral("新生入园体检及全园体格检查"));
    (void)create_exam(dm, QDate(year, 6, 3), QStringLiteral("%1年六一口腔检查").arg(year), QString());
    // Only the spring and autumn results are checked, since everything after uses their BH
    // numbers.
    if (!spring.ok || !autumn.ok) {
        qWarning("exam shots: %s %s", qPrintable(spring.message), qPrintable(autumn.message));
        return;
    }
    // Each examination's date is picked by comparing its BH with the spring one.
    for (const int bh : {spring.BH, autumn.BH}) {
        const QDate date = bh == spring.BH ? QDate(year, 3, 12) : QDate(year, 9, 16);
        for (const char* c : {"大一班", "中一班", "小一班"})
            (void)add_class_to_exam(sql, bh, date, QString::fromUtf8(c));
        QSqlQuery q =
            sql.query(QStringLiteral("select id from phy_exam_person_full where ex_Id=:A order by ch_id"),
                      {{QStringLiteral("A"), bh}});
        // The ids are read into a list first, so the saves run only after the select has been read
        // to its end.
        QList<int> ids;
        while (q.next())
            ids << q.value(0).toInt();
        int i = 0;
        for (const int id : ids) {
            std::optional<ExamEntry> e = load_exam_entry(sql, id);
            // Entries without a valid birth date are skipped and do not advance i, so the spread
            // depends on the order of measured children only.
            if (!e || !e->ch_birth.isValid())
                continue;
            // Age is counted in months at the examination date, not today.
            measure(*e, months_of_age(e->ch_birth, e->sdate), i++);
            // A failed save only warns, so later children are still measured.
            if (!save_exam_entry(sql, *e, dm.doctor).ok())
                qWarning("exam shots: a child could not be saved");
        }
    }

    {
        Tchild_phexam_main w(dm);
        w.resize(960, 520);
        w.select_exam(autumn.BH);
        save(&w, dir, QStringLiteral("exam_manager"));
    }
    {
        NewExamDialog d(dm);
        d.title_field()->setText(QStringLiteral("%1年冬季复查").arg(year));
        d.remarks_field()->setPlainText(QStringLiteral("秋季体检异常儿童复查"));
        save(&d, dir, QStringLiteral("exam_new"));
    }
    // The detail form opens on the first autumn entry of 小一班. rate() runs after show() so the
    // grades are visible in both tab shots.
    const int first = sql.value(QStringLiteral("select min(id) from phy_exam_person_full where ex_Id=:A and "
                                               "ch_clsname='小一班'"),
                                {{QStringLiteral("A"), autumn.BH}})
                          .toInt();
    if (std::optional<ExamEntry> e = load_exam_entry(sql, first)) {
        Tchild_phexam_form w(dm, *e);
        w.show();
        w.rate();
        save(&w, dir, QStringLiteral("exam_form_routine"));
        w.tabs()->setCurrentIndex(1);
        save(&w, dir, QStringLiteral("exam_form_findings"));
    }
    {
        // This entry is never saved; its values are typed into the form's fields found by object
        // name. The girl is born in November three years earlier, so she is about 33 months old at
        // the examination date.
        ExamEntry e = new_exam_entry(autumn.BH, QDate(year, 9, 16));
        e.ch_name = QStringLiteral("孙小雨");
        e.ch_sex = QStringLiteral("女");
        e.ch_clsname = QStringLiteral("小一班");
        e.ch_birth = QDate(year - 3, 11, 20);
        Tchild_phexam_form w(dm, e);
        w.findChild<QLineEdit*>(QStringLiteral("H"))->setText(QStringLiteral("86.5"));
        w.findChild<QLineEdit*>(QStringLiteral("W"))->setText(QStringLiteral("10.4"));
        w.findChild<QLineEdit*>(QStringLiteral("T"))->setText(QStringLiteral("47.6"));
        w.findChild<QLineEdit*>(QStringLiteral("a_hem"))->setText(QStringLiteral("96"));
        w.show();
        w.rate();
        save(&w, dir, QStringLiteral("exam_form_new"));
    }
    {
        Tchild_phexam_list w(dm, autumn.BH);
        w.resize(1400, 780);
        // Row 3 is selected so the list shot shows a highlighted row. The export uses the rows the
        // list holds.
        w.select_row(3);
        save(&w, dir, QStringLiteral("exam_list"));
        const QString xlsx = QDir(dir).filePath(QStringLiteral("exam_export.xlsx"));
        const ExamExportResult r = export_exam_rows(w.rows()->records(), 27, xlsx);
        if (!r.ok)
            qWarning("exam shots: %s", qPrintable(r.error));
    }
    // The boy's entry id is kept as text, because it feeds both the brief window (as int) and the
    // child() lookup below.
    const QString boy =
        sql.value(QStringLiteral("select min(id) from phy_exam_person_full where ex_Id=:A and "
                                 "ch_sex='男' and ch_clsname='小一班'"),
                  {{QStringLiteral("A"), autumn.BH}})
            .toString();
    {
        Twho_report w(dm, boy.toInt(), autumn.BH);
        save(&w, dir, QStringLiteral("exam_brief"));
    }
    {
        // This is the older girl for the second brief: the first autumn entry of a girl in 大一班.
        const QString girl =
            sql.value(QStringLiteral("select min(id) from phy_exam_person_full where ex_Id=:A and "
                                     "ch_sex='女' and ch_clsname='大一班'"),
                      {{QStringLiteral("A"), autumn.BH}})
                .toString();
        Twho_report w(dm, girl.toInt(), autumn.BH);
        save(&w, dir, QStringLiteral("exam_brief_older"));
    }

    // The report engine gets the session's connection and program folder before any exportreport
    // call.
    configure_report_engine(dm.connection_settings(), dm.program_folder);
    // child() turns an entry id into the child id (ch_id) that the per-child reports take.
    auto child = [&](const QString& id) {
        return sql
            .value(QStringLiteral("select ch_id from phy_exam_person_full where id=:A"),
                   {{QStringLiteral("A"), id}})
            .toString();
    };
    // The girl report uses the first girl of the autumn examination in any class, which need not
    // be the girl of the brief above.
    const QString girl_id =
        sql.value(QStringLiteral(
                      "select ch_id from phy_exam_person_full where ex_Id=:A and ch_sex='女' order by id "
                      "limit 1"),
                  {{QStringLiteral("A"), autumn.BH}})
            .toString();
    const QString exam = QString::number(autumn.BH);
    // The class and age reports take the examination number under "ch_id". The two development
    // reports take a child under "sid" and the examination under "desid".
    const struct {
        const char* file;
        QString params;
        const char* out;
    } reports[] = {
        {"儿童健康检查分析表.fw6", make_report_params({{QStringLiteral("ch_id"), exam}}),
         "exam_report_classes"},
        {"年龄分段体检报告.fw6", make_report_params({{QStringLiteral("ch_id"), exam}}), "exam_report_ages"},
        {"发育评价报告汇总_BOY.fw6",
         make_report_params({{QStringLiteral("sid"), child(boy)}, {QStringLiteral("desid"), exam}}),
         "exam_report_boy"},
        {"发育评价报告汇总_GIRL.fw6",
         make_report_params({{QStringLiteral("sid"), girl_id}, {QStringLiteral("desid"), exam}}),
         "exam_report_girl"},
    };
    // Each report becomes `out`.pdf in `dir`. A failure warns and the loop goes on with the next
    // report.
    for (const auto& r : reports) {
        QString error;
        if (!exportreport(report_template_path(QString::fromUtf8(r.file)), r.params, 0,
                          QDir(dir).filePath(QLatin1String(r.out) + QStringLiteral(".pdf")), &error))
            qWarning("exam shots: %s", qPrintable(error));
    }
}

} // namespace yb
