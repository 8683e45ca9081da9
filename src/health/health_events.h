#pragma once

#include "sql.h"

#include <QDate>
#include <QString>

#include <optional>

class QSqlRecord;

namespace yb {

class ServiceClient;
struct FoodEventReport;
struct ServiceIdentity;

/// One health event of the register (a row of food_event).
struct HealthEvent {
    int idx = 0; ///< 0: not saved yet; the database gives the number
    QString header;
    QDate sdate;
    QString firster;
    QString maintech;
    QString info1;
    QString info2;
    QString up_load; ///< "是" once the event was reported, else "否"
    QDate up_date;

    bool reported() const;
};

// The texts of the register that the command line shares with the window.
inline const QString k_event_needed = QStringLiteral("请先建立一个事件");
inline const QString k_event_already_reported = QStringLiteral("该事件已经上报过了.");
inline const QString k_event_reported = QStringLiteral("该事件上报成功.");
inline const QString k_event_report_failed = QStringLiteral("该事件上报失败.");
inline const QString k_event_warning_title = QStringLiteral("警告");

/// The register's query: every event, newest date first.
ListQuery event_list_query();
/// An event from a row of food_event.
HealthEvent event_from_record(const QSqlRecord& record);
/// The event numbered `idx`; nothing when there is none or on a database error (sql.error()).
std::optional<HealthEvent> load_event(Sql& sql, int idx);

/// One check of the event form, in the order the form runs them: the caption of the message,
/// the longest text in GBK bytes; every field is required.
struct EventFieldCheck {
    QString caption;
    int max_length;
};
/// 标题 100, 发现人 10, 确认人 10, 基本情况 3000, 初步判断 3000.
const QList<EventFieldCheck>& event_field_checks();

/// Writes the event: a new row (idx 0) or the row `idx`, with up_load "否" (a saved event is
/// reported again); up_date and person are left as they are. Returns the event's number, 0 on
/// a database error (sql.error()).
[[nodiscard]] int save_event(Sql& sql, const HealthEvent& event);
/// Deletes the event numbered `idx`.
[[nodiscard]] bool delete_event(Sql& sql, int idx);

/// "真的删除此事件么  \r" + header + " ？"
QString event_delete_question(const QString& header);
/// "真的确认上报吗  \r" + header + " ？"
QString event_report_question(const QString& header);

/// The fields of the report as they are sent (the date as the register shows it).
FoodEventReport event_report_fields(const HealthEvent& event);
/// Sends the event to the service with a fresh token. True only when the service answered with
/// the code "0" or "OK"; no token, no answer, an error status or any other code is failure.
/// Safe to call from a thread of its own (it touches no database and shows nothing).
bool report_event(ServiceClient& client, const ServiceIdentity& id, const HealthEvent& event);

/// The outcome of "上报" as the user reads it.
struct EventReportResult {
    bool ok = false;
    QString message;
};
/// What stops a report before anything is sent: k_event_already_reported for a reported event,
/// else nothing.
std::optional<QString> event_report_refusal(const HealthEvent& event);
/// Records the outcome of a report: when `sent`, one UPDATE sets up_date to `today` and up_load
/// to "是" ("该事件上报成功."; when that UPDATE fails the service has the event all the same:
/// "该事件已上报, 但本地保存失败: " + the error). Otherwise the row stays as it is
/// ("该事件上报失败.").
EventReportResult record_event_report(Sql& sql, int idx, bool sent, const QDate& today);

} // namespace yb
