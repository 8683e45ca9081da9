#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace yb {

class Sql;

/// The date of the last promotion: start_date_a of the first class_info row; nothing when
/// there is none.
std::optional<QDate> last_promotion_date(Sql& sql);
/// That date as shown: yyyy-MM-dd, or "---" when there is none.
QString promotion_date_text(const std::optional<QDate>& last);

/// The once-a-year rule: the refusal shown when the last promotion lies in the calendar year of
/// `today` (and `force` is off); empty when the promotion may run.
QString promotion_refusal(const std::optional<QDate>& last, const QDate& today, bool force);
/// The question asked before the promotion.
QString promotion_question(const std::optional<QDate>& last);

/// The children of one class moved up to its successor.
struct PromotionMove {
    QString from;
    QString to;
    int children = 0;
};

struct PromotionResult {
    enum class Outcome { done, refused, failed };
    Outcome outcome = Outcome::failed;
    QString message;            ///< refused: the refusal; failed: the server's error text
    int graduated = 0;          ///< children moved to the leavers with "毕业离园"
    QList<PromotionMove> moves; ///< every other class in ascending idx, empty ones included
    QDate date;                 ///< the new last promotion date
};

/// The yearly promotion, in one transaction: the children of the graduating classes go to the
/// leavers ("毕业离园", left on `today`), every other child moves exactly one step up, from the
/// class he was in before the promotion to its successor, whatever the classes' numbering; the
/// date is recorded. A successor that is neither "毕业离园" nor an existing class refuses the
/// promotion before anything changes. Any error rolls everything back.
PromotionResult promote_classes(Sql& sql, const QDate& today);

} // namespace yb
