// Fuzz target: strtbl_parse reads only its input, and whatever it accepts encodes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "strtbl/table.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes: AddressSanitizer reports any read past it.
    const std::vector<std::uint8_t> table(data, data + size);
    strtbl_value values[STRTBL_ENTRY_COUNT];
    if (strtbl_parse(table.data(), table.size(), values) != 0) return 0;
    const auto* begin = reinterpret_cast<const char*>(table.data());
    for (const strtbl_value& value : values) {
        Require(value.bytes >= begin && value.bytes + value.length <= begin + table.size());
    }
    Require(strtbl_encoded_size(values) == size);
    std::vector<std::uint8_t> again(size + 1);
    Require(strtbl_encode(values, again.data(), again.size()) == size);
    again.pop_back();
    Require(again == table);
    return 0;
}
