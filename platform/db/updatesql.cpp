/*
 * Writes one changed row with the statement stored for the asked kind: bind values are collected
 * first, then the translation is run and its row count checked.
 */
#include "db/updatesql.h"
#include "db/connection.h"
#include "db/errors.h"
#include "db/sqltranslate.h"
#include "db/statement.h"

#include "rtl/strings.h"

namespace db {

void UpdateSQL::apply(Kind k, Connection& c, const std::function<rtl::Variant(const std::string& name)>& value)
{
    // Holding the shared pointer keeps the translation alive through the run; tr and shown refer
    // into it.
    const std::shared_ptr<const sql::Translation> kept = c.translation(sql_[int(k)].Text());
    const sql::Translation& tr = *kept;
    if (tr.kind == sql::StatementKind::Empty) return;
    std::vector<rtl::Variant> values;
    values.reserve(tr.params.size());
    // Hidden names get a null placeholder so that values stays aligned with tr.params; runSql
    // takes theirs from the connection.
    for (const std::string& p : tr.params) values.push_back(detail::isHidden(p) ? rtl::Variant() : value(p));
    const std::string& shown = tr.shown;
    int changed = detail::runTranslated(
        c, tr, [&](size_t i) { return values[i]; }, [&](size_t, const rtl::Variant&) {}, shown);
    // A block is exempt, as its count is a sum over several statements.
    if (tr.kind == sql::StatementKind::Command && changed != 1)
        throw EDatabaseError(changed == 0 ? "Update failed: the record was not found"
                                          : "Update failed: more than one record was changed",
                             shown);
}

} // namespace db
