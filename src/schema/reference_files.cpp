#include "reference_files.h"

#include <QFile>
#include <QRegularExpression>

static void init_reference_resources() {
    Q_INIT_RESOURCE(reference_data);
}

namespace yb {

bool parse_reference_file(const QByteArray& text, ReferenceFile* file, QString* error) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    file->columns.clear();
    file->rows.clear();
    const QString all = QString::fromUtf8(text);
    const QStringList lines = all.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (file->columns.isEmpty()) {
            for (const QString& name : fields)
                if (!identifier.match(name).hasMatch()) {
                    *error = QStringLiteral("bad column name '%1'").arg(name);
                    return false;
                }
            file->columns = fields;
            continue;
        }
        if (fields.size() != file->columns.size()) {
            *error = QStringLiteral("line %1: %2 fields for %3 columns")
                         .arg(n + 1)
                         .arg(fields.size())
                         .arg(file->columns.size());
            return false;
        }
        QList<QVariant> row;
        row.reserve(fields.size());
        for (const QString& field : fields)
            row << (field == QLatin1String("\\N") ? QVariant() : QVariant(field));
        file->rows << row;
    }
    if (file->columns.isEmpty()) {
        *error = QStringLiteral("no header line");
        return false;
    }
    return true;
}

bool read_reference_file(const QString& table, ReferenceFile* file, QString* error) {
    init_reference_resources();
    QFile f(QStringLiteral(":/reference/%1.tsv").arg(table));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1.tsv: not found").arg(table);
        return false;
    }
    if (!parse_reference_file(f.readAll(), file, error)) {
        *error = QStringLiteral("%1.tsv: %2").arg(table, *error);
        return false;
    }
    return true;
}

} // namespace yb
