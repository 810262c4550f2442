/*
 * Gives typed access to one column of a dataset. The getters fetch the current cell through cell()
 * and convert it by the field's type and the kind held in the cell, reading a missing cell as
 * null, zero or empty. The setters pass through editCell(), which refuses a write outside edit or
 * insert mode, store into the dataset's edit block, and end in assigned(), which marks the dataset
 * modified and sends the change event. Numbers and dates meant for a text field are formatted
 * first and then take the setAsString path.
 */
#include "db/field.h"
#include "db/cells.h"
#include "db/errors.h"
#include "db/query.h"

#include "rtl/convert.h"
#include "rtl/strings.h"

#include <cmath>
#include <optional>

namespace db {

using namespace detail;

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
    // Reached only when the value matches none of the enumerators above.
    return "Unknown";
}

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
    // Returned without a detour through double, which would lose digits above 2^53.
    if (c->kind == Cell::Int) return c->i;
    // nearbyint follows the current rounding mode; in the default one halves go to the even
    // neighbour, so 2.5 gives 2 and 3.5 gives 4.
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
    // A number held in the cell comes back as its text, not as raw memory.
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

// A format can alter the text of the whole column, so the event is a Reset instead of a single
// field change. A field without a column, or on a closed dataset, has nothing to redraw.
void Field::presentationChanged()
{
    if (index_ >= 0 && ds_->Active()) ds_->notify(DataSetEvent::Reset);
}

std::string Field::DisplayText() const
{
    const Cell* c = cell();
    return c ? cellDisplay(*this, *c) : std::string();
}

// The gate for every write: its checks throw before the cell is touched. The reference points into
// the edit block, and the caller must set both payload and kind, then call assigned().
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
    // Only blob fields record the change on the field itself as well as on the dataset.
    if (IsBlob()) modified_ = ds_->blobTouched_ = true;
    ds_->notify(DataSetEvent::FieldChanged, ds_->cur_, 0, index_);
}

void Field::setAsString(const std::string& v)
{
    Cell& c = editCell();
    switch (type_) {
    case FieldType::Float:
        // Blank input means null here, while a text field keeps " " and turns only "" into null.
        // The conversion runs before the kind is set, so if it throws, the cell stays as it was
        // and assigned() is not reached.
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

// True sends the caller to setAsString, false to setNumber; a blob field throws instead.
bool Field::takesAsText(const char* what) const
{
    if (type_ == FieldType::Blob) throw EDatabaseError("Field '" + name_ + "' cannot take " + what);
    return type_ == FieldType::String || type_ == FieldType::Memo || type_ == FieldType::Unknown;
}

// exact carries an integer past the double: 9007199254740993 would arrive as 9007199254740992
// through v. Without it an Integer field rounds, so a date of 45000.75 is stored as 45001.
void Field::setNumber(double v, std::optional<int64_t> exact)
{
    Cell& c = editCell();
    if (type_ == FieldType::Integer) c.i = exact ? *exact : int64_t(std::nearbyint(v)), c.kind = Cell::Int;
    else c.d = v, c.kind = Cell::Real;
    assigned();
}

void Field::setAsFloat(double v)
{
    if (takesAsText("a number")) return setAsString(rtl::FloatToStr(v));
    setNumber(v, std::nullopt);
}

void Field::setAsInteger(int64_t v)
{
    if (takesAsText("a number")) return setAsString(rtl::IntToStr(v));
    setNumber(double(v), v);
}

void Field::setAsDateTime(rtl::TDateTime v)
{
    if (takesAsText("a date")) return setAsString(rtl::DateTimeToStr(v));
    setNumber(v, std::nullopt);
}

void Field::setAsBlob(const std::string& bytes)
{
    // Numeric, date and Unknown fields parse or keep the bytes as text.
    if (type_ != FieldType::Blob && type_ != FieldType::Memo && type_ != FieldType::String) return setAsString(bytes);
    Cell& c = editCell();
    if (bytes.empty()) c.kind = Cell::Null;
    else ds_->store_.setBytes(c, bytes, type_ == FieldType::Blob ? Cell::Blob : Cell::Text);
    assigned();
}

// The variant's type picks the setter, which then adapts to the field's type: an Int 5 for a
// String field goes through setAsInteger and is stored as "5".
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
    // Only the kind changes; the old payload stays behind, so readers must test the kind first.
    c.kind = Cell::Null;
    assigned();
}

} // namespace db
