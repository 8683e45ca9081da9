/*
 * Turns a group dining record into its week's report upload. week_reports collects the reports of
 * the record's category (weighing or bookkeeping), export_week_reports renders each one to a PDF
 * in a folder, and week_report_upload packs the report ids and files with the record's date
 * fields. Once the upload has gone through, mark_week_uploaded flags the record, and remove_files
 * deletes the exported PDFs.
 */
#include "week_report_upload.h"

#include "clock.h"
#include "report_engine.h"
#include "report_list.h"
#include "report_params.h"
#include "sql.h"

#include <QDir>
#include <QFile>

namespace yb {

int group_report_category(const GroupRecord& r) {
    return r.weighing() ? GroupWeighing : GroupBookkeeping;
}

QString group_report_params(const GroupRecord& r) {
    return make_report_params({{QStringLiteral("sdate"), date_text(r.sdate)},
                               {QStringLiteral("food_paper_id"), QString::number(r.food_paper_id)},
                               {QStringLiteral("desid"), QString::number(r.desid)},
                               {QStringLiteral("drisid"), r.drisid}},
                              false);
}

QList<ReportRef> week_reports(Sql& sql, const GroupRecord& r) {
    QList<ReportRef> out;
    const int category = group_report_category(r);
    for (const QString& name : list_reports(sql, category)) {
        const ReportRef ref = find_report(sql, name, category);
        // A listed name whose lookup yields no report id is skipped rather than exported.
        if (!ref.id.isEmpty())
            out << ref;
    }
    return out;
}

WeekReportFiles export_week_reports(const QList<ReportRef>& reports, const GroupRecord& r,
                                    const QString& folder) {
    WeekReportFiles out;
    // mkpath also succeeds when the folder already exists; on failure nothing is exported and ids
    // and files stay empty.
    if (!QDir().mkpath(folder)) {
        out.error = QStringLiteral("无法建立文件夹: ") + folder;
        return out;
    }
    for (const ReportRef& ref : reports) {
        const QString file =
            QDir(folder).filePath(date_text(r.sdate) + QLatin1Char('-') + ref.id + QStringLiteral(".pdf"));
        QString error;
        // Stops at the first failed export; the reports exported before it stay in ids and files,
        // so the caller can still delete them.
        if (!exportreport(report_template_path(ref.fr3name), group_report_params(r), 0, file, &error)) {
            out.error = ref.fr3name + QStringLiteral(": ") + error;
            return out;
        }
        out.ids << ref.id;
        out.files << file;
    }
    return out;
}

ReportUpload week_report_upload(const GroupRecord& r, const WeekReportFiles& files) {
    ReportUpload u;
    u.methode = r.act;
    u.periods = date_text(r.sdate);
    u.year = QString::number(r.sdate.year());
    u.month = QString::number(r.sdate.month());
    u.week = QString::number(r.sdate.weekNumber());
    // Each id is followed by a comma, so two reports a and b give "a,b," with a trailing comma.
    for (const QString& id : files.ids)
        u.replist += id + QLatin1Char(',');
    u.files = files.files;
    return u;
}

// Flags every analysis row with this desid, not just one, binding `now` as the upload date.
bool mark_week_uploaded(Sql& sql, int desid, const QDateTime& now) {
    return sql.run(QStringLiteral("update food_all_ana set upload_date=:A, isupload='是' where desid=:B"),
                   {{QStringLiteral("A"), now}, {QStringLiteral("B"), desid}});
}

void remove_files(const QStringList& files) {
    // Failures of QFile::remove are ignored, so files that are already gone are passed over.
    for (const QString& f : files)
        QFile::remove(f);
}

} // namespace yb
