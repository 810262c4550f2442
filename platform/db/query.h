#pragma once
// Queries: SQL lines with named parameters, fields, navigation, editing with events,
// cached updates through an update object, and notifications for data-aware controls.
#include "db/connection.h"
#include "db/field.h"
#include "db/params.h"
#include "db/rowlist.h"
#include "db/rowstore.h"
#include "db/sqllines.h"
#include "db/sqltranslate.h"

#include "rtl/datetime.h"
#include "rtl/variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db {

class Database;
namespace detail {
class Statement;
}

enum class DataSetState { Inactive, Browse, Edit, Insert };

// What a data-aware control or grid model hears from a query.
struct DataSetEvent {
    enum Kind {
        Opened, // fields are new: rebind
        Closed,
        Scrolled,     // current record moved (row = new current row, -1 when none)
        StateChanged, // Inactive/Browse/Edit/Insert
        FieldChanged, // field = index of the assigned field in the current record
        RowsFetched,  // rows [row, row + count) were read from the database
        RowInserted,  // a row appeared at index row
        RowDeleted,   // the row at index row went away
        RowChanged,   // the values of row changed (post, cancel)
        Reset,        // anything may have changed: re-read everything
        Destroying,   // the query is going away: forget it
        UpdateRecord  // before a post: controls hand text typed but not yet written to their fields
    };
    Kind kind;
    int row = -1;
    int count = 0;
    int field = -1;
};

class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    virtual void dataSetChanged(Query& q, const DataSetEvent& e) = 0;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

class Query : private OpenCursor {
public:
    Query();
    explicit Query(const std::string& databaseName);
    ~Query() override;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // The database component it runs on, found by name at opening.
    const std::string& DatabaseName() const { return dbName_; }
    void setDatabaseName(const std::string& name);
    Database* DatabaseComponent() const { return db_; }

    SQLLines& SQL() { return sql_; }
    const SQLLines& SQL() const { return sql_; }

    Params& Parameters();
    Param& ParamByName(const std::string& name) { return Parameters().ParamByName(name); }
    size_t ParamCount() { return Parameters().Count(); }

    // Opening, running, closing.
    void Prepare();
    void Unprepare();
    bool Prepared() const;
    void Open(); // raises EDatabaseError when the statement returns no rows set
    void ExecSQL();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    void setActive(bool v) { v ? Open() : Close(); }
    DataSetState State() const { return state_; }
    int RowsAffected() const { return rowsAffected_; }

    // Fields.
    int FieldCount() const { return int(fields_.size()); }
    Field& Fields(int index) const;
    Field& FieldByName(const std::string& name) const; // raises EDatabaseError when absent
    Field* FindField(const std::string& name) const;

    // Navigation. Moving while editing posts a changed record and cancels an unchanged one.
    void First();
    void Last();
    void Next();
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecNo() const { return cur_ + 1; } // 1-based; 0 when there is no current record
    void setRecNo(int recNo);
    int RecordCount(); // reads every remaining row
    bool IsEmpty() const { return rows_.empty(); }
    // keyFields separated by ';', one value per field.
    bool Locate(const std::string& keyFields, const std::vector<rtl::Variant>& values, LocateOptions options = {});

    // Editing.
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    // Asks the bound controls to write pending text into the fields; Post and
    // CheckBrowseMode do this first. Needs edit or insert state.
    void UpdateRecord();
    bool Modified() const { return modified_; }

    // Cached updates.
    bool CachedUpdates() const { return cached_; }
    void setCachedUpdates(bool v);
    bool UpdatesPending() const { return rows_.pending() > 0; }
    void ApplyUpdates();  // runs the update object for each change; keeps the cache
    void CommitUpdates(); // forgets the applied changes
    void CancelUpdates(); // puts every row back as read
    UpdateSQL* UpdateObject() const { return updateObject_; }
    void setUpdateObject(UpdateSQL* u) { updateObject_ = u; }

    // Events. Throwing rtl::EAbort (or any error) from a before-event stops the operation
    // and leaves the state as it was.
    using Event = std::function<void(Query&)>;
    Event BeforeInsert, AfterInsert, OnNewRecord;
    Event BeforeEdit, AfterEdit;
    Event BeforePost, AfterPost;
    Event AfterCancel;
    Event BeforeDelete, AfterDelete;
    Event AfterOpen, BeforeClose, AfterClose;
    Event AfterScroll;

    // Observers for data-aware controls and grid models.
    void addObserver(DataSetObserver* o);
    void removeObserver(DataSetObserver* o);
    void DisableControls() { ++disabled_; }
    void EnableControls();
    bool ControlsDisabled() const { return disabled_ > 0; }

    // Row access for grid models, without moving the cursor. Rows are read from the
    // database on demand; FetchRows reads up to n more and returns how many it read.
    int FetchedRowCount() const { return int(rows_.size()); }
    bool AllRowsFetched() const { return !cursorOpen_; }
    int FetchRows(int n);
    int CurrentRow() const { return cur_; } // 0-based, -1 when none
    rtl::Variant RowValue(int row, int field) const;
    std::string RowDisplayText(int row, int field) const;
    bool RowIsNull(int row, int field) const;

    // ---- layer-internal ----
    Connection& connection();
    rtl::Variant oldValueOf(int row, int field) const;
    void databaseClosing(); // the component closes or goes away
    void databaseGone();

private:
    friend class Field;
    friend class SQLLines;
    static constexpr uint32_t None = detail::RowList::None;

    void drainCursor() override;
    void sqlChanged();
    Database& resolveDatabase();
    void prepareStatement();
    void bindParams();
    const Param& boundParam(size_t index) const; // of the translation's bind names; raises when unset
    void insertAt(int pos);
    void resetBlobFlags();
    void finishCursor();
    bool fetchOne();
    int fetch(int n);
    void fetchAll()
    {
        while (cursorOpen_) fetch(1024);
    }
    void buildFields();
    void clearRows();
    void notify(DataSetEvent::Kind kind, int row = -1, int count = 0, int field = -1);
    void setState(DataSetState s);
    void checkActive(const char* what) const;
    void checkCanModify();
    void afterScroll()
    {
        if (AfterScroll) AfterScroll(*this);
    }
    uint32_t blockOf(int row) const;
    const detail::Cell& cellAt(int row, int field) const;
    void applyRow(UpdateSQL::Kind kind, uint32_t oldBlock, uint32_t newBlock);
    std::string shownSql() const;
    void closeQuietly();

    std::string dbName_;
    Database* db_ = nullptr;
    SQLLines sql_;
    Params params_;
    bool paramsDirty_ = true;

    std::unique_ptr<detail::Statement> stmt_;
    bool prepared_ = false;
    Connection* preparedConn_ = nullptr;
    std::shared_ptr<const sql::Translation> tr_;
    std::vector<Param*> binds_; // tr_->params[i] as objects
    std::vector<std::string> preparedDateBinds_; // the date binds the translation was made with
    bool cursorOpen_ = false;
    int rowsAffected_ = 0;

    std::vector<std::unique_ptr<Field>> allFields_;
    std::vector<Field*> fields_;
    detail::RowStore store_;
    detail::RowList rows_;
    uint32_t editBlock_ = None;

    DataSetState state_ = DataSetState::Inactive;
    int cur_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    bool modified_ = false;
    bool blobTouched_ = false;
    bool inNewRecord_ = false;
    bool cached_ = false;
    UpdateSQL* updateObject_ = nullptr;

    std::vector<DataSetObserver*> observers_;
    int disabled_ = 0;
    bool missed_ = false;
};

// Hot paths of reading a scanned query, kept inline.
inline uint32_t Query::blockOf(int row) const
{
    if (row == cur_ && editBlock_ != None && (state_ == DataSetState::Edit || state_ == DataSetState::Insert))
        return editBlock_;
    return rows_.current(size_t(row));
}

inline const detail::Cell* Field::cell() const
{
    if (index_ < 0 || ds_->state_ == DataSetState::Inactive || ds_->cur_ < 0) return nullptr;
    return &ds_->store_.at(ds_->blockOf(ds_->cur_), index_);
}

inline void Query::Next()
{
    // The common step of a scan: the next row is already read and nothing is being edited.
    if (state_ == DataSetState::Browse && cur_ >= 0 && size_t(cur_) + 1 < rows_.size() && !blobTouched_ &&
        observers_.empty()) {
        ++cur_;
        bof_ = eof_ = false;
        afterScroll();
        return;
    }
    MoveBy(1);
}

} // namespace db
