/*
 * Writes and reads the parameter string of key=value pairs joined by "~~".
 */
#include "report_params.h"

#include <QStringList>

namespace yb {

QString make_report_params(const ReportParams& params, bool final_separator) {
    QStringList pairs;
    for (const auto& p : params)
        pairs << p.first + QLatin1Char('=') + p.second;
    // {("a","1"),("b","2")} gives "a=1~~b=2", and with final_separator "a=1~~b=2~~". No pairs give
    // "" either way.
    QString text = pairs.join(QStringLiteral("~~"));
    if (final_separator && !pairs.isEmpty())
        text += QStringLiteral("~~");
    return text;
}

ReportParams parse_report_params(const QString& text) {
    ReportParams out;
    // SkipEmptyParts drops the empty piece after a final "~~".
    for (const QString& pair : text.split(QStringLiteral("~~"), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // A piece with no "=" or an empty key is skipped. The key is trimmed, and the value keeps
        // any later "=" and its spaces.
        if (eq <= 0)
            continue;
        out.append({pair.left(eq).trimmed(), pair.mid(eq + 1)});
    }
    return out;
}

} // namespace yb
