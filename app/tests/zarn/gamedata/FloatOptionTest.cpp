/*
 * Tests a float setting that lives as a field in the save and has a range and a default. Values
 * are planted in the save or set through the option, then checked through GetValue, the raw field
 * and the unsaved mark. Log output is captured where a bad number should be reported.
 */
#include "zarn/gamedata/FloatOption.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OptionsFixture.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenuConsole.h"
#include "support/Captured.h"

namespace {

using qx::serialization::FieldType;
using zarn::gamedata::FloatOption;

class FloatOptionTest : public optionstest::SaveDataFixture {
protected:
    // Range 0 to 1, default 0.75. The inherited m_Source is built before this member, so it can be
    // passed here.
    FloatOption m_Music{L"MusicVolume", L"Volume/Music", 0.0f, 1.0f, 0.75f, m_Source};
};

// A volume is a gain from 0 to 1 whatever the file says.
TEST_F(FloatOptionTest, StoredValuesAreKeptWithinTheRange)
{
    // A finite value outside the range moves to the nearer end without a log line. Infinities do
    // not: they read as the default 0.75, as NaN does.
    const struct {
        const char* name;
        float stored;
        float read;
        bool logged;
    } cases[] = {
        {"in range", 0.25f, 0.25f, false},
        {"top", 1.0f, 1.0f, false},
        {"above", 1.5f, 1.0f, false},
        {"below", -0.5f, 0.0f, false},
        {"NaN", std::nanf(""), 0.75f, true},
        {"infinity", std::numeric_limits<float>::infinity(), 0.75f, true},
        {"minus infinity", -std::numeric_limits<float>::infinity(), 0.75f, true},
    };
    for (const auto& c : cases) {
        Store(L"MusicVolume", c.stored);
        // Starts outside the range, so a read that never happened cannot pass.
        float read = -1.0f;
        const std::string log = qx::testsupport::CapturedStderr([&] { read = m_Music.GetValue(); });
        EXPECT_EQ(read, c.read) << c.name;
        EXPECT_EQ(log.find("MusicVolume") != std::string::npos, c.logged) << c.name << ": " << log;
    }
}

TEST_F(FloatOptionTest, AnIntFieldConverts)
{
    // The literal 0 stores an int field, not a float one.
    Store(L"MusicVolume", 0);
    EXPECT_EQ(m_Music.GetValue(), 0.0f);
    m_Music.SetValue(0.5f);
    EXPECT_EQ(KindOf(L"MusicVolume"), FieldType::Int32) << "the field keeps its kind";
}

TEST_F(FloatOptionTest, WritesOnlyAChangeAndRefusesNonNumbers)
{
    // Equal to the default that an absent field reads as, so no field is created.
    m_Music.SetValue(0.75f);
    EXPECT_FALSE(m_Music.m_Unsaved);
    EXPECT_FALSE(Root().HasField(L"MusicVolume"));

    const std::string log = qx::testsupport::CapturedStderr([&] { m_Music.SetValue(std::nanf("")); });
    EXPECT_NE(log.find("not finite"), std::string::npos) << log;
    EXPECT_FALSE(Root().HasField(L"MusicVolume"));
    EXPECT_FALSE(m_Music.m_Unsaved);

    m_Music.SetValue(0.5f);
    EXPECT_EQ(KindOf(L"MusicVolume"), FieldType::Float);
    EXPECT_EQ(m_Music.GetValue(), 0.5f);
    EXPECT_TRUE(m_Music.m_Unsaved);
}

TEST_F(FloatOptionTest, TheMenuSliderSpansTheRange)
{
    // The action list has to exist before the option adds its entry, and it is shut down again at
    // the end.
    qx::debug::ActionList::Init();
    m_Music.AddToDebugMenu(L"Options");
    qx::String annotation;
    EXPECT_TRUE(qx::debug::DebugMenuConsole::Read(L"Options/Volume/Music", annotation));
    EXPECT_EQ(qx::StringToStdString(annotation), "0.75");
    EXPECT_TRUE(qx::debug::DebugMenuConsole::SetValue(L"Options/Volume/Music", 0.25f));
    // Reads the save field directly, which shows that the menu change went through to the save.
    EXPECT_EQ(Root().Get<float>(L"MusicVolume"), 0.25f);
    qx::debug::ActionList::Shutdown();
}

}  // namespace
