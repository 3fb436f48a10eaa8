#pragma once
// Runs a test's body in a newly started copy of the test program, alone in
// it ("threadsafe" death-test style: the program is started again for this
// test only), for what can be done once per process: the platform is made
// once, from the configuration it holds when it is first asked for. The
// body's failures are reported by the copy and fail the test here.
//
//     TEST(PlatformTest, SingletonFromConfiguration)
//     {
//         qx::testsupport::RunInOwnProcess([] { ... });
//     }
//
// Header only; the test's own thread.

#include <gtest/gtest.h>

#include <cstdlib>

namespace qx {
namespace testsupport {

template <typename Body>
void RunInOwnProcess(Body body)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace testsupport
}  // namespace qx
