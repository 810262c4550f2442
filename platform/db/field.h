#pragma once
// The fields of a query: one object per column of the open result.
#include "rtl/datetime.h"
#include "rtl/variant.h"

#include <cstdint>
#include <optional>
#include <string>

namespace db {

class Query;
namespace detail {
struct Cell;
}

enum class FieldType { Unknown, String, Integer, Float, DateTime, Blob, Memo };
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
    bool takesAsText(const char* what) const; // text fields take numbers and dates as text
    void setNumber(double v, std::optional<int64_t> exact);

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

} // namespace db
