#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace yb::double_data {

/// How much reference data the double's synchronisation answer carries.
enum class SyncSize {
    small, ///< a few reference-intake rows, region codes, one growth table, 250 foods
    full,  ///< every shipped food, reference-intake row and growth table
};

/// The data tags of a `get_last_code` answer: region codes, reference intakes, growth tables,
/// foods (the shipped rows, as the service writes them: every value a text, NULL as ""), one
/// deletion, one platform template and two fix-up statements, the second failing with its
/// expected error code (1060, a duplicate column) on every database of the program.
QList<std::pair<QString, QString>> sync_tags(SyncSize size);

/// The `paper_modal_list` of a template download: two platform templates.
QString template_list();

} // namespace yb::double_data
