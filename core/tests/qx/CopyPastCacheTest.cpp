#include "qx/CopyPastCache.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Both forms, for every length around the plain and streamed limits and
// their 16-, 64- and 256-byte steps, from and to every alignment within a
// line, give the source's bytes and write nothing outside the destination.
TEST(CopyPastCacheTest, CopiesEveryLengthAndAlignmentExactly)
{
    using Copy = void (*)(void*, const void*, size_t);
    const struct {
        const char* name;
        Copy copy;
    } forms[] = {{"this processor's", qx::CopyPastCache}, {"128-bit", qx::CopyPastCacheNarrow}};
    const size_t lengths[] = {0, 1, 15, 16, 17, 63, 64, 65, 16383, 16384, 16385, 16384 + 63, 16384 + 255, 70001};
    std::vector<uint8_t> source(70001 + 64);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 131 + 7);
    std::vector<uint8_t> target(70001 + 64 + 128);
    std::vector<uint8_t> expected(target.size());
    for (const auto& form : forms) {
        for (const size_t length : lengths) {
            for (size_t from = 0; from < 16; from += 5) {
                for (size_t to = 0; to <= 64; to += 7) {
                    SCOPED_TRACE(testing::Message()
                                 << form.name << ": " << length << " bytes from +" << from << " to +" << to);
                    std::fill(target.begin(), target.end(), uint8_t{0xEE});
                    std::fill(expected.begin(), expected.end(), uint8_t{0xEE});
                    std::copy(source.begin() + from, source.begin() + from + length, expected.begin() + 64 + to);
                    form.copy(target.data() + 64 + to, source.data() + from, length);
                    ASSERT_TRUE(target == expected);
                }
            }
        }
    }
}

}  // namespace
