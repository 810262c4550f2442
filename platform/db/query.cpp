#include "db/query.h"
#include "db/database.h"
#include "db/errors.h"
#include "db/statement.h"
#include "db/updatesql.h"
#include "db/values.h"

#include "rtl/convert.h"
#include "rtl/strings.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

namespace db {

using detail::Cell;

const char* FieldTypeName(FieldType t)
{
    switch (t) {
    case FieldType::Unknown:
        return "Unknown";
    case FieldType::String:
        return "String";
    case FieldType::Integer:
        return "Integer";
    case FieldType::Float:
        return "Float";
    case FieldType::DateTime:
        return "DateTime";
    case FieldType::Blob:
        return "Blob";
    case FieldType::Memo:
        return "Memo";
    }
    return "Unknown";
}

namespace {

constexpr int InitialFetch = 64; // about a screenful: enough to show the first rows
constexpr int FetchBatch = 256;

std::string upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Declared column types as the Oracle driver maps them (numbers are floating point
// unless declared integer).
FieldType typeFromDecl(const char* decl, int& size)
{
    size = 0;
    if (!decl || !*decl) return FieldType::Unknown;
    std::string d = upper(decl);
    if (auto p = d.find('('); p != std::string::npos) size = std::atoi(d.c_str() + p + 1);
    auto has = [&](const char* w) { return d.find(w) != std::string::npos; };
    if (has("INT")) return FieldType::Integer;
    if (d.rfind("DATE", 0) == 0 || has("TIMESTAMP") || has("DATETIME")) return FieldType::DateTime;
    if (has("BLOB") || has("RAW") || has("BFILE")) return FieldType::Blob;
    if (has("CLOB") || d == "LONG") return FieldType::Memo;
    if (has("CHAR") || has("TEXT")) return FieldType::String;
    if (has("NUMBER") || has("NUMERIC") || has("DECIMAL") || has("REAL") || has("FLOA") || has("DOUB"))
        return FieldType::Float;
    return FieldType::String;
}

bool looksLikeIsoDateTime(std::string_view s)
{
    if (s.size() != 19) return false;
    static const char pattern[] = "dddd-dd-dd dd:dd:dd";
    for (size_t i = 0; i < 19; ++i) {
        if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != pattern[i]) return false;
    }
    return true;
}

[[noreturn]] void notNumber(std::string_view s, const char* what)
{
    throw rtl::EConvertError("'" + std::string(s) + "' is not a valid " + what);
}

// Numbers the database returns as text are written with a dot.
double textToDouble(std::string_view s)
{
    std::string t(s);
    char* end = nullptr;
    errno = 0;
    double d = std::strtod(t.c_str(), &end);
    while (end && *end == ' ') ++end;
    if (t.empty() || !end || *end) notNumber(s, "floating point value");
    return d;
}

double cellDouble(const Cell& c)
{
    switch (c.kind) {
    case Cell::Null:
        return 0.0;
    case Cell::Int:
        return double(c.i);
    case Cell::Real:
        return c.d;
    default:
        return textToDouble(c.bytes());
    }
}

rtl::TDateTime cellDateTime(const Cell& c)
{
    switch (c.kind) {
    case Cell::Null:
        return 0.0;
    case Cell::Int:
        return double(c.i);
    case Cell::Real:
        return c.d;
    default: {
        rtl::TDateTime t;
        if (detail::parseIsoDateTime(c.bytes(), t)) return t;
        std::string s(c.bytes());
        if (rtl::TryIsoToDateTime(s, t) || rtl::TryStrToDateTime(s, t)) return t;
        throw rtl::EConvertError("'" + s + "' is not a valid date and time");
    }
    }
}

rtl::Variant cellValue(const Cell& c, FieldType t)
{
    if (c.kind == Cell::Null) return {};
    switch (t) {
    case FieldType::Integer:
        if (c.kind == Cell::Int) return rtl::Variant(c.i);
        return rtl::Variant(int64_t(std::nearbyint(cellDouble(c))));
    case FieldType::Float:
        return rtl::Variant(cellDouble(c));
    case FieldType::DateTime:
        return rtl::Variant::DateTime(cellDateTime(c));
    case FieldType::Blob:
        return rtl::Variant::Blob(
            std::string(c.kind == Cell::Text || c.kind == Cell::Blob ? c.bytes() : std::string_view()));
    default:
        switch (c.kind) {
        case Cell::Int:
            return rtl::Variant(c.i);
        case Cell::Real:
            return rtl::Variant(c.d);
        default:
            return rtl::Variant(std::string(c.bytes()));
        }
    }
}

std::string cellString(const Cell& c, FieldType t)
{
    if (c.kind == Cell::Null) return {};
    switch (t) {
    case FieldType::Integer:
        return rtl::IntToStr(c.kind == Cell::Int ? c.i : int64_t(std::nearbyint(cellDouble(c))));
    case FieldType::Float:
        return rtl::FloatToStr(cellDouble(c));
    case FieldType::DateTime:
        return rtl::DateTimeToStr(cellDateTime(c));
    default:
        switch (c.kind) {
        case Cell::Int:
            return rtl::IntToStr(c.i);
        case Cell::Real:
            return rtl::FloatToStr(c.d);
        default:
            return std::string(c.bytes());
        }
    }
}

std::string cellDisplay(const Field& f, const Cell& c)
{
    if (c.kind == Cell::Null) return {};
    if (!f.DisplayFormat().empty()) {
        if (f.DataType() == FieldType::Float || f.DataType() == FieldType::Integer)
            return rtl::FormatFloat(f.DisplayFormat(), cellDouble(c));
        if (f.DataType() == FieldType::DateTime) return rtl::FormatDateTime(f.DisplayFormat(), cellDateTime(c));
    }
    return cellString(c, f.DataType());
}

FieldType typeOfVariant(const rtl::Variant& v)
{
    switch (v.type()) {
    case rtl::Variant::Type::Bool:
    case rtl::Variant::Type::Int:
        return FieldType::Integer;
    case rtl::Variant::Type::Double:
        return FieldType::Float;
    case rtl::Variant::Type::String:
        return FieldType::String;
    case rtl::Variant::Type::DateTime:
        return FieldType::DateTime;
    case rtl::Variant::Type::Blob:
        return FieldType::Blob;
    default:
        return FieldType::Unknown;
    }
}

rtl::Variant convertTo(FieldType t, const rtl::Variant& v)
{
    if (v.isNull()) return {};
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
        return rtl::Variant(v.toString());
    case FieldType::Integer:
        return rtl::Variant(v.toInt64());
    case FieldType::Float:
        return rtl::Variant(v.toDouble());
    case FieldType::DateTime: {
        if (v.type() == rtl::Variant::Type::String) {
            rtl::TDateTime d;
            if (rtl::TryIsoToDateTime(v.stringValue(), d)) return rtl::Variant::DateTime(d);
        }
        return rtl::Variant::DateTime(v.toDateTime());
    }
    case FieldType::Blob:
        return rtl::Variant::Blob(v.blob());
    default:
        return v;
    }
}

} // namespace

// ---------------------------------------------------------------- Field

bool Field::IsNull() const
{
    const Cell* c = cell();
    return !c || c->kind == Cell::Null;
}

std::string Field::AsString() const
{
    const Cell* c = cell();
    return c ? cellString(*c, type_) : std::string();
}

double Field::AsFloat() const
{
    const Cell* c = cell();
    if (!c) return 0.0;
    if (type_ == FieldType::String || type_ == FieldType::Memo) {
        if (c->kind == Cell::Text) {
            std::string s(c->bytes());
            return rtl::StrToFloat(s);
        }
    }
    if (type_ == FieldType::DateTime) return cellDateTime(*c);
    return cellDouble(*c);
}

int64_t Field::AsInteger() const
{
    const Cell* c = cell();
    if (!c || c->kind == Cell::Null) return 0;
    if (c->kind == Cell::Int) return c->i;
    if (c->kind == Cell::Real) return int64_t(std::nearbyint(c->d));
    if (type_ == FieldType::String || type_ == FieldType::Memo) return rtl::StrToInt64(std::string(c->bytes()));
    return int64_t(std::nearbyint(type_ == FieldType::DateTime ? cellDateTime(*c) : cellDouble(*c)));
}

rtl::TDateTime Field::AsDateTime() const
{
    const Cell* c = cell();
    return c ? cellDateTime(*c) : 0.0;
}

std::string Field::AsBlob() const
{
    const Cell* c = cell();
    if (!c || c->kind == Cell::Null) return {};
    if (c->kind == Cell::Text || c->kind == Cell::Blob) return std::string(c->bytes());
    return cellString(*c, type_);
}

rtl::Variant Field::Value() const
{
    const Cell* c = cell();
    return c ? cellValue(*c, type_) : rtl::Variant();
}

rtl::Variant Field::OldValue() const
{
    if (index_ < 0 || !ds_->Active() || ds_->cur_ < 0) return {};
    return ds_->oldValueOf(ds_->cur_, index_);
}

void Field::setDisplayFormat(const std::string& v)
{
    if (v == displayFormat_) return;
    displayFormat_ = v;
    presentationChanged();
}

void Field::setEditMask(const std::string& v)
{
    if (v == editMask_) return;
    editMask_ = v;
    presentationChanged();
}

void Field::presentationChanged()
{
    if (index_ >= 0 && ds_->Active()) ds_->notify(DataSetEvent::Reset);
}

std::string Field::DisplayText() const
{
    const Cell* c = cell();
    return c ? cellDisplay(*this, *c) : std::string();
}

Cell& Field::editCell()
{
    if (index_ < 0 || !ds_->Active()) throw EDatabaseError("Field '" + name_ + "' is not part of an open dataset");
    if (ds_->state_ != DataSetState::Edit && ds_->state_ != DataSetState::Insert)
        throw EDatabaseError("Dataset not in edit or insert mode (field '" + name_ + "')");
    if (readOnly_) throw EDatabaseError("Field '" + name_ + "' cannot be modified");
    return ds_->store_.at(ds_->editBlock_, index_);
}

void Field::assigned()
{
    ds_->modified_ = true;
    if (IsBlob()) modified_ = ds_->blobTouched_ = true;
    ds_->notify(DataSetEvent::FieldChanged, ds_->cur_, 0, index_);
}

void Field::setAsString(const std::string& v)
{
    Cell& c = editCell();
    switch (type_) {
    case FieldType::Float:
        if (rtl::Trim(v).empty()) c.kind = Cell::Null;
        else c.d = rtl::StrToFloat(v), c.kind = Cell::Real;
        break;
    case FieldType::Integer:
        if (rtl::Trim(v).empty()) c.kind = Cell::Null;
        else c.i = rtl::StrToInt64(v), c.kind = Cell::Int;
        break;
    case FieldType::DateTime:
        if (rtl::Trim(v).empty()) c.kind = Cell::Null;
        else c.d = rtl::StrToDateTime(v), c.kind = Cell::Real;
        break;
    case FieldType::Blob:
        if (v.empty()) c.kind = Cell::Null;
        else ds_->store_.setBytes(c, v, Cell::Blob);
        break;
    default:
        if (v.empty()) c.kind = Cell::Null; // Oracle keeps an empty text as null
        else ds_->store_.setBytes(c, v, Cell::Text);
        break;
    }
    assigned();
}

void Field::setAsFloat(double v)
{
    switch (type_) {
    case FieldType::Blob:
        throw EDatabaseError("Field '" + name_ + "' cannot take a number");
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Unknown:
        setAsString(rtl::FloatToStr(v));
        return;
    default:
        break;
    }
    Cell& c = editCell();
    if (type_ == FieldType::Integer) c.i = int64_t(std::nearbyint(v)), c.kind = Cell::Int;
    else c.d = v, c.kind = Cell::Real;
    assigned();
}

void Field::setAsInteger(int64_t v)
{
    switch (type_) {
    case FieldType::Blob:
        throw EDatabaseError("Field '" + name_ + "' cannot take a number");
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Unknown:
        setAsString(rtl::IntToStr(v));
        return;
    default:
        break;
    }
    Cell& c = editCell();
    if (type_ == FieldType::Integer) c.i = v, c.kind = Cell::Int;
    else c.d = double(v), c.kind = Cell::Real;
    assigned();
}

void Field::setAsDateTime(rtl::TDateTime v)
{
    switch (type_) {
    case FieldType::Blob:
        throw EDatabaseError("Field '" + name_ + "' cannot take a date");
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Unknown:
        setAsString(rtl::DateTimeToStr(v));
        return;
    default:
        break;
    }
    Cell& c = editCell();
    if (type_ == FieldType::Integer) c.i = int64_t(std::nearbyint(v)), c.kind = Cell::Int;
    else c.d = v, c.kind = Cell::Real;
    assigned();
}

void Field::setAsBlob(const std::string& bytes)
{
    if (type_ != FieldType::Blob && type_ != FieldType::Memo && type_ != FieldType::String) return setAsString(bytes);
    Cell& c = editCell();
    if (bytes.empty()) c.kind = Cell::Null;
    else ds_->store_.setBytes(c, bytes, type_ == FieldType::Blob ? Cell::Blob : Cell::Text);
    assigned();
}

void Field::setValue(const rtl::Variant& v)
{
    using T = rtl::Variant::Type;
    switch (v.type()) {
    case T::Null:
        Clear();
        break;
    case T::Bool:
        setAsInteger(v.toBool() ? 1 : 0);
        break;
    case T::Int:
        setAsInteger(v.intValue());
        break;
    case T::Double:
        setAsFloat(v.doubleValue());
        break;
    case T::String:
        setAsString(v.stringValue());
        break;
    case T::DateTime:
        setAsDateTime(v.toDateTime());
        break;
    case T::Blob:
        setAsBlob(v.blob());
        break;
    }
}

void Field::Clear()
{
    Cell& c = editCell();
    c.kind = Cell::Null;
    assigned();
}

// ---------------------------------------------------------------- Param, Params

void Param::setValue(const rtl::Variant& v)
{
    if (!v.isNull()) type_ = typeOfVariant(v);
    value_ = v;
    bound_ = true;
}

rtl::Variant Param::boundValue() const { return convertTo(type_, value_); }

void Param::assignResult(const rtl::Variant& v)
{
    if (type_ == FieldType::Unknown) return setValue(v);
    value_ = convertTo(type_, v);
    bound_ = true;
}

Param* Params::FindParam(const std::string& name) const
{
    for (const auto& p : items_)
        if (rtl::SameText(p->name_, name)) return p.get();
    return nullptr;
}

Param& Params::ParamByName(const std::string& name) const
{
    if (Param* p = FindParam(name)) return *p;
    throw EDatabaseError("Parameter '" + name + "' not found");
}

void Params::rebuild(const std::vector<std::string>& names)
{
    std::vector<std::unique_ptr<Param>> next;
    for (const std::string& n : names) {
        auto it = std::find_if(items_.begin(), items_.end(), [&](auto& p) { return p && rtl::SameText(p->name_, n); });
        if (it != items_.end()) {
            next.push_back(std::move(*it));
        } else {
            next.emplace_back(new Param(n));
        }
    }
    items_ = std::move(next);
}

// ---------------------------------------------------------------- SQLLines

void SQLLines::changed()
{
    if (owner_) owner_->sqlChanged();
}

// ---------------------------------------------------------------- Query

Query::Query() { sql_.owner_ = this; }

Query::Query(const std::string& databaseName) : Query() { dbName_ = databaseName; }

Query::~Query()
{
    notify(DataSetEvent::Destroying);
    observers_.clear();
    closeQuietly();
    stmt_.reset();
    if (db_) db_->detachDataSet(this);
}

void Query::setDatabaseName(const std::string& name)
{
    if (name == dbName_) return;
    Close();
    Unprepare();
    if (db_) db_->detachDataSet(this);
    db_ = nullptr;
    dbName_ = name;
}

Database& Query::resolveDatabase()
{
    if (!db_ || !rtl::SameText(db_->DatabaseName(), dbName_)) {
        Database* d = Database::find(dbName_);
        if (!d) throw EDatabaseError("Database '" + dbName_ + "' not found");
        if (db_ && db_ != d) {
            db_->detachDataSet(this);
            stmt_.reset();
            prepared_ = false;
        }
        db_ = d;
        d->attachDataSet(this);
    }
    return *db_;
}

Connection& Query::connection() { return resolveDatabase().connection(); }

Params& Query::Parameters()
{
    if (paramsDirty_) {
        params_.rebuild(sql::paramNames(sql_.Text()));
        paramsDirty_ = false;
    }
    return params_;
}

void Query::sqlChanged()
{
    Close();
    Unprepare();
    paramsDirty_ = true;
}

std::string Query::shownSql() const { return sql::redact(rtl::TrimRight(sql_.Text())); }

void Query::Prepare() { prepareStatement(); }

bool Query::Prepared() const { return prepared_; }

void Query::Unprepare()
{
    Close();
    stmt_.reset();
    prepared_ = false;
    preparedConn_ = nullptr;
}

void Query::prepareStatement()
{
    Connection& c = connection();
    const std::string text = sql_.Text();
    if (prepared_ && preparedConn_ == &c && preparedText_ == text) return;
    stmt_.reset();
    prepared_ = false;
    tr_ = sql::translate(text, detail::routineLookup(c));
    if (tr_.kind == sql::StatementKind::Query || tr_.kind == sql::StatementKind::Command) {
        auto st = std::make_unique<detail::Statement>();
        st->prepare(c, tr_.sql, shownSql());
        stmt_ = std::move(st);
    }
    Parameters();
    preparedText_ = text;
    preparedConn_ = &c;
    prepared_ = true;
}

rtl::Variant Query::paramValue(size_t index)
{
    const std::string& name = tr_.params.at(index);
    Param& p = Parameters().ParamByName(name);
    if (!p.Bound()) throw EDatabaseError("No value for parameter '" + name + "'", shownSql());
    return p.boundValue();
}

void Query::bindParams()
{
    stmt_->reset();
    int n = stmt_->paramCount();
    for (int i = 1; i <= n && size_t(i) <= tr_.params.size(); ++i) stmt_->bind(i, paramValue(size_t(i - 1)));
}

void Query::Open()
{
    if (Active()) return;
    prepareStatement();
    if (tr_.kind != sql::StatementKind::Query)
        throw EDatabaseError("The statement does not return a result set", shownSql());
    bindParams();
    sqlite3_stmt* st = stmt_->get();
    const int ncols = sqlite3_column_count(st);
    clearRows();
    store_.reset(ncols);
    cursorOpen_ = true;
    try {
        fetch(InitialFetch);
        buildFields();
    } catch (...) {
        finishCursor();
        clearRows();
        throw;
    }
    if (cursorOpen_) preparedConn_->registerCursor(this);
    state_ = DataSetState::Browse;
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    modified_ = false;
    notify(DataSetEvent::Opened);
    if (AfterOpen) AfterOpen(*this);
    if (!rows_.empty() && Active()) afterScroll();
}

void Query::ExecSQL()
{
    prepareStatement();
    Connection& c = *preparedConn_;
    rowsAffected_ = 0;
    switch (tr_.kind) {
    case sql::StatementKind::Empty:
    case sql::StatementKind::SetRole:
        return;
    case sql::StatementKind::Query: {
        if (Active()) throw EDatabaseError("ExecSQL on an open query", shownSql());
        bindParams();
        while (stmt_->step()) {}
        stmt_->reset();
        return;
    }
    case sql::StatementKind::Command: {
        c.beginWrite();
        bindParams();
        const int64_t before = sqlite3_total_changes64(c.raw());
        try {
            while (stmt_->step()) {}
        } catch (...) {
            stmt_->reset();
            throw;
        }
        rowsAffected_ = detail::changedRows(c, before);
        stmt_->reset();
        return;
    }
    case sql::StatementKind::Block: {
        c.beginWrite();
        rowsAffected_ = detail::runTranslated(
            c, tr_, [&](size_t i) { return paramValue(i); },
            [&](size_t i, const rtl::Variant& v) { Parameters().ParamByName(tr_.params.at(i)).assignResult(v); },
            shownSql());
        return;
    }
    }
}

void Query::Close()
{
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    closeQuietly();
    if (AfterClose) AfterClose(*this);
}

void Query::closeQuietly()
{
    if (state_ == DataSetState::Inactive) return;
    finishCursor();
    state_ = DataSetState::Inactive;
    clearRows();
    for (Field* f : fields_) f->index_ = -1;
    fields_.clear();
    notify(DataSetEvent::Closed);
}

void Query::clearRows()
{
    rows_.clear();
    deleted_.clear();
    store_.reset(store_.columns());
    editBlock_ = None;
    pending_ = 0;
    nextOrdinal_ = 0;
    nextSeq_ = 0;
    cur_ = -1;
    eof_ = bof_ = true;
    modified_ = false;
}

void Query::finishCursor()
{
    if (!cursorOpen_) return;
    cursorOpen_ = false;
    if (stmt_) stmt_->reset();
    if (preparedConn_) preparedConn_->unregisterCursor(this);
}

void Query::drainCursor() { fetchAll(); }

void Query::databaseClosing()
{
    closeQuietly();
    stmt_.reset();
    prepared_ = false;
    preparedConn_ = nullptr;
}

void Query::databaseGone()
{
    databaseClosing();
    db_ = nullptr;
}

bool Query::fetchOne()
{
    if (!stmt_->step()) {
        finishCursor();
        return false;
    }
    sqlite3_stmt* st = stmt_->get();
    const int ncols = store_.columns();
    const uint32_t b = store_.addRow();
    // One value object per column: cheaper than a sqlite3_column_* call per read.
    Cell* row = ncols ? &store_.at(b, 0) : nullptr;
    for (int c = 0; c < ncols; ++c) {
        Cell& cell = row[c];
        sqlite3_value* v = sqlite3_column_value(st, c);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            cell.i = sqlite3_value_int64(v);
            cell.kind = Cell::Int;
            break;
        case SQLITE_FLOAT:
            cell.d = sqlite3_value_double(v);
            cell.kind = Cell::Real;
            break;
        case SQLITE_TEXT: {
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            size_t n = size_t(sqlite3_value_bytes(v));
            store_.setBytes(cell, std::string_view(p, n), Cell::Text);
            break;
        }
        case SQLITE_BLOB: {
            const char* p = static_cast<const char*>(sqlite3_value_blob(v));
            size_t n = size_t(sqlite3_value_bytes(v));
            store_.setBytes(cell, std::string_view(p ? p : "", n), Cell::Blob);
            break;
        }
        default:
            cell.i = 0;
            cell.len = 0;
            cell.kind = Cell::Null;
            break;
        }
    }
    rows_.push_back({b, b, 0, nextOrdinal_++, Unmodified});
    return true;
}

int Query::fetch(int n)
{
    if (!cursorOpen_) return 0;
    const int first = int(rows_.size());
    int got = 0;
    try {
        while (got < n && fetchOne()) ++got;
    } catch (...) {
        finishCursor();
        if (got && Active()) notify(DataSetEvent::RowsFetched, first, got);
        throw;
    }
    // Rows read while opening are announced by Opened.
    if (got && Active()) notify(DataSetEvent::RowsFetched, first, got);
    return got;
}

int Query::FetchRows(int n)
{
    if (!Active() || n <= 0) return 0;
    return fetch(n);
}

void Query::buildFields()
{
    sqlite3_stmt* st = stmt_->get();
    const int n = sqlite3_column_count(st);
    fields_.clear();
    std::set<std::string> used;
    for (int c = 0; c < n; ++c) {
        std::string name = sqlite3_column_name(st, c) ? sqlite3_column_name(st, c) : "";
        // Oracle reports unquoted names (and unnamed expressions) in upper case.
        if (std::find(tr_.quotedNames.begin(), tr_.quotedNames.end(), name) == tr_.quotedNames.end())
            name = upper(name);
        // Repeated names get a suffix, the first keeping the name.
        std::string unique = name;
        for (int k = 1; used.count(upper(unique)); ++k) unique = name + "_" + std::to_string(k);
        used.insert(upper(unique));

        Field* f = nullptr;
        for (auto& existing : allFields_)
            if (existing->index_ < 0 && existing->name_ == unique) {
                f = existing.get();
                break;
            }
        if (!f) {
            allFields_.emplace_back(new Field(this, unique));
            f = allFields_.back().get();
        }
        // A reopened query starts with fresh field settings, as newly made fields would.
        f->readOnly_ = false;
        f->visible_ = true;
        f->modified_ = false;
        f->label_.clear();
        f->displayFormat_.clear();
        f->editMask_.clear();
        int size = 0;
        FieldType type = typeFromDecl(sqlite3_column_decltype(st, c), size);
        if (type == FieldType::Unknown) {
            type = FieldType::String;
            if (!rows_.empty()) {
                const Cell& cell = store_.at(rows_[0].cur, c);
                if (cell.kind == Cell::Int || cell.kind == Cell::Real) type = FieldType::Float;
                else if (cell.kind == Cell::Blob) type = FieldType::Blob;
                else if (cell.kind == Cell::Text && looksLikeIsoDateTime(cell.bytes())) type = FieldType::DateTime;
            }
            // An expression of a declared width (RPAD to 30...) reads as a text of that size.
            if (type == FieldType::String && size_t(c) < tr_.columnWidths.size()) size = tr_.columnWidths[size_t(c)];
        }
        f->type_ = type;
        f->size_ = size;
        f->index_ = c;
        fields_.push_back(f);
    }
}

Field& Query::Fields(int index) const
{
    if (index < 0 || index >= int(fields_.size()))
        throw EDatabaseError("Field index out of range: " + std::to_string(index));
    return *fields_[size_t(index)];
}

Field* Query::FindField(const std::string& name) const
{
    for (Field* f : fields_)
        if (rtl::SameText(f->name_, name)) return f;
    return nullptr;
}

Field& Query::FieldByName(const std::string& name) const
{
    if (Field* f = FindField(name)) return *f;
    throw EDatabaseError("Field '" + name + "' not found");
}

// ---- notifications

void Query::notify(DataSetEvent::Kind kind, int row, int count, int field)
{
    if (observers_.empty()) return;
    // A pending edit is handed over even while the controls are not being redrawn.
    if (disabled_ > 0 && kind != DataSetEvent::Destroying && kind != DataSetEvent::UpdateRecord) {
        missed_ = true;
        return;
    }
    DataSetEvent e{kind, row, count, field};
    for (auto list = observers_; DataSetObserver * o : list)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) o->dataSetChanged(*this, e);
}

void Query::addObserver(DataSetObserver* o)
{
    if (o && std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void Query::removeObserver(DataSetObserver* o)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void Query::EnableControls()
{
    if (disabled_ > 0 && --disabled_ == 0 && missed_) {
        missed_ = false;
        notify(DataSetEvent::Reset);
    }
}

void Query::setState(DataSetState s)
{
    if (state_ == s) return;
    state_ = s;
    notify(DataSetEvent::StateChanged);
}

void Query::checkActive(const char* what) const
{
    if (!Active())
        throw EDatabaseError(std::string("Cannot perform this operation on a closed dataset (") + what + ")");
}

void Query::checkCanModify()
{
    if (!cached_ && !updateObject_) throw EDatabaseError("Cannot modify a read-only dataset");
}

void Query::resetBlobFlags()
{
    if (!blobTouched_) return;
    blobTouched_ = false;
    for (Field* f : fields_) f->modified_ = false;
}

// ---- navigation

void Query::First()
{
    checkActive("First");
    CheckBrowseMode();
    int old = cur_;
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    resetBlobFlags();
    if (old != cur_) notify(DataSetEvent::Scrolled, cur_);
    afterScroll();
}

void Query::Last()
{
    checkActive("Last");
    CheckBrowseMode();
    fetchAll();
    int old = cur_;
    cur_ = int(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.empty();
    resetBlobFlags();
    if (old != cur_) notify(DataSetEvent::Scrolled, cur_);
    afterScroll();
}

int Query::MoveBy(int distance)
{
    checkActive("MoveBy");
    if (distance == 0) return 0;
    CheckBrowseMode();
    if (rows_.empty()) {
        eof_ = bof_ = true;
        afterScroll();
        return 0;
    }
    long long target = (long long)cur_ + distance;
    if (distance > 0) {
        while (target >= (long long)rows_.size() && cursorOpen_)
            fetch(int(std::max<long long>(FetchBatch, target - (long long)rows_.size() + 1)));
        eof_ = target > (long long)rows_.size() - 1;
        bof_ = false;
        target = std::min<long long>(target, (long long)rows_.size() - 1);
    } else {
        bof_ = target < 0;
        eof_ = false;
        target = std::max<long long>(target, 0);
    }
    int moved = int(target) - cur_;
    cur_ = int(target);
    if (moved) {
        resetBlobFlags();
        notify(DataSetEvent::Scrolled, cur_);
    }
    afterScroll();
    return moved;
}

void Query::setRecNo(int recNo)
{
    checkActive("RecNo");
    if (recNo < 1) return;
    while (recNo > int(rows_.size()) && cursorOpen_) fetch(FetchBatch);
    if (recNo > int(rows_.size())) return;
    MoveBy(recNo - 1 - cur_);
}

int Query::RecordCount()
{
    if (!Active()) return 0;
    fetchAll();
    return int(rows_.size());
}

bool Query::Locate(const std::string& keyFields, const std::vector<rtl::Variant>& values, LocateOptions options)
{
    checkActive("Locate");
    std::vector<Field*> keys;
    size_t start = 0;
    while (start <= keyFields.size()) {
        size_t e = keyFields.find(';', start);
        if (e == std::string::npos) e = keyFields.size();
        std::string name = rtl::Trim(keyFields.substr(start, e - start));
        if (!name.empty()) keys.push_back(&FieldByName(name));
        start = e + 1;
    }
    if (keys.size() != values.size())
        throw EDatabaseError("Locate: " + std::to_string(keys.size()) + " fields but " + std::to_string(values.size()) +
                             " values");
    CheckBrowseMode();
    fetchAll();
    auto matches = [&](int row) {
        for (size_t k = 0; k < keys.size(); ++k) {
            rtl::Variant have = RowValue(row, keys[k]->index_);
            const rtl::Variant& want = values[k];
            if (have.isNull() || want.isNull()) {
                if (have.isNull() != want.isNull()) return false;
                continue;
            }
            if (have.isNumeric() && want.isNumeric()) {
                if (have.toDouble() != want.toDouble()) return false;
                continue;
            }
            if (have.type() == rtl::Variant::Type::DateTime && want.type() == rtl::Variant::Type::DateTime) {
                if (have.toDateTime() != want.toDateTime()) return false;
                continue;
            }
            std::string a = have.toString(), b = want.toString();
            if (options.caseInsensitive) {
                a = rtl::AnsiUpperCase(a);
                b = rtl::AnsiUpperCase(b);
            }
            if (options.partialKey ? a.rfind(b, 0) != 0 : a != b) return false;
        }
        return true;
    };
    for (int r = 0; r < int(rows_.size()); ++r) {
        if (!matches(r)) continue;
        int old = cur_;
        cur_ = r;
        bof_ = eof_ = false;
        if (old != cur_) {
            resetBlobFlags();
            notify(DataSetEvent::Scrolled, cur_);
        }
        afterScroll();
        return true;
    }
    return false;
}

// ---- editing

void Query::UpdateRecord()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    notify(DataSetEvent::UpdateRecord, cur_);
}

void Query::CheckBrowseMode()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    UpdateRecord(); // typed text makes the record modified: post it rather than cancel it
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    if (modified_) Post();
    else Cancel();
}

void Query::Insert()
{
    checkActive("Insert");
    CheckBrowseMode();
    checkCanModify();
    if (BeforeInsert) BeforeInsert(*this);
    insertAt(cur_ < 0 ? 0 : cur_);
}

void Query::Append()
{
    checkActive("Append");
    CheckBrowseMode();
    checkCanModify();
    if (BeforeInsert) BeforeInsert(*this);
    fetchAll();
    insertAt(int(rows_.size()));
}

void Query::insertAt(int pos)
{
    const int oldCur = cur_;
    const bool oldEof = eof_, oldBof = bof_;
    const uint32_t b = store_.addNullRow();
    rows_.insert(rows_.begin() + pos, RowRef{b, None, 0, None, Fresh});
    editBlock_ = b;
    cur_ = pos;
    eof_ = bof_ = false;
    modified_ = false;
    resetBlobFlags();
    notify(DataSetEvent::RowInserted, pos);
    setState(DataSetState::Insert);
    inNewRecord_ = true;
    try {
        if (OnNewRecord) OnNewRecord(*this);
    } catch (...) {
        inNewRecord_ = false;
        rows_.erase(rows_.begin() + pos);
        editBlock_ = None;
        cur_ = oldCur;
        eof_ = oldEof;
        bof_ = oldBof;
        setState(DataSetState::Browse);
        notify(DataSetEvent::RowDeleted, pos);
        throw;
    }
    inNewRecord_ = false;
    modified_ = false;
    if (AfterInsert) AfterInsert(*this);
    afterScroll();
}

void Query::Edit()
{
    checkActive("Edit");
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
    if (rows_.empty()) {
        Insert();
        return;
    }
    checkCanModify();
    if (BeforeEdit) BeforeEdit(*this);
    editBlock_ = store_.copyRow(rows_[size_t(cur_)].cur);
    modified_ = false;
    resetBlobFlags();
    setState(DataSetState::Edit);
    if (AfterEdit) AfterEdit(*this);
}

void Query::Post()
{
    checkActive("Post");
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    UpdateRecord(); // BeforePost sees what was typed
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    if (BeforePost) BeforePost(*this);
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return; // the handler cancelled
    RowRef& r = rows_[size_t(cur_)];
    const bool inserting = state_ == DataSetState::Insert;
    if (!cached_) {
        connection().beginWrite();
        applyRow(inserting ? int(UpdateSQL::Kind::Insert) : int(UpdateSQL::Kind::Modify), inserting ? None : r.orig,
                 editBlock_);
        RowRef& row = rows_[size_t(cur_)];
        row.cur = row.orig = editBlock_;
        row.status = Unmodified;
    } else if (inserting) {
        r.status = Inserted;
        r.cur = editBlock_;
        r.seq = nextSeq_++;
        ++pending_;
    } else {
        if (r.status == Unmodified) {
            r.status = Changed;
            r.seq = nextSeq_++;
            ++pending_;
        }
        r.cur = editBlock_;
    }
    editBlock_ = None;
    modified_ = false;
    resetBlobFlags();
    setState(DataSetState::Browse);
    notify(DataSetEvent::RowChanged, cur_);
    if (AfterPost) AfterPost(*this);
}

void Query::Cancel()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    if (state_ == DataSetState::Insert) {
        const int pos = cur_;
        rows_.erase(rows_.begin() + pos);
        editBlock_ = None;
        cur_ = rows_.empty() ? -1 : std::min(pos, int(rows_.size()) - 1);
        eof_ = bof_ = rows_.empty();
        modified_ = false;
        resetBlobFlags();
        // Out of insert state before the removal is announced: an observer that moves the
        // cursor in answer must not cancel again, on a real row.
        setState(DataSetState::Browse);
        notify(DataSetEvent::RowDeleted, pos);
        notify(DataSetEvent::Scrolled, cur_);
    } else {
        editBlock_ = None;
        modified_ = false;
        resetBlobFlags();
        setState(DataSetState::Browse);
        notify(DataSetEvent::RowChanged, cur_);
    }
    if (AfterCancel) AfterCancel(*this);
}

void Query::Delete()
{
    checkActive("Delete");
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (rows_.empty()) throw EDatabaseError("Cannot perform this operation on an empty dataset");
    checkCanModify();
    if (BeforeDelete) BeforeDelete(*this);
    const int pos = cur_;
    RowRef r = rows_[size_t(pos)];
    if (!cached_) {
        connection().beginWrite();
        applyRow(int(UpdateSQL::Kind::Delete), r.orig, r.orig);
    } else if (r.status == Inserted) {
        --pending_; // never reached the database: nothing to delete
    } else {
        if (r.status == Unmodified) {
            r.seq = nextSeq_++;
            ++pending_;
        }
        r.status = Deleted;
        deleted_.push_back(r);
    }
    rows_.erase(rows_.begin() + pos);
    editBlock_ = None;
    modified_ = false;
    if (pos >= int(rows_.size()) && cursorOpen_) fetch(1);
    cur_ = rows_.empty() ? -1 : std::min(pos, int(rows_.size()) - 1);
    eof_ = bof_ = rows_.empty();
    resetBlobFlags();
    setState(DataSetState::Browse); // a record being edited is gone with its edit buffer
    notify(DataSetEvent::RowDeleted, pos);
    notify(DataSetEvent::Scrolled, cur_);
    if (AfterDelete) AfterDelete(*this);
    afterScroll();
}

// ---- cached updates

void Query::setCachedUpdates(bool v)
{
    if (v == cached_) return;
    if (!v && UpdatesPending()) throw EDatabaseError("Cached updates are pending");
    cached_ = v;
}

void Query::applyRow(int kind, uint32_t oldBlock, uint32_t newBlock)
{
    if (!updateObject_) throw EDatabaseError("No update object to write the changes of the query", shownSql());
    auto value = [&](const std::string& name) -> rtl::Variant {
        if (name.size() > 4 && rtl::SameText(name.substr(0, 4), "OLD_"))
            if (Field* f = FindField(name.substr(4)))
                return oldBlock == None ? rtl::Variant() : cellValue(store_.at(oldBlock, f->index_), f->type_);
        if (Field* f = FindField(name)) return cellValue(store_.at(newBlock, f->index_), f->type_);
        throw EDatabaseError("The update statement's parameter '" + name + "' matches no field");
    };
    updateObject_->apply(UpdateSQL::Kind(kind), connection(), value);
}

void Query::ApplyUpdates()
{
    checkActive("ApplyUpdates");
    CheckBrowseMode();
    if (pending_ == 0) return;
    if (!updateObject_) throw EDatabaseError("No update object to write the changes of the query", shownSql());
    Connection& c = connection();
    c.beginWrite();
    struct Change {
        uint32_t seq;
        int kind;
        uint32_t oldBlock, newBlock;
    };
    std::vector<Change> changes;
    for (const RowRef& r : rows_) {
        if (r.status == Changed) changes.push_back({r.seq, int(UpdateSQL::Kind::Modify), r.orig, r.cur});
        if (r.status == Inserted) changes.push_back({r.seq, int(UpdateSQL::Kind::Insert), None, r.cur});
    }
    for (const RowRef& r : deleted_) changes.push_back({r.seq, int(UpdateSQL::Kind::Delete), r.orig, r.orig});
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.seq < b.seq; });
    // All or nothing: a failing row undoes the rows written before it; the cache stays.
    c.exec("SAVEPOINT db_apply");
    try {
        for (const Change& ch : changes) applyRow(ch.kind, ch.oldBlock, ch.newBlock);
    } catch (...) {
        try {
            c.exec("ROLLBACK TO db_apply");
            c.exec("RELEASE db_apply");
        } catch (...) {}
        throw;
    }
    c.exec("RELEASE db_apply");
}

void Query::CommitUpdates()
{
    if (!Active()) return;
    for (RowRef& r : rows_)
        if (r.status == Changed || r.status == Inserted) {
            r.orig = r.cur;
            r.status = Unmodified;
        }
    deleted_.clear();
    pending_ = 0;
}

void Query::CancelUpdates()
{
    if (!Active()) return;
    Cancel();
    std::vector<RowRef> next;
    next.reserve(rows_.size() + deleted_.size());
    for (RowRef r : rows_) {
        if (r.status == Inserted) continue;
        if (r.status == Changed) {
            r.cur = r.orig;
            r.status = Unmodified;
        }
        next.push_back(r);
    }
    std::sort(deleted_.begin(), deleted_.end(), [](const RowRef& a, const RowRef& b) { return a.ordinal < b.ordinal; });
    for (RowRef r : deleted_) {
        r.cur = r.orig;
        r.status = Unmodified;
        auto at = std::find_if(next.begin(), next.end(), [&](const RowRef& x) { return x.ordinal > r.ordinal; });
        next.insert(at, r);
    }
    rows_ = std::move(next);
    deleted_.clear();
    pending_ = 0;
    cur_ = rows_.empty() ? -1 : std::clamp(cur_, 0, int(rows_.size()) - 1);
    eof_ = bof_ = rows_.empty();
    notify(DataSetEvent::Reset);
}

// ---- row access

const Cell& Query::cellAt(int row, int field) const
{
    if (!Active() || row < 0 || row >= int(rows_.size()) || field < 0 || field >= int(fields_.size()))
        throw EDatabaseError("Row " + std::to_string(row) + ", field " + std::to_string(field) + " is out of range");
    return store_.at(blockOf(row), field);
}

rtl::Variant Query::RowValue(int row, int field) const
{
    return cellValue(cellAt(row, field), fields_[size_t(field)]->type_);
}

std::string Query::RowDisplayText(int row, int field) const
{
    return cellDisplay(*fields_[size_t(field)], cellAt(row, field));
}

bool Query::RowIsNull(int row, int field) const { return cellAt(row, field).kind == Cell::Null; }

rtl::Variant Query::oldValueOf(int row, int field) const
{
    const RowRef& r = rows_.at(size_t(row));
    if (r.orig == None) return {};
    return cellValue(store_.at(r.orig, field), fields_[size_t(field)]->type_);
}

} // namespace db
