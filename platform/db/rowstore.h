#pragma once
// Layer-internal: compact storage of fetched and edited rows. Numbers sit in the cells;
// texts and blobs in large chunks that never move, so a cell keeps a plain pointer.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace db::detail {

struct Cell {
    enum Kind : uint8_t { Null, Int, Real, Text, Blob };
    union {
        int64_t i;
        double d;
        const char* p;
    };
    uint32_t len = 0;
    Kind kind = Null;

    Cell() : i(0) {}
    std::string_view bytes() const { return {p, len}; }
};

class RowStore {
public:
    void reset(int columns)
    {
        cols_ = columns;
        cells_.clear();
        chunks_.clear();
        free_ = nullptr;
        left_ = 0;
    }
    int columns() const { return cols_; }

    uint32_t addRow()
    {
        size_t r = cells_.size() / size_t(cols_ ? cols_ : 1);
        cells_.resize(cells_.size() + size_t(cols_));
        return uint32_t(r);
    }
    uint32_t copyRow(uint32_t from)
    {
        uint32_t r = addRow();
        std::memcpy(&cells_[size_t(r) * size_t(cols_)], &cells_[size_t(from) * size_t(cols_)], sizeof(Cell) * size_t(cols_));
        return r;
    }
    void reserveRows(size_t rows) { cells_.reserve(rows * size_t(cols_)); }

    Cell& at(uint32_t row, int col) { return cells_[size_t(row) * size_t(cols_) + size_t(col)]; }
    const Cell& at(uint32_t row, int col) const { return cells_[size_t(row) * size_t(cols_) + size_t(col)]; }

    void setBytes(Cell& c, std::string_view s, Cell::Kind kind)
    {
        c.p = keep(s.data(), s.size());
        c.len = uint32_t(s.size());
        c.kind = kind;
    }

    const char* keep(const char* p, size_t n)
    {
        if (n == 0) return "";
        if (n > left_) {
            size_t size = n > ChunkSize / 4 ? n : ChunkSize;
            chunks_.emplace_back(new char[size]);
            if (size == n) {
                std::memcpy(chunks_.back().get(), p, n);
                return chunks_.back().get();
            }
            free_ = chunks_.back().get();
            left_ = size;
        }
        char* r = free_;
        std::memcpy(r, p, n);
        free_ += n;
        left_ -= n;
        return r;
    }

private:
    static constexpr size_t ChunkSize = 256 * 1024;
    int cols_ = 0;
    std::vector<Cell> cells_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* free_ = nullptr;
    size_t left_ = 0;
};

} // namespace db::detail
