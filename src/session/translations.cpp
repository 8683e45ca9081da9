/*
 * Sets the default locale to Chinese (China) and installs the first Qt translation catalogue,
 * qtbase before qt, that loads from Qt's translations folder.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace yb {

void use_chinese() {
    const QLocale china(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(china);
    auto* app = QCoreApplication::instance();
    // Without an application object the locale is still set, but no translator is installed.
    if (!app)
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase", "qt"}) {
        auto* t = new QTranslator(app);
        if (t->load(china, QLatin1String(name), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(t);
            break; // qt_zh_CN only bundles qtbase and its neighbours
        }
        delete t;
    }
}

} // namespace yb
