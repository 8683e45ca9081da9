/*
 * Takes pictures of Qt's standard dialogs and menus as the program shows them, plus its about box
 * and one of its own message boxes. Each non-blocking widget goes through keep, which shows,
 * waits, grabs and hides it. The message box is grabbed from a timer because asking blocks.
 */
#include "standard_shots.h"

#include "about_dialog.h"
#include "mainform.h"
#include "prompt.h"
#include "report_preview.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QTimer>

namespace yb {

namespace {

void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void keep(QWidget* w, const QString& dir, const QString& name) {
    w->show();
    pause(300);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    w->hide();
}

} // namespace

void shoot_standard_dialogs(TDM1& dm, Tmainform& window, const QString& dir) {
    {
        // Both printer dialogs use the program's shared printer, so they show its current
        // settings.
        QPrintDialog d(&shared_printer(), &window);
        keep(&d, dir, QStringLiteral("std_print_dialog"));
    }
    {
        QPageSetupDialog d(&shared_printer(), &window);
        keep(&d, dir, QStringLiteral("std_page_setup"));
    }
    {
        QLineEdit e;
        e.setText(QStringLiteral("阳光实验幼儿园"));
        e.show();
        // Qt transfers ownership of this menu to the caller, hence the delete after the picture.
        QMenu* menu = e.createStandardContextMenu();
        keep(menu, dir, QStringLiteral("std_text_menu"));
        delete menu;
    }
    {
        window.show();
        // The first QMenu child under the menu bar; value(0) gives null when there is none, and
        // then no picture is taken.
        QMenu* about = window.menuBar()->findChildren<QMenu*>().value(0);
        if (about)
            keep(about, dir, QStringLiteral("std_about_menu"));
    }
    {
        AboutDialog d(dm, &window);
        keep(&d, dir, QStringLiteral("about_box"));
    }
    {
        // The program's own message box (a short text under a longer title), grabbed while it asks.
        QTimer::singleShot(400, [dir] {
            // The timer is armed before ok_cancel because that call blocks in a modal loop; this
            // callback runs inside it, saves the active modal widget and closes it so the call
            // returns.
            if (QWidget* box = QApplication::activeModalWidget()) {
                box->grab().save(QDir(dir).filePath(QStringLiteral("std_message_box.png")));
                box->close();
            }
        });
        (void)prompt().ok_cancel(QStringLiteral("删除?"), QStringLiteral("确认删除当前的记录"));
    }
}

} // namespace yb
