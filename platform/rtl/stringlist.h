#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// Ordered list of lines; "name=value" lines are looked up by name without regard to case,
// the first match winning.
class TStringList {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> lines) : lines_(lines) {}

    size_t Count() const { return lines_.size(); }
    const std::string& operator[](size_t i) const { return lines_[i]; }
    std::string& operator[](size_t i) { return lines_[i]; }
    const std::vector<std::string>& Lines() const { return lines_; }

    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Insert(size_t index, std::string line);
    void Delete(size_t index);
    void Clear() { lines_.clear(); }
    int IndexOf(std::string_view line) const; // exact, -1 when absent

    // Lines joined with CR LF after each one; setting splits on CR LF, LF or CR.
    std::string Text() const;
    void SetText(std::string_view text);

    // The lines joined by commas, a line in double quotes (inner ones doubled) when it is empty
    // or holds a blank, a control character, a comma or a double quote. Setting splits on
    // commas and, outside double quotes, on blanks and control characters.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    int IndexOfName(std::string_view name) const;
    std::string Names(size_t index) const;
    std::string ValueFromIndex(size_t index) const;
    std::string Values(std::string_view name) const;              // empty when absent
    void SetValue(std::string_view name, std::string_view value); // empty value removes the line

    // Text files: written in Windows-1252 with CR LF; read with byte-order-mark detection
    // (UTF-8, UTF-16 LE/BE), Windows-1252 otherwise. Raise rtl::Exception when the file fails.
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

private:
    std::vector<std::string> lines_;
};

} // namespace rtl
