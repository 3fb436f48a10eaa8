#include "zarn/car/control/DriveHints.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/Captured.h"
#include "zarn/car/simulation/RaycastDriver.h"

namespace cartest {
namespace {

using zarn::car::DriveHints;

// The environment variable as a test left it, put back afterwards.
class DriveHintsEnvironment {
public:
    DriveHintsEnvironment()
    {
        const char* value = std::getenv(kName);
        m_Had = value != nullptr;
        if (m_Had)
            m_Value = value;
    }
    ~DriveHintsEnvironment()
    {
        if (m_Had)
            setenv(kName, m_Value.c_str(), 1);
        else
            unsetenv(kName);
    }
    static constexpr const char* kName = "ZARN_DRIVE_HINTS";

private:
    bool m_Had = false;
    std::string m_Value;
};

TEST(DriveHintsTest, OnlyAOneInTheEnvironmentAsksForTheHints)
{
    const DriveHintsEnvironment restore;
    const struct {
        const char* value;  // null: unset
        bool wanted;
    } rows[] = {
        {nullptr, false}, {"1", true}, {"0", false}, {"", false}, {"11", false}, {"yes", false}, {" 1", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "(unset)");
        if (row.value)
            setenv(DriveHintsEnvironment::kName, row.value, 1);
        else
            unsetenv(DriveHintsEnvironment::kName);
        EXPECT_EQ(row.wanted, DriveHints::IsWanted());
    }
}

// No race, or a driver without a car on a track: nothing is hinted, and
// no line is logged.
TEST(DriveHintsTest, WithoutACarOnATrackThereIsNoHint)
{
    DriveHints hints;
    const boost::shared_ptr<zarn::car::RaycastDriver> none;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        for (int frame = 0; frame < 30; ++frame)
            EXPECT_FALSE(hints.Update(none, 16));
    });
    EXPECT_EQ(std::string::npos, log.find("drive hints")) << log;
    EXPECT_EQ(0.0f, hints.GetLastSteer());
}

}  // namespace
}  // namespace cartest
