// Following a string table's framing as its bytes arrive, so that what cannot be a table is refused at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace strtbl {

// Holds the bytes of a table as they arrive and reads each record's length
// as soon as its four bytes are there. Once the eighth length is read, the
// table's size is known: a single byte past it means the bytes are no table,
// however many more would come (/dev/zero, a sparse file of zeros), and none
// of them is held.
class TableFraming {
public:
    // Takes the next bytes; false once the bytes so far run past the end that
    // the eight lengths give, and from then on.
    bool Feed(std::string_view chunk);
    // True when the bytes fed are exactly one table: eight records, nothing after.
    bool Complete() const;
    const std::string& Bytes() const { return held_; }

private:
    std::string held_;
    std::uint64_t end_ = 0;    // where the records read so far end: the next length field
    std::size_t records_ = 0;  // records whose length has been read
    bool refused_ = false;     // bytes arrived past the end: no table, whatever is held
};

}  // namespace strtbl
