/*
 * Runs one SQL text against a connection and presents its result as rows that can be scrolled and
 * edited. Opening translates and prepares the text, binds the parameters and reads a first batch;
 * navigation then pulls further rows for as long as cursorOpen_ is set. Cell data sits in blocks
 * of store_, while rows_ maps each row position to its current and original block, and editBlock_
 * names the scratch block of a record being edited. Post writes through the update object at once,
 * or in cached mode leaves the change in rows_ for ApplyUpdates, after which CommitUpdates settles
 * it. Observers learn of changes through notify, which holds events back while controls are
 * disabled.
 */
#include "db/query.h"
#include "db/cells.h"
#include "db/database.h"
#include "db/errors.h"
#include "db/statement.h"
#include "db/updatesql.h"
#include "db/values.h"

#include "rtl/strings.h"


#include <algorithm>
#include <set>
#include <stdexcept>

namespace db {

using namespace detail;

namespace {

constexpr int InitialFetch = 64; // about a screenful: enough to show the first rows
// The least MoveBy asks for when it runs past the loaded rows; a longer jump asks for all it needs
// in one call.
constexpr int FetchBatch = 256;

} // namespace

Query::Query() { sql_.owner_ = this; }

Query::Query(const std::string& databaseName) : Query() { dbName_ = databaseName; }

// Observers hear of the destruction while the object is still whole, and the list is emptied next
// so that the Closed event of closeQuietly reaches nobody. BeforeClose and AfterClose do not run
// here.
Query::~Query()
{
    notify(DataSetEvent::Destroying);
    observers_.clear();
    closeQuietly();
    stmt_.reset();
    if (db_) db_->detachDataSet(this);
}

// The new name is not looked up here but on the next use, in resolveDatabase, so a name that does
// not exist yet is accepted. The result and the statement go before the detachment because they
// belong to the old connection.
void Query::setDatabaseName(const std::string& name)
{
    if (name == dbName_) return;
    Close();
    Unprepare();
    if (db_) db_->detachDataSet(this);
    db_ = nullptr;
    dbName_ = name;
}

// The lookup is repeated when the attached database no longer carries the wanted name, letter case
// aside. An unknown name throws before any member changes; a move to another database drops the
// statement, which was prepared on the old one's connection.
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

// Several edits of the SQL cost one parse, done at the next use. binds_ holds addresses of this
// list's elements, so a rebuild must be followed by a new prepare; sqlChanged ensures that by
// unpreparing whenever it marks the list dirty.
Params& Query::Parameters()
{
    if (paramsDirty_) {
        params_.rebuild(sql::paramNames(sql_.Text()));
        paramsDirty_ = false;
    }
    return params_;
}

// Editing the text of an open query closes it. Nothing here posts or applies first, so an edit in
// progress and cached changes go with the rows.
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

// Reuses the statement while connection and text stay the same and the date binds do not alter the
// translation. Where they matter, a parameter A bound to a date gives the list {A}; binding it to
// a number later gives an empty list, and the text is translated again.
void Query::prepareStatement()
{
    Connection& c = connection();
    // Any change of the SQL text unprepares the query; so does a bind that turns into a date or
    // out of one where the translation rests on it (an operand of + or -); the others skip
    // listing their date binds on each run.
    const bool same = prepared_ && preparedConn_ == &c;
    if (same && !tr_->bindTypesMatter) return;
    std::vector<std::string> dateBinds;
    for (size_t i = 0; i < Parameters().Count(); ++i)
        if (params_[i].DataType() == FieldType::DateTime) dateBinds.push_back(rtl::UpperCase(params_[i].Name()));
    if (same && dateBinds == preparedDateBinds_) return;
    // Cleared before the translation, so that an error in translating or preparing leaves the
    // query unprepared instead of pairing an old statement with a new translation.
    stmt_.reset();
    prepared_ = false;
    tr_ = c.translation(sql_.Text(), dateBinds);
    preparedDateBinds_ = std::move(dateBinds);
    // The other kinds leave stmt_ null: blocks run through runTranslated, and empty texts and role
    // changes run nothing. Code reached for any kind, such as finishCursor, has to test the
    // pointer.
    if (tr_->kind == sql::StatementKind::Query || tr_->kind == sql::StatementKind::Command) {
        auto st = std::make_unique<detail::Statement>();
        st->prepare(c, tr_->sql, tr_->shown);
        stmt_ = std::move(st);
    }
    Params& params = Parameters();
    // binds_ runs parallel to tr_->params. A null entry marks a hidden parameter, whose value the
    // connection supplies at bind time instead of the caller.
    binds_.clear();
    for (const std::string& name : tr_->params)
        binds_.push_back(detail::isHidden(name) ? nullptr : &params.ParamByName(name));
    preparedConn_ = &c;
    prepared_ = true;
}

// Not for hidden parameters, whose entry is null; callers test that first. A parameter never given
// a value is an error here, not a silent null.
const Param& Query::boundParam(size_t index) const
{
    const Param& p = *binds_.at(index);
    if (!p.Bound()) throw EDatabaseError("No value for parameter '" + p.Name() + "'", shownSql());
    return p;
}

// Statement parameters count from 1 and binds_ from 0, so parameter 1 takes binds_[0]. Hidden
// values are asked for on each run, so a statement kept prepared still gets the current ones.
void Query::bindParams()
{
    stmt_->reset();
    const int n = stmt_->paramCount();
    for (int i = 1; i <= n && size_t(i) <= binds_.size(); ++i) {
        if (!binds_[size_t(i - 1)]) {
            stmt_->bind(i, preparedConn_->hiddenValue(tr_->params[size_t(i - 1)]));
            continue;
        }
        const Param& p = boundParam(size_t(i - 1));
        stmt_->bind(i, p.boundAsIs() ? p.Value() : p.boundValue());
    }
}

// The first rows are read while the state is still inactive, so a failure leaves the query closed
// and observers hear one Opened event. Fields are built after that read because a column of
// unknown type takes its type from the first row.
void Query::Open()
{
    if (Active()) return;
    prepareStatement();
    if (tr_->kind != sql::StatementKind::Query)
        throw EDatabaseError("The statement does not return a result set", shownSql());
    bindParams();
    const int ncols = stmt_->columnCount();
    clearRows();
    store_.reset(ncols);
    // Must be set before the fetch, which returns 0 without an open cursor.
    cursorOpen_ = true;
    try {
        fetch(InitialFetch);
        buildFields();
    } catch (...) {
        finishCursor();
        clearRows();
        throw;
    }
    // A result of 63 rows ends within the first fetch and has no cursor left to register. One of
    // exactly 64 keeps its cursor open, since the end shows only when a further step finds no row.
    if (cursorOpen_) preparedConn_->registerCursor(this);
    state_ = DataSetState::Browse;
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    modified_ = false;
    notify(DataSetEvent::Opened);
    if (AfterOpen) AfterOpen(*this);
    // AfterOpen may have closed the query, hence the second look at Active().
    if (!rows_.empty() && Active()) afterScroll();
}

// Runs the statement to its end without keeping rows. rowsAffected_ stays 0 for an empty text, a
// role change or a query; commands and blocks set it.
void Query::ExecSQL()
{
    prepareStatement();
    Connection& c = *preparedConn_;
    rowsAffected_ = 0;
    switch (tr_->kind) {
    case sql::StatementKind::Empty:
    case sql::StatementKind::SetRole:
        return;
    case sql::StatementKind::Query: {
        // The open cursor uses the same stmt_, and binding again would reset it under the rows
        // still to be read.
        if (Active()) throw EDatabaseError("ExecSQL on an open query", shownSql());
        bindParams();
        // Every row is stepped through though none is kept, so functions called in the select list
        // run for the whole result.
        while (stmt_->step()) {}
        stmt_->reset();
        return;
    }
    case sql::StatementKind::Command: {
        c.beginWrite();
        bindParams();
        const int64_t before = stmt_->changeMark();
        try {
            while (stmt_->step()) {}
        } catch (...) {
            stmt_->reset();
            throw;
        }
        rowsAffected_ = stmt_->changed(before);
        stmt_->reset();
        return;
    }
    case sql::StatementKind::Block: {
        c.beginWrite();
        // The first callback supplies the values, null for a hidden parameter; the second writes
        // what the block returns back into the caller's parameters.
        rowsAffected_ = detail::runTranslated(
            c, *tr_, [&](size_t i) { return binds_.at(i) ? boundParam(i).boundValue() : rtl::Variant(); },
            [&](size_t i, const rtl::Variant& v) { binds_.at(i)->assignResult(v); }, tr_->shown);
        return;
    }
    }
}

// BeforeClose sees the rows still in place, and an exception from it leaves the query open.
// AfterClose finds it inactive.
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
    // An index of -1 marks a field as free. The objects stay in allFields_, so a Field pointer
    // held by a caller survives closing and is taken up again by buildFields when a column of that
    // name returns.
    for (Field* f : fields_) f->index_ = -1;
    fields_.clear();
    notify(DataSetEvent::Closed);
}

// Block numbers mean nothing once the store is reset, so editBlock_ is dropped along with the
// rows. With no rows, both end flags are true and the position is -1.
void Query::clearRows()
{
    rows_.clear();
    store_.reset(store_.columns());
    editBlock_ = None;
    cur_ = -1;
    eof_ = bof_ = true;
    modified_ = false;
}

// Reached at the end of the result, on a fetch error and on closing; clearing the flag first makes
// a repeated call harmless. Rows already read stay usable.
void Query::finishCursor()
{
    if (!cursorOpen_) return;
    cursorOpen_ = false;
    if (stmt_) stmt_->reset();
    if (preparedConn_) preparedConn_->unregisterCursor(this);
}

// Reading the rest of the result ends the cursor while the query stays open on its stored rows.
void Query::drainCursor() { fetchAll(); }

// Closes without the BeforeClose and AfterClose handlers. The statement goes last because
// finishCursor still resets it. db_ is kept, so the query can prepare again on a new connection.
void Query::databaseClosing()
{
    closeQuietly();
    stmt_.reset();
    prepared_ = false;
    preparedConn_ = nullptr;
}

// The pointer is dropped without a detach call; the name stays, and the next use looks it up
// again.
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
    const int ncols = store_.columns();
    const uint32_t b = store_.addRow();
    stmt_->readRow(store_, ncols ? &store_.at(b, 0) : nullptr);
    // When the list has to grow anyway, it makes room for the rows the statement reports as still
    // to come, instead of growing step by step.
    if (rows_.full()) rows_.reserveAhead(size_t(stmt_->rowsAhead()));
    rows_.fetched(b);
    return true;
}

// Returns the number of rows read, which is below n when the result ends. After an error the
// cursor is finished, but the rows read before it are kept and announced before the exception goes
// on.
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
    const int n = stmt_->columnCount();
    fields_.clear();
    std::set<std::string> used;
    for (int c = 0; c < n; ++c) {
        std::string name = stmt_->columnName(c);
        // Oracle reports unquoted names (and unnamed expressions) in upper case.
        if (std::find(tr_->quotedNames.begin(), tr_->quotedNames.end(), name) == tr_->quotedNames.end())
            name = rtl::UpperCase(name);
        // Repeated names get a suffix, the first keeping the name.
        std::string unique = name;
        // Three columns called NAME become NAME, NAME_1 and NAME_2. The loop also steps over
        // suffixed names already taken: after NAME and NAME, a real column NAME_1 becomes
        // NAME_1_1. The comparison ignores case, as FindField does.
        for (int k = 1; used.count(rtl::UpperCase(unique)); ++k) unique = name + "_" + std::to_string(k);
        used.insert(rtl::UpperCase(unique));

        Field* f = nullptr;
        // Only free fields qualify, so two columns of one result cannot share an object.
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
        FieldType type = stmt_->columnType(c, size);
        // With no type from the statement, the first row decides. Integers count as Float too, and
        // a null or an empty result leaves the column as String.
        if (type == FieldType::Unknown) {
            type = FieldType::String;
            if (!rows_.empty()) {
                const Cell& cell = store_.at(rows_.current(0), c);
                if (cell.kind == Cell::Int || cell.kind == Cell::Real) type = FieldType::Float;
                else if (cell.kind == Cell::Blob) type = FieldType::Blob;
                else if (cell.kind == Cell::Text && looksLikeIsoDateTime(cell.bytes())) type = FieldType::DateTime;
            }
            // An expression of a declared width (RPAD to 30...) reads as a text of that size.
            if (type == FieldType::String && size_t(c) < tr_->columnWidths.size()) size = tr_->columnWidths[size_t(c)];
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

// Searches the fields of the current result only, so a closed query yields null for every name.
// FieldByName turns that null into an exception.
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
        // The event itself is dropped. One Reset from EnableControls later stands for however many
        // were missed.
        missed_ = true;
        return;
    }
    DataSetEvent e{kind, row, count, field};
    // Walks a copy because an observer may add or remove observers while it is being told. The
    // lookup in the live list skips those removed meanwhile, whose pointers may no longer be
    // valid.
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

// Disabling nests: only the call that brings the count back to 0 notifies, and a surplus call does
// nothing.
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

// Cached mode allows editing even without an update object; the lack of one then surfaces in
// ApplyUpdates.
void Query::checkCanModify()
{
    if (!cached_ && !updateObject_) throw EDatabaseError("Cannot modify a read-only dataset");
}

// The modified flags belong to the row being left or rewritten. blobTouched_ spares the walk over
// the fields when none was set.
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
    // Observers hear only of a real change of row, while afterScroll runs even when the cursor was
    // already there.
    if (old != cur_) notify(DataSetEvent::Scrolled, cur_);
    afterScroll();
}

void Query::Last()
{
    checkActive("Last");
    CheckBrowseMode();
    // The last row is not known until the result has been read to its end, so this loads
    // everything.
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
    // Returns before CheckBrowseMode, so a move by 0 leaves an edit in progress alone.
    if (distance == 0) return 0;
    CheckBrowseMode();
    if (rows_.empty()) {
        eof_ = bof_ = true;
        afterScroll();
        return 0;
    }
    // Widened so that a very large distance cannot overflow when added to the position.
    long long target = (long long)cur_ + distance;
    if (distance > 0) {
        // With 64 rows loaded, position 60 and distance 10, the target is 70 and 256 rows are
        // asked for. If the result ends at 66 rows, eof_ is set, the target falls back to 65 and
        // the method returns 5.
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

// Record numbers count from 1: from position 2, record 5 is a move by 2. A number below 1 or past
// the end is ignored, though the rows up to the end have then been loaded.
void Query::setRecNo(int recNo)
{
    checkActive("RecNo");
    if (recNo < 1) return;
    while (recNo > int(rows_.size()) && cursorOpen_) fetch(FetchBatch);
    if (recNo > int(rows_.size())) return;
    MoveBy(recNo - 1 - cur_);
}

// Loads the whole result to count it, which can be slow on a large one. A record being inserted is
// counted.
int Query::RecordCount()
{
    if (!Active()) return 0;
    fetchAll();
    return int(rows_.size());
}

// Searches from the first row whatever the current position, after loading the whole result. Field
// names are separated by semicolons and empty ones skipped; the values must match them in number.
// Without a match the cursor stays where it was.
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
            // A null matches only a null, unlike in SQL. Numbers compare as doubles and two dates
            // as dates; mixed types fall through to their texts.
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
            // With partialKey the stored text has to begin with the wanted one, so SMITH is found
            // by SMI. Numbers and date pairs were decided above and have to be equal.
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
    // An observer may have posted or cancelled in answer to UpdateRecord, and then nothing is left
    // to do.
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
    // The new row takes the current position and pushes the current row down; in an empty result
    // it goes to 0.
    insertAt(cur_ < 0 ? 0 : cur_);
}

void Query::Append()
{
    checkActive("Append");
    CheckBrowseMode();
    checkCanModify();
    if (BeforeInsert) BeforeInsert(*this);
    // Unread rows would otherwise arrive after the new one, which would then not be the last.
    fetchAll();
    insertAt(int(rows_.size()));
}

// Places a null row at pos and lets OnNewRecord fill in defaults. If that handler throws, the row
// is taken out again and the old position and end flags return, so the caller finds the dataset as
// it was.
void Query::insertAt(int pos)
{
    const int oldCur = cur_;
    const bool oldEof = eof_, oldBof = bof_;
    const uint32_t b = store_.addNullRow();
    rows_.insertNew(size_t(pos), b);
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
        rows_.erase(size_t(pos));
        editBlock_ = None;
        cur_ = oldCur;
        eof_ = oldEof;
        bof_ = oldBof;
        setState(DataSetState::Browse);
        notify(DataSetEvent::RowDeleted, pos);
        throw;
    }
    inNewRecord_ = false;
    // Defaults set by OnNewRecord do not count as user changes: CheckBrowseMode cancels a new
    // record left untouched instead of posting it.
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
    // Edits go to a copy of the row, so Cancel only has to forget the copy.
    editBlock_ = store_.copyRow(rows_.current(size_t(cur_)));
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
    const bool inserting = state_ == DataSetState::Insert;
    if (!cached_) {
        connection().beginWrite();
        // The database is written before the row list changes. If the write throws, the query is
        // still in edit or insert state with its edit buffer, so the values can be corrected and
        // posted again.
        applyRow(inserting ? UpdateSQL::Kind::Insert : UpdateSQL::Kind::Modify,
                 inserting ? None : rows_.original(size_t(cur_)), editBlock_);
        rows_.written(size_t(cur_), editBlock_);
    } else {
        rows_.posted(size_t(cur_), editBlock_);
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
        rows_.erase(size_t(pos));
        editBlock_ = None;
        // Cancelling an appended row at position 5 of 6 leaves 5 rows and moves the cursor to 4; a
        // row inserted in the middle gives its position back to the one it pushed down.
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
    // A record still being inserted has never been written, so dropping it is enough.
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (rows_.empty()) throw EDatabaseError("Cannot perform this operation on an empty dataset");
    checkCanModify();
    if (BeforeDelete) BeforeDelete(*this);
    const int pos = cur_;
    if (!cached_) {
        connection().beginWrite();
        const uint32_t orig = rows_.original(size_t(pos));
        // The original block serves as both old and new values, so unposted edits do not reach the
        // delete statement.
        applyRow(UpdateSQL::Kind::Delete, orig, orig);
        rows_.erase(size_t(pos));
    } else {
        rows_.removed(size_t(pos));
    }
    editBlock_ = None;
    modified_ = false;
    // When the last loaded row goes while the cursor has more, one row is read so that the
    // position falls on the following record and not on the previous one.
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
    // Switching off with changes pending would leave them with no way through Post, so they have
    // to be committed or cancelled first.
    if (!v && UpdatesPending()) throw EDatabaseError("Cached updates are pending");
    cached_ = v;
}

// Supplies the update statement's parameters by name: OLD_ID reads field ID from the old block, ID
// reads it from the new one. An insert has no old block, so its OLD_ values are null. If no field
// matches the part after OLD_, the whole name is tried as a field.
void Query::applyRow(UpdateSQL::Kind kind, uint32_t oldBlock, uint32_t newBlock)
{
    if (!updateObject_) throw EDatabaseError("No update object to write the changes of the query", shownSql());
    auto value = [&](const std::string& name) -> rtl::Variant {
        if (name.size() > 4 && rtl::SameText(name.substr(0, 4), "OLD_"))
            if (Field* f = FindField(name.substr(4)))
                return oldBlock == None ? rtl::Variant() : cellValue(store_.at(oldBlock, f->index_), f->type_);
        if (Field* f = FindField(name)) return cellValue(store_.at(newBlock, f->index_), f->type_);
        throw EDatabaseError("The update statement's parameter '" + name + "' matches no field");
    };
    updateObject_->apply(kind, connection(), value);
}

// Writes the cached changes but keeps them in the cache, so that they survive if the caller's
// transaction fails later. CommitUpdates has to follow a success, or the next call sends the same
// changes again.
void Query::ApplyUpdates()
{
    checkActive("ApplyUpdates");
    CheckBrowseMode();
    if (rows_.pending() == 0) return;
    if (!updateObject_) throw EDatabaseError("No update object to write the changes of the query", shownSql());
    Connection& c = connection();
    c.beginWrite();
    const std::vector<RowList::Change> changes = rows_.changes();
    // All or nothing: a failing row undoes the rows written before it; the cache stays.
    c.exec("SAVEPOINT db_apply");
    try {
        for (const RowList::Change& ch : changes) applyRow(ch.kind, ch.oldBlock, ch.newBlock);
    } catch (...) {
        try {
            // Rolling back to a savepoint leaves it standing, hence the release after it. Errors
            // from these two are swallowed so that the caller sees the one that stopped the
            // update.
            c.exec("ROLLBACK TO db_apply");
            c.exec("RELEASE db_apply");
        } catch (...) {}
        throw;
    }
    c.exec("RELEASE db_apply");
}

// Settles the row list only; no transaction is committed here.
void Query::CommitUpdates()
{
    if (Active()) rows_.commit();
}

void Query::CancelUpdates()
{
    if (!Active()) return;
    Cancel();
    rows_.cancel();
    // Undoing inserts and deletes changes the number of rows, so the position is brought back into
    // range: a cursor at -1 goes to 0 once deleted rows have returned.
    cur_ = rows_.empty() ? -1 : std::clamp(cur_, 0, int(rows_.size()) - 1);
    eof_ = bof_ = rows_.empty();
    notify(DataSetEvent::Reset);
}

// ---- row access

const Cell& Query::cellAt(int row, int field) const
{
    // Only rows already loaded can be addressed; an index beyond them throws and does not trigger
    // a fetch.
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
    if (row < 0 || size_t(row) >= rows_.size()) throw std::out_of_range("row");
    const uint32_t orig = rows_.original(size_t(row));
    // A row inserted and not yet written has no original, so its old values are null.
    if (orig == None) return {};
    return cellValue(store_.at(orig, field), fields_[size_t(field)]->type_);
}

} // namespace db
