/*
 * Builds the modal growth summary of one examination row. The constructor reads the row from
 * phy_exam_person_full by id and ex_id, works out the child's age in months and the WHO z-scores,
 * and lays out two grids of caption and value labels. Each value label is named after its caption,
 * so field() and the later findChild calls can look it up by that caption. Measurements get a
 * coloured grade and a z-score column, while findings are single coloured values. report() picks
 * the boy or girl template by the stored sex, and open_exam_brief shows a message instead of the
 * dialog when the row is gone.
 */
#include "exam_brief_window.h"

#include "buttons.h"
#include "clock.h"
#include "dm.h"
#include "exam_grades_view.h"
#include "measurement.h"
#include "prompt.h"
#include "report_engine.h"
#include "report_params.h"
#include "report_preview.h"
#include "who_reference.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace yb {

namespace {

// The object name is the caption, which is how field() and the findChild lookups in the
// constructor find this label; being selectable lets the user copy the value.
QLabel* value_label(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// The label reads "Z = " plus the score's text only when z.value is set; otherwise it stays empty.
QString z_text_of(const ZScore& z) {
    return z.value ? QStringLiteral("Z = ") + z.text : QString();
}

} // namespace

Twho_report::Twho_report(TDM1& dm, int id, int ex_id, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_ex_id(ex_id) {
    setObjectName(QStringLiteral("exam_brief"));
    setWindowTitle(QStringLiteral("体格发育简评"));
    // The default resolves the template file to its full path before printing; tests overwrite
    // this member after construction.
    print = [](const QString& file, const QString& params) {
        printreport(report_template_path(file), params);
    };

    Sql sql = m_dm.sql();
    QSqlQuery q = sql.query(QStringLiteral("select * from phy_exam_person_full where id=:A and ex_Id=:B"),
                            {{QStringLiteral("A"), id}, {QStringLiteral("B"), ex_id}});
    QSqlRecord r;
    // With a failed query or no row, r stays an empty record: every text() below gives an empty
    // string, the dates are invalid and m_loaded stays false, but the dialog is still built.
    if (sql.ok() && q.next()) {
        r = q.record();
        m_loaded = true;
    }
    auto text = [&r](const char* f) { return r.value(QLatin1String(f)).toString(); };
    m_ch_id = text("ch_id");
    m_sex = text("ch_sex");
    const QDate birth = r.value(QStringLiteral("ch_birth")).toDate();
    const QDate sdate = r.value(QStringLiteral("sdate")).toDate();
    // -1 marks an unknown age when either date is missing, and the age label then stays empty.
    const int months = birth.isValid() && sdate.isValid() ? months_of_age(birth, sdate) : -1;
    const ZScores z = who_zscores(sql, m_sex, birth, sdate, text("H"), text("W"));

    auto* child = new QGroupBox(QStringLiteral("儿童"), this);
    auto* cg = new QGridLayout(child);
    auto* body = new QGroupBox(QStringLiteral("体格发育"), this);
    auto* bg = new QGridLayout(body);
    bg->setHorizontalSpacing(16);
    bg->setVerticalSpacing(8);
    // Puts a right-aligned "caption：" in column col and the value label named after the caption in
    // col + 1, and returns both so callers can colour or hide them.
    auto put = [](QGridLayout* g, int row, int col, const QString& caption, const QString& value) {
        auto* c = new QLabel(caption + QStringLiteral("："), g->parentWidget());
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLabel* v = value_label(g->parentWidget(), caption);
        v->setText(value);
        g->addWidget(c, row, col);
        g->addWidget(v, row, col + 1);
        return std::pair{c, v};
    };
    put(cg, 0, 0, QStringLiteral("儿童姓名"), text("ch_name"));
    put(cg, 0, 2, QStringLiteral("性别"), m_sex);
    put(cg, 1, 0, QStringLiteral("出生日期"), birth.isValid() ? date_text(birth) : QString());
    // For example, 50 months shows as 4岁2月, and 8 months as 0岁8月.
    put(cg, 1, 2, QStringLiteral("体检年龄"),
        months < 0 ? QString()
                   : QString::number(months / 12) + QStringLiteral("岁") + QString::number(months % 12) +
                         QStringLiteral("月"));
    cg->setColumnStretch(1, 1);
    cg->setColumnStretch(3, 1);

    // A measurement with its grade and WHO z-score.
    int row = 0;
    // Each measured row fills four columns: the caption, the value, the grade read from field
    // `grade` and coloured by grade_colour, and the z-score text. It advances row so that the next
    // row goes below it.
    auto measured = [&](const QString& caption, const QString& value, const char* grade, const QString& z) {
        auto [c, v] = put(bg, row, 0, caption, value);
        QLabel* g = value_label(body, caption + QStringLiteral("评价"));
        const QString grade_text = text(grade);
        g->setText(QStringLiteral("评价：") + grade_text);
        QPalette p = g->palette();
        p.setColor(QPalette::WindowText, grade_colour(grade_text));
        g->setPalette(p);
        QLabel* zl = value_label(body, caption + QStringLiteral("Z"));
        zl->setText(z);
        zl->setStyleSheet(QStringLiteral("color: #4A5A6A;"));
        bg->addWidget(g, row, 2);
        bg->addWidget(zl, row, 3);
        ++row;
        return std::array<QLabel*, 4>{c, v, g, zl};
    };
    auto plain = [&](const QString& caption, const char* f) {
        auto [c, v] = put(bg, row, 0, caption, text(f));
        QPalette p = v->palette();
        p.setColor(QPalette::WindowText, grade_colour(text(f)));
        v->setPalette(p);
        ++row;
    };
    // A unit is appended only when a value exists, so a missing measurement shows an empty label.
    measured(QStringLiteral("身高"), text("H").isEmpty() ? QString() : text("H") + QStringLiteral("cm"),
             "H_res", z_text_of(z.haz));
    measured(QStringLiteral("体重"), text("W").isEmpty() ? QString() : text("W") + QStringLiteral(" kg"),
             "W_res", z_text_of(z.waz));
    const auto head =
        measured(QStringLiteral("头围"), text("T").isEmpty() ? QString() : text("T") + QStringLiteral(" cm"),
                 "T_res", QString());
    // The stored month count M wins, and the computed age is used only when M is null. Above 36
    // months the whole head-circumference row is hidden; for example, M = 40 hides its caption,
    // value, grade and Z.
    const int shown_months =
        r.value(QStringLiteral("M")).isNull() ? months : r.value(QStringLiteral("M")).toInt();
    if (shown_months > 36)
        for (QLabel* l : head)
            l->hide();
    plain(QStringLiteral("肥胖"), "F_res");
    // The BMI z-score goes into the z column of the row plain() has just added (row - 1), and is
    // then found again by its object name to set its text.
    bg->addWidget(value_label(body, QStringLiteral("BMI Z")), row - 1, 3);
    findChild<QLabel*>(QStringLiteral("BMI Z"))
        ->setText(z.baz.value ? QStringLiteral("BMI Z = ") + z.baz.text : QString());
    plain(QStringLiteral("均衡"), "hw_res");
    // Same pattern as BMI: the weight-for-height z-score shares the 均衡 row.
    bg->addWidget(value_label(body, QStringLiteral("均衡Z")), row - 1, 3);
    findChild<QLabel*>(QStringLiteral("均衡Z"))->setText(z_text_of(z.whz));
    plain(QStringLiteral("生长迟缓"), "a_h_low");
    plain(QStringLiteral("体重低下"), "w_w_low");
    plain(QStringLiteral("视力评价"), "e_e_low");
    plain(QStringLiteral("听力评价"), "e_hear");
    plain(QStringLiteral("总体评价"), "res");
    plain(QStringLiteral("备注"), "memo");
    // put() gave the memo label its caption as its name; wrapping lets long notes fit the
    // fixed-width dialog.
    findChild<QLabel*>(QStringLiteral("备注"))->setWordWrap(true);
    bg->setColumnStretch(3, 1);

    QPushButton* report_b =
        make_button(this, this, QStringLiteral("报告&R"), QStringLiteral("report"), &Twho_report::report);
    QPushButton* close =
        make_button(this, this, QStringLiteral("关闭&C"), QStringLiteral("close"), &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(child);
    layout->addWidget(body, 1);
    layout->addLayout(button_row({report_b, close}));
    resize(560, 560);
}

QLabel* Twho_report::field(const QString& caption) const {
    return findChild<QLabel*>(caption);
}

void Twho_report::report() {
    // Any sex other than 男, including the empty one of a missing row, gets the girl template.
    const QString file = m_sex == QStringLiteral("男") ? QStringLiteral("发育评价报告汇总_BOY.fw6")
                                                       : QStringLiteral("发育评价报告汇总_GIRL.fw6");
    print(file, make_report_params(
                    {{QStringLiteral("sid"), m_ch_id}, {QStringLiteral("desid"), QString::number(m_ex_id)}}));
}

void open_exam_brief(TDM1& dm, int id, int ex_id, QWidget* parent) {
    // The dialog is built before the check because the row is loaded in its constructor.
    Twho_report w(dm, id, ex_id, parent);
    if (!w.loaded()) {
        prompt().message(QStringLiteral("该儿童的体检记录已不存在"));
        return;
    }
    w.exec();
}

} // namespace yb
