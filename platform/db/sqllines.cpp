/*
 * Passes edits of the SQL lines to the owning query, if any.
 */
#include "db/sqllines.h"
#include "db/query.h"

namespace db {

void SQLLines::changed()
{
    if (owner_) owner_->sqlChanged();
}

} // namespace db
