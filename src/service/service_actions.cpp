/*
 * Describes each remote service action as data and sends it. build_table fills one static table of
 * ActionDef entries, each naming an endpoint, an ordered list of form fields with the source of
 * each value, the files, the HTTP profile and how the answer is judged. send_action turns an
 * entry, a ServiceIdentity and an ActionInput into a POST: it reads the files first, fetches a
 * token when the entry has a token field and none was given, fills the fields in table order, then
 * appends extra fields and files and reads the answer into a ServiceReply. The public functions at
 * the end put their arguments into ActionInput under the table's field names and call the entry by
 * key. The token helpers and the notice and table-view probes also set the client's online state.
 */
#include "service_actions.h"

#include "answer_text.h"
#include "clock.h"
#include "dm.h"
#include "service_form.h"

#include <QRegularExpression>

namespace yb {

namespace {

// Builders that keep the action table readable.
FieldDef action_field() {
    // The field's value is the entry's action name, filled in by send_action.
    FieldDef f;
    f.name = QStringLiteral("action");
    f.source = FieldSource::action;
    return f;
}
// The field's value is the token given by the caller or fetched by send_action.
FieldDef token_field() {
    FieldDef f;
    f.name = QStringLiteral("token");
    f.source = FieldSource::token;
    return f;
}
// Session fields take their value from ServiceIdentity unless the caller passes a value under the
// same name.
FieldDef session_field(const char* name, SessionValue value, bool utf8 = false) {
    FieldDef f;
    f.name = QLatin1String(name);
    f.utf8 = utf8;
    f.source = FieldSource::session;
    f.session = value;
    return f;
}
// Caller fields take their value from ActionInput.values under the field's name; an absent name
// gives an empty value.
FieldDef caller_field(const char* name, bool utf8 = false, const char* config_column = nullptr) {
    FieldDef f;
    f.name = QLatin1String(name);
    f.utf8 = utf8;
    f.source = FieldSource::caller;
    if (config_column)
        f.config_column = QLatin1String(config_column);
    return f;
}
FieldDef fixed_field(const char* name, const QString& value, bool utf8 = false) {
    FieldDef f;
    f.name = QLatin1String(name);
    f.utf8 = utf8;
    f.source = FieldSource::fixed;
    f.fixed = value;
    return f;
}
FieldDef dated_field(const char* name) {
    FieldDef f;
    f.name = QLatin1String(name);
    f.source = FieldSource::today;
    return f;
}
// Computed fields are filled from ActionInput.values like caller fields; the value comes from the
// calling function, such as "period" in login_out.
FieldDef computed_field(const char* name) {
    FieldDef f;
    f.name = QLatin1String(name);
    f.source = FieldSource::computed;
    return f;
}

// Session values under the names the forms give them.
FieldDef unitid() {
    return session_field("unitid", SessionValue::unit_id);
}
FieldDef unit_id() {
    return session_field("unit_id", SessionValue::unit_id);
}
FieldDef person() {
    return session_field("person", SessionValue::person, true);
}
FieldDef school(const char* name) {
    return session_field(name, SessionValue::unit_name, true);
}
FieldDef mac(const char* name) {
    return session_field(name, SessionValue::local_mac);
}

ActionDef make(const char* key, QString ServiceEndpoints::*endpoint, QList<FieldDef> fields) {
    // The key is also the action name sent to the server; only the notice entry overrides it.
    // Entries that clear code_tag skip the answer-code check in read_answer.
    ActionDef a;
    a.key = QLatin1String(key);
    a.action = a.key;
    a.endpoint = endpoint;
    a.fields = std::move(fields);
    a.code_tag = QStringLiteral("code");
    a.success_codes = {QStringLiteral("0")};
    return a;
}

QList<ActionDef> build_table() {
    using E = ServiceEndpoints;
    QList<ActionDef> t;

    // Each entry reassigns `a` from make, which returns a fresh ActionDef. Flags set on one entry,
    // such as files, client or needs_200, therefore do not carry over to the next.
    ActionDef a = make("login_out", &E::appreg,
                       {action_field(), token_field(), school("unitname"), unitid(), mac("localmac"),
                        computed_field("period")});
    t << a;

    a = make("school_baseinfo_update", &E::appreg,
             {action_field(), person(), unitid(), token_field(), school("unitname"),
              caller_field("unitaddr", true, "school_addr"), caller_field("street", true, "street"),
              caller_field("manager_mob", true, "man_mob"), session_field("getemac", SessionValue::getemac),
              mac("locmac"), session_field("uuidcat", SessionValue::uuidcat),
              session_field("osinfo", SessionValue::osinfo, true), caller_field("manager", true, "man"),
              caller_field("manager_tel", true, "man_tel"), caller_field("doctor_mob", true, "doctor_mob"),
              fixed_field("ent_type", QStringLiteral("企业"), true), caller_field("city", true, "city"),
              caller_field("area", true, "area")});
    t << a;

    a = make("upload_fulldata", &E::upload_fulldata,
             {action_field(), school("unitname"), fixed_field("methode", QStringLiteral("full_data")),
              caller_field("fn", true), unitid(), token_field()});
    // The file part is named "file"; its path comes from ActionInput.files at send time.
    a.files = {{QStringLiteral("file"), false}};
    a.client = ClientKind::plain;
    t << a;

    a = make("upload_info_paper", &E::food_paper_man,
             {action_field(), mac("macid"), school("uname"), person(), unitid(),
              fixed_field("fileorstring", QStringLiteral("1")), token_field(),
              caller_field("food_memo", true), caller_field("food_level", true), caller_field("age", true),
              caller_field("food_cat", true), caller_field("food_name", true),
              caller_field("food_paper_string", true), caller_field("engk", true),
              caller_field("food_kind", true), caller_field("standard", true)});
    a.files = {{QStringLiteral("food_paper"), false}};
    t << a;

    a = make("upload_food_info", &E::food_paper_man,
             {action_field(), mac("macid"), school("uname"), person(), unitid(), token_field(),
              caller_field("eatcat", true), caller_field("foodall", true)});
    t << a;

    a = make("delete_info", &E::food_paper_man,
             {action_field(), mac("macid"), school("uname"), person(), unitid(), token_field(),
              caller_field("ID", true)});
    t << a;

    a = make("getlist_info", &E::food_paper_man,
             {action_field(), school("unitname"), person(), unitid(), token_field()});
    // With needs_200, any status other than 200 and below 400 counts as a status failure.
    a.needs_200 = true;
    t << a;

    a = make("get_food_list", &E::food_paper_man, {action_field(), unitid(), mac("macid"), token_field()});
    a.needs_200 = true;
    t << a;

    a = make("upload_food_cat_delete_batch", &E::food_paper_man,
             {action_field(), mac("macid"), school("uname"), person(), unitid(), token_field(),
              caller_field("idlist", true)});
    t << a;

    a = make("download_paper_all", &E::food_paper_man,
             {token_field(), action_field(), unitid(), fixed_field("version", QStringLiteral("20251009")),
              caller_field("last_download", false, "lastdownload")});
    // Without a code tag the answer is not checked for a code. background makes a failed token
    // fetch set the client offline.
    a.code_tag.clear();
    a.background = true;
    t << a;

    a = make("upload_info", &E::upload_report,
             {action_field(), school("unitname"), caller_field("methode", true), person(),
              session_field("doctor", SessionValue::doctor, true), unitid(), caller_field("year"),
              caller_field("month"), caller_field("week"), caller_field("periods"),
              caller_field("replist", true), token_field()});
    a.files = {{QStringLiteral("reports[]"), true}};
    t << a;

    a = make("query_max_upload_food_paper", &E::cust_price, {token_field(), action_field(), unitid()});
    a.code_tag.clear();
    // The answer is decoded by its Content-Type header instead of as UTF-8.
    a.utf8_answer = false;
    a.background = true;
    t << a;

    // The menus themselves are not in the table: upload_food_paper appends json_N and sid_N as
    // extra fields after the fields listed here.
    a = make("upload_food_paper", &E::cust_price, {computed_field("count"), unitid(), action_field()});
    a.code_tag.clear();
    a.numbered_fields = true;
    t << a;

    a = make("upload_last_price", &E::cust_price,
             {action_field(), caller_field("json", true), unitid(), school("unitname"),
              session_field("city", SessionValue::city, true)});
    t << a;

    a = make("get_last_code", &E::city_code,
             {action_field(), caller_field("last_download", false, "lastdownload"),
              caller_field("price_last_download"), unitid(), session_field("city", SessionValue::city, true),
              caller_field("maxsqlid"), session_field("appver", SessionValue::app_version),
              session_field("dbver", SessionValue::db_version), mac("locmac")});
    a.needs_200 = true;
    t << a;

    a = make("food_event_report", &E::report_event,
             {action_field(), person(), token_field(), school("unitname"), unitid(), caller_field("idx"),
              caller_field("firster", true), caller_field("header", true), caller_field("info1", true),
              caller_field("info2", true), caller_field("sdate", true), caller_field("maintech", true),
              dated_field("up_date")});
    // This action also accepts "OK" as a success code, besides "0".
    a.success_codes = {QStringLiteral("0"), QStringLiteral("OK")};
    t << a;

    a = make("query_new_doctor", &E::action, {action_field(), unit_id(), caller_field("serv_id")});
    // These entries read their answer code from the tag "CODE" instead of "code".
    a.code_tag = QStringLiteral("CODE");
    a.client = ClientKind::notice;
    a.utf8_answer = false;
    t << a;

    a = make("apply_new_doctor", &E::action,
             {action_field(), unit_id(), session_field("unit_name", SessionValue::unit_name, true),
              caller_field("cname", true), caller_field("csex", true), caller_field("ctel"),
              caller_field("cinfo", true), dated_field("applydate")});
    a.code_tag = QStringLiteral("CODE");
    a.client = ClientKind::action_shared;
    a.utf8_answer = false;
    a.needs_200 = true;
    t << a;

    a = make("delete_tmp_upload_files", &E::action, {action_field(), unit_id(), caller_field("info", true)});
    a.code_tag.clear();
    a.client = ClientKind::action_shared;
    a.utf8_answer = false;
    t << a;

    // The notice request is sent under the action name of the doctor application.
    a = make(
        "notice", &E::notice,
        {action_field(), unitid(), caller_field("maxid"), session_field("M", SessionValue::user_type, true)});
    // The key stays "notice" for find_action; only the name sent to the server changes.
    a.action = QStringLiteral("apply_new_doctor");
    a.code_tag.clear();
    a.client = ClientKind::notice;
    a.needs_200 = true;
    t << a;

    // table_select passes its token in ActionInput, so send_action does not fetch one for this
    // entry.
    a = make("select", &E::tbljson,
             {token_field(), action_field(), caller_field("sql", true), caller_field("pageno"),
              caller_field("pagenums")});
    a.code_tag.clear();
    a.client = ClientKind::table_view;
    a.needs_200 = true;
    t << a;
    return t;
}

// Maps each SessionValue to its ServiceIdentity member. A value outside the enum gives empty text.
QString session_text(const ServiceIdentity& id, SessionValue v) {
    switch (v) {
    case SessionValue::unit_name:
        return id.unit_name;
    case SessionValue::unit_id:
        return id.unit_id;
    case SessionValue::person:
        return id.person;
    case SessionValue::doctor:
        return id.doctor;
    case SessionValue::user_type:
        return id.user_type;
    case SessionValue::city:
        return id.city;
    case SessionValue::app_version:
        return id.app_version;
    case SessionValue::db_version:
        return id.db_version;
    case SessionValue::local_mac:
        return id.machine.local_mac;
    case SessionValue::getemac:
        return id.machine.getemac;
    case SessionValue::uuidcat:
        return id.machine.uuidcat;
    case SessionValue::osinfo:
        return id.machine.osinfo;
    }
    return {};
}

// Decides whether send_action needs a token; any field with a token source is enough.
bool has_token(const ActionDef& def) {
    return std::any_of(def.fields.begin(), def.fields.end(),
                       [](const FieldDef& f) { return f.source == FieldSource::token; });
}

// Reads the answer of a POST into `reply`: transport failure, decoding, status and code.
void read_answer(ServiceReply& reply, const HttpResponse& r, const ActionDef& def) {
    // Status, body and total_record are stored before any check, so they stay in the reply even
    // after a failure.
    reply.http_status = r.status;
    reply.body = r.body;
    reply.total_record = QString::fromLatin1(r.header("total_record"));
    // Without an answer, the failure is a transport failure with the client's error text, and the
    // body is not decoded.
    if (!r.answered) {
        reply.failure = ServiceFailure::transport;
        reply.error = r.error;
        return;
    }
    // When utf8_answer is false the decoding follows the Content-Type header.
    reply.text =
        def.utf8_answer ? QString::fromUtf8(r.body) : decode_as_received(r.body, r.header("Content-Type"));
    if (r.status >= 400) {
        // An error status ends the exchange like a broken connection.
        reply.failure = ServiceFailure::transport;
        reply.error = r.error;
        return;
    }
    // This check only runs for statuses below 400; the branch above already handled the others.
    if (def.needs_200 && r.status != 200) {
        reply.failure = ServiceFailure::status;
        return;
    }
    if (!def.code_tag.isEmpty()) {
        // The code is read from the decoded text. For food_event_report, "0" or "OK" passes, and
        // any other code, or a missing tag, sets an answer failure.
        reply.code = answer_tag(reply.text, def.code_tag);
        if (!def.success_codes.contains(reply.code))
            reply.failure = ServiceFailure::answer;
    }
}

ServiceReply send(ServiceClient& client, const QString& key, const ServiceIdentity& id,
                  const ActionInput& input) {
    // send is only called with literal keys of the table in this file.
    const ActionDef* def = find_action(key);
    Q_ASSERT(def);
    return send_action(client, *def, id, input);
}

} // namespace

// Copies the session values from TDM1, so later changes to dm do not show in this identity.
ServiceIdentity ServiceIdentity::from(const TDM1& dm) {
    ServiceIdentity id;
    id.unit_name = dm.school_name;
    id.unit_id = dm.unit_id;
    id.person = dm.user_name;
    id.doctor = dm.doctor;
    id.user_type = dm.user_type;
    id.city = dm.city;
    id.app_version = dm.app_version;
    id.db_version = dm.db_version;
    id.machine = dm.machine;
    return id;
}

QString ServiceReply::tag(const QString& name) const {
    return answer_tag(text, name);
}

QJsonArray ServiceReply::array(const QString& name, bool* ok) const {
    return answer_array(text, name, ok);
}

// The trimmed Latin-1 body must be an optional sign and 1 to 18 digits, which always fits a
// qint64. The offset is then added: body "1000\n" with offset 5 gives "1005". Any other body gives
// an error and ok false.
ServiceToken token_from_body(const QByteArray& body, qint64 offset) {
    ServiceToken t;
    const QString text = QString::fromLatin1(body).trimmed();
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    if (!decimal.match(text).hasMatch()) {
        t.error = QStringLiteral("服务器应答错误");
        return t;
    }
    t.ok = true;
    t.text = QString::number(text.toLongLong() + offset);
    return t;
}

ServiceToken request_token(ServiceClient& client, const HttpProfile& profile) {
    // Uses the action's own profile, which send_action picked before calling.
    const HttpResponse r = client.get(client.endpoints().token, profile);
    if (!r.answered) {
        ServiceToken t;
        t.error = r.error;
        return t;
    }
    // Statuses of 400 and up fail here; lower ones go on to parse the body.
    if (r.status >= 400) {
        ServiceToken t;
        t.error = r.error;
        return t;
    }
    return token_from_body(r.body, client.token_offset());
}

const QList<ActionDef>& action_table() {
    // Built once, on the first call. find_action returns pointers into this table, and they stay
    // valid for the rest of the program.
    static const QList<ActionDef> table = build_table();
    return table;
}

const ActionDef* find_action(const QString& key) {
    // A linear search that returns the first match. The table's 21 keys are all different, so
    // apply_new_doctor and notice are still told apart even though both send "apply_new_doctor".
    for (const ActionDef& a : action_table())
        if (a.key == key)
            return &a;
    return nullptr;
}

HttpProfile profile_for(ServiceClient& client, ClientKind kind) {
    switch (kind) {
    case ClientKind::standard:
        return client.standard_profile();
    case ClientKind::plain:
        return client.plain_profile();
    case ClientKind::action_shared:
        return client.action_profile();
    case ClientKind::notice:
        return client.notice_profile();
    case ClientKind::table_view:
        return client.table_view_profile();
    }
    // A value outside the enum falls back to the standard profile.
    return client.standard_profile();
}

ServiceReply send_action(ServiceClient& client, const ActionDef& def, const ServiceIdentity& id,
                         const ActionInput& input) {
    ServiceReply reply;
    // The profile is chosen first so that the token request and the POST use the same one.
    const HttpProfile profile = profile_for(client, def.client);

    // The files first: a file that cannot be read stops the action before anything is sent.
    Form files;
    // Files go into their own Form, so a file that cannot be read fails before any token request
    // or POST. Their parts are appended after all the fields.
    for (const auto& [name, path] : input.files) {
        if (!files.add_file_from(name, path, &reply.error)) {
            reply.failure = ServiceFailure::file;
            return reply;
        }
    }

    ServiceToken token;
    token.text = input.token;
    // A token is fetched only for entries with a token field when the caller gave none.
    if (has_token(def) && token.text.isEmpty()) {
        token = request_token(client, profile);
        if (!token.ok) {
            reply.failure = ServiceFailure::token;
            reply.error = token.error;
            // Only background actions mark the client offline when the token fetch fails.
            if (def.background)
                client.set_online(false);
            return reply;
        }
    }

    Form form;
    for (const FieldDef& f : def.fields) {
        QString value;
        switch (f.source) {
        case FieldSource::action:
            value = def.action;
            break;
        case FieldSource::token:
            value = token.text;
            break;
        case FieldSource::session:
            // A caller value with the same name takes precedence; for example, passing "city" in
            // values replaces id.city.
            value = input.values.contains(f.name) ? input.values.value(f.name) : session_text(id, f.session);
            break;
        case FieldSource::caller:
        case FieldSource::computed:
            value = input.values.value(f.name);
            break;
        case FieldSource::fixed:
            value = f.fixed;
            break;
        case FieldSource::today:
            // The date comes from clock().today() when the form is built.
            value = date_text(clock().today());
            break;
        }
        // Fields are added in table order, each with its own utf8 flag.
        form.add_field(f.name, value, f.utf8);
    }
    // Extra fields come after the table's fields and before the files.
    for (const ExtraField& f : input.extra_fields)
        form.add_field(f.name, f.value, f.utf8);
    for (const Form::Part& p : files.parts())
        form.add_file(QString::fromUtf8(p.name), QString::fromUtf8(p.file_name), p.value);

    // The endpoint URL is picked from client.endpoints() through the entry's member pointer.
    read_answer(reply, client.post(client.endpoints().*def.endpoint, form, profile), def);
    return reply;
}

// ---------------------------------------------------------------------------- the actions

ServiceReply login_out(ServiceClient& client, const ServiceIdentity& id, qint64 period_seconds) {
    ActionInput in;
    // The period is sent as whole seconds in decimal.
    in.values.insert(QStringLiteral("period"), QString::number(period_seconds));
    return send(client, QStringLiteral("login_out"), id, in);
}

ServiceReply school_baseinfo_update(ServiceClient& client, const ServiceIdentity& id,
                                    const SchoolBaseInfo& info) {
    ActionInput in;
    in.values = {{QStringLiteral("unitaddr"), info.unit_addr},
                 {QStringLiteral("street"), info.street},
                 {QStringLiteral("manager_mob"), info.manager_mob},
                 {QStringLiteral("manager"), info.manager},
                 {QStringLiteral("manager_tel"), info.manager_tel},
                 {QStringLiteral("doctor_mob"), info.doctor_mob},
                 {QStringLiteral("city"), info.city},
                 {QStringLiteral("area"), info.area}};
    ServiceReply r = send(client, QStringLiteral("school_baseinfo_update"), id, in);
    // An answer failure names the unit from the tags of the answer. Every other failure, including
    // file, token and status failures, gets the network message with the error text.
    if (r.failure == ServiceFailure::answer)
        r.message = QStringLiteral("编号: ") + r.tag(QStringLiteral("unitid")) + QStringLiteral(" 名称:  ") +
                    r.tag(QStringLiteral("unitname")) + QStringLiteral(" 变更失败!!!");
    else if (!r.ok())
        r.message = QStringLiteral("网络错误: ") + r.error;
    return r;
}

ServiceReply upload_fulldata(ServiceClient& client, const ServiceIdentity& id, const QString& archive_path,
                             const QString& backup_name) {
    ActionInput in;
    in.values.insert(QStringLiteral("fn"), backup_name);
    in.files = {{QStringLiteral("file"), archive_path}};
    ServiceReply r = send(client, QStringLiteral("upload_fulldata"), id, in);
    // An answer failure shows the whole answer text; other failures show the error text.
    if (r.failure == ServiceFailure::answer)
        r.message = QStringLiteral("错误:") + r.text;
    else if (!r.ok())
        r.message = QStringLiteral("错误:") + r.error;
    return r;
}

ServiceReply upload_info_paper(ServiceClient& client, const ServiceIdentity& id, const PaperUpload& paper) {
    ActionInput in;
    in.values = {{QStringLiteral("food_memo"), paper.food_memo},
                 {QStringLiteral("food_level"), paper.food_level},
                 {QStringLiteral("age"), paper.age},
                 {QStringLiteral("food_cat"), paper.food_cat},
                 {QStringLiteral("food_name"), paper.food_name},
                 {QStringLiteral("food_paper_string"), paper.food_paper_string},
                 {QStringLiteral("engk"), paper.engk},
                 {QStringLiteral("food_kind"), paper.food_kind},
                 {QStringLiteral("standard"), paper.standard}};
    in.files = {{QStringLiteral("food_paper"), paper.file_path}};
    return send(client, QStringLiteral("upload_info_paper"), id, in);
}

ServiceReply upload_food_info(ServiceClient& client, const ServiceIdentity& id, const QString& eatcat,
                              const QString& foodall) {
    ActionInput in;
    in.values = {{QStringLiteral("eatcat"), eatcat}, {QStringLiteral("foodall"), foodall}};
    return send(client, QStringLiteral("upload_food_info"), id, in);
}

ServiceReply delete_info(ServiceClient& client, const ServiceIdentity& id, const QString& template_id) {
    ActionInput in;
    in.values.insert(QStringLiteral("ID"), template_id);
    return send(client, QStringLiteral("delete_info"), id, in);
}

ServiceReply getlist_info(ServiceClient& client, const ServiceIdentity& id) {
    return send(client, QStringLiteral("getlist_info"), id, {});
}

ServiceReply get_food_list(ServiceClient& client, const ServiceIdentity& id) {
    return send(client, QStringLiteral("get_food_list"), id, {});
}

ServiceReply upload_food_cat_delete_batch(ServiceClient& client, const ServiceIdentity& id,
                                          const QString& idlist) {
    ActionInput in;
    in.values.insert(QStringLiteral("idlist"), idlist);
    return send(client, QStringLiteral("upload_food_cat_delete_batch"), id, in);
}

ServiceReply download_paper_all(ServiceClient& client, const ServiceIdentity& id,
                                const QString& last_download) {
    ActionInput in;
    in.values.insert(QStringLiteral("last_download"), last_download);
    return send(client, QStringLiteral("download_paper_all"), id, in);
}

ServiceReply upload_info(ServiceClient& client, const ServiceIdentity& id, const ReportUpload& reports) {
    ActionInput in;
    in.values = {{QStringLiteral("methode"), reports.methode}, {QStringLiteral("year"), reports.year},
                 {QStringLiteral("month"), reports.month},     {QStringLiteral("week"), reports.week},
                 {QStringLiteral("periods"), reports.periods}, {QStringLiteral("replist"), reports.replist}};
    for (const QString& file : reports.files)
        in.files.append({QStringLiteral("reports[]"), file});
    return send(client, QStringLiteral("upload_info"), id, in);
}

ServiceReply query_max_upload_food_paper(ServiceClient& client, const ServiceIdentity& id) {
    return send(client, QStringLiteral("query_max_upload_food_paper"), id, {});
}

qint64 last_sid(const ServiceReply& reply) {
    bool ok = false;
    // Gives 0 when the tag is missing or is not a number.
    const qint64 sid = reply.tag(QStringLiteral("last_sid")).toLongLong(&ok);
    return ok ? sid : 0;
}

ServiceReply upload_food_paper(ServiceClient& client, const ServiceIdentity& id,
                               const QList<MenuDocument>& menus) {
    // An empty list sends nothing and returns a default-constructed reply.
    if (menus.isEmpty())
        return {};
    ActionInput in;
    in.values.insert(QStringLiteral("count"), QString::number(menus.size()));
    // Numbering starts at 1. Two menus give count "2" and the fields json_1, sid_1, json_2, sid_2.
    for (qsizetype n = 0; n < menus.size(); ++n) {
        const QString number = QString::number(n + 1);
        in.extra_fields.append({QStringLiteral("json_") + number, menus[n].json, true});
        in.extra_fields.append({QStringLiteral("sid_") + number, menus[n].sid, false});
    }
    return send(client, QStringLiteral("upload_food_paper"), id, in);
}

ServiceReply upload_last_price(ServiceClient& client, const ServiceIdentity& id, const QString& json) {
    ActionInput in;
    in.values.insert(QStringLiteral("json"), json);
    return send(client, QStringLiteral("upload_last_price"), id, in);
}

ServiceReply get_last_code(ServiceClient& client, const ServiceIdentity& id, const SyncVersions& versions) {
    ActionInput in;
    in.values = {{QStringLiteral("last_download"), versions.last_download},
                 {QStringLiteral("price_last_download"), versions.price_last_download},
                 {QStringLiteral("maxsqlid"), versions.maxsqlid}};
    return send(client, QStringLiteral("get_last_code"), id, in);
}

ServiceReply food_event_report(ServiceClient& client, const ServiceIdentity& id,
                               const FoodEventReport& event) {
    ActionInput in;
    in.values = {{QStringLiteral("idx"), event.idx},          {QStringLiteral("firster"), event.firster},
                 {QStringLiteral("header"), event.header},    {QStringLiteral("info1"), event.info1},
                 {QStringLiteral("info2"), event.info2},      {QStringLiteral("sdate"), event.sdate},
                 {QStringLiteral("maintech"), event.maintech}};
    return send(client, QStringLiteral("food_event_report"), id, in);
}

ServiceReply query_new_doctor(ServiceClient& client, const ServiceIdentity& id, const QString& serv_id) {
    ActionInput in;
    in.values.insert(QStringLiteral("serv_id"), serv_id);
    return send(client, QStringLiteral("query_new_doctor"), id, in);
}

ServiceReply apply_new_doctor(ServiceClient& client, const ServiceIdentity& id, const DoctorApplication& a) {
    // The longer timeout is set on the client before sending and is not reset in this function.
    client.set_action_timeout(client.timeouts().doctor_apply_ms);
    ActionInput in;
    in.values = {{QStringLiteral("cname"), a.cname},
                 {QStringLiteral("csex"), a.csex},
                 {QStringLiteral("ctel"), a.ctel},
                 {QStringLiteral("cinfo"), a.cinfo}};
    ServiceReply r = send(client, QStringLiteral("apply_new_doctor"), id, in);
    // Only transport failures get a message here.
    if (r.failure == ServiceFailure::transport)
        r.message = QStringLiteral("发生错误: ") + r.error;
    return r;
}

int doctor_application_result(const ServiceReply& reply) {
    // Gives -1 for a transport failure or a code that is not an integer; otherwise the code as a
    // number, so "3" gives 3.
    if (reply.failure == ServiceFailure::transport)
        return -1;
    bool ok = false;
    const int code = reply.code.toInt(&ok);
    return ok ? code : -1;
}

ServiceReply delete_tmp_upload_files(ServiceClient& client, const ServiceIdentity& id, const QString& info) {
    ActionInput in;
    in.values.insert(QStringLiteral("info"), info);
    return send(client, QStringLiteral("delete_tmp_upload_files"), id, in);
}

ServiceReply fetch_notices(ServiceClient& client, const ServiceIdentity& id, qint64 max_id) {
    ActionInput in;
    in.values.insert(QStringLiteral("maxid"), QString::number(max_id));
    ServiceReply r = send(client, QStringLiteral("notice"), id, in);
    // A successful reply must also parse as a JSON array, or it becomes an answer failure.
    if (r.ok()) {
        bool is_array = false;
        json_array(r.text, &is_array);
        if (!is_array)
            r.failure = ServiceFailure::answer;
    }
    // Transport and answer failures mark the client offline; status and token failures leave its
    // state as it was.
    if (r.failure == ServiceFailure::transport || r.failure == ServiceFailure::answer)
        client.set_online(false);
    return r;
}

bool notice_probe(ServiceClient& client) {
    // Only the answer counts: this thread sends no token.
    const HttpResponse r = client.get(client.endpoints().token, client.notice_profile());
    // Statuses below 400 count as reachable; the body is not read.
    const bool ok = r.answered && r.status < 400;
    if (!ok)
        client.set_online(false);
    return ok;
}

TableViewToken table_view_token(ServiceClient& client) {
    TableViewToken t;
    const HttpResponse r = client.get(client.endpoints().token, client.table_view_profile());
    // The raw body is kept for table_select, which parses it as a token on each select.
    t.ok = r.answered && r.status < 400;
    if (t.ok)
        t.body = r.body;
    else
        t.error = r.error;
    // The online state is set to the result either way, so a success also marks the client online.
    client.set_online(t.ok);
    return t;
}

ServiceReply table_select(ServiceClient& client, const QByteArray& token_body, const QString& sql, int pageno,
                          int pagenums) {
    // The body is parsed again with the client's current token offset each time a page is
    // selected.
    const ServiceToken token = token_from_body(token_body, client.token_offset());
    if (!token.ok) {
        ServiceReply reply;
        reply.failure = ServiceFailure::token;
        reply.error = token.error;
        return reply;
    }
    ActionInput in;
    in.token = token.text;
    in.values = {{QStringLiteral("sql"), sql},
                 {QStringLiteral("pageno"), QString::number(pageno)},
                 {QStringLiteral("pagenums"), QString::number(pagenums)}};
    // An empty identity is enough, since the select entry has no session fields.
    return send(client, QStringLiteral("select"), {}, in);
}

} // namespace yb
