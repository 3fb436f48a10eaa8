/*
 * Checks an integer option with range 0 to 8 and default 0 from both sides: what it reads out of
 * save fields of several kinds, and what kind of field it writes. Values are planted straight in
 * the root, past the option's own range check, so reading is tested apart from writing. The last
 * test drives the option through the debug menu instead.
 */
#include "zarn/gamedata/IntOption.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "OptionsFixture.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenuConsole.h"
#include "support/Captured.h"

namespace {

using qx::serialization::FieldType;
using zarn::gamedata::IntOption;

class IntOptionTest : public optionstest::SaveDataFixture {
protected:
    IntOption m_Locale{L"Locale", L"Locale", 0, 8, 0, m_Source};
};

// The save file is the player's to edit: a stored number outside the range
// reads as the default, with a line saying so.
TEST_F(IntOptionTest, StoredValuesAreConvertedAndChecked)
{
    // A result of 0 can come about in two ways, and `logged` tells them apart: 9, -1 and 1e9 read
    // as 0 with a message, while a missing field or a text reads as 0 silently.
    const struct {
        const char* name;
        std::function<void()> store;
        int read;
        bool logged;
    } cases[] = {
        {"absent", [] {}, 0, false},
        {"int in range", [this] { Store(L"Locale", 6); }, 6, false},
        {"last in range", [this] { Store(L"Locale", 8); }, 8, false},
        {"float truncates", [this] { Store(L"Locale", 2.7f); }, 2, false},
        {"bool", [this] { Store(L"Locale", true); }, 1, false},
        {"above the range", [this] { Store(L"Locale", 9); }, 0, true},
        {"negative", [this] { Store(L"Locale", -1); }, 0, true},
        {"huge float", [this] { Store(L"Locale", 1e9f); }, 0, true},
        {"text", [this] { Store(L"Locale", qx::String(L"fr")); }, 0, false},
    };
    for (const auto& c : cases) {
        Root().Unset(L"Locale");
        c.store();
        // No row expects -100, so a read that never ran cannot pass.
        int read = -100;
        const std::string log = qx::testsupport::CapturedStderr([&] { read = m_Locale.GetValue(); });
        EXPECT_EQ(read, c.read) << c.name;
        EXPECT_EQ(log.find("Locale") != std::string::npos, c.logged) << c.name << ": " << log;
    }
}

TEST_F(IntOptionTest, AValueOutsideTheRangeIsRefused)
{
    std::string log = qx::testsupport::CapturedStderr([&] { m_Locale.SetValue(9); });
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
    // The save starts empty, so a missing field shows that 9 was neither stored nor cut down to 8.
    EXPECT_FALSE(Root().HasField(L"Locale"));
    EXPECT_FALSE(m_Locale.m_Unsaved);

    m_Locale.SetValue(3);
    EXPECT_EQ(KindOf(L"Locale"), FieldType::Int32);
    EXPECT_EQ(m_Locale.GetValue(), 3);
    EXPECT_TRUE(m_Locale.m_Unsaved);
}

TEST_F(IntOptionTest, AFloatFieldStaysAFloat)
{
    Store(L"Locale", 2.0f);
    m_Locale.SetValue(5);
    // The existing field decides the kind: 5 goes in as 5.0f here, while a new field becomes
    // Int32.
    EXPECT_EQ(KindOf(L"Locale"), FieldType::Float);
    EXPECT_EQ(Root().Get<float>(L"Locale"), 5.0f);
}

TEST_F(IntOptionTest, TheMenuSliderTruncates)
{
    qx::debug::ActionList::Init();
    m_Locale.AddToDebugMenu(L"Options");
    EXPECT_TRUE(qx::debug::DebugMenuConsole::SetValue(L"Options/Locale", 3.7f));
    EXPECT_EQ(m_Locale.GetValue(), 3);
    EXPECT_TRUE(qx::debug::DebugMenuConsole::SetValue(L"Options/Locale", 20.0f));
    // 20 is clamped to 8 on this path, unlike a direct SetValue(9), which is refused.
    EXPECT_EQ(m_Locale.GetValue(), 8) << "the slider keeps to the range";
    qx::debug::ActionList::Shutdown();
}

}  // namespace
