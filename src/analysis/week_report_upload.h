#pragma once

#include "group_record.h"
#include "report_list.h"
#include "service_actions.h"

#include <QDateTime>
#include <QStringList>

namespace yb {

class Sql;

/// The report category of a group record: 1 for weighing, 3 for bookkeeping.
int group_report_category(const GroupRecord& r);
/// The parameter string of the group analysis reports: sdate, food_paper_id, desid, drisid, in
/// this order, without a final "~~".
QString group_report_params(const GroupRecord& r);

/// A week's reports as PDF files, in the order of the report list.
struct WeekReportFiles {
    QStringList ids;
    QStringList files;
    QString error; ///< the first export that failed; the files made before it are listed
};

/// The reports of the record's category, in list order (id and template).
QList<ReportRef> week_reports(Sql& sql, const GroupRecord& r);
/// Exports `reports` for the record into `folder` (created when missing), each as
/// sdate + "-" + id + ".pdf". Safe on a thread of its own (every report opens its connection).
WeekReportFiles export_week_reports(const QList<ReportRef>& reports, const GroupRecord& r,
                                    const QString& folder);

/// What `upload_info` sends for the week: its method, the year, month and ISO week of its Monday,
/// the report ids each followed by "," and one file part per report.
ReportUpload week_report_upload(const GroupRecord& r, const WeekReportFiles& files);

/// Notes a successful upload on the record: upload_date now, isupload "是".
[[nodiscard]] bool mark_week_uploaded(Sql& sql, int desid, const QDateTime& now);

/// Deletes exported files (missing ones are fine).
void remove_files(const QStringList& files);

} // namespace yb
