/*
 * A group box that shows one child's growth results, one bold coloured label per result field,
 * with WHO z-score labels beside the four rows that have them. The labels are named "grade_" +
 * field and "z_" + key, and set_grades() and set_zscores() find them again by those names, so
 * their lists must use the same strings as k_lines. set_head_open() greys out the head
 * circumference row.
 */
#include "exam_grades_view.h"

#include <QGridLayout>
#include <QLabel>

namespace yb {

namespace {

// One row of the view: its caption, the result field it shows and its optional z-score key.
struct Line {
    const char* caption;
    const char* field;
    const char* z; // WHO z-score shown beside it, or nullptr
};
// The rows appear in this order, top to bottom.
const Line k_lines[] = {
    {"身高", "H_res", "haz"},         {"体重", "W_res", "waz"},         {"头围", "T_res", nullptr},
    {"肥胖", "F_res", "baz"},         {"贫血", "a_hem_res", nullptr},   {"身高体重比例", "hw_res", "whz"},
    {"生长迟缓", "a_h_low", nullptr}, {"体重低下", "w_w_low", nullptr}, {"视力评价", "e_e_low", nullptr},
};

// For example, "haz" gives "HAZ " before the score.
QString z_caption(const QString& key) {
    return key.toUpper() + QStringLiteral(" ");
}

QString z_meaning(const QString& key) {
    if (key == QLatin1String("waz"))
        return QStringLiteral("年龄别体重 Z 评分 (WHO)");
    if (key == QLatin1String("haz"))
        return QStringLiteral("年龄别身高 Z 评分 (WHO)");
    if (key == QLatin1String("whz"))
        return QStringLiteral("身高别体重 Z 评分 (WHO)");
    // Any other key, baz included, gets the BMI text.
    return QStringLiteral("年龄别BMI Z 评分 (WHO)");
}

} // namespace

// Exact text match: severe results are red and mild ones orange. Anything else, an empty result
// included, is green.
QColor grade_colour(const QString& r) {
    static const QStringList red{
        QStringLiteral("下下"),     QStringLiteral("上上"),     QStringLiteral("是"),
        QStringLiteral("重度消瘦"), QStringLiteral("中度消瘦"), QStringLiteral("中度肥胖"),
        QStringLiteral("重度肥胖"), QStringLiteral("中度"),     QStringLiteral("重度"),
        QStringLiteral("异常"),     QStringLiteral("填写错误")};
    static const QStringList orange{QStringLiteral("下"),   QStringLiteral("中下"),
                                    QStringLiteral("上"),   QStringLiteral("轻度消瘦"),
                                    QStringLiteral("超重"), QStringLiteral("轻度肥胖"),
                                    QStringLiteral("轻度"), QStringLiteral("超出范围")};
    if (red.contains(r))
        return QColor(0xC0, 0x39, 0x2B);
    if (orange.contains(r))
        return QColor(0xCA, 0x6F, 0x1E);
    return QColor(0x1E, 0x6B, 0x4F);
}

ExamGradesView::ExamGradesView(const QString& title, QWidget* parent)
    : QGroupBox(title, parent) {
    auto* g = new QGridLayout(this);
    g->setHorizontalSpacing(14);
    g->setVerticalSpacing(7);
    int row = 0;
    for (const Line& l : k_lines) {
        auto* caption = new QLabel(QString::fromUtf8(l.caption) + QStringLiteral("："), this);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* value = new QLabel(this);
        value->setObjectName(QStringLiteral("grade_") + QLatin1String(l.field));
        value->setMinimumWidth(80);
        QFont f = value->font();
        f.setBold(true);
        value->setFont(f);
        g->addWidget(caption, row, 0);
        g->addWidget(value, row, 1);
        if (l.z) {
            auto* z = new QLabel(this);
            const QString key = QLatin1String(l.z);
            z->setObjectName(QStringLiteral("z_") + key);
            z->setStyleSheet(QStringLiteral("color: #4A5A6A;"));
            z->setToolTip(z_meaning(key));
            g->addWidget(z, row, 2);
        }
        // Kept so that set_head_open() can grey out the caption as well as the value.
        if (QLatin1String(l.field) == QLatin1String("T_res"))
            m_head_caption = caption;
        ++row;
    }
    g->setColumnStretch(2, 1);
}

QLabel* ExamGradesView::grade(const QString& field) const {
    return findChild<QLabel*>(QStringLiteral("grade_") + field);
}

QLabel* ExamGradesView::zscore(const QString& key) const {
    return findChild<QLabel*>(QStringLiteral("z_") + key);
}

void ExamGradesView::set_grades(const GrowthGrades& g) {
    // grade() returns null for a field missing from k_lines, and the loop dereferences it.
    const QList<std::pair<const char*, QString>> values{
        {"H_res", g.H_res},     {"W_res", g.W_res},         {"T_res", g.T_res},
        {"F_res", g.F_res},     {"a_hem_res", g.a_hem_res}, {"hw_res", g.hw_res},
        {"a_h_low", g.a_h_low}, {"w_w_low", g.w_w_low},     {"e_e_low", g.e_e_low}};
    for (const auto& [field, value] : values) {
        QLabel* l = grade(QLatin1String(field));
        l->setText(value);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, grade_colour(value));
        l->setPalette(p);
    }
}

void ExamGradesView::set_zscores(const ZScores& z) {
    const QList<std::pair<const char*, const ZScore*>> scores{
        {"waz", &z.waz}, {"haz", &z.haz}, {"whz", &z.whz}, {"baz", &z.baz}};
    for (const auto& [key, score] : scores) {
        QLabel* l = zscore(QLatin1String(key));
        const QString k = QLatin1String(key);
        // A score without a value shows a dash, and its tooltip gains the reason.
        l->setText(z_caption(k) + (score->value ? score->text : QStringLiteral("—")));
        l->setToolTip(z_meaning(k) + (score->value ? QString() : QStringLiteral("：") + score->reason));
    }
}

void ExamGradesView::set_head_open(bool open) {
    m_head_caption->setEnabled(open);
    grade(QStringLiteral("T_res"))->setEnabled(open);
}

} // namespace yb
