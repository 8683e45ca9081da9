/*
 * Two modal dialogs built on the headcount functions. HeadcountEntry loads one date's counts and
 * shows fields for the school kind's ages. It re-totals them on every edit and, on confirm, calls
 * save_headcount with the date it was opened with. HeadcountList shows headcount_list_statement in
 * a RecordGrid. In manage mode, add, modify and remove go through the edit callback, then
 * recompute or delete that date's school standard and reload the grid.
 */
#include "headcount_windows.h"

#include "clock.h"
#include "date_edit.h"
#include "dm.h"
#include "number_delegate.h"
#include "prompt.h"
#include "record_grid.h"
#include "school_standard.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace yb {

namespace {

// Turns a grid cell's date into date_text form, the text the headcount functions take as a date.
QString date_of(const QVariant& v) {
    return date_text(v.toDate());
}

QLabel* header(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("font-weight: bold; color: #33475B;"));
    return l;
}

} // namespace

// ---------------------------------------------------------------------------------------- entry

HeadcountEntry::HeadcountEntry(TDM1& dm, const QString& date, bool read_only, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_opened(date)
    , m_read_only(read_only) {
    setObjectName(QStringLiteral("headcount_entry"));
    setWindowTitle(m_dm.school_kind + QStringLiteral(" 人数登记表 "));

    Sql sql = m_dm.sql();
    bool found = false;
    const Headcount stored = load_headcount(sql, date, &found);
    // When the date has rows, the edit shows that date and is locked, so the save keeps opened and
    // saved dates equal and replaces in place. With no rows it starts at today and stays editable
    // unless read-only.
    m_date = make_date_edit(this, found ? parse_date(date) : clock().today());
    m_date->setObjectName(QStringLiteral("sdate"));
    m_date->setEnabled(!found && !read_only);

    // One validator is shared by all 36 fields: up to six digits, with empty text allowed.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), this);
    // Fields for all 18 ages are created, filled and hidden; the layout below shows only the
    // school kind's ages. counts() still reads every field, hidden ones included.
    for (int age = 1; age <= 18; ++age) {
        for (auto* fields : {&m_boys, &m_girls}) {
            auto* e = new QLineEdit(this);
            e->setValidator(digits);
            e->setAlignment(Qt::AlignRight);
            e->setFixedWidth(72);
            e->setEnabled(!read_only);
            e->hide();
            (*fields)[age] = e;
            // textChanged fires during the setText calls below, before m_totals exists. That is
            // why update_totals returns early while m_totals is null.
            connect(e, &QLineEdit::textChanged, this, &HeadcountEntry::update_totals);
        }
        m_boys[age]->setObjectName(QStringLiteral("m%1").arg(age));
        m_girls[age]->setObjectName(QStringLiteral("f%1").arg(age));
        m_boys[age]->setText(QString::number(stored[age].boys));
        m_girls[age]->setText(QString::number(stored[age].girls));
    }

    // The school kind's ages, in one block or, for the longer school range, two side by side.
    const AgeRange range = recorded_ages(m_dm.school_kind);
    auto* blocks = new QHBoxLayout;
    const int count = range.last - range.first + 1;
    // A kindergarten's 1–7 gives count 7 and one block. A primary school's 6–18 gives count 13 and
    // (13+1)/2 = 7 per block: ages 6–12 and 13–18 side by side.
    const int per_block = count > 7 ? (count + 1) / 2 : count;
    QGridLayout* grid = nullptr;
    for (int age = range.first; age <= range.last; ++age) {
        const int at = age - range.first;
        // Each block starts a new grid with its own header row. A sunken line goes before every
        // block after the first.
        if (at % per_block == 0) {
            if (grid) {
                auto* line = new QFrame(this);
                line->setFrameShape(QFrame::VLine);
                line->setFrameShadow(QFrame::Sunken);
                blocks->addWidget(line);
            }
            grid = new QGridLayout;
            grid->setHorizontalSpacing(10);
            QLabel* age_header = header(QStringLiteral("年龄"), this);
            age_header->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(age_header, 0, 0);
            grid->addWidget(header(QStringLiteral("男"), this), 0, 1);
            grid->addWidget(header(QStringLiteral("女"), this), 0, 2);
            blocks->addLayout(grid);
        }
        // Row 0 holds the headers, so the block's first age goes in row 1.
        const int row = at % per_block + 1;
        auto* label = new QLabel(QStringLiteral("%1岁").arg(age), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(m_boys[age], row, 1);
        grid->addWidget(m_girls[age], row, 2);
        m_boys[age]->show();
        m_girls[age]->show();
    }
    // The stretch row under the last age keeps a shorter second block packed at the top.
    if (grid)
        grid->setRowStretch(per_block + 1, 1);

    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("totals"));
    m_totals->setStyleSheet(QStringLiteral("color: #33475B;"));
    m_confirm = new QPushButton(read_only ? QStringLiteral("关闭") : QStringLiteral("确定"), this);
    m_confirm->setObjectName(QStringLiteral("ok"));
    m_confirm->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // Read-only mode leaves a single "关闭" button.
    m_cancel->setVisible(!read_only);
    connect(m_confirm, &QPushButton::clicked, this, &HeadcountEntry::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("录入日期"), this));
    top->addWidget(m_date);
    top->addStretch(1);
    auto* counts = new QFrame(this);
    counts->setObjectName(QStringLiteral("counts"));
    counts->setFrameShape(QFrame::StyledPanel);
    counts->setLayout(blocks);
    auto* totals = new QHBoxLayout;
    totals->addStretch(1);
    totals->addWidget(m_totals);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_confirm);
    bottom->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(counts);
    layout->addLayout(totals);
    layout->addSpacing(4);
    layout->addLayout(bottom);
    // Read-only counts stay legible rather than greyed out.
    setStyleSheet(QStringLiteral("QLineEdit:disabled { color: #1E2A36; background: #F2F5F8; }"));
    setMinimumWidth(340);
    // Sets the first totals now that m_totals exists.
    update_totals();
}

Headcount HeadcountEntry::counts() const {
    Headcount h{};
    for (int age = 1; age <= 18; ++age)
        h[age] = {m_boys[age]->text().toInt(), m_girls[age]->text().toInt()}; // empty counts 0
    return h;
}

void HeadcountEntry::update_totals() {
    if (!m_totals)
        return;
    // Only the recorded ages are summed, so hidden fields never affect the totals.
    const AgeRange range = recorded_ages(m_dm.school_kind);
    const Headcount h = counts();
    int boys = 0, girls = 0;
    for (int age = range.first; age <= range.last; ++age) {
        boys += h[age].boys;
        girls += h[age].girls;
    }
    m_totals->setText(QStringLiteral("合计: 男 %1 人, 女 %2 人").arg(boys).arg(girls));
}

// Read-only just closes. A failed save shows the message and rejects, so edit_headcount returns
// nothing and the list does no after_save.
void HeadcountEntry::confirm() {
    if (m_read_only) {
        accept();
        return;
    }
    const QString date = date_text(m_date->date());
    Sql sql = m_dm.sql();
    const SaveResult r = save_headcount(sql, m_dm.school_kind, m_opened, date, counts());
    if (!r.ok) {
        prompt().message(r.message);
        reject();
        return;
    }
    // m_saved_date is set only after a successful save; saved_date() stays empty otherwise.
    m_saved_date = date;
    accept();
}

// Returns nothing on cancel or on a failed save, since both end in reject.
std::optional<QString> edit_headcount(TDM1& dm, const QString& date, QWidget* parent) {
    HeadcountEntry w(dm, date, false, parent);
    if (w.exec() != QDialog::Accepted)
        return std::nullopt;
    return w.saved_date();
}

void show_headcount(TDM1& dm, const QString& date, QWidget* parent) {
    HeadcountEntry w(dm, date, true, parent);
    w.exec();
}

// ---------------------------------------------------------------------------------------- list

HeadcountList::HeadcountList(TDM1& dm, Mode mode, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("headcount_list"));
    const bool manage = mode == Mode::Manage;
    setWindowTitle(manage ? QStringLiteral("儿童性别年龄分布") + m_dm.school_kind : m_dm.school_kind);
    // The default goes through edit_headcount with this list as parent.
    edit = [this](const QString& date) { return edit_headcount(m_dm, date, this); };

    // Every age column is 53 wide; those outside the school kind's range are hidden.
    const AgeRange shown = recorded_ages(m_dm.school_kind);
    QList<GridColumn> columns{{QStringLiteral("sdate"), QStringLiteral("录入日期"), 96}};
    // Makes 36 columns, m1..m18 then f1..f18, whose names match the aliases of
    // headcount_list_statement.
    for (const auto& [prefix, sex] : {std::pair{"m", "男"}, std::pair{"f", "女"}})
        for (int age = 1; age <= 18; ++age)
            columns.append({QLatin1String(prefix) + QString::number(age),
                            QStringLiteral("%1岁").arg(age) + QString::fromUtf8(sex),
                            shown.contains(age) ? 53 : 0});
    m_grid = new RecordGrid(this);
    m_grid->setObjectName(QStringLiteral("headcounts"));
    m_grid->set_columns(columns);
    m_grid->setItemDelegate(new NumberDelegate(m_grid));
    // Only manage mode opens the editor on row activation; view mode also hides the three editing
    // buttons.
    if (manage)
        connect(m_grid, &RecordGrid::row_activated, this, &HeadcountList::modify);

    auto* buttons = new QHBoxLayout;
    auto add_button = [&](const QString& text, const char* name, void (HeadcountList::*slot)(),
                          bool visible) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setVisible(visible);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    add_button(QStringLiteral("新增&N"), "add", &HeadcountList::add, manage);
    add_button(QStringLiteral("修改&E"), "modify", &HeadcountList::modify, manage);
    add_button(QStringLiteral("删除&D"), "delete", &HeadcountList::remove, manage);
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("关闭&C"), this);
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    // Wide enough for the date and every age column of the longer school range.
    resize(qMax(760, 96 + 2 * (shown.last - shown.first + 1) * 53 + 60), 460);

    Sql sql = m_dm.sql();
    (void)m_grid->load(sql, headcount_list_statement()); // logged
}

QString HeadcountList::current_date() const {
    return date_of(m_grid->value(QStringLiteral("sdate")));
}

// The school standard of the saved date is recomputed with dm's default_dris. An error is shown,
// but the grid still reloads. The old row index is selected again (0 when nothing was selected),
// not necessarily the saved date's row.
void HeadcountList::after_save(const QString& date, int row) {
    Sql sql = m_dm.sql();
    if (!compute_school_standard(sql, date, m_dm.default_dris))
        prompt().message(QStringLiteral("发生错误: ") + sql.error());
    if (m_grid->reload(sql))
        m_grid->select_row(qMax(0, row));
}

void HeadcountList::add() {
    // The row is taken before the editor opens so the position can be restored afterwards.
    const int row = m_grid->current_row();
    const std::optional<QString> date = edit(k_new_headcount);
    if (date)
        after_save(*date, row);
}

void HeadcountList::modify() {
    const int row = m_grid->current_row();
    // With no row selected there is nothing to edit.
    if (row < 0)
        return;
    const std::optional<QString> date = edit(current_date());
    if (date)
        after_save(*date, row);
}

void HeadcountList::remove() {
    const int row = m_grid->current_row();
    if (row < 0)
        return;
    const QString date = current_date();
    if (!prompt().ok_cancel(QStringLiteral("真的确认删除吗  \r日期:") + date +
                                QStringLiteral("  人数纪录么？"),
                            QStringLiteral("警告"), PromptIcon::Warning))
        return;
    Sql sql = m_dm.sql();
    if (!delete_headcount(sql, date)) {
        prompt().message(QStringLiteral("发生错误: ") + sql.error());
        return;
    }
    // After reload the old index is clamped to the new last row.
    if (m_grid->reload(sql))
        m_grid->select_row(qMin(row, m_grid->row_count() - 1));
    // The date's school standard is deleted only after its headcount rows are gone.
    if (!delete_school_standard(sql, date))
        prompt().message(QStringLiteral("发生错误: ") + sql.error());
}

void open_headcount_list(TDM1& dm, HeadcountList::Mode mode, QWidget* parent) {
    HeadcountList w(dm, mode, parent);
    w.exec();
}

} // namespace yb
