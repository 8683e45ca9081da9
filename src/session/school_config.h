#pragma once

#include <QSqlRecord>
#include <QString>

#include <array>

namespace yb {

/// The school's meal pattern as the whole process sees it, refreshed with the session settings.
struct Tschool_config {
    QString foodkind;
    QString meal_text; ///< e.g. 早午晚餐-早午点, or 餐-点 when nothing is served
    /// Served (1) or not (0), in the order m0, m1, n0, n1, d1, d0.
    std::array<quint8, 6> flags{};
    QString engstand;

    enum Flag { m0 = 0, m1 = 1, n0 = 2, n1 = 3, d1 = 4, d0 = 5 };
    bool serves(Flag f) const { return flags[f] != 0; }
};

/// The meal text of a row of school_config: main meals then snacks, e.g. 早午晚餐-早午点.
QString meal_text(bool m1, bool n1, bool d1, bool m0, bool n0, bool d0);

/// Fills the record from a row of school_config.
Tschool_config school_config_from(const QSqlRecord& row);

} // namespace yb
