/*
 * Collects a workstation identity from Linux sources. The main interface is the one carrying the
 * default route, or else the first interface that is up and has a hardware address. The machine id
 * comes from /etc/machine-id or the D-Bus copy, and the OS description from /etc/os-release. The
 * machine id, or the MAC when there is no id, seeds getemac and uuidcat. When no interface
 * qualifies, local_mac is built from that same source.
 */
#include "machine_identity.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSysInfo>

namespace yb {

namespace {

QString read_text(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Interface of the default IPv4 route, from /proc/net/route.
QString default_route_interface() {
    // The first column of /proc/net/route is the interface and the second is the destination in
    // hex; destination 00000000 is the default route. The header row never matches. An unreadable
    // file gives an empty result.
    const QStringList lines = read_text(QStringLiteral("/proc/net/route")).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList cols = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (cols.size() > 2 && cols[1] == QLatin1String("00000000"))
            return cols[0];
    }
    return {};
}

// Rejects loopback interfaces and any empty or all-zero hardware address.
bool has_mac(const QNetworkInterface& i) {
    const QString mac = i.hardwareAddress();
    return !(i.flags() & QNetworkInterface::IsLoopBack) && !mac.isEmpty() &&
           mac != QLatin1String("00:00:00:00:00:00");
}

QString machine_id() {
    for (const QString& path :
         {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")}) {
        // Only an id of exactly 32 lower-case hex digits, after trimming, is accepted. An empty or
        // malformed file falls through to the next path.
        const QString id = read_text(path).trimmed().toLower();
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
        if (hex.match(id).hasMatch())
            return id;
    }
    return {};
}

QString os_description() {
    QString pretty;
    for (const QString& line : read_text(QStringLiteral("/etc/os-release")).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("PRETTY_NAME="))) {
            // mid(12) skips "PRETTY_NAME=". The last such line wins, and Qt's own product name is
            // used when none is found.
            pretty = line.mid(12).trimmed();
            if (pretty.size() >= 2 && pretty.startsWith(QLatin1Char('"')) &&
                pretty.endsWith(QLatin1Char('"')))
                pretty = pretty.mid(1, pretty.size() - 2);
        }
    }
    if (pretty.isEmpty())
        pretty = QSysInfo::prettyProductName();
    const QString text = pretty + QStringLiteral(" (") + QSysInfo::kernelType() + QLatin1Char(' ') +
                         QSysInfo::kernelVersion() + QStringLiteral("; ") +
                         QSysInfo::currentCpuArchitecture() + QLatin1Char(')');
    // Capped at 1023 characters.
    return text.left(1023);
}

} // namespace

std::optional<MachineIdentity> read_machine_identity() {
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    QNetworkInterface main;
    const QString route_if = default_route_interface();
    for (const QNetworkInterface& i : all)
        if (i.name() == route_if && has_mac(i))
            main = i;
    if (!main.isValid())
        for (const QNetworkInterface& i : all)
            if (has_mac(i) && (i.flags() & QNetworkInterface::IsUp)) {
                main = i;
                break;
            }

    const QString id = machine_id();
    if (!main.isValid() && id.isEmpty())
        return std::nullopt;

    MachineIdentity m;
    m.local_ip = QStringLiteral("127.0.0.1");
    if (main.isValid()) {
        // Upper case with dashes, so aa:bb:cc:dd:ee:ff becomes AA-BB-CC-DD-EE-FF; left(19) caps
        // the length.
        m.local_mac = main.hardwareAddress().toUpper().replace(QLatin1Char(':'), QLatin1Char('-')).left(19);
        for (const QNetworkAddressEntry& e : main.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                m.local_ip = e.ip().toString().left(19);
                break;
            }
    }
    // With no machine id, the MAC without dashes and in lower case supplies 12 hex digits.
    const QString source = id.isEmpty() ? QString(m.local_mac).remove(QLatin1Char('-')).toLower() : id;
    if (m.local_mac.isEmpty()) // no network adapter: a stable stand-in from the machine id
        m.local_mac = QStringLiteral("%1-%2-%3-%4-%5-%6")
                          .arg(source.mid(0, 2), source.mid(2, 2), source.mid(4, 2), source.mid(6, 2),
                               source.mid(8, 2), source.mid(10, 2))
                          .toUpper();
    // Padded with zeros and cut to 16 characters. For example, the MAC source 001a2b3c4d5e gives
    // 001a-2b3c-4d5e-0000.
    const QString padded = (source + QString(16, QLatin1Char('0'))).left(16);
    m.getemac = padded.mid(0, 4) + QLatin1Char('-') + padded.mid(4, 4) + QLatin1Char('-') + padded.mid(8, 4) +
                QLatin1Char('-') + padded.mid(12, 4);
    // The first 8 hex digits read as a number and masked to 31 bits, so the result fits a positive
    // signed 32-bit value. For example, 001a2b3c gives 1715004.
    m.uuidcat = QString::number(padded.left(8).toUInt(nullptr, 16) & 0x7fffffffu);
    m.host_name = QSysInfo::machineHostName().left(19);
    m.osinfo = os_description();
    return m;
}

} // namespace yb
