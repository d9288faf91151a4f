// A string table's framing, read as its bytes arrive.
#include "dump/table_framing.h"

namespace strtbl {

void TableOutline::TakeLength(const unsigned char field[4]) {
    end_ +=
        4 + (std::uint64_t{field[0]} << 24 | std::uint64_t{field[1]} << 16 | std::uint64_t{field[2]} << 8 | field[3]);
    ++records_;
}

bool TableFraming::Feed(std::string_view chunk) {
    if (tooLarge_) return false;
    if (refused_ || (outline_.AllLengthsRead() && held_.size() + chunk.size() > outline_.NextField())) {
        refused_ = true;
        return false;
    }
    held_ += chunk;
    while (!outline_.AllLengthsRead() && held_.size() >= outline_.NextField() + 4) {
        outline_.TakeLength(reinterpret_cast<const unsigned char*>(held_.data() + outline_.NextField()));
    }
    refused_ = outline_.AllLengthsRead() && held_.size() > outline_.NextField();
    // The records read so far end there: what holds the table must hold that much. Known
    // from the lengths, before the bytes come, so that a string never grows past it.
    tooLarge_ = outline_.NextField() > MaxHeldBytes();
    return !refused_ && !tooLarge_;
}

bool TableFraming::Complete() const { return !refused_ && outline_.FillsExactly(held_.size()); }

}  // namespace strtbl
