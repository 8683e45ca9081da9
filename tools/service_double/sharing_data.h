#pragma once

#include <QString>

namespace yb {

// What the double's platform library holds: the canned lists of get_food_list and getlist_info.

/// A dozen platform dishes (SID, CNAME, PYM, CATNAME, DETIAL) as a JSON array text.
QString platform_foods_json();
/// The platform's dish categories (ID, CNAME) as a JSON array text.
QString platform_categories_json();
/// The school's published templates as `getlist_info` lists them.
QString published_templates_json();

} // namespace yb
