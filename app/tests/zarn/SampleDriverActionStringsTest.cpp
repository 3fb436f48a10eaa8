// The driver actions' HUD messages in the sample string tables: every
// message a feat or a gadget hit shows has a text in both languages.

#include <gtest/gtest.h>

#include "qx/VFS.h"
#include "qx/layout/text/TextManager.h"
#include "support/TempDir.h"
#include "SampleContentTool.h"

namespace {

// The test walks only this table, so the id of a new message has to be added here to be covered.
const wchar_t* const kMessageIds[] = {
    L"UNIVERSAL_ACTION_NEARMISS",     L"UNIVERSAL_ACTION_NUDGE",
    L"UNIVERSAL_ACTION_GRIND",        L"UNIVERSAL_ACTION_DRIFT",
    L"UNIVERSAL_ACTION_NITRO",        L"UNIVERSAL_ACTION_CLEANDRIVING",
    L"UNIVERSAL_ACTION_HANDBRAKE180", L"UNIVERSAL_ACTION_RACEPOSITION_UP",
    L"UNIVERSAL_ACTION_CHECKPOINT",   L"UNIVERSAL_ACTION_WINEVENT",
    L"RACER_ACTION_EVASION_STARTED",  L"RACER_ACTION_COPTAKEDOWN",
    L"COP_ACTION_PURSUIT_STARTED",    L"COP_ACTION_TAKEDOWN",
    L"PU_PLAYER_HIT_ROADBLOCK_IN_OVERDRIVE", L"PU_OPPONENT_HIT_BY_OILSLICK",
    L"PU_OPPONENT_HIT_BY_JAMMER",     L"PU_OPPONENT_HIT_BY_ROADBLOCK",
    L"PU_OPPONENT_HIT_BY_SPIKESTRIP", L"PU_OPPONENT_HIT_BY_EMP",
};

TEST(SampleDriverActionStrings, EveryMessageHasATextInBothLanguages)
{
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(zarntest::MountSampleContent(dir));
    // Two managers of the test's own hold the languages side by side and leave the shared
    // instance's strings alone.
    qx::TextManager english, french;
    english.LoadStringTable(L"/published/stringdata/ENG_US/zarn_sirenrun_iphone.bin");
    french.LoadStringTable(L"/published/stringdata/FRE_FR/zarn_sirenrun_iphone.bin");
    for (const wchar_t* id : kMessageIds) {
        const qx::String key(id);
        // The key is narrowed character by character for the message, which is enough because the
        // ids are plain ASCII.
        EXPECT_FALSE(english.GetString(key).empty()) << std::string(key.begin(), key.end());
        // A text that merely repeats its id counts as missing, so being non-empty is not enough.
        EXPECT_NE(key, english.GetString(key));
        EXPECT_FALSE(french.GetString(key).empty());
        EXPECT_NE(key, french.GetString(key));
    }
    EXPECT_EQ(qx::String(L"Near miss"), english.GetString(qx::String(L"UNIVERSAL_ACTION_NEARMISS")));
    // There is no fixture here, so the test empties the shared VFS itself before the directory
    // object goes out of scope.
    qx::VFS::GetVFS()->Clear();
}

}  // namespace
