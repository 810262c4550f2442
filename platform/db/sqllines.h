#pragma once
// The SQL text of a query.
#include "rtl/stringlist.h"

#include <string>
#include <string_view>

namespace db {

class Query;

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

} // namespace db
