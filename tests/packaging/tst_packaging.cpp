// The installed program: the Debian package (its fields, its files, the launcher and metadata
// the desktop reads, the installed yumbrelctl on a fresh home, a broken installation) and
// cmake --install into a prefix.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one child process. code is also -1 when the process crashed. On a timeout out stays
// empty, so failure messages built from out + err show only stderr.
struct Run {
    int code = -1; // -1: did not finish in time
    QString out;
    QString err;
};

// Waits up to seconds (default 300, so 300000 ms). A program that cannot start also takes this
// branch, because waitForFinished returns false at once when nothing runs; an unset tool variable
// therefore gives code -1 rather than a hang.
Run run(const QString& program, const QStringList& args, const QString& dir = {}, int seconds = 300) {
    QProcess p;
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(seconds * 1000)) {
        // Kill, then wait again, so the process has ended before its stderr is read.
        p.kill();
        p.waitForFinished();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Reads what the build passes in through the environment (YB_CPACK, YB_BINARY_DIR, YB_VERSION,
// YB_APP_ID, YB_SOURCE_DIR, YB_CMAKE). An unset variable gives an empty string.
QString env(const char* name) {
    return qEnvironmentVariable(name);
}

// A file that cannot be opened reads as empty text, so a missing file fails the caller's
// contains() checks instead of aborting.
QString read_text(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The usage lines of `yumbrelctl --help` mapped to the description line under each.
QList<QPair<QString, QString>> help_commands(const QString& help) {
    // Scans the text after the first "commands:\n"; none gives an empty list. A line indented six
    // spaces becomes the description of the last usage, and any other line indented two spaces
    // starts a new usage. The six-space test must come first, since such lines also begin with two
    // spaces. Unindented lines are skipped without ending the scan. Example: "  next-number TABLE"
    // then a six-space line give one pair of the usage and that trimmed line.
    QList<QPair<QString, QString>> commands;
    const QStringList lines = help.section(QStringLiteral("commands:\n"), 1).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("      ")) && !commands.isEmpty())
            commands.last().second = line.trimmed();
        else if (line.startsWith(QStringLiteral("  ")))
            commands.append({line.trimmed(), QString()});
    }
    return commands;
}

} // namespace

// initTestCase builds and unpacks the package once, and every later case reads m_deb and the tree
// under m_root. All scratch output (pkg, root, home, home2, prefix) lives in m_dir.
class TstPackaging : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_deb;
    // Root of the unpacked package tree. The installed files sit under it as they would under /.
    QString m_root;
    // The packaged yumbrelctl, run straight from the unpacked tree, so nothing is installed on the
    // machine running the test.
    QString ctl() const { return m_root + QStringLiteral("/usr/bin/yumbrelctl"); }

private slots:
    void initTestCase();
    void package_fields();
    void package_files();
    void launcher_and_metadata_validate();
    void installed_ctl_on_a_fresh_home();
    void help_manual_and_readme_list_every_command();
    void broken_installation_names_the_folder();
    void install_into_a_prefix();
};

void TstPackaging::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString out = m_dir.filePath(QStringLiteral("pkg"));
    const Run cpack =
        run(env("YB_CPACK"),
            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out,
             QStringLiteral("--config"), env("YB_BINARY_DIR") + QStringLiteral("/CPackConfig.cmake")},
            env("YB_BINARY_DIR"));
    QVERIFY2(cpack.code == 0, qPrintable(cpack.out + cpack.err));
    const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")});
    QCOMPARE(debs.size(), 1);
    m_deb = QDir(out).filePath(debs[0]);
    QCOMPARE(debs[0], QStringLiteral("yumbrel_%1_amd64.deb").arg(env("YB_VERSION")));
    m_root = m_dir.filePath(QStringLiteral("root"));
    const Run x = run(QStringLiteral("dpkg"), {QStringLiteral("-x"), m_deb, m_root});
    QVERIFY2(x.code == 0, qPrintable(x.err));
    // Resolves symlinks in the temporary path, so paths built from m_root compare equal to a
    // resolved path. broken_installation_names_the_folder expects such a path in its error text.
    m_root = QDir(m_root).canonicalPath();
}

void TstPackaging::package_fields() {
    // dpkg-deb -f prints the control fields as "Name: value" lines.
    const Run f = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb});
    QVERIFY2(f.code == 0, qPrintable(f.err));
    // Value of the first line that starts with name and ": ". MultilineOption lets ^ and $ match
    // at each line. An absent field gives an empty string, which fails the checks below.
    const auto field = [&](const QString& name) {
        const QRegularExpression re(QStringLiteral("^") + name + QStringLiteral(": (.*)$"),
                                    QRegularExpression::MultilineOption);
        return re.match(f.out).captured(1);
    };
    QCOMPARE(field(QStringLiteral("Package")), QStringLiteral("yumbrel"));
    QCOMPARE(field(QStringLiteral("Version")), env("YB_VERSION"));
    QCOMPARE(field(QStringLiteral("Section")), QStringLiteral("misc"));
    QVERIFY(field(QStringLiteral("Maintainer")).contains(QLatin1Char('@')));
    // Each name below is trimmed and then found as a substring of the whole Depends value, so
    // version constraints and order do not matter.
    const QString depends = field(QStringLiteral("Depends"));
    // From dpkg-shlibdeps, and what is loaded or started at run time.
    for (const char* p : {"libc6", "libqt6core6", "libqt6widgets6", "libqt6sql6 ", "libzip4", "libcurl4",
                          "mariadb-server-core", "libqt6sql6-mysql", "fonts-noto-cjk", "fonts-wqy-microhei",
                          "qt6-translations-l10n"})
        QVERIFY2(depends.contains(QLatin1String(p).trimmed()), p);
    // With the embedded browser built in, its page process too.
    if (depends.contains(QStringLiteral("libqt6webenginecore6 ")))
        QVERIFY(depends.contains(QStringLiteral("libqt6webenginecore6-bin")));
    // The description in English and in Chinese.
    QVERIFY(f.out.contains(QStringLiteral("kindergartens")));
    QVERIFY(f.out.contains(QStringLiteral("幼儿园和学校保健医生")));

    // Installing over an older version leaves every home folder alone: no maintainer scripts,
    // nothing outside /usr.
    const Run info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--ctrl-tarfile"), m_deb});
    QCOMPARE(info.code, 0);
    const Run control = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), m_deb});
    // dpkg-deb -I lists the control members. Whitespace is required on both sides, so a script
    // name counts only as a whole word.
    for (const char* script : {"preinst", "postinst", "prerm", "postrm", "config"})
        QVERIFY2(
            !control.out.contains(QRegularExpression(QStringLiteral("\\s%1\\s").arg(QLatin1String(script)))),
            script);
    const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb});
    QCOMPARE(contents.code, 0);
    // Each line of dpkg-deb -c is a tar listing whose last space-separated field is the path, e.g.
    // "./usr/bin/yumbrel". Only the root entry "./" and paths under ./usr/ pass.
    for (const QString& line : contents.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString path = line.section(QLatin1Char(' '), -1);
        QVERIFY2(path == QStringLiteral("./") || path.startsWith(QStringLiteral("./usr/")), qPrintable(line));
    }
}

// YB_APP_ID names the launcher, metadata and icon files checked below.
void TstPackaging::package_files() {
    const QString id = env("YB_APP_ID");
    const QStringList present{
        QStringLiteral("usr/bin/yumbrel"),
        QStringLiteral("usr/bin/yumbrelctl"),
        QStringLiteral("usr/share/yumbrel/templates/食谱制作.fw6"),
        QStringLiteral("usr/share/yumbrel/templates/images/2880.jpg"),
        QStringLiteral("usr/share/yumbrel/reference/PROVENANCE.md"),
        QStringLiteral("usr/share/yumbrel/reference/food_nutr.tsv"),
        QStringLiteral("usr/share/yumbrel/systemd/yumbrel-backup.service"),
        QStringLiteral("usr/share/yumbrel/systemd/yumbrel-backup.timer"),
        QStringLiteral("usr/lib/systemd/user/yumbrel-backup.timer"),
        QStringLiteral("usr/share/man/man1/yumbrelctl.1.gz"),
        QStringLiteral("usr/share/applications/%1.desktop").arg(id),
        QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(id),
        QStringLiteral("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(id),
        QStringLiteral("usr/share/icons/hicolor/16x16/apps/%1.png").arg(id),
        QStringLiteral("usr/share/icons/hicolor/48x48/apps/%1.png").arg(id),
        QStringLiteral("usr/share/icons/hicolor/256x256/apps/%1.png").arg(id),
    };
    for (const QString& path : present)
        QVERIFY2(QFileInfo::exists(m_root + QLatin1Char('/') + path), qPrintable(path));
    // A development tool, not for users.
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/usr/bin/yb_service_double")));

    // The user timer must fire daily. Its service is read from the same folder; if that file is
    // missing, read_text gives empty text and the check fails.
    const QString timer = read_text(m_root + QStringLiteral("/usr/lib/systemd/user/yumbrel-backup.timer"));
    QVERIFY(timer.contains(QStringLiteral("OnCalendar=daily")));
    const QString service =
        read_text(m_root + QStringLiteral("/usr/lib/systemd/user/yumbrel-backup.service"));
    QVERIFY(service.contains(QStringLiteral("ExecStart=yumbrelctl backup")));
}

// Both validators must exit 0. Their tool and package names go into the failure text, so a missing
// tool can be told apart from a bad file.
void TstPackaging::launcher_and_metadata_validate() {
    const QString id = env("YB_APP_ID");
    const QString desktop = m_root + QStringLiteral("/usr/share/applications/%1.desktop").arg(id);
    const Run d = run(QStringLiteral("desktop-file-validate"), {desktop});
    QVERIFY2(d.code == 0,
             qPrintable(QStringLiteral("desktop-file-validate (desktop-file-utils): ") + d.out + d.err));
    const QString text = read_text(desktop);
    // Each line must be followed by a newline, so the value is the whole line: "Exec=yumbrel" is
    // not met by "Exec=yumbrelctl" or by an Exec line with arguments.
    for (const QString& line : {QStringLiteral("Exec=yumbrel"), QStringLiteral("Icon=") + id,
                                QStringLiteral("Categories=Office;Education;MedicalSoftware;"),
                                // the window class of the program: its application name
                                QStringLiteral("StartupWMClass=yumbrel")})
        QVERIFY2(text.contains(line + QLatin1Char('\n')), qPrintable(line));
    QVERIFY(text.contains(QStringLiteral("Name[zh_CN]=")));

    const Run a = run(QStringLiteral("appstreamcli"),
                      {QStringLiteral("validate"), QStringLiteral("--no-net"),
                       m_root + QStringLiteral("/usr/share/metainfo/%1.metainfo.xml").arg(id)});
    QVERIFY2(a.code == 0, qPrintable(QStringLiteral("appstreamcli validate (appstream): ") + a.out + a.err));
}

void TstPackaging::installed_ctl_on_a_fresh_home() {
    const Run v = run(ctl(), {QStringLiteral("--version")});
    QCOMPARE(v.code, 0);
    QCOMPARE(v.out, QStringLiteral("yumbrelctl %1\n").arg(env("YB_VERSION")));

    // home does not exist yet. db init must create it with a mariadb folder inside.
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const Run init =
        run(ctl(), {QStringLiteral("--home"), home, QStringLiteral("db"), QStringLiteral("init")});
    QVERIFY2(init.code == 0, qPrintable(init.out + init.err));
    QVERIFY(QFileInfo(home + QStringLiteral("/mariadb")).isDir());
    // A first session on it: the schema answers, and the home got the installed templates.
    const Run n = run(
        ctl(), {QStringLiteral("--home"), home, QStringLiteral("next-number"), QStringLiteral("food_m_a")});
    // The trimmed output must parse as a positive integer. toInt gives 0 for non-numeric text, so
    // stray output fails too.
    QVERIFY2(n.code == 0, qPrintable(n.err));
    QVERIFY2(n.out.trimmed().toInt() > 0, qPrintable(n.out));
    QVERIFY(QFileInfo::exists(home + QStringLiteral("/食谱制作.fw6")));
    QVERIFY(QFileInfo::exists(home + QStringLiteral("/images/2880.jpg")));
}

// Compares the command list of --help with the COMMANDS section of the installed manual page and
// with README.md from YB_SOURCE_DIR.
void TstPackaging::help_manual_and_readme_list_every_command() {
    const Run h = run(ctl(), {QStringLiteral("--help")});
    QCOMPARE(h.code, 0);
    const auto commands = help_commands(h.out);
    QVERIFY(commands.size() >= 30);
    const QString readme = read_text(env("YB_SOURCE_DIR") + QStringLiteral("/README.md"));
    const Run unpacked =
        run(QStringLiteral("gzip"),
            {QStringLiteral("-dc"), m_root + QStringLiteral("/usr/share/man/man1/yumbrelctl.1.gz")});
    QCOMPARE(unpacked.code, 0);
    const QString man = unpacked.out;
    // The section runs from ".SH COMMANDS" to the next ".SH " heading. Each command in it starts
    // with a ".TP" line followed by a ".B" line, and their count must equal the help's.
    const QString man_commands =
        man.section(QStringLiteral(".SH COMMANDS\n"), 1).section(QStringLiteral(".SH "), 0, 0);
    QCOMPARE(man_commands.count(QStringLiteral(".TP\n.B ")), commands.size());
    for (const auto& [usage, description] : commands) {
        QVERIFY2(!description.isEmpty(), qPrintable(QStringLiteral("no description: ") + usage));
        QVERIFY2(man_commands.contains(description), qPrintable(usage));
        QStringList words;
        // Keeps the leading words made of lowercase letters and hyphens and stops at the first
        // other word. "next-number TABLE" gives "next-number", so README.md must contain
        // "`yumbrelctl next-number".
        for (const QString& w : usage.split(QLatin1Char(' '))) {
            if (!QRegularExpression(QStringLiteral("^[a-z][a-z-]*$")).match(w).hasMatch())
                break;
            words << w;
        }
        QVERIFY2(readme.contains(QStringLiteral("`yumbrelctl ") + words.join(QLatin1Char(' '))),
                 qPrintable(QStringLiteral("README.md lacks ") + usage));
    }
    // Bad usage still shows the help, on stderr.
    const Run bad = run(ctl(), {QStringLiteral("no-such-command")});
    // An unknown command exits with 2, leaves stdout empty and prints the full help on stderr,
    // with as many commands as --help.
    QCOMPARE(bad.code, 2);
    QVERIFY(bad.out.isEmpty());
    QCOMPARE(help_commands(bad.err).size(), commands.size());
}

void TstPackaging::broken_installation_names_the_folder() {
    const QString share = m_root + QStringLiteral("/usr/share/yumbrel");
    // Renames the installed data folder, so the run below finds no data.
    QVERIFY(QDir().rename(share, share + QStringLiteral(".moved")));
    // A second home, so the database made in installed_ctl_on_a_fresh_home cannot satisfy the last
    // check.
    const QString home = m_dir.filePath(QStringLiteral("home2"));
    const Run r = run(
        ctl(), {QStringLiteral("--home"), home, QStringLiteral("next-number"), QStringLiteral("food_m_a")});
    // The folder is put back before any check, because a failing QVERIFY returns at once and would
    // leave the tree broken for the later cases.
    QVERIFY(QDir().rename(share + QStringLiteral(".moved"), share));
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    // The message names the missing folder by its full path under m_root, followed by a space.
    QVERIFY2(r.err.contains(QStringLiteral("找不到程序的数据文件夹 ") + share + QLatin1Char(' ')),
             qPrintable(r.err));
    // Nothing was started or made in the home.
    QVERIFY(!QFileInfo::exists(home + QStringLiteral("/mariadb")));
}

// cmake --install of the build folder into a fresh prefix installs the default components, which
// must leave out yb_service_double. A second install of only the service_double component must add
// it, so the absence check has to run first.
void TstPackaging::install_into_a_prefix() {
    const QString prefix = m_dir.filePath(QStringLiteral("prefix"));
    const QString build = env("YB_BINARY_DIR");
    const Run i =
        run(env("YB_CMAKE"), {QStringLiteral("--install"), build, QStringLiteral("--prefix"), prefix});
    QVERIFY2(i.code == 0, qPrintable(i.out + i.err));
    for (const char* path : {"bin/yumbrel", "bin/yumbrelctl", "share/yumbrel/templates/食谱制作.fw6",
                             "share/man/man1/yumbrelctl.1.gz"})
        QVERIFY2(QFileInfo::exists(prefix + QLatin1Char('/') + QString::fromUtf8(path)), path);
    QVERIFY(!QFileInfo::exists(prefix + QStringLiteral("/bin/yb_service_double")));
    // The service double only when asked for.
    const Run d =
        run(env("YB_CMAKE"), {QStringLiteral("--install"), build, QStringLiteral("--prefix"), prefix,
                              QStringLiteral("--component"), QStringLiteral("service_double")});
    QVERIFY2(d.code == 0, qPrintable(d.out + d.err));
    QVERIFY(QFileInfo::exists(prefix + QStringLiteral("/bin/yb_service_double")));
}

QTEST_GUILESS_MAIN(TstPackaging)
#include "tst_packaging.moc"
