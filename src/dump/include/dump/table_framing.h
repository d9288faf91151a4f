// Following a string table's framing as its bytes arrive, so that what cannot be a table is refused at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scan/entry_keys.h"

namespace strtbl {

// A table's outline, read from its length fields alone: where each record's
// field stands, so that a file can be told a table without its values.
class TableOutline {
public:
    // Where the next length field stands, while fewer than eight are read.
    std::uint64_t NextField() const { return end_; }
    bool AllLengthsRead() const { return records_ == kEntryCount; }
    // Takes the four bytes at NextField().
    void TakeLength(const unsigned char field[4]);
    // True when the eight records fill a file of `size` bytes exactly.
    bool FillsExactly(std::uint64_t size) const { return AllLengthsRead() && end_ == size; }

private:
    std::uint64_t end_ = 0;  // where the records read so far end: the next length field
    std::size_t records_ = 0;  // records whose length has been read
};

// Holds the bytes of a table as they arrive and reads each record's length
// as soon as its four bytes are there. Once the eighth length is read, the
// table's size is known: a single byte past it means the bytes are no table,
// however many more would come (/dev/zero, a sparse file of zeros), and none
// of them is held.
class TableFraming {
public:
    // Takes the next bytes; false once the bytes so far run past the end that
    // the eight lengths give, or once TooLarge(), and from then on.
    bool Feed(std::string_view chunk);
    // True when the bytes fed are exactly one table: eight records, nothing after.
    bool Complete() const;
    // True once the lengths read so far put the table's end past
    // MaxHeldBytes(): this build can never hold it, whatever memory is free.
    bool TooLarge() const { return tooLarge_; }
    const std::string& Bytes() const { return held_; }
    // The most bytes a framing can hold in this build: what one string holds,
    // about a gigabyte where addresses have 32 bits and more than any table
    // where they have 64.
    static std::uint64_t MaxHeldBytes() { return std::string().max_size(); }

private:
    std::string held_;
    TableOutline outline_;
    bool refused_ = false;  // bytes arrived past the end: no table, whatever is held
    bool tooLarge_ = false;  // the table ends past MaxHeldBytes()
};

}  // namespace strtbl
