#pragma once

// What the dining window suites share: editing a cell of an entry grid's rows as a user does,
// finding a row, and the refusals of the attendance and the leftovers.
#include "dining_rows_model.h"

#include <QString>

namespace yb::test {

inline const QString k_absence = QStringLiteral(" 缺勤人数不能小于0 或者大于 在校学生总数 !");
inline const QString k_leftover = QStringLiteral("剩余量 错误!!  剩余量 不能 大于总量 或者 小于 0");

inline bool edit(DiningRowsModel* m, int row, const QString& field, const QString& value) {
    return m->setData(m->index(row, m->column_of(field)), value);
}

inline int row_of(DiningRowsModel* m, const QString& field, const QString& value) {
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->record(r).value(field).toString() == value)
            return r;
    return -1;
}

} // namespace yb::test
