/*
 * Modal dialog that edits one child record. The constructor builds line edits, each found later by
 * its object name, plus combo boxes. It fills them from the given row or from defaults for a new
 * child, and lays them out in two groups. save() finds the edits again through field(), validates
 * them in a fixed order, copies them onto the kept row and writes it with write_child, after which
 * m_row holds the ID that saved_id reports. edit_child loads the list's current child for mode 1,
 * runs the dialog and returns that ID when it was accepted.
 */
#include "child_editor.h"

#include "buttons.h"
#include "clock.h"
#include "dm.h"
#include "ini_file.h"
#include "input_check.h"
#include "prompt.h"
#include "record_grid.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace yb {

namespace {

// A small calendar drawn for the date fields' pick button.
QIcon calendar_icon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x2E, 0x7D, 0x6B));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    // The frame and the top band share a colour; below them, two rows of four squares at x 3, 6, 9
    // and 12 stand for days.
    p.fillRect(1, 2, 14, 4, QColor(0x2E, 0x7D, 0x6B));
    for (int y : {8, 11})
        for (int x : {3, 6, 9, 12})
            p.fillRect(x, y, 2, 2, QColor(0x5A, 0x6B, 0x7B));
    return QIcon(pm);
}

// A date typed as yyyy-MM-dd (and allowed to stay empty), with a calendar to pick from.
void make_date_field(QLineEdit* e) {
    e->setPlaceholderText(QStringLiteral("yyyy-MM-dd"));
    // TrailingPosition places the pick button inside the edit at its right end.
    QAction* pick = e->addAction(calendar_icon(), QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("从日历中选择"));
    QObject::connect(pick, &QAction::triggered, e, [e] {
        // The menu lives on the stack for the length of exec(); the calendar and its action are
        // its children and are destroyed with it.
        QMenu menu(e);
        auto* calendar = new QCalendarWidget(&menu);
        calendar->setGridVisible(true);
        // Opens on the typed date when it parses, otherwise on today from clock().
        calendar->setSelectedDate(parse_child_date(e->text()).value_or(clock().today()));
        auto* holder = new QWidgetAction(&menu);
        holder->setDefaultWidget(calendar);
        menu.addAction(holder);
        // Capturing the menu by reference works because exec() blocks until the menu closes. A
        // click writes the date in the field's text form and closes the menu, which ends exec().
        QObject::connect(calendar, &QCalendarWidget::clicked, &menu, [e, &menu](const QDate& d) {
            e->setText(date_text(d));
            menu.close();
        });
        // Pops up just below the field's left edge.
        menu.exec(e->mapToGlobal(QPoint(0, e->height())));
    });
}

void digits_only(QLineEdit* e, const QString& pattern = QStringLiteral("\\d*")) {
    // The validator is parented to the edit, so it is deleted with it. Both patterns accept empty
    // text, so these fields may stay blank; the weight field passes "[0-9.]*" to allow a decimal
    // point.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
}

QString text_of(const QDate& d) {
    // An invalid date shows as a blank field instead of going through date_text.
    return d.isValid() ? date_text(d) : QString();
}

} // namespace

ChildEditor::ChildEditor(TDM1& dm, const std::optional<ChildRow>& row, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_new(!row) {
    setObjectName(QStringLiteral("child_editor"));
    setWindowTitle(QStringLiteral("儿童信息"));
    // The row is kept whole so its ID, which decides insert or update, carries into save().
    if (row)
        m_row = *row;

    // The object names double as the keys field() uses in save(), so a renamed edit must be
    // renamed there too.
    QLineEdit* bh = add_line(QStringLiteral("BH"));
    digits_only(bh);
    QLineEdit* cname = add_line(QStringLiteral("Cname"));
    m_sex = new QComboBox(this);
    m_sex->setObjectName(QStringLiteral("sex"));
    m_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_class = new QComboBox(this);
    m_class->setObjectName(QStringLiteral("class_name"));
    Sql sql = m_dm.sql();
    // Listed in entry_class_names order, which puts the isfirst class first.
    m_class->addItems(entry_class_names(sql));
    QLineEdit* birth = add_line(QStringLiteral("birth"));
    make_date_field(birth);
    QLineEdit* weight = add_line(QStringLiteral("birthweight"));
    digits_only(weight, QStringLiteral("[0-9.]*"));
    QLineEdit* gest = add_line(QStringLiteral("gest"));
    digits_only(gest);
    m_birthkind = new QComboBox(this);
    m_birthkind->setObjectName(QStringLiteral("birthkind"));
    // birth_kinds and feed_kinds start with an empty entry, so "no choice" can be selected and
    // saved.
    m_birthkind->addItems(birth_kinds());
    m_feed = new QComboBox(this);
    m_feed->setObjectName(QStringLiteral("feed"));
    m_feed->addItems(feed_kinds());
    QLineEdit* entdate = add_line(QStringLiteral("entdate"));
    make_date_field(entdate);
    QLineEdit* leavedate = add_line(QStringLiteral("leavedate"));
    // Leave date gets the placeholder only, with no calendar button.
    leavedate->setPlaceholderText(QStringLiteral("yyyy-MM-dd"));
    QLineEdit* mname = add_line(QStringLiteral("mname"));
    QLineEdit* fname = add_line(QStringLiteral("fname"));
    QLineEdit* mtel = add_line(QStringLiteral("mtel"));
    digits_only(mtel);
    QLineEdit* ftel = add_line(QStringLiteral("ftel"));
    digits_only(ftel);
    QLineEdit* homeaddr = add_line(QStringLiteral("homeaddr"));
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("remark"));
    m_remark->setFixedHeight(64);

    if (row) {
        bh->setText(row->bh);
        bh->setReadOnly(true); // the number names the child everywhere; it is never changed
        bh->setStyleSheet(QStringLiteral("QLineEdit { background: #EEF2F5; color: #5A6B7B; }"));
        cname->setText(row->cname);
        m_sex->setCurrentText(row->sex);
        if (m_class->findText(row->class_name) < 0)
            m_class->addItem(row->class_name); // a class renamed since stays visible
        m_class->setCurrentIndex(m_class->findText(row->class_name));
        birth->setText(text_of(row->birth));
        weight->setText(row->birthweight);
        gest->setText(row->gest);
        // As with the class, a stored value missing from the list is appended first. Without it
        // findText gives -1, the box would show nothing, and save would write empty text.
        if (m_birthkind->findText(row->birthkind) < 0)
            m_birthkind->addItem(row->birthkind);
        m_birthkind->setCurrentIndex(m_birthkind->findText(row->birthkind));
        if (m_feed->findText(row->feed) < 0)
            m_feed->addItem(row->feed);
        m_feed->setCurrentIndex(m_feed->findText(row->feed));
        entdate->setText(text_of(row->entdate));
        leavedate->setText(text_of(row->leavedate));
        mname->setText(row->mname);
        fname->setText(row->fname);
        mtel->setText(row->mtel);
        ftel->setText(row->ftel);
        homeaddr->setText(row->homeaddr);
        m_remark->setPlainText(row->remark);
    } else {
        m_sex->setCurrentIndex(0);
        // Index 0 is the first class in isfirst order.
        m_class->setCurrentIndex(0);
        // The entry date defaults to the one remembered in the config file, or today, which
        // child_entry_date also stores when none was kept.
        entdate->setText(date_text(child_entry_date(IniFile(m_dm.config_path), clock().today())));
    }

    // Two groups: the child, then the family.
    auto* child = new QGroupBox(QStringLiteral("儿童"), this);
    auto* cg = new QGridLayout(child);
    // Puts a right-aligned caption in grid column 2c and the widget in 2c+1, so c = 1 fills
    // columns 2 and 3.
    auto put = [](QGridLayout* g, int r, int c, const QString& caption, QWidget* w, QWidget* parent) {
        g->addWidget(new QLabel(caption, parent), r, c * 2, Qt::AlignRight);
        g->addWidget(w, r, c * 2 + 1);
    };
    put(cg, 0, 0, QStringLiteral("学号"), bh, child);
    put(cg, 0, 1, QStringLiteral("姓名"), cname, child);
    put(cg, 1, 0, QStringLiteral("性别"), m_sex, child);
    put(cg, 1, 1, QStringLiteral("班级"), m_class, child);
    put(cg, 2, 0, QStringLiteral("生日"), birth, child);
    // Weight needs a unit label beside it, so it is laid out by hand in the cells put would use
    // for row 2, c = 1.
    auto* weight_box = new QHBoxLayout;
    weight_box->setContentsMargins(0, 0, 0, 0);
    weight_box->addWidget(weight, 1);
    weight_box->addWidget(new QLabel(QStringLiteral("Kg"), child));
    cg->addWidget(new QLabel(QStringLiteral("出生体重"), child), 2, 2, Qt::AlignRight);
    cg->addLayout(weight_box, 2, 3);
    put(cg, 3, 0, QStringLiteral("孕周"), gest, child);
    put(cg, 3, 1, QStringLiteral("生产方式"), m_birthkind, child);
    put(cg, 4, 0, QStringLiteral("喂养方式"), m_feed, child);
    put(cg, 5, 0, QStringLiteral("入园日期"), entdate, child);
    put(cg, 5, 1, QStringLiteral("出园日期"), leavedate, child);
    // Only the widget columns stretch; caption columns keep their natural width.
    cg->setColumnStretch(1, 1);
    cg->setColumnStretch(3, 1);

    auto* family = new QGroupBox(QStringLiteral("家庭"), this);
    auto* fg = new QGridLayout(family);
    put(fg, 0, 0, QStringLiteral("母亲"), mname, family);
    put(fg, 0, 1, QStringLiteral("父亲"), fname, family);
    put(fg, 1, 0, QStringLiteral("母亲电话"), mtel, family);
    put(fg, 1, 1, QStringLiteral("父亲电话"), ftel, family);
    fg->addWidget(new QLabel(QStringLiteral("住址"), family), 2, 0, Qt::AlignRight);
    // Address and remark span columns 1 to 3 because they are long texts.
    fg->addWidget(homeaddr, 2, 1, 1, 3);
    fg->addWidget(new QLabel(QStringLiteral("备注"), family), 3, 0, Qt::AlignRight | Qt::AlignTop);
    fg->addWidget(m_remark, 3, 1, 1, 3);
    fg->setColumnStretch(1, 1);
    fg->setColumnStretch(3, 1);

    // Save is wired to save(), not accept(), so the dialog closes only when save() succeeds and
    // calls accept().
    QHBoxLayout* buttons = button_row(
        {make_button(this, this, QStringLiteral("保存&S"), QStringLiteral("save"), &ChildEditor::save),
         make_button(this, this, QStringLiteral("取消"), QStringLiteral("cancel"), &QDialog::reject)});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(child);
    layout->addWidget(family);
    layout->addLayout(buttons);
    setMinimumWidth(560);
}

QLineEdit* ChildEditor::add_line(const QString& object_name) {
    // Parented to the dialog at once; the layouts later move it into a group box, which is still a
    // descendant.
    auto* e = new QLineEdit(this);
    e->setObjectName(object_name);
    return e;
}

QLineEdit* ChildEditor::field(const QString& object_name) const {
    // findChild searches all descendants, so edits moved into the group boxes are found; an
    // unknown name gives nullptr.
    return findChild<QLineEdit*>(object_name);
}

void ChildEditor::save() {
    QLineEdit* birth = field(QStringLiteral("birth"));
    QLineEdit* entdate = field(QStringLiteral("entdate"));
    QLineEdit* leavedate = field(QStringLiteral("leavedate"));
    // Checks run number and name first (required, at most 10 and 200), then dates, then the
    // optional family fields; the first failure returns and leaves the dialog open.
    if (!check_input(field(QStringLiteral("BH")), 10, false, QStringLiteral("编号")) ||
        !check_input(field(QStringLiteral("Cname")), 200, false, QStringLiteral("姓名")))
        return;
    const QString dates =
        check_child_dates(birth->text(), entdate->text(), leavedate->text(), clock().today());
    if (!dates.isEmpty()) {
        prompt().message(dates);
        (dates == QStringLiteral("填写出园日期错误") ? leavedate
         : dates == QStringLiteral("入园日期错误")   ? entdate
                                                     : birth)
            ->setFocus();
        return;
    }
    if (!check_input(field(QStringLiteral("mname")), 20, true, QStringLiteral("母亲")) ||
        !check_input(field(QStringLiteral("fname")), 20, true, QStringLiteral("父亲")) ||
        !check_input(field(QStringLiteral("mtel")), 20, true, QStringLiteral("母亲电话")) ||
        !check_input(field(QStringLiteral("ftel")), 20, true, QStringLiteral("父亲电话")) ||
        !check_input(field(QStringLiteral("homeaddr")), 200, true, QStringLiteral("住址")) ||
        !check_input(m_remark, 300, true, QStringLiteral("备注")))
        return;

    // Starting from m_row keeps the ID, so a zero ID inserts and a known one updates.
    ChildRow row = m_row;
    row.bh = field(QStringLiteral("BH"))->text();
    row.cname = field(QStringLiteral("Cname"))->text();
    row.sex = m_sex->currentText();
    row.class_name = m_class->currentText();
    // Blank dates become invalid QDates, which write_child stores as NULL. Birth cannot be blank
    // here because check_child_dates requires it.
    row.birth = parse_child_date(birth->text()).value_or(QDate());
    row.birthweight = field(QStringLiteral("birthweight"))->text();
    row.gest = field(QStringLiteral("gest"))->text();
    row.birthkind = m_birthkind->currentText();
    row.feed = m_feed->currentText();
    row.entdate = parse_child_date(entdate->text()).value_or(QDate());
    row.leavedate = parse_child_date(leavedate->text()).value_or(QDate());
    row.mname = field(QStringLiteral("mname"))->text();
    row.fname = field(QStringLiteral("fname"))->text();
    row.mtel = field(QStringLiteral("mtel"))->text();
    row.ftel = field(QStringLiteral("ftel"))->text();
    row.homeaddr = field(QStringLiteral("homeaddr"))->text();
    row.remark = m_remark->toPlainText();

    Sql sql = m_dm.sql();
    // On insert, write_child puts the new ID into this local row only.
    const SaveResult written = write_child(sql, row);
    if (!written.ok) {
        prompt().message(written.message);
        return;
    }
    // m_row changes only after a successful write, so a failed save leaves the editor on the same
    // child and saved_id at its old value.
    m_row = row;
    // Only a new child's entry date is remembered. A failed config write is logged, and the save
    // still counts.
    if (m_new && !remember_entry_date(IniFile(m_dm.config_path), row.entdate))
        m_dm.write_log(QStringLiteral("无法写入 config.ini: [child] indate"));
    accept();
}

std::optional<int> edit_child(TDM1& dm, int mode, const RecordGrid& list, QWidget* parent) {
    std::optional<ChildRow> row;
    // Any mode other than 1 opens an empty editor for a new child.
    if (mode == 1) {
        if (list.current_row() < 0)
            return std::nullopt;
        Sql sql = dm.sql();
        // The ID comes from the list's current row; a child deleted since then gives nothing.
        row = load_child(sql, list.value(QStringLiteral("ID")).toInt());
        if (!row)
            return std::nullopt;
    }
    ChildEditor editor(dm, row, parent);
    if (editor.exec() != QDialog::Accepted)
        return std::nullopt;
    return editor.saved_id();
}

} // namespace yb
