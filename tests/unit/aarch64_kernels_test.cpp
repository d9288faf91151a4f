// Which kernels an aarch64 build takes: NEON, the baseline of every aarch64 CPU, always first.
#include <gtest/gtest.h>

#include <string>

#include "scan/entry_keys.h"
#include "scan/kernels.h"

namespace strtbl {
namespace {

TEST(Aarch64Kernels, TakesNeonForKeysAndCrLfPairs) {
    EXPECT_EQ(std::string(AvailableKeyKernels<EntryKeyList>().front().name), "NEON");
    EXPECT_EQ(std::string(AvailableCrLfDroppers().front().name), "NEON");
}

}  // namespace
}  // namespace strtbl
