// The voice lines the overdrive, jammer and roadblock queue through the car's sound
// (its voice folder, "racer/" or "cop/", before the gadget's own folder)
// are events of the sample voice project, so the sample race speaks them.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "SampleContentTool.h"
#include "support/TempDir.h"

namespace {

TEST(SampleGadgetVoiceLines, EveryLineTheGadgetsQueueIsAnEventOfTheVoiceProject)
{
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_EQ(zarntest::RunSampleContentTool(dir.Path("content")), 0);
    std::ifstream in(dir.Path("content/published/sounds/vo/vo.fev"));
    ASSERT_TRUE(in);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string project = text.str();

    const char* const lines[] = {
        // The racer's overdrive, and what every cop of the race hears of it.
        "racer/overdrive/activated", "racer/overdrive/charged", "racer/overdrive/charging",
        "racer/overdrive/succeeded", "cop/overdrive/started", "cop/overdrive/ended",
        // The jammer: its own lines and the victim's.
        "racer/jammer/activated", "racer/jammer/failed", "racer/jammer/succeeded", "racer/jammer/charged",
        "racer/jammer/charging", "racer/jammer/lockon", "cop/jammer/lockon",
        // The roadblock: the cop's lines and what the local racer hears of them.
        "cop/roadblock/activated", "cop/roadblock/charged", "cop/roadblock/succeeded", "cop/roadblock/failed",
        "cop/roadblock/failed_overdrive", "racer/roadblock/activated", "racer/roadblock/succeeded",
        "racer/roadblock/failed", "racer/roadblock/failed_overdrive",
    };
    for (const char* line : lines)
        EXPECT_NE(project.find("event " + std::string(line) + "\n"), std::string::npos) << line;
}

}  // namespace
