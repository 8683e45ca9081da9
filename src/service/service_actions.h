#pragma once

#include "machine_identity.h"
#include "service_client.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace yb {

class TDM1;

/// What requests carry about the school, the user and the machine. Taken from the session on
/// the thread that owns it and handed to the thread that sends.
struct ServiceIdentity {
    QString unit_name; ///< school_config.school_name
    QString unit_id;   ///< school_config.unitid
    QString person;    ///< the logged-in user's name; empty without one
    QString doctor;
    QString user_type;
    QString city;
    QString app_version;
    QString db_version;
    MachineIdentity machine;

    static ServiceIdentity from(const TDM1& dm);
};

/// Why an action failed.
enum class ServiceFailure {
    none,
    file,      ///< a file to send could not be read; nothing was sent
    token,     ///< the token request failed or its body was no decimal integer; nothing was posted
    transport, ///< no answer (connection, time-out) or an HTTP error status (400 and above)
    status,    ///< the action needs HTTP 200 and got another status
    answer,    ///< the answer's code is not a success code (an empty or missing code included)
};

/// The outcome of one action.
struct ServiceReply {
    ServiceFailure failure = ServiceFailure::none;
    int http_status = 0;  ///< 0 when no answer arrived
    QString error;        ///< the transport or token error text
    QString text;         ///< the answer, decoded
    QByteArray body;      ///< the answer as received
    QString total_record; ///< the `total_record` header (remote table views)
    QString code;         ///< the code tag the action reads; empty when it reads none
    /// What the action itself shows the user on failure; empty where it stays silent or
    /// leaves the message to its window.
    QString message;

    bool ok() const { return failure == ServiceFailure::none; }
    QString tag(const QString& name) const;
    /// A tag holding a JSON array (empty list when the tag is missing or empty).
    QJsonArray array(const QString& name, bool* ok = nullptr) const;
};

/// The result of a token request: the token to send (body + the agreed offset).
struct ServiceToken {
    bool ok = false;
    QString text; ///< the decimal text sent as `token`
    QString error;
};

/// GETs a fresh token with `profile`. A transport error, an HTTP error status or a body that
/// is not a decimal integer fails.
ServiceToken request_token(ServiceClient& client, const HttpProfile& profile);
/// The token text for a token body fetched earlier (remote table views).
ServiceToken token_from_body(const QByteArray& body, qint64 offset);

// ---------------------------------------------------------------------------- the action table

/// Where a field's value comes from.
enum class FieldSource { action, token, session, caller, fixed, today, computed };
/// The session values that requests carry.
enum class SessionValue {
    unit_name,
    unit_id,
    person,
    doctor,
    user_type,
    city,
    app_version,
    db_version,
    local_mac,
    getemac,
    uuidcat,
    osinfo
};
/// The clients of the exchanges.
enum class ClientKind { standard, plain, action_shared, notice, table_view };

struct FieldDef {
    QString name;
    bool utf8 = false;
    FieldSource source = FieldSource::caller;
    SessionValue session = SessionValue::unit_id;
    QString fixed;
    QString config_column; ///< school_config column a caller takes the value from (may be empty)
};

struct FileDef {
    QString name;
    bool several = false; ///< one part per file under the same name
};

/// One action: its form fields in the order sent, file parts, client, decoding and success rule.
struct ActionDef {
    QString key;    ///< what `yumbrelctl service call` names it ("notice" for the notice request)
    QString action; ///< the value of the `action` field
    QString ServiceEndpoints::*endpoint = nullptr;
    QList<FieldDef> fields;
    QList<FileDef> files;
    ClientKind client = ClientKind::standard;
    bool utf8_answer = true; ///< false: taken as received
    bool needs_200 = false;
    QString code_tag;             ///< empty: no code read
    QStringList success_codes;    ///< the code values that mean success
    bool background = false;      ///< a failed token request makes the session offline
    bool numbered_fields = false; ///< further fields follow the table's (json_1, sid_1, …)
};

/// Every action, in the order of the protocol's table.
const QList<ActionDef>& action_table();
/// The action of that key; nullptr when there is none.
const ActionDef* find_action(const QString& key);

/// A field sent after the table's fields.
struct ExtraField {
    QString name;
    QString value;
    bool utf8 = false;
};

/// What a caller supplies to an action.
struct ActionInput {
    QHash<QString, QString> values; ///< caller and computed fields by name; also overrides session values
    QList<ExtraField> extra_fields; ///< after the table's fields
    QList<std::pair<QString, QString>> files; ///< part name and file path, in order
    QString token;                            ///< a token to send instead of a fresh one (remote table views)
};

/// Sends one action as the table describes it: a fresh token where it carries one, the fields
/// in order, the answer decoded and its code checked. `message` is left empty.
ServiceReply send_action(ServiceClient& client, const ActionDef& def, const ServiceIdentity& id,
                         const ActionInput& input);

/// The client profile of an action.
HttpProfile profile_for(ServiceClient& client, ClientKind kind);

// ---------------------------------------------------------------------------- the actions

/// `login_out`: the run's length in whole seconds. Silent.
ServiceReply login_out(ServiceClient& client, const ServiceIdentity& id, qint64 period_seconds);

/// The school's basic data as the settings window sends it (the name is the session's).
struct SchoolBaseInfo {
    QString unit_addr;
    QString street;
    QString manager_mob;
    QString manager;
    QString manager_tel;
    QString doctor_mob;
    QString city;
    QString area;
};
/// `school_baseinfo_update`. Failure messages: "网络错误: " + error text when the service
/// cannot be reached; "编号: " + unitid + " 名称:  " + unitname + " 变更失败!!!" from the
/// answer when its code is not "0".
ServiceReply school_baseinfo_update(ServiceClient& client, const ServiceIdentity& id,
                                    const SchoolBaseInfo& info);

/// `upload_fulldata` with the plain client: `archive_path` goes as the file part `file`,
/// `backup_name` as `fn`. Failure messages: "错误:" + the whole answer, or + the error text.
ServiceReply upload_fulldata(ServiceClient& client, const ServiceIdentity& id, const QString& archive_path,
                             const QString& backup_name);

/// A menu published as a template.
struct PaperUpload {
    QString food_memo;  ///< tags
    QString food_level; ///< price level
    QString age;
    QString food_cat; ///< applicability
    QString food_name;
    QString food_paper_string; ///< the menu document
    QString engk;
    QString food_kind; ///< meal type
    QString standard;
    QString file_path; ///< the menu file, sent as `food_paper`
};
/// `upload_info_paper`. Token and transport errors are left to the window (`error`).
ServiceReply upload_info_paper(ServiceClient& client, const ServiceIdentity& id, const PaperUpload& paper);
/// `upload_food_info` with the category and dish documents.
ServiceReply upload_food_info(ServiceClient& client, const ServiceIdentity& id, const QString& eatcat,
                              const QString& foodall);
/// `delete_info` of the published template `template_id`.
ServiceReply delete_info(ServiceClient& client, const ServiceIdentity& id, const QString& template_id);
/// `getlist_info`: `paper_modal_list` holds the school's published templates. Needs HTTP 200.
ServiceReply getlist_info(ServiceClient& client, const ServiceIdentity& id);
/// `get_food_list`: `foods` and `food_cat`. Needs HTTP 200. Silent.
ServiceReply get_food_list(ServiceClient& client, const ServiceIdentity& id);
/// `upload_food_cat_delete_batch` of the platform dishes in `idlist` ("3,2,1").
ServiceReply upload_food_cat_delete_batch(ServiceClient& client, const ServiceIdentity& id,
                                          const QString& idlist);
/// `download_paper_all` (template refresh thread): `paper_modal_list` and `version`. A failed
/// token request makes the session offline. Silent.
ServiceReply download_paper_all(ServiceClient& client, const ServiceIdentity& id,
                                const QString& last_download);

/// A week's reports.
struct ReportUpload {
    QString methode; ///< the recording method
    QString year;
    QString month;
    QString week;
    QString periods;   ///< the week's first day
    QString replist;   ///< the report ids, each followed by ","
    QStringList files; ///< one `reports[]` part each, in order
};
/// `upload_info` (weekly report upload). The window says "报告上传成功!" or "报告上传失败!".
ServiceReply upload_info(ServiceClient& client, const ServiceIdentity& id, const ReportUpload& reports);

/// `query_max_upload_food_paper` (menu upload thread); the answer is taken as received. A
/// failed token request makes the session offline. Silent.
ServiceReply query_max_upload_food_paper(ServiceClient& client, const ServiceIdentity& id);
/// The `last_sid` of its answer; 0 when it is not a number.
qint64 last_sid(const ServiceReply& reply);

/// One finished menu for `upload_food_paper`.
struct MenuDocument {
    QString sid;
    QString json;
};
/// `upload_food_paper`: `count`, `unitid`, `action`, then `json_`n and `sid_`n per menu. No
/// token; the answer is not read. Sends nothing for an empty list. Silent.
ServiceReply upload_food_paper(ServiceClient& client, const ServiceIdentity& id,
                               const QList<MenuDocument>& menus);
/// `upload_last_price` with the record-list JSON text of the changed prices. Silent.
ServiceReply upload_last_price(ServiceClient& client, const ServiceIdentity& id, const QString& json);

/// What the synchronisation sends with `get_last_code`.
struct SyncVersions {
    QString last_download;
    QString price_last_download;
    QString maxsqlid;
};
/// `get_last_code`: `code`, `msg` and the data tags. Needs HTTP 200. Silent.
ServiceReply get_last_code(ServiceClient& client, const ServiceIdentity& id, const SyncVersions& versions);

/// A health event as it is reported.
struct FoodEventReport {
    QString idx;
    QString firster;
    QString header;
    QString info1;
    QString info2;
    QString sdate;
    QString maintech;
};
/// `food_event_report` (`up_date` = today); success is code "0" or "OK". Silent.
ServiceReply food_event_report(ServiceClient& client, const ServiceIdentity& id,
                               const FoodEventReport& event);

/// `query_new_doctor` (notice thread, 1000 ms): `CODE`, `state`, `msg`, `sdate`, `serv_id`;
/// taken as received. Silent.
ServiceReply query_new_doctor(ServiceClient& client, const ServiceIdentity& id, const QString& serv_id);

/// A doctor application.
struct DoctorApplication {
    QString cname;
    QString csex;
    QString ctel;
    QString cinfo; ///< the dossier
};
/// `apply_new_doctor` on the shared client, whose time-outs become 3000 ms and stay so
/// (`applydate` = today): `CODE`, `MSG`, `id`; needs HTTP 200; taken as received. A transport
/// error gives the message "发生错误: " + error text and the result -1.
ServiceReply apply_new_doctor(ServiceClient& client, const ServiceIdentity& id, const DoctorApplication& a);
/// The application's result: the answer's `CODE` as a number, -1 without an answer.
int doctor_application_result(const ServiceReply& reply);
/// `delete_tmp_upload_files` with the abandoned dossier. Not read; silent.
ServiceReply delete_tmp_upload_files(ServiceClient& client, const ServiceIdentity& id, const QString& info);

/// The notice request (`apply_new_doctor` on "school/notice.php", 1000 ms): a bare JSON array
/// (`json_array(reply.text)`). Needs HTTP 200. Any failure, an answer that is no JSON array
/// included, makes the session offline. Silent.
ServiceReply fetch_notices(ServiceClient& client, const ServiceIdentity& id, qint64 max_id);

/// The notice thread's reachability probe: a GET of the token page with the notice profile
/// (its body is not used). A failure makes the session offline.
bool notice_probe(ServiceClient& client);

/// A remote table view's token: the body of one token GET with the view's profile, kept for
/// the window's life. Success makes the session online, failure offline (`error` set).
struct TableViewToken {
    bool ok = false;
    QByteArray body;
    QString error;
};
TableViewToken table_view_token(ServiceClient& client);
/// `select` on "tbljson.php" with the view's token: a bare JSON array of rows, the total
/// in `total_record`. A token body that is no integer fails with ServiceFailure::token.
ServiceReply table_select(ServiceClient& client, const QByteArray& token_body, const QString& sql, int pageno,
                          int pagenums);

} // namespace yb
