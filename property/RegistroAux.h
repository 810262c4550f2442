#pragma once
// Small helpers the register's forms share for reading their queries.
#include "db/query.h"

#include "rtl/convert.h"
#include "rtl/variant.h"

#include <initializer_list>

namespace registro {

// Appends SQL lines.
template <class L>
void Linhas(L& sql, std::initializer_list<const char*> linhas)
{
    for (const char* l : linhas) sql.Add(l);
}

inline bool EstaEditando(const db::Query& q)
{
    return q.State() == db::DataSetState::Edit || q.State() == db::DataSetState::Insert;
}

inline bool TemRegistro(const db::Query& q) { return q.Active() && q.CurrentRow() >= 0; }

// A value of the current row of q, Null when q has none.
inline rtl::Variant ValorAtual(const db::Query& q, const char* campo)
{
    return TemRegistro(q) ? q.FieldByName(campo).Value() : rtl::Variant();
}

// A numeric value (or a text holding one) equals n; Null never does.
inline bool ValorIgual(const rtl::Variant& v, double n)
{
    if (v.isNull()) return false;
    double d;
    if (v.isNumeric()) return v.toDouble() == n;
    return rtl::TryStrToFloat(v.toString(), d) && d == n;
}

} // namespace registro
