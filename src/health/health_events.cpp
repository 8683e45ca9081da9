/*
 * Reads and writes the food_event register and carries one event through reporting.
 * event_from_record and load_event turn rows into HealthEvent, and save_event inserts a new row or
 * updates an existing one. Reporting runs in this order: event_report_refusal, then report_event
 * to the service, then record_event_report to mark the row. Dates are read from either a date
 * value or text, and written as date_text strings or NULL. up_load holds 是 once reported, and
 * every save writes 否 again.
 */
#include "health_events.h"

#include "clock.h"
#include "service_actions.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace yb {

namespace {

const QString k_yes = QStringLiteral("是");
const QString k_no = QStringLiteral("否");

QDate date_value(const QVariant& v) {
    if (v.isNull())
        return {};
    // A QDate passes through as it is. Any other value is read as text and only its first ten
    // characters are parsed, so a text with a time after the date still gives the date.
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    return parse_date(v.toString().left(10));
}

// A date column as it is bound: NULL for no date.
QVariant date_bind(const QDate& d) {
    // An invalid date binds as a null QVariant, so the column gets NULL rather than an empty
    // string.
    return d.isValid() ? QVariant(date_text(d)) : QVariant();
}

} // namespace

bool HealthEvent::reported() const {
    return up_load == k_yes;
}

ListQuery event_list_query() {
    return {QStringLiteral("select  * from food_event order by sdate desc "), {}};
}

HealthEvent event_from_record(const QSqlRecord& r) {
    HealthEvent e;
    e.idx = r.value(QStringLiteral("idx")).toInt();
    e.header = r.value(QStringLiteral("header")).toString();
    e.sdate = date_value(r.value(QStringLiteral("sdate")));
    e.firster = r.value(QStringLiteral("firster")).toString();
    e.maintech = r.value(QStringLiteral("maintech")).toString();
    e.info1 = r.value(QStringLiteral("info1")).toString();
    e.info2 = r.value(QStringLiteral("info2")).toString();
    e.up_load = r.value(QStringLiteral("up_load")).toString();
    e.up_date = date_value(r.value(QStringLiteral("up_date")));
    return e;
}

std::optional<HealthEvent> load_event(Sql& sql, int idx) {
    QSqlQuery q =
        sql.query(QStringLiteral("select * from food_event where idx = :A"), {{QStringLiteral("A"), idx}});
    // A database error and a missing row both give nothing; sql.ok() tells them apart.
    if (!sql.ok() || !q.next())
        return std::nullopt;
    return event_from_record(q.record());
}

const QList<EventFieldCheck>& event_field_checks() {
    static const QList<EventFieldCheck> checks = {{QStringLiteral("标题"), 100},
                                                  {QStringLiteral("发现人"), 10},
                                                  {QStringLiteral("确认人"), 10},
                                                  {QStringLiteral("基本情况"), 3000},
                                                  {QStringLiteral("初步判断"), 3000}};
    return checks;
}

int save_event(Sql& sql, const HealthEvent& e) {
    // Both statements share A to G in the same column order. Because G is always 否, a saved event
    // counts as unreported again.
    Binds binds = {{QStringLiteral("A"), e.firster},
                   {QStringLiteral("B"), e.header},
                   {QStringLiteral("C"), e.info1},
                   {QStringLiteral("D"), e.info2},
                   {QStringLiteral("E"), date_bind(e.sdate)},
                   {QStringLiteral("F"), e.maintech},
                   {QStringLiteral("G"), k_no}};
    QSqlQuery q(sql.db());
    // idx 0 means unsaved: insert, then take the database's number. A number of 0 or below counts
    // as failure, so 0 is only ever returned for an error.
    if (e.idx == 0) {
        if (!sql.exec(
                q,
                QStringLiteral("insert into food_event (firster, header, info1, info2, sdate, maintech, "
                               "up_load) values (:A, :B, :C, :D, :E, :F, :G)"),
                binds))
            return 0;
        const int idx = q.lastInsertId().toInt();
        if (idx <= 0) {
            sql.fail(QStringLiteral("新事件没有得到编号"));
            return 0;
        }
        return idx;
    }
    // H is appended only for the update, so the insert never binds a name it does not use.
    binds.push_back({QStringLiteral("H"), e.idx});
    if (!sql.exec(q,
                  QStringLiteral("update food_event set firster = :A, header = :B, info1 = :C, info2 = :D, "
                                 "sdate = :E, maintech = :F, up_load = :G where idx = :H"),
                  binds))
        return 0;
    // The number passed in is returned once the statement runs, whether or not a row matched it.
    return e.idx;
}

bool delete_event(Sql& sql, int idx) {
    return sql.run(QStringLiteral("delete from food_event where idx = :A"), {{QStringLiteral("A"), idx}});
}

QString event_delete_question(const QString& header) {
    return QStringLiteral("真的删除此事件么  \r") + header + QStringLiteral(" ？");
}

QString event_report_question(const QString& header) {
    return QStringLiteral("真的确认上报吗  \r") + header + QStringLiteral(" ？");
}

FoodEventReport event_report_fields(const HealthEvent& e) {
    FoodEventReport r;
    r.idx = QString::number(e.idx);
    r.firster = e.firster;
    r.header = e.header;
    r.info1 = e.info1;
    r.info2 = e.info2;
    // An invalid date is sent as an empty string.
    r.sdate = e.sdate.isValid() ? date_text(e.sdate) : QString();
    r.maintech = e.maintech;
    return r;
}

bool report_event(ServiceClient& client, const ServiceIdentity& id, const HealthEvent& event) {
    // Only the answer's ok() is kept; any text the service returned is dropped here.
    return food_event_report(client, id, event_report_fields(event)).ok();
}

std::optional<QString> event_report_refusal(const HealthEvent& event) {
    if (event.reported())
        return k_event_already_reported;
    return std::nullopt;
}

EventReportResult record_event_report(Sql& sql, int idx, bool sent, const QDate& today) {
    // Nothing is written when sending failed, so the row stays unreported and can be sent again.
    if (!sent)
        return {false, k_event_report_failed};
    // By this point the service holds the event, so a failed update gets its own message naming
    // the database error.
    if (!sql.run(QStringLiteral("update food_event set up_date = :A, up_load = :B where idx = :C"),
                 {{QStringLiteral("A"), date_bind(today)},
                  {QStringLiteral("B"), k_yes},
                  {QStringLiteral("C"), idx}}))
        return {false, QStringLiteral("该事件已上报, 但本地保存失败: ") + sql.error()};
    return {true, k_event_reported};
}

} // namespace yb
