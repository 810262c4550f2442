#pragma once
// Queries: SQL lines with named parameters, fields, navigation, editing with events,
// cached updates through an update object, and notifications for data-aware controls.
#include "db/connection.h"
#include "db/rowstore.h"
#include "db/sqltranslate.h"

#include "rtl/datetime.h"
#include "rtl/stringlist.h"
#include "rtl/variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db {

class Database;
class Query;
class UpdateSQL;
namespace detail {
class Statement;
}

enum class FieldType { Unknown, String, Integer, Float, DateTime, Blob, Memo };
enum class DataSetState { Inactive, Browse, Edit, Insert };

const char* FieldTypeName(FieldType t);

// One column of an open query. Field objects live as long as their query; a field whose
// column is not in the open result (or of a closed query) has Index() -1 and no value.
class Field {
public:
    const std::string& FieldName() const { return name_; }
    FieldType DataType() const { return type_; }
    int Index() const { return index_; }
    int Size() const { return size_; } // declared length of text columns, 0 when unknown
    bool IsBlob() const { return type_ == FieldType::Blob || type_ == FieldType::Memo; }
    Query& DataSet() const { return *ds_; }

    // Values of the current record (the edit buffer while editing). A null reads as
    // empty text, 0 or date 0, as the run-time's fields do; Value() gives Null.
    bool IsNull() const;
    std::string AsString() const;
    double AsFloat() const;
    int64_t AsInteger() const;
    rtl::TDateTime AsDateTime() const;
    std::string AsBlob() const;
    rtl::Variant Value() const;
    rtl::Variant AsVariant() const { return Value(); }
    // OldValue: as read from the database (Null for a new record); NewValue: as now.
    rtl::Variant OldValue() const;
    rtl::Variant NewValue() const { return Value(); }
    // Text for display: DisplayFormat applied to numbers and dates, AsString otherwise.
    std::string DisplayText() const;

    // Assignments need edit or insert state and a field that is not read-only. Text is
    // converted by the field's type (an empty text clears a number or date field; Oracle
    // keeps an empty text as null).
    void setAsString(const std::string& v);
    void setAsFloat(double v);
    void setAsInteger(int64_t v);
    void setAsDateTime(rtl::TDateTime v);
    void setAsBlob(const std::string& bytes);
    void setValue(const rtl::Variant& v);
    void setAsVariant(const rtl::Variant& v) { setValue(v); }
    void Clear();

    // Blob and memo fields: assigned since the record was last posted, cancelled or left.
    bool Modified() const { return modified_; }

    // Presentation, set by forms and read by data-aware controls.
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; }
    bool Visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    const std::string& DisplayLabel() const { return label_.empty() ? name_ : label_; }
    void setDisplayLabel(const std::string& v) { label_ = v; }
    // A change of the display format or the edit mask is shown at once by the bound controls.
    const std::string& DisplayFormat() const { return displayFormat_; }
    void setDisplayFormat(const std::string& v);
    const std::string& EditMask() const { return editMask_; }
    void setEditMask(const std::string& v);

private:
    friend class Query;
    Field(Query* ds, std::string name) : ds_(ds), name_(std::move(name)) {}
    const detail::Cell* cell() const;
    detail::Cell& editCell();
    void assigned();
    void presentationChanged();

    Query* ds_;
    std::string name_;
    FieldType type_ = FieldType::Unknown;
    int index_ = -1;
    int size_ = 0;
    bool modified_ = false;
    bool readOnly_ = false;
    bool visible_ = true;
    std::string label_, displayFormat_, editMask_;
};

// A bind parameter (":name" or ":1"). The type is set by the typed setters (or
// setDataType); a parameter never given a value or a type cannot be bound.
class Param {
public:
    const std::string& Name() const { return name_; }
    FieldType DataType() const { return type_; }
    void setDataType(FieldType t)
    {
        type_ = t;
        bound_ = bound_ || t != FieldType::Unknown;
    }
    bool IsNull() const { return value_.isNull(); }
    bool Bound() const { return bound_; }
    void Clear()
    {
        value_ = {};
        bound_ = true;
    }

    const rtl::Variant& Value() const { return value_; }
    void setValue(const rtl::Variant& v); // takes the variant's type unless v is Null
    std::string AsString() const { return value_.toString(); }
    double AsFloat() const { return value_.isNull() ? 0.0 : value_.toDouble(); }
    int64_t AsInteger() const { return value_.isNull() ? 0 : value_.toInt64(); }
    rtl::TDateTime AsDateTime() const { return value_.isNull() ? 0.0 : value_.toDateTime(); }
    std::string AsBlob() const { return value_.isNull() ? std::string() : value_.blob(); }
    void setAsString(const std::string& v) { set(FieldType::String, rtl::Variant(v)); }
    void setAsFloat(double v) { set(FieldType::Float, rtl::Variant(v)); }
    void setAsInteger(int64_t v) { set(FieldType::Integer, rtl::Variant(v)); }
    void setAsDateTime(rtl::TDateTime v) { set(FieldType::DateTime, rtl::Variant::DateTime(v)); }
    void setAsBlob(const std::string& bytes) { set(FieldType::Blob, rtl::Variant::Blob(bytes)); }

    // The value as bound: converted to the declared type.
    rtl::Variant boundValue() const;
    // Out values of procedures: keeps a declared type.
    void assignResult(const rtl::Variant& v);

private:
    friend class Params;
    explicit Param(std::string name) : name_(std::move(name)) {}
    void set(FieldType t, rtl::Variant v)
    {
        type_ = t;
        value_ = std::move(v);
        bound_ = true;
    }

    std::string name_;
    FieldType type_ = FieldType::Unknown;
    rtl::Variant value_;
    bool bound_ = false;
};

class Params {
public:
    size_t Count() const { return items_.size(); }
    Param& operator[](size_t i) { return *items_.at(i); }
    const Param& operator[](size_t i) const { return *items_.at(i); }
    Param* FindParam(const std::string& name) const;   // without regard to case
    Param& ParamByName(const std::string& name) const; // raises EDatabaseError when absent
    // Replace the list by these names, keeping the values of names already present.
    void rebuild(const std::vector<std::string>& names);

private:
    std::vector<std::unique_ptr<Param>> items_;
};

// The SQL text of a query as lines. Any change closes the query, as editing the SQL of
// an open query does, and the parameter list follows the new text (values kept by name).
class SQLLines {
public:
    size_t Count() const { return list_.Count(); }
    const std::string& operator[](size_t i) const { return list_[i]; }
    const rtl::TStringList& List() const { return list_; }
    std::string Text() const { return list_.Text(); }
    int IndexOf(std::string_view line) const { return list_.IndexOf(line); }

    void Add(std::string line)
    {
        list_.Add(std::move(line));
        changed();
    }
    void Insert(size_t index, std::string line)
    {
        list_.Insert(index, std::move(line));
        changed();
    }
    void Delete(size_t index)
    {
        list_.Delete(index);
        changed();
    }
    void Set(size_t index, std::string line)
    {
        list_[index] = std::move(line);
        changed();
    }
    void Clear()
    {
        list_.Clear();
        changed();
    }
    void SetText(std::string_view text)
    {
        list_.SetText(text);
        changed();
    }
    void Assign(const rtl::TStringList& lines)
    {
        list_ = lines;
        changed();
    }

private:
    friend class Query;
    void changed();
    Query* owner_ = nullptr;
    rtl::TStringList list_;
};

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
    bool UpdatesPending() const { return pending_ > 0; }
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
    enum RowStatus : uint8_t { Unmodified, Changed, Inserted, Deleted, Fresh /* being inserted */ };
    struct RowRef {
        uint32_t cur;     // block with the current values
        uint32_t orig;    // block as read; None for a new row
        uint32_t seq;     // order of the first pending change
        uint32_t ordinal; // position in the result as read (for CancelUpdates)
        RowStatus status;
    };
    static constexpr uint32_t None = 0xFFFFFFFFu;

    void drainCursor() override;
    void sqlChanged();
    Database& resolveDatabase();
    void prepareStatement();
    void bindParams();
    rtl::Variant paramValue(size_t index);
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
    void applyRow(int kind, uint32_t oldBlock, uint32_t newBlock);
    std::string shownSql() const;
    void closeQuietly();

    std::string dbName_;
    Database* db_ = nullptr;
    SQLLines sql_;
    Params params_;
    bool paramsDirty_ = true;

    std::unique_ptr<detail::Statement> stmt_;
    std::string preparedText_;
    bool prepared_ = false;
    Connection* preparedConn_ = nullptr;
    sql::Translation tr_;
    bool cursorOpen_ = false;
    int rowsAffected_ = 0;

    std::vector<std::unique_ptr<Field>> allFields_;
    std::vector<Field*> fields_;
    detail::RowStore store_;
    std::vector<RowRef> rows_;
    std::vector<RowRef> deleted_;
    uint32_t editBlock_ = None;
    uint32_t nextOrdinal_ = 0;
    uint32_t nextSeq_ = 0;
    int pending_ = 0;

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
    return rows_[size_t(row)].cur;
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
