/*
 * Builds the "关于" window from the session: the program name as a larger bold coloured title, the
 * version, the user unit's id and name, a support note and a default close button. The values are
 * read once, when the dialog is constructed, and nothing in it is editable.
 */
#include "about_dialog.h"

#include "dm.h"
#include "yb_version.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace yb {

AboutDialog::AboutDialog(const TDM1& dm, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("关于"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 20);
    layout->setSpacing(8);

    auto* title = new QLabel(QStringLiteral(YB_PROGRAM_NAME), this);
    QFont f = title->font();
    // The title is 8 points larger than the label's default font, e.g. 9 pt becomes 17 pt.
    f.setPointSizeF(f.pointSizeF() + 8);
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: #2E7D6B;"));
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Ver ") + dm.program_version, this));
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("使用单位编号:") + dm.unit_id, this));
    layout->addWidget(new QLabel(QStringLiteral("使用单位名称:") + dm.school_name, this));
    layout->addSpacing(8);
    auto* support =
        new QLabel(QStringLiteral("技术支持：Yumbrel 开发组\n支持邮箱：support@yumbrel.invalid"), this);
    support->setStyleSheet(QStringLiteral("color: #555555;"));
    layout->addWidget(support);
    layout->addSpacing(8);
    auto* close = new QPushButton(QStringLiteral("关闭&C"), this);
    close->setObjectName(QStringLiteral("close"));
    // As the default button it takes Enter, and the "&C" in its caption adds Alt+C; both accept
    // the dialog.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    setMinimumWidth(380);
}

} // namespace yb
