#pragma once
// Layer-internal: compact storage of fetched and edited rows. Numbers sit in the cells;
// texts and blobs in large chunks that never move, so a cell keeps a plain pointer. A cell
// may also point into a backend's result that the store keeps alive (keepAlive).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace db::detail {

struct Cell {
    enum Kind : uint8_t { Null, Int, Real, Text, Blob };
    union {
        int64_t i;
        double d;
        const char* p;
    };
    uint32_t len;
    Kind kind;

    std::string_view bytes() const { return {p, len}; }
};
static_assert(std::is_trivially_copyable_v<Cell> && sizeof(Cell) == 16);

// Memory of closed queries is kept for the next ones: opening a large query again does not
// pay for fresh pages.
char* takeChunk();
void giveChunk(char* chunk);
constexpr size_t ChunkSize = 256 * 1024;

class RowStore {
public:
    RowStore() = default;
    ~RowStore() { release(); }
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    void reset(int columns)
    {
        release();
        cols_ = columns;
        rows_ = 0;
        // Rows per block: a power of two that fills most of a chunk.
        size_t rowBytes = sizeof(Cell) * size_t(cols_ ? cols_ : 1);
        shift_ = 0;
        while ((size_t(2) << shift_) * rowBytes <= ChunkSize && shift_ < 20) ++shift_;
        bigRows_ = (size_t(1) << shift_) * rowBytes > ChunkSize;
    }
    int columns() const { return cols_; }
    uint32_t rows() const { return rows_; }

    // Rows live in fixed blocks, so growing never copies the cells already read.
    // addRow leaves the cells for the caller to fill; addNullRow clears them.
    uint32_t addRow()
    {
        if ((rows_ & ((uint32_t(1) << shift_) - 1)) == 0) {
            blocks_.push_back(bigRows_ ? reinterpret_cast<Cell*>(new char[sizeof(Cell) * size_t(cols_)])
                                       : reinterpret_cast<Cell*>(takeChunk()));
        }
        return rows_++;
    }
    uint32_t addNullRow()
    {
        uint32_t r = addRow();
        for (int c = 0; c < cols_; ++c) {
            Cell& cell = at(r, c);
            cell.i = 0;
            cell.len = 0;
            cell.kind = Cell::Null;
        }
        return r;
    }
    uint32_t copyRow(uint32_t from)
    {
        uint32_t r = addRow();
        std::memcpy(static_cast<void*>(&at(r, 0)), &at(from, 0), sizeof(Cell) * size_t(cols_));
        return r;
    }

    Cell& at(uint32_t row, int col)
    {
        return blocks_[row >> shift_][size_t(row & ((uint32_t(1) << shift_) - 1)) * size_t(cols_) + size_t(col)];
    }
    const Cell& at(uint32_t row, int col) const
    {
        return blocks_[row >> shift_][size_t(row & ((uint32_t(1) << shift_) - 1)) * size_t(cols_) + size_t(col)];
    }

    void setBytes(Cell& c, std::string_view s, Cell::Kind kind)
    {
        c.p = keep(s.data(), s.size());
        c.len = uint32_t(s.size());
        c.kind = kind;
    }

    // Cells may point into owner's memory until the store is reset.
    bool keeps(const void* owner) const { return !owners_.empty() && owners_.back().get() == owner; }
    void keepAlive(std::shared_ptr<const void> owner) { owners_.push_back(std::move(owner)); }

    const char* keep(const char* p, size_t n)
    {
        if (n == 0) return "";
        if (n > left_) {
            if (n > ChunkSize / 4) {
                big_.push_back(new char[n]);
                std::memcpy(big_.back(), p, n);
                return big_.back();
            }
            chunks_.push_back(takeChunk());
            free_ = chunks_.back();
            left_ = ChunkSize;
        }
        char* r = free_;
        std::memcpy(r, p, n);
        free_ += n;
        left_ -= n;
        return r;
    }

private:
    void release()
    {
        for (Cell* b : blocks_) {
            if (bigRows_) delete[] reinterpret_cast<char*>(b);
            else giveChunk(reinterpret_cast<char*>(b));
        }
        for (char* c : chunks_) giveChunk(c);
        for (char* b : big_) delete[] b;
        owners_.clear();
        blocks_.clear();
        chunks_.clear();
        big_.clear();
        free_ = nullptr;
        left_ = 0;
    }

    int cols_ = 0;
    uint32_t rows_ = 0;
    unsigned shift_ = 0;
    bool bigRows_ = false; // a row larger than a chunk: one row per block
    std::vector<Cell*> blocks_;
    std::vector<char*> chunks_;
    std::vector<char*> big_;
    std::vector<std::shared_ptr<const void>> owners_;
    char* free_ = nullptr;
    size_t left_ = 0;
};

} // namespace db::detail
