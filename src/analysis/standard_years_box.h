#pragma once

#include "school_standard.h"
#include "sql.h"

#include <QComboBox>

namespace yb {

/// Fills `list` with the reference-intake editions, ascending, and selects the first one.
inline void list_standard_years(QComboBox* list, Sql& sql) {
    list->clear();
    list->addItems(list_standard_years(sql));
    if (list->count() > 0)
        list->setCurrentIndex(0);
}

} // namespace yb
