// Every fuzz target of this executable replayed on its seeds (each of which
// its reader must take) and on every truncation of each, under the test build's sanitizers: a reader that
// faults on these bytes fails here without clang or libFuzzer.

#include <gtest/gtest.h>

#include <ostream>

#include "fuzz/support/FuzzTarget.h"

namespace qx {
namespace fuzz {

void PrintTo(const Target& target, std::ostream* os)
{
    *os << target.name;
}

namespace {

class FuzzReplay : public ::testing::TestWithParam<Target> {
protected:
    static void SetUpTestSuite() { MuteLogs(); }
};

TEST_P(FuzzReplay, SeedsAndEveryTruncationRunCleanly)
{
    const Target& target = GetParam();
    const Seeds seeds = target.seeds();
    ASSERT_FALSE(seeds.empty()) << target.name << " makes no seeds";
    for (size_t s = 0; s < seeds.size(); ++s) {
        const Seed& seed = seeds[s];
        EXPECT_FALSE(seed.empty()) << "seed " << s;
        EXPECT_TRUE(target.read(seed.data(), seed.size())) << "seed " << s << " is refused whole";
        // A copy of exactly the prefix's length, so that the sanitizer sees
        // any read past its end.
        for (size_t n = 0; n <= seed.size(); ++n) {
            const Seed prefix(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_EQ(0, target.entry(prefix.data(), prefix.size())) << "seed " << s << " cut to " << n;
        }
    }
}

std::string TargetName(const ::testing::TestParamInfo<Target>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzReplay, ::testing::ValuesIn(Targets()), TargetName);

}  // namespace
}  // namespace fuzz
}  // namespace qx
