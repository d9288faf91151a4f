// A string table's framing, read as its bytes arrive.
#include "dump/table_framing.h"

#include "scan/entry_keys.h"

namespace strtbl {

bool TableFraming::Feed(std::string_view chunk) {
    if (refused_ || (records_ == kEntryCount && held_.size() + chunk.size() > end_)) {
        refused_ = true;
        return false;
    }
    held_ += chunk;
    while (records_ < kEntryCount && held_.size() >= end_ + 4) {
        const auto* length = reinterpret_cast<const unsigned char*>(held_.data() + end_);
        end_ += 4 + (std::uint64_t{length[0]} << 24 | std::uint64_t{length[1]} << 16 |
                     std::uint64_t{length[2]} << 8 | length[3]);
        ++records_;
    }
    refused_ = records_ == kEntryCount && held_.size() > end_;
    return !refused_;
}

bool TableFraming::Complete() const { return !refused_ && records_ == kEntryCount && held_.size() == end_; }

}  // namespace strtbl
