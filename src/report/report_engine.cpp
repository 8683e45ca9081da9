/*
 * Turns a template path and a parameter string into a prepared report, a painted device or a PDF
 * file. It uses the connection settings and program folder stored by configure_report_engine,
 * which sit behind one mutex. prepare_report reads and parses the template, opens a connection
 * owned by the calling thread and loads the data through it; render_report and exportreport then
 * paint the result.
 */
#include "report_engine.h"

#include "connection.h"
#include "report_render.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QThread>

namespace yb {

namespace {
// g_mutex guards g_connection and g_folder. Readers copy the value under the lock and then work on
// the copy.
QMutex g_mutex;
DbSettings g_connection;
QString g_folder;

struct ReportConnection {
    QString name;
    ReportConnection()
        : name(QStringLiteral("yb_report_%1").arg(reinterpret_cast<quintptr>(QThread::currentThread()))) {}
    ~ReportConnection() { close_database(name); }
};
} // namespace

void configure_report_engine(const DbSettings& connection, const QString& program_folder) {
    QMutexLocker lock(&g_mutex);
    g_connection = connection;
    g_folder = program_folder;
}

QString report_template_path(const QString& file_name) {
    QMutexLocker lock(&g_mutex);
    // The folder and the file name are joined with no separator added, so the stored folder is
    // expected to end with one.
    return g_folder + file_name;
}

bool prepare_report(const QString& template_path, const QString& params, PreparedReport* out,
                    QString* error) {
    QFile f(template_path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("报表模板不存在: ") + template_path;
        return false;
    }
    // The template is parsed before any database work, so a broken template fails without opening
    // a connection.
    if (!parse_report_template(f.readAll(), &out->layout, error))
        return false;
    DbSettings connection;
    {
        QMutexLocker lock(&g_mutex);
        connection = g_connection;
    }
    ReportConnection c;
    if (!open_database(c.name, connection, error)) {
        *error = QStringLiteral("报表无法连接数据库: ") + *error;
        return false;
    }
    return load_report_data(QSqlDatabase::database(c.name, false), out->layout, parse_report_params(params),
                            &out->data, error);
}

int render_report(const PreparedReport& r, QPagedPaintDevice* device) {
    // The page layout is set before the painter starts on the device, because Layout measures the
    // device's width and height.
    setup_report_page(device, r.layout);
    QPainter painter(device);
    QString folder;
    {
        QMutexLocker lock(&g_mutex);
        folder = g_folder;
    }
    const int pages = paint_report(painter, device, r.layout, r.data, folder);
    painter.end();
    return pages;
}

bool exportreport(const QString& template_path, const QString& params, int, const QString& output,
                  QString* error) {
    PreparedReport r;
    if (!prepare_report(template_path, params, &r, error))
        return false;
    // The result of mkpath is not checked; a folder that cannot be made shows up as the open error
    // below.
    QDir().mkpath(QFileInfo(output).absolutePath());
    // Written beside the target and moved into place, so a failed export leaves the old file
    // (or none) rather than half a report.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("无法写入文件: ") + output + QStringLiteral(" (") + file.errorString() +
                 QLatin1Char(')');
        return false;
    }
    {
        // The writer lives in its own scope so that its destructor finishes the PDF into the file
        // before the size check and commit.
        QPdfWriter pdf(&file);
        // 300 dpi only sets device units; Layout converts millimetres through the device's logical
        // dpi.
        pdf.setResolution(300);
        pdf.setTitle(r.layout.title);
        pdf.setCreator(QStringLiteral("Yumbrel"));
        render_report(r, &pdf);
    }
    // An empty file counts as a failure. An uncommitted QSaveFile drops its temporary file, so the
    // old target stays.
    if (file.size() == 0 || !file.commit()) {
        *error = QStringLiteral("无法写入文件: ") + output + QStringLiteral(" (") + file.errorString() +
                 QLatin1Char(')');
        return false;
    }
    return true;
}

} // namespace yb
