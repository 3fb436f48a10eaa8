#pragma once
// The bundle's folder of a whole test program: one temporary folder handed
// to the platform as its resource path before the program's first test. The
// platform is made once per process, from the configuration it holds when
// it is first asked for, so a test that puts files where the platform reads
// the bundle (sound banks, string tables) writes them here, whichever test
// of the program made the platform first. The folder goes when the program
// ends.
//
// Header only; the test's own thread.

#include <gtest/gtest.h>

#include "platform/linux/qx/PlatformConfig.h"
#include "qx/Platform.h"
#include "support/TempDir.h"

namespace qx {
namespace testsupport {

inline const TempDir& ProgramResources()
{
    static const TempDir dir;
    static const bool configured = [] {
        PlatformConfig config = PlatformConfig::Defaults();
        config.resourcePath = dir.Path();
        return Platform::Configure(config);
    }();
    EXPECT_TRUE(configured) << "the platform was made before the program's resource folder";
    return dir;
}

// Hands the folder to the platform before the first test of the program.
class ProgramResourcesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ProgramResources(); }
};

inline ::testing::Environment* const g_ProgramResourcesEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProgramResourcesEnvironment);

}  // namespace testsupport
}  // namespace qx
