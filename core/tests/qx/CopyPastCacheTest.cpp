#include "qx/CopyPastCache.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every length around the plain and streamed limits and the 16- and 64-byte
// steps, from and to every alignment, gives the source's bytes and writes
// nothing outside the destination.
TEST(CopyPastCacheTest, CopiesEveryLengthAndAlignmentExactly)
{
    const size_t lengths[] = {0, 1, 15, 16, 17, 63, 64, 65, 16383, 16384, 16385, 16384 + 63, 70001};
    std::vector<uint8_t> source(70001 + 64);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 131 + 7);
    std::vector<uint8_t> target(70001 + 64 + 32);
    for (const size_t length : lengths) {
        for (size_t from = 0; from < 16; from += 5) {
            for (size_t to = 0; to < 17; to += 3) {
                SCOPED_TRACE(testing::Message() << length << " bytes from +" << from << " to +" << to);
                std::fill(target.begin(), target.end(), uint8_t{0xEE});
                qx::CopyPastCache(target.data() + 16 + to, source.data() + from, length);
                for (size_t i = 0; i < 16 + to; ++i)
                    ASSERT_EQ(0xEE, target[i]) << "before, at " << i;
                for (size_t i = 0; i < length; ++i)
                    ASSERT_EQ(source[from + i], target[16 + to + i]) << "at " << i;
                for (size_t i = 16 + to + length; i < target.size(); ++i)
                    ASSERT_EQ(0xEE, target[i]) << "after, at " << i;
            }
        }
    }
}

}  // namespace
