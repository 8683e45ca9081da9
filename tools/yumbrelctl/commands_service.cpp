/*
 * Implements "service probe" and "service call". Probe reports whether the service answers and
 * which base address the client uses. Call looks up an action definition by its key and sorts each
 * FIELD=VALUE argument into a file part, a named field value or a numbered extra field by that
 * definition. It then fills the caller fields still missing from the school_config row, adds
 * period and count, and sends the request through send_action, printing the HTTP status and the
 * reply body.
 */
#include "ctl.h"
#include "dm.h"
#include "record_json.h"
#include "service_actions.h"
#include "service_client.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace yb {

namespace {

const char* const k_call_usage = "service call ACTION [FIELD=VALUE ...] (file parts as FIELD=@PATH)";

int service_probe(Ctl& c, const QStringList& args) {
    if (!args.isEmpty())
        return c.usage(QStringLiteral("service probe"));
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    const std::shared_ptr<ServiceClient> client = make_service_client(*dm);
    QString error;
    const bool online = probe_service(*client, &error);
    c.out() << "service: " << (online ? "online" : "offline") << Qt::endl;
    c.out() << "base: " << client->base() << Qt::endl;
    if (!online)
        c.out() << "error: " << error << Qt::endl;
    // Offline gives exit 1, after the error text has been printed to stdout with the status.
    return online ? 0 : 1;
}

// The values a caller takes from the school's settings row, for the fields that say so.
QHash<QString, QString> school_config_values(TDM1& dm) {
    QHash<QString, QString> values;
    Sql s = dm.sql();
    QSqlQuery q = s.query(QStringLiteral("select * from school_config"));
    if (!s.ok() || !q.next())
        return values;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) {
        values.insert(r.fieldName(i).toLower(), field_text(r.value(i), r.field(i).metaType()));
    }
    return values;
}

int service_call(Ctl& c, const QStringList& args) {
    if (args.isEmpty())
        return c.usage(QLatin1String(k_call_usage));
    const ActionDef* def = find_action(args[0]);
    // An unknown action lists every known action key on stderr and exits with 2, before any
    // session is opened.
    if (!def) {
        QStringList keys;
        for (const ActionDef& a : action_table())
            keys << a.key;
        c.err() << "unknown action " << args[0] << "; actions: " << keys.join(QLatin1Char(' ')) << Qt::endl;
        return 2;
    }

    ActionInput input;
    // Matches names such as json_3 or sid_12, the numbered fields an action takes when its
    // definition allows them.
    static const QRegularExpression numbered(QStringLiteral("^(json|sid)_[0-9]+$"));
    int menus = 0;
    for (const QString& arg : args.mid(1)) {
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return c.usage(QLatin1String(k_call_usage));
        const QString name = arg.left(eq);
        const QString value = arg.mid(eq + 1);
        const bool file = std::any_of(def->files.begin(), def->files.end(),
                                      [&](const FileDef& f) { return f.name == name; });
        const auto field = std::find_if(def->fields.begin(), def->fields.end(),
                                        [&](const FieldDef& f) { return f.name == name; });
        // The order of the tests decides what an argument is: a declared file part given as
        // "@PATH" becomes a file, e.g. "photo=@/tmp/a.jpg" adds photo with path /tmp/a.jpg;
        // otherwise a caller or session field takes the value as text.
        if (file && value.startsWith(QLatin1Char('@'))) {
            input.files.append({name, value.mid(1)});
        } else if (field != def->fields.end() &&
                   (field->source == FieldSource::caller || field->source == FieldSource::session)) {
            input.values.insert(name, value);
        } else if (def->numbered_fields && numbered.match(name).hasMatch()) {
            const bool json = name.startsWith(QLatin1String("json_"));
            menus += json ? 1 : 0;
            input.extra_fields.append({name, value, json});
        } else {
            c.err() << "the program does not send " << name << " with " << def->key << Qt::endl;
            return 2;
        }
    }

    // The session is opened only after all arguments have been checked, so bad arguments never
    // reach the database.
    TDM1* dm = c.session();
    if (!dm)
        return 1;
    // What the program's callers take from the school's settings, unless given.
    const QHash<QString, QString> config = school_config_values(*dm);
    for (const FieldDef& f : def->fields) {
        // Only caller fields with a config column and no value from the command line are filled; a
        // column the row lacks gives an empty string.
        if (f.source == FieldSource::caller && !f.config_column.isEmpty() && !input.values.contains(f.name))
            input.values.insert(f.name, config.value(f.config_column));
    }
    // Period is the session timer's elapsed milliseconds in whole seconds (4500 ms gives 4). Since
    // insert replaces, period and count override any values of those names given on the command
    // line.
    input.values.insert(QStringLiteral("period"), QString::number(dm->run_timer.elapsed() / 1000));
    input.values.insert(QStringLiteral("count"), QString::number(menus));

    const ServiceReply reply =
        send_action(*make_service_client(*dm), *def, ServiceIdentity::from(*dm), input);
    // Status 0 means no HTTP answer was received; any received status, including an error status,
    // is printed with its body and exits 0.
    if (reply.http_status == 0)
        return c.fail(reply.error);
    c.out() << reply.http_status << Qt::endl;
    c.out() << reply.text;
    if (!reply.text.endsWith(QLatin1Char('\n')))
        c.out() << Qt::endl;
    c.out().flush();
    return 0;
}

} // namespace

QList<CtlCommand> service_commands() {
    return {
        {QStringLiteral("service probe"), QStringLiteral("service probe"), &service_probe,
         QStringLiteral("检查网络服务是否应答及所用的地址")},
        {QStringLiteral("service call"), QLatin1String(k_call_usage), &service_call,
         QStringLiteral("按程序的方式向网络服务发送一个请求")},
    };
}

YB_CTL_COMMANDS(service_commands);

} // namespace yb
