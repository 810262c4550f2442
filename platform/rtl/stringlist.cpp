/*
 * Keeps an ordered list of lines and turns it into other forms and back: CR LF text, comma text,
 * name=value pairs and files. The setters replace the whole list. The name lookups all go through
 * IndexOfName, so they agree on which line wins. File loading first brings the bytes to UTF-8 and
 * then splits them with SetText; saving joins with Text and converts to Windows-1252, without a
 * byte-order mark.
 */
#include "rtl/stringlist.h"
#include "rtl/cp1252.h"
#include "rtl/errors.h"
#include "rtl/strings.h"
#include "rtl/utf8.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace rtl {

void TStringList::Insert(size_t index, std::string line)
{
    // An index equal to the count is allowed and appends; Delete refuses it, as no line stands
    // there.
    if (index > lines_.size()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    lines_.insert(lines_.begin() + long(index), std::move(line));
}

void TStringList::Delete(size_t index)
{
    if (index >= lines_.size()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    lines_.erase(lines_.begin() + long(index));
}

int TStringList::IndexOf(std::string_view line) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i] == line) return int(i);
    return -1;
}

std::string TStringList::Text() const
{
    std::string t;
    for (const auto& l : lines_) {
        t += l;
        t += "\r\n";
    }
    return t;
}

void TStringList::SetText(std::string_view text)
{
    // The lines go first, so text must not be a view into this list's own lines.
    lines_.clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find_first_of("\r\n", i);
        // Only a last line without a line end gets here. A text that ends in a line end adds no
        // empty line after it: "a\r\n" gives one line, as Text writes it.
        if (j == std::string_view::npos) {
            lines_.emplace_back(text.substr(i));
            break;
        }
        lines_.emplace_back(text.substr(i, j - i));
        i = j + 1;
        // CR LF counts as one break, but LF CR as two, so "a\n\rb" gives "a", an empty line and
        // "b".
        if (text[j] == '\r' && i < text.size() && text[i] == '\n') ++i;
    }
}

namespace {
// The cast keeps the bytes of non-ASCII UTF-8 characters above the blank; as a signed char they
// would be negative and pass as control characters.
bool blankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }
} // namespace

std::string TStringList::CommaText() const
{
    std::string t;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string& l = lines_[i];
        if (i) t += ',';
        // An empty line needs its quotes: a list holding just one empty line would otherwise give
        // empty text, which SetCommaText reads as no lines. For example, the lines a b, an empty
        // one and c"d give "a b","","c""d".
        const bool quote = l.empty() || std::any_of(l.begin(), l.end(),
                                                    [](char c) { return blankOrControl(c) || c == ',' || c == '"'; });
        if (!quote) {
            t += l;
            continue;
        }
        t += '"';
        for (char c : l) {
            t += c;
            if (c == '"') t += '"';
        }
        t += '"';
    }
    return t;
}

void TStringList::SetCommaText(std::string_view text)
{
    lines_.clear();
    size_t p = 0;
    auto skipBlanks = [&] {
        while (p < text.size() && blankOrControl(text[p])) ++p;
    };
    skipBlanks();
    while (p < text.size()) {
        // An item may stay empty: in "a,,b" the second comma is met at the start of an item, so
        // nothing is taken and an empty line is added. A quoted item without a closing quote runs
        // to the end of the text.
        std::string item;
        if (text[p] == '"') {
            // Up to the closing quote; a doubled quote stands for itself.
            for (++p; p < text.size(); ++p) {
                if (text[p] != '"') {
                    item += text[p];
                } else if (p + 1 < text.size() && text[p + 1] == '"') {
                    item += '"';
                    ++p;
                } else {
                    ++p;
                    break;
                }
            }
        } else {
            const size_t start = p;
            while (p < text.size() && !blankOrControl(text[p]) && text[p] != ',') ++p;
            item.assign(text.substr(start, p - start));
        }
        lines_.push_back(std::move(item));
        // The comma is optional after an item, so blanks alone also separate: "a b" gives two
        // lines.
        skipBlanks();
        if (p < text.size() && text[p] == ',') {
            if (p + 1 == text.size()) lines_.emplace_back(); // a final comma ends with an empty item
            ++p;
            skipBlanks();
        }
    }
}

int TStringList::IndexOfName(std::string_view name) const
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        size_t eq = lines_[i].find('=');
        // Only the part before the first "=" is compared, and a line without "=" never matches,
        // even if its whole text equals the name.
        if (eq != std::string::npos && SameText(std::string_view(lines_[i]).substr(0, eq), name)) return int(i);
    }
    return -1;
}

std::string TStringList::Names(size_t index) const
{
    // at() checks the index here and raises std::out_of_range, not rtl::Exception; the plain []
    // below relies on that check.
    size_t eq = lines_.at(index).find('=');
    return eq == std::string::npos ? std::string() : lines_[index].substr(0, eq);
}

std::string TStringList::ValueFromIndex(size_t index) const
{
    size_t eq = lines_.at(index).find('=');
    // Everything after the first "=" is the value, so "a=b=c" gives "b=c".
    return eq == std::string::npos ? std::string() : lines_[index].substr(eq + 1);
}

std::string TStringList::Values(std::string_view name) const
{
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(size_t(i));
}

void TStringList::SetValue(std::string_view name, std::string_view value)
{
    int i = IndexOfName(name);
    if (value.empty()) {
        // Only the first match is removed; a later line with the same name then answers the
        // lookups.
        if (i >= 0) Delete(size_t(i));
        return;
    }
    // The new line is built before the old one is overwritten, so name and value may be views into
    // the old line.
    std::string line = std::string(name) + "=" + std::string(value);
    if (i >= 0) lines_[size_t(i)] = line;
    else lines_.push_back(line);
}

namespace {
std::string utf16ToUtf8(std::string_view b, bool little)
{
    std::string out;
    // Takes two bytes at a time; a single byte left at the end is dropped.
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        char32_t u = little ? (unsigned char)b[i] | ((unsigned char)b[i + 1] << 8)
                            : ((unsigned char)b[i] << 8) | (unsigned char)b[i + 1];
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < b.size()) {
            char32_t lo = little ? (unsigned char)b[i + 2] | ((unsigned char)b[i + 3] << 8)
                                 : ((unsigned char)b[i + 2] << 8) | (unsigned char)b[i + 3];
            // A surrogate pair makes one code point: D83D DE00 gives 10000 + F400 + 200 = 1F600
            // (hex). The extra step in i passes the second half.
            u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            i += 2;
        }
        Utf8Append(out, u);
    }
    return out;
}
} // namespace

void TStringList::LoadFromFile(const std::string& path)
{
    // Binary mode leaves the line ends and any byte-order mark to the code below. A failed open
    // raises before the list is touched, so the old lines stay.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Exception("Cannot open file \"" + path + "\"");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) text = bytes.substr(3);
    else if (bytes.rfind("\xFF\xFE", 0) == 0) text = utf16ToUtf8(std::string_view(bytes).substr(2), true);
    else if (bytes.rfind("\xFE\xFF", 0) == 0) text = utf16ToUtf8(std::string_view(bytes).substr(2), false);
    else text = Cp1252ToUtf8(bytes);
    SetText(text);
}

void TStringList::SaveToFile(const std::string& path) const
{
    // Text already holds CR LF; a text-mode stream on Windows would write CR CR LF. Opening
    // truncates an existing file at once.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw Exception("Cannot create file \"" + path + "\"");
    out << Utf8ToCp1252(Text());
    if (!out) throw Exception("Cannot write file \"" + path + "\"");
}

} // namespace rtl
