// The report templates a home gets: copied when missing, replaced by a newer shipped version
// unless the user edited them, never overwritten when edited.
#include "gbk.h"
#include "settings.h"
#include "shipped_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace yb;

namespace {

bool write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray sha(const QByteArray& b) {
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
}

} // namespace

class TstShippedFiles : public QObject {
    Q_OBJECT
private slots:
    void templates_follow_the_release_but_not_over_the_users_edits();
    void a_program_in_the_build_tree_reads_the_builds_share_folder();
};

void TstShippedFiles::a_program_in_the_build_tree_reads_the_builds_share_folder() {
    // This test runs from the build tree: the build's copy, never the source tree.
    const QString build = QDir(qEnvironmentVariable("YB_BINARY_DIR")).canonicalPath();
    QCOMPARE(shipped_data_folder(), build + QStringLiteral("/share/yumbrel"));
    QCOMPARE(shipped_templates_folder(), build + QStringLiteral("/share/yumbrel/templates"));
    QVERIFY(QFileInfo::exists(shipped_templates_folder() + QStringLiteral("/食谱制作.fw6")));
    QCOMPARE(data_folder_problem(), QString());

    // A folder without its templates: one message naming it.
    QTemporaryDir empty;
    const QString problem = data_folder_problem(empty.path());
    QVERIFY(problem.contains(empty.path()));
    QVERIFY(!problem.contains(QLatin1Char('\n')));
}

void TstShippedFiles::templates_follow_the_release_but_not_over_the_users_edits() {
    QTemporaryDir source, home;
    const QDir src(source.path()), dst(home.path());
    // The release before shipped v1 of both templates; this one ships v2 of both.
    QVERIFY(write(src.filePath(QStringLiteral("released.sha256")),
                  sha("a v1") + "  a.fw6\n" + sha("b v1") + "  b.fw6\n"));
    QVERIFY(write(src.filePath(QStringLiteral("a.fw6")), "a v2"));
    QVERIFY(write(src.filePath(QStringLiteral("b.fw6")), "b v2"));
    QVERIFY(write(src.filePath(QStringLiteral("images/p.jpg")), "picture"));
    QVERIFY(write(src.filePath(QStringLiteral("README.md")), "docs"));

    // A home of the earlier release: a.fw6 as shipped then, b.fw6 edited by the doctor.
    QVERIFY(write(dst.filePath(QStringLiteral("a.fw6")), "a v1"));
    QVERIFY(write(dst.filePath(QStringLiteral("b.fw6")), "b edited"));
    ShippedFiles r = install_shipped_files(home.path(), source.path());
    QCOMPARE(r.copied, QStringList{QStringLiteral("images/p.jpg")});
    QCOMPARE(r.updated, QStringList{QStringLiteral("a.fw6")});
    QCOMPARE(r.kept, QStringList{QStringLiteral("b.fw6")});
    QCOMPARE(read(dst.filePath(QStringLiteral("a.fw6"))), QByteArray("a v2"));
    QCOMPARE(read(dst.filePath(QStringLiteral("b.fw6"))), QByteArray("b edited"));
    QCOMPARE(read(dst.filePath(QStringLiteral("b.fw6.new"))), QByteArray("b v2"));
    QVERIFY(!QFile::exists(dst.filePath(QStringLiteral("README.md"))));
    QVERIFY(!QFile::exists(dst.filePath(QStringLiteral("released.sha256"))));
    const QString log = from_gbk(read(log_path(home.path())));
    QVERIFY2(log.contains(QStringLiteral("b.fw6 已被修改")), qPrintable(log));

    // The next release changes a.fw6 again: the home's copy is the one it wrote, so it follows.
    QVERIFY(write(src.filePath(QStringLiteral("a.fw6")), "a v3"));
    r = install_shipped_files(home.path(), source.path());
    QCOMPARE(r.updated, QStringList{QStringLiteral("a.fw6")});
    QCOMPARE(read(dst.filePath(QStringLiteral("a.fw6"))), QByteArray("a v3"));
    // Nothing new: nothing happens, and the edited file is still the user's.
    r = install_shipped_files(home.path(), source.path());
    QVERIFY(r.copied.isEmpty() && r.updated.isEmpty() && r.kept.isEmpty());
    QCOMPARE(read(dst.filePath(QStringLiteral("b.fw6"))), QByteArray("b edited"));
}

QTEST_GUILESS_MAIN(TstShippedFiles)
#include "tst_shipped_files.moc"
