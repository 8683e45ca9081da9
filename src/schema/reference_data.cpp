#include "reference_data.h"

#include "schema.h"

namespace yb {

bool load_reference_data(QSqlDatabase, QString*) {
    return true;
}

bool prepare_database(QSqlDatabase db, QString* error, bool* created) {
    bool fresh = false;
    if (!apply_schema(db, error, &fresh))
        return false;
    if (created)
        *created = fresh;
    return !fresh || load_reference_data(db, error);
}

} // namespace yb
