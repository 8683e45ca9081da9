/*
 * Builds the pages of the school settings window: basic information, meal pattern, account and a
 * term page that only shows a notice. The pages look their line edits up by object name; load
 * fills them from a SchoolSettings or from the session, and save gathers them into the structures
 * of the settings and user functions, calls those and shows the returned message through prompt().
 * With a configured service the basic page runs the service exchange on a thread of its own and
 * writes locally only after the reply is accepted; its destructor waits for that thread. The meal
 * page keeps a live, coloured total of the checked rates and zeroes the rate of a meal that is
 * unchecked.
 */
#include "settings_pages.h"

#include "decimal_text.h"
#include "dm.h"
#include "input_check.h"
#include "prompt.h"
#include "service_client.h"
#include "standard_years_box.h"
#include "users.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QThread>
#include <QVBoxLayout>

namespace yb {

namespace {

QLabel* caption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QPushButton* save_button(QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("保存"), parent);
    b->setObjectName(QStringLiteral("save"));
    b->setMinimumWidth(110);
    return b;
}

// A row with the page's save button at the right.
QHBoxLayout* button_row(QPushButton* b) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(b);
    return row;
}

// Phone numbers: digits only.
void digits_only(QLineEdit* e) {
    // The validator is a child of the edit and goes with it; "*" lets an empty field pass, so
    // emptiness is left to the save's checks.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
}

// Percentages: digits and one point, at most the two decimals the columns keep (a third
// decimal would be dropped on saving after the sum was checked with it).
void percent_only(QLineEdit* e) {
    // "12.5" and "100" are accepted, "12.345" is not; up to six integer digits pass here, so the
    // range of the energy standard is checked on saving.
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}(\\.[0-9]{0,2})?")), e));
}

} // namespace

// ---------------------------------------------------------------------------------------- basic

BasicInfoPage::BasicInfoPage(TDM1& dm, std::shared_ptr<ServiceClient> service, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_service(std::move(service)) {
    // Object names are how field() and findChild locate the widgets later, so they must stay
    // unique within the page.
    setObjectName(QStringLiteral("basic_page"));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("school_kind"));
    m_kind->addItems({k_kindergarten, k_primary_school});

    auto* school = new QGroupBox(QStringLiteral("学校"), this);
    auto* sg = new QGridLayout(school);
    sg->setColumnStretch(1, 1);
    sg->setColumnStretch(3, 1);
    sg->setColumnStretch(5, 1);
    // With the maker's service the name and the doctor are the service's (shown, not edited
    // here); a school working on its own names itself.
    const bool standalone = !m_service || !m_service->configured();
    // add_field parents the edit to the page, which is what lets field() find it by name later.
    QLineEdit* name = add_field(QStringLiteral("school_name"));
    name->setEnabled(standalone);
    sg->addWidget(caption(QStringLiteral("学校名称"), school), 0, 0);
    sg->addWidget(name, 0, 1, 1, 3);
    sg->addWidget(caption(QStringLiteral("学校类型"), school), 0, 4);
    sg->addWidget(m_kind, 0, 5);
    sg->addWidget(caption(QStringLiteral("市"), school), 1, 0);
    sg->addWidget(add_field(QStringLiteral("city")), 1, 1);
    sg->addWidget(caption(QStringLiteral("区(县）"), school), 1, 2);
    sg->addWidget(add_field(QStringLiteral("area")), 1, 3);
    sg->addWidget(caption(QStringLiteral("街道 (乡镇)"), school), 1, 4);
    sg->addWidget(add_field(QStringLiteral("street")), 1, 5);
    sg->addWidget(caption(QStringLiteral("学校地址"), school), 2, 0);
    sg->addWidget(add_field(QStringLiteral("school_addr")), 2, 1, 1, 5);

    auto* people = new QGroupBox(QStringLiteral("负责人与保健医生"), this);
    auto* pg = new QGridLayout(people);
    pg->setColumnStretch(1, 1);
    pg->setColumnStretch(3, 1);
    pg->setColumnStretch(5, 1);
    pg->addWidget(caption(QStringLiteral("负责人"), people), 0, 0);
    pg->addWidget(add_field(QStringLiteral("man")), 0, 1);
    pg->addWidget(caption(QStringLiteral("座机"), people), 0, 2);
    pg->addWidget(add_field(QStringLiteral("man_tel")), 0, 3);
    pg->addWidget(caption(QStringLiteral("手机"), people), 0, 4);
    pg->addWidget(add_field(QStringLiteral("man_mob")), 0, 5);
    QLineEdit* doctor = add_field(QStringLiteral("doctor"));
    doctor->setEnabled(standalone);
    pg->addWidget(caption(QStringLiteral("保健医生"), people), 1, 0);
    pg->addWidget(doctor, 1, 1);
    pg->addWidget(caption(QStringLiteral("医生手机"), people), 1, 2);
    pg->addWidget(add_field(QStringLiteral("doctor_mob")), 1, 3);
    // Runs after all edits exist, because field() returns null for a name not yet created.
    for (const char* phone : {"man_tel", "man_mob", "doctor_mob"})
        digits_only(field(QLatin1String(phone)));

    auto* note =
        new QLabel(standalone ? QStringLiteral("未设置服务平台：学校基本信息保存在本机。")
                              : QStringLiteral("保存时学校基本信息将同步到服务平台，网络不通时不能保存。"),
                   this);
    note->setObjectName(QStringLiteral("note"));
    note->setStyleSheet(QStringLiteral("color: #5A6B7B;"));
    auto* save = save_button(this);
    connect(save, &QPushButton::clicked, this, &BasicInfoPage::save);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(school);
    layout->addWidget(people);
    layout->addWidget(note);
    layout->addStretch(1);
    layout->addLayout(button_row(save));
}

BasicInfoPage::~BasicInfoPage() {
    // A window closed during the exchange waits for it (at most its time-outs) rather than
    // leaving a thread behind that writes into a page that is gone.
    if (m_exchange) {
        m_exchange->wait();
        delete m_exchange;
    }
}

QLineEdit* BasicInfoPage::add_field(const QString& object_name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(object_name);
    return e;
}

// findChild searches all descendants and returns nullptr for an unknown name; the callers
// dereference the result without a check.
QLineEdit* BasicInfoPage::field(const QString& object_name) const {
    return findChild<QLineEdit*>(object_name);
}

void BasicInfoPage::load(const SchoolSettings& s) {
    const SchoolBasicData& b = s.basic;
    field(QStringLiteral("school_name"))->setText(b.school_name);
    field(QStringLiteral("city"))->setText(b.city);
    field(QStringLiteral("area"))->setText(b.area);
    field(QStringLiteral("street"))->setText(b.street);
    field(QStringLiteral("school_addr"))->setText(b.school_addr);
    field(QStringLiteral("doctor"))->setText(b.doctor);
    field(QStringLiteral("doctor_mob"))->setText(b.doctor_mob);
    field(QStringLiteral("man"))->setText(b.man);
    field(QStringLiteral("man_tel"))->setText(b.man_tel);
    field(QStringLiteral("man_mob"))->setText(b.man_mob);
    // A kind not in the list (findText gives -1) falls back to the first item, the kindergarten.
    m_kind->setCurrentIndex(qMax(0, m_kind->findText(b.school_kind)));
}

void BasicInfoPage::save() {
    // The fields in the order of basic_data_checks().
    static const char* const checked[] = {"school_name", "city",    "area",   "school_addr", "man",
                                          "man_mob",     "man_tel", "doctor", "doctor_mob"};
    const auto& checks = basic_data_checks();
    // All nine fields are checked here, the disabled name and doctor included; the first failing
    // field stops the save.
    for (size_t i = 0; i < checks.size(); ++i)
        if (!check_input(field(QLatin1String(checked[i])), checks[i].max_length, false, checks[i].caption))
            return;
    SchoolBasicData d;
    d.school_name = field(QStringLiteral("school_name"))->text();
    d.city = field(QStringLiteral("city"))->text();
    d.area = field(QStringLiteral("area"))->text();
    d.street = field(QStringLiteral("street"))->text();
    d.school_addr = field(QStringLiteral("school_addr"))->text();
    d.doctor = field(QStringLiteral("doctor"))->text();
    d.doctor_mob = field(QStringLiteral("doctor_mob"))->text();
    d.man = field(QStringLiteral("man"))->text();
    d.man_tel = field(QStringLiteral("man_tel"))->text();
    d.man_mob = field(QStringLiteral("man_mob"))->text();
    d.school_kind = m_kind->currentText();
    if (!m_service || !m_service->configured()) {
        // Without a service the write runs at once on this thread and its message is shown.
        prompt().message(write_basic_data(m_dm, d, false).message);
        return;
    }
    // The service may take its time (two exchanges of up to 6 s each): the exchange runs on a
    // thread of its own while the window stays painted, with a busy cursor and the page disabled.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Shared so that the worker writes and the finished handler reads one object that outlives
    // both of them.
    auto reply = std::make_shared<ServiceReply>();
    // Everything the worker needs is captured by value: the client pointer, the identity taken
    // from dm here on the page's thread, and a copy of the data; the worker touches no widget and
    // no dm.
    QThread* exchange = m_exchange =
        QThread::create([reply, client = m_service, id = ServiceIdentity::from(m_dm), d] {
            *reply = send_basic_data(*client, id, d);
        });
    // The page is the context object and lives on another thread than the worker, so the handler
    // runs queued on the page's thread, where writing to dm and showing the prompt happen.
    connect(exchange, &QThread::finished, this, [this, exchange, reply, d] {
        exchange->deleteLater();
        QApplication::restoreOverrideCursor();
        setEnabled(true);
        // Written locally only when the service accepted; otherwise the service's own message is
        // shown and nothing is stored.
        prompt().message(reply->ok() ? write_basic_data(m_dm, d, true).message : reply->message);
        // Emitted whatever the outcome, and only on the service path; the standalone path above
        // emits nothing.
        emit saved();
    });
    // Started only after the connection, so finished cannot be emitted before anyone listens.
    exchange->start();
}

// ---------------------------------------------------------------------------------------- meals

MealPatternPage::MealPatternPage(TDM1& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("meal_page"));
    auto* meals = new QGroupBox(QStringLiteral("就餐及能量比例"), this);
    auto* mg = new QGridLayout(meals);
    mg->setHorizontalSpacing(12);
    for (int i = 0; i < 6; ++i) {
        const MealSlotInfo& slot = meal_slots()[i];
        m_boxes[i] = new QCheckBox(slot.caption, meals);
        m_boxes[i]->setObjectName(slot.code);
        m_rates[i] = new QLineEdit(meals);
        m_rates[i]->setObjectName(slot.rate);
        m_rates[i]->setMaximumWidth(90);
        m_rates[i]->setAlignment(Qt::AlignRight);
        percent_only(m_rates[i]);
        // Main meals in the left column, their snacks beside them.
        const int row = i / 2;
        const int col = (i % 2) * 3;
        mg->addWidget(m_boxes[i], row, col);
        mg->addWidget(m_rates[i], row, col + 1);
        mg->addWidget(new QLabel(QStringLiteral("%"), meals), row, col + 2);
        // Connected before update_total below, so on a toggle meal_toggled runs first; its setText
        // then also fires textChanged, which recomputes the total.
        connect(m_boxes[i], &QCheckBox::toggled, this, [this, i](bool on) { meal_toggled(i, on); });
    }
    m_total = new QLabel(meals);
    m_total->setObjectName(QStringLiteral("rate_total"));
    mg->addWidget(m_total, 3, 0, 1, 6);
    mg->setColumnStretch(2, 1);
    mg->setColumnStretch(5, 1);
    for (int i = 0; i < 6; ++i) {
        connect(m_rates[i], &QLineEdit::textChanged, this, &MealPatternPage::update_total);
        connect(m_boxes[i], &QCheckBox::toggled, this, &MealPatternPage::update_total);
    }

    auto* standard = new QGroupBox(QStringLiteral("营养标准"), this);
    auto* sg = new QGridLayout(standard);
    m_edition = new QComboBox(standard);
    m_edition->setObjectName(QStringLiteral("default_dris"));
    m_edition->setMinimumWidth(110);
    m_engstand = new QLineEdit(standard);
    m_engstand->setObjectName(QStringLiteral("engstand"));
    m_engstand->setMaximumWidth(90);
    m_engstand->setAlignment(Qt::AlignRight);
    percent_only(m_engstand);
    sg->addWidget(caption(QStringLiteral("DRIs标准"), standard), 0, 0);
    sg->addWidget(m_edition, 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("版"), standard), 0, 2);
    sg->addWidget(caption(QStringLiteral("能量标准"), standard), 1, 0);
    sg->addWidget(m_engstand, 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("% (学校提供的膳食占全天推荐摄入量的比例)"), standard), 1, 2);
    sg->setColumnStretch(2, 1);

    m_foodkind = new QLabel(this);
    m_foodkind->setObjectName(QStringLiteral("foodkind"));
    m_foodkind->setStyleSheet(QStringLiteral("font-weight: bold; color: #1F5F8B;"));
    auto* kind_row = new QHBoxLayout;
    kind_row->addWidget(new QLabel(QStringLiteral("就餐类型:"), this));
    kind_row->addWidget(m_foodkind);
    kind_row->addStretch(1);

    auto* save = save_button(this);
    connect(save, &QPushButton::clicked, this, &MealPatternPage::save);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(meals);
    layout->addWidget(standard);
    layout->addLayout(kind_row);
    layout->addStretch(1);
    layout->addLayout(button_row(save));
}

// Unreadable rates count 0, as in meal_rates_total_100, so the label shows the same sum the save
// will check; green only at exactly 100.
void MealPatternPage::update_total() {
    DecimalText sum;
    for (int i = 0; i < 6; ++i)
        if (m_boxes[i]->isChecked())
            sum = sum + DecimalText::parse(m_rates[i]->text()).value_or(DecimalText());
    const bool whole = sum == DecimalText::from_int(100);
    m_total->setText(QStringLiteral("勾选项合计: ") + sum.shortest() + QStringLiteral(" %"));
    m_total->setStyleSheet(whole ? QStringLiteral("color: #2E7D4F;") : QStringLiteral("color: #B03A2E;"));
}

void MealPatternPage::meal_toggled(int slot, bool checked) {
    if (!checked)
        m_rates[slot]->setText(QStringLiteral("0"));
    m_rates[slot]->setEnabled(checked);
}

void MealPatternPage::load(const SchoolSettings& s) {
    for (int i = 0; i < 6; ++i) {
        // Blocking the box keeps meal_toggled from running on setChecked, which would overwrite a
        // loaded rate with "0"; the enabled state is set by hand instead, and the final
        // update_total covers the blocked toggle signals.
        const QSignalBlocker block(m_boxes[i]);
        m_boxes[i]->setChecked(s.meals.served[i]);
        m_rates[i]->setText(s.meals.rates[i]);
        m_rates[i]->setEnabled(s.meals.served[i]);
    }
    m_engstand->setText(s.meals.engstand);
    // Kept for save, which falls back to it when the database lists no edition.
    m_loaded_edition = s.meals.default_dris;
    Sql sql = m_dm.sql();
    list_standard_years(m_edition, sql);
    // An edition that is not listed leaves the combo on whatever item list_standard_years left
    // current.
    const int at = m_edition->findText(QString::number(s.meals.default_dris));
    if (at >= 0)
        m_edition->setCurrentIndex(at);
    m_foodkind->setText(s.foodkind);
    update_total();
}

void MealPatternPage::save() {
    MealPattern p;
    for (int i = 0; i < 6; ++i) {
        p.served[i] = m_boxes[i]->isChecked();
        p.rates[i] = m_rates[i]->text();
    }
    p.engstand = m_engstand->text();
    // Without any edition in the database the one the school had stays.
    p.default_dris = m_edition->count() > 0 ? m_edition->currentText().toInt() : m_loaded_edition;
    const MealSaveResult r = save_meal_pattern(m_dm, p);
    // The returned rates are shown even after a refusal, so the zeroes of unserved meals appear in
    // the fields.
    for (int i = 0; i < 6; ++i)
        m_rates[i]->setText(r.saved.rates[i]);
    // The foodkind label changes only when the save succeeded.
    if (r.ok)
        m_foodkind->setText(r.foodkind);
    prompt().message(r.message);
}

// ---------------------------------------------------------------------------------------- account

AccountPage::AccountPage(TDM1& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("account_page"));
    m_old_user = new QLabel(this);
    m_old_user->setObjectName(QStringLiteral("old_user_name"));
    m_old_login = new QLabel(this);
    m_old_login->setObjectName(QStringLiteral("old_login_name"));
    // Makes a named edit on the page; the masked ones are the three password fields.
    auto edit = [this](const char* name, bool masked) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };

    auto* names = new QGroupBox(QStringLiteral("用户与账号"), this);
    auto* ng = new QGridLayout(names);
    ng->addWidget(caption(QStringLiteral("旧用户名称"), names), 0, 0);
    ng->addWidget(m_old_user, 0, 1);
    ng->addWidget(caption(QStringLiteral("新用户名称"), names), 0, 2);
    ng->addWidget(edit("new_user_name", false), 0, 3);
    ng->addWidget(caption(QStringLiteral("旧账号名称"), names), 1, 0);
    ng->addWidget(m_old_login, 1, 1);
    ng->addWidget(caption(QStringLiteral("新账号名称"), names), 1, 2);
    ng->addWidget(edit("new_login_name", false), 1, 3);
    auto* hint = new QLabel(QStringLiteral("新用户名称,新账号名称 如不更改,留空即可."), names);
    hint->setStyleSheet(QStringLiteral("color: #5A6B7B;"));
    ng->addWidget(hint, 2, 1, 1, 3);
    ng->setColumnStretch(1, 1);
    ng->setColumnStretch(3, 2);

    auto* secret = new QGroupBox(QStringLiteral("密码与密码提示问题"), this);
    auto* sg = new QGridLayout(secret);
    sg->addWidget(caption(QStringLiteral("旧密码"), secret), 0, 0);
    sg->addWidget(edit("old_password", true), 0, 1);
    sg->addWidget(caption(QStringLiteral("新密码"), secret), 1, 0);
    sg->addWidget(edit("new_password", true), 1, 1);
    sg->addWidget(caption(QStringLiteral("确认新密码"), secret), 2, 0);
    sg->addWidget(edit("new_password_again", true), 2, 1);
    sg->addWidget(caption(QStringLiteral("忘记密码问题"), secret), 3, 0);
    sg->addWidget(edit("question", false), 3, 1);
    sg->addWidget(caption(QStringLiteral("答案"), secret), 4, 0);
    sg->addWidget(edit("answer", false), 4, 1);
    sg->setColumnStretch(1, 1);

    auto* save = save_button(this);
    connect(save, &QPushButton::clicked, this, &AccountPage::save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(names);
    layout->addWidget(secret);
    layout->addStretch(1);
    layout->addLayout(button_row(save));
}

QLineEdit* AccountPage::field(const QString& object_name) const {
    return findChild<QLineEdit*>(object_name);
}

void AccountPage::load() {
    m_old_user->setText(m_dm.user_name);
    m_old_login->setText(m_dm.login_name);
    // The current question is shown for editing; the answer field is cleared rather than filled.
    field(QStringLiteral("question"))->setText(current_question(m_dm));
    field(QStringLiteral("answer"))->clear();
}

void AccountPage::save() {
    AccountChange c;
    c.new_user_name = field(QStringLiteral("new_user_name"))->text();
    c.new_login_name = field(QStringLiteral("new_login_name"))->text();
    c.old_password = field(QStringLiteral("old_password"))->text();
    c.new_password = field(QStringLiteral("new_password"))->text();
    c.new_password_again = field(QStringLiteral("new_password_again"))->text();
    c.question = field(QStringLiteral("question"))->text();
    c.answer = field(QStringLiteral("answer"))->text();
    // The raw texts go unchecked to change_account, which does the validation and returns the text
    // shown to the user.
    prompt().message(change_account(m_dm, c));
}

// ---------------------------------------------------------------------------------------- term

TermPage::TermPage(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("term_page"));
    // The term page holds only this notice; it has no load or save.
    auto* text = new QLabel(QStringLiteral("学期设置（学年的班级升级与学期日期）将与儿童管理功能一同提供。\n"
                                           "目前请在“班级设置”中维护班级。"),
                            this);
    text->setObjectName(QStringLiteral("term_note"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #5A6B7B; font-size: 11pt;"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(text);
    layout->addStretch(2);
}

} // namespace yb
