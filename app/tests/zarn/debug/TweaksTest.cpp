/*
 * Checks the tuning table from three sides: its rows and default values, its single shared
 * instance, and the debug menu built over it. Rows are reached through ForEachRow, which calls a
 * visitor with a key and a reference to the value; Snapshot copies the values out, while the menu
 * test's Paths collects the item paths it expects. Menu tests then read and write through
 * DebugMenuConsole by path and compare the result with the table's members. The expected numbers
 * are written by hand here, so changing a default listed below means changing it here too.
 */
#include "zarn/debug/Tweaks.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenu.h"
#include "qx/debug/DebugMenuConsole.h"
#include "support/Captured.h"

namespace {

using zarn::debug::Tweaks;

std::string Narrow(const wchar_t* key)
{
    return qx::StringToStdString(qx::String(key));
}

// Every row as numbers (bools as 0 and 1; multi-value rows in order) or, for
// car ids, as text, keyed by its key.
struct Snapshot {
    // Holds the keys in visiting order with repeats kept. The maps below merge equal keys, so this
    // list alone can reveal a duplicate.
    std::vector<std::string> keys;
    std::map<std::string, std::vector<float>> numbers;
    std::map<std::string, std::string> texts;
    // Tells apart rows whose numbers look alike after conversion: an int 4 and a float 4.0 both
    // end up as {4.0f}.
    std::map<std::string, std::string> kinds;

    // The field's type picks the overload. A non-const reference does not bind through a
    // conversion, so an int row cannot slip into the float overload, and a new row type needs an
    // overload here and in Paths before this compiles.
    void operator()(const wchar_t* key, float& v) { Put(key, "float", {v}); }
    void operator()(const wchar_t* key, int& v) { Put(key, "int", {static_cast<float>(v)}); }
    void operator()(const wchar_t* key, bool& v) { Put(key, "bool", {v ? 1.0f : 0.0f}); }
    void operator()(const wchar_t* key, qx::String& v)
    {
        // Registers the key and kind with an empty number list; the text itself goes into texts,
        // so a car id is looked up there.
        Put(key, "string", {});
        texts[Narrow(key)] = qx::StringToStdString(v);
    }
    void operator()(const wchar_t* key, zarn::debug::DamageCurve& c)
    {
        Put(key, "curve", {c.m_MinStrength, c.m_MinDamage, c.m_MidStrength, c.m_MidDamage, c.m_MaxStrength, c.m_MaxDamage});
    }
    void operator()(const wchar_t* key, zarn::debug::ContactFactors& c)
    {
        Put(key, "contact", std::vector<float>(c.m_Values, c.m_Values + 6));
    }
    void operator()(const wchar_t* key, zarn::debug::HitSeverity& s) { Put(key, "severity", {s.m_Duration, s.m_Strength}); }

    // A repeated key is appended to keys again but overwrites its entries in the maps, so the
    // later row wins there.
    void Put(const wchar_t* key, const char* kind, const std::vector<float>& values)
    {
        const std::string k = Narrow(key);
        keys.push_back(k);
        numbers[k] = values;
        kinds[k] = kind;
    }
};

// The visitor is filled in place: ForEachRow has to take it by reference, as a copy would leave s
// empty. The table is non-const because the visitor overloads take non-const references to its
// fields.
Snapshot Take(Tweaks& tweaks)
{
    Snapshot s;
    tweaks.ForEachRow(s);
    return s;
}

TEST(TweaksTest, HoldsEveryKeyOnceAsAValidMenuPath)
{
    Tweaks tweaks(3);
    const Snapshot s = Take(tweaks);
    // Pins the number of rows, so adding or removing one means updating this count.
    EXPECT_EQ(s.keys.size(), 496u);
    std::set<std::string> unique(s.keys.begin(), s.keys.end());
    EXPECT_EQ(unique.size(), s.keys.size()) << "a key is listed twice";
    for (const std::string& k : s.keys)
        EXPECT_TRUE(qx::debug::DebugMenu::IsValidPath(qx::StringFromCString(k.c_str()))) << k;
}

// Defaults as the game's Parts give them, typed in from their tables (not
// from the table under test). Single values unless noted.
struct Expected {
    const char* key;
    const char* kind;
    // Multi-value rows use the order in which Snapshot stores them. The wall curve {7.5, 0, 30, 1,
    // 70, 5} means damage 0 at strength 7.5, 1 at strength 30 and 5 at strength 70.
    std::vector<float> values;
};

// A selection of rows, not the whole table. Ints and bools are written as floats because Snapshot
// stores them so, and the comparison is exact: a literal must round to the same float as the
// table's value, as 0.79f does.
const Expected kDefaults[] = {
    {"Driver Actions/Combo Timeout", "float", {3.5f}},
    {"Driver Actions/Powerup Recharge Per 100 points", "float", {0.5f}},
    {"Driver Actions/Near Miss/reset Distance", "float", {20.0f}},
    {"Driver Actions/Near Miss/Points", "float", {200.0f}},
    {"Driver Actions/Nudge/Collision Strength min", "float", {2.0f}},
    {"Driver Actions/Grind/min Speed", "float", {27.78f}},
    {"Driver Actions/Drift/min Speed (KPH)", "float", {60.0f}},
    {"Driver Actions/WinEvent/Points", "float", {0.0f}},
    {"Driver Actions/Cop Takedown/points", "float", {200.0f}},
    {"Traffic/Spawn Distance Minimum", "float", {280.0f}},
    {"Traffic/Tyre Impulse max", "float", {290.0f}},
    {"Controls/Swipe triggers handbrake", "bool", {1.0f}},
    {"Controls/min Tilt Sensitivity", "float", {0.4f}},
    {"Controls/max Tilt Sensitivity", "float", {1.4f}},
    {"Controls/Default Tilt Sensitivity", "float", {0.9f}},
    {"Horizon Tilt Scale/Bonnet Camera", "float", {1.03f}},
    {"Cars/Speed Scale", "float", {0.79f}},
    {"Cars/Acceleration Scale", "float", {0.93f}},
    {"Flipped/Time In Air To Flipped", "float", {4.0f}},
    {"Shadow/Show Lines", "bool", {0.0f}},
    {"Track/reset Distance Behind Start Line", "float", {30.0f}},
    {"Camera/Near Clip Distance", "float", {0.15f}},
    {"Camera/Far Clip Distance", "float", {500.0f}},
    {"Camera/Zoom/Acceleration Rise Time", "float", {2000.0f}},
    {"Camera/Bonnet Offset Z", "float", {-1.0f}},
    {"Camera/Bumper Offset Z", "float", {-1.1f}},
    {"HUD/Spike strip deployment zoom speed", "int", {400.0f}},
    {"AI/Opponents Nitro Only", "bool", {1.0f}},
    {"AI/Cop/min Takedown Distance", "float", {-3.5f}},
    {"AI/Cop/Actions/Block/Hard LEngth", "float", {10.0f}},
    {"AI/Cop/Rubberbanding/Easy/Panic Distance", "float", {1.0f}},
    {"AI/Racer/Rubberbanding/Hard/Relax Distance", "float", {101.0f}},
    {"AI/Rubberbanding/Easy/Relax/Dist min", "float", {35.0f}},
    {"AI/Rubberbanding/Hard/Relax/Speed min", "float", {0.0f}},
    {"PowerUps/Multiplayer/Overdrive ChargeUp", "float", {40.0f}},
    {"PowerUps/Jammer Range", "float", {150.0f}},
    {"PowerUps/Jammer Range Squared", "float", {22500.0f}},
    {"PowerUps/Jammer max Range Squared", "float", {90000.0f}},
    {"PowerUps/EMP Lock On Time MS", "int", {3000.0f}},
    {"PowerUps/EMP Lock On Stages", "int", {4.0f}},
    {"PowerUps/Roadblock Radius", "float", {150.0f}},
    {"HUD/Spike strip deploy delay MS", "int", {6000.0f}},
    {"PowerUps/Spike Strip Drop At Distance", "bool", {0.0f}},
    {"PowerUps/Spike Strip Severity", "severity", {2.0f, 12.0f}},
    {"PowerUps/Spike Strip Player Severity", "severity", {2.0f, 7.25f}},
    {"PowerUps/Spike Strip AI Damage", "float", {25.0f}},
    {"PowerUps/Spike Strip Player Damage", "float", {12.5f}},
    {"Nitro/Cop min Charge To Activate", "float", {0.35f}},
    {"Overdrive/Full Throttle Speed", "float", {130.0f}},
    {"Collisions/Overdrive Contact", "contact", {1.25f, 0.5f, 0.0f, 1.0f, 3.0f, 1.0f}},
    {"Collisions/Overdrive Contact Against Cars", "bool", {0.0f}},
    {"Collisions/Track Collidables/max Pitch/Roll Speed", "float", {6.0f}},
    {"Damage/Back Scale", "float", {0.7f}},
    {"Damage/Player Car Collisions", "curve", {7.5f, 5.0f, 10.0f, 10.0f, 20.0f, 15.0f}},
    {"Damage/Player Traffic Collisions", "curve", {7.5f, 5.0f, 10.0f, 7.5f, 20.0f, 10.0f}},
    {"Damage/Player Wall Collisions", "curve", {7.5f, 0.0f, 30.0f, 1.0f, 70.0f, 5.0f}},
    {"Damage/AI Car Collisions", "curve", {2.5f, 10.0f, 10.0f, 15.0f, 20.0f, 20.0f}},
    {"Damage/AI Traffic Collisions", "curve", {2.5f, 5.0f, 10.0f, 7.5f, 20.0f, 10.0f}},
    {"Damage/AI Wall Collisions", "curve", {2.5f, 1.0f, 7.5f, 5.0f, 15.0f, 7.5f}},
    {"Interceptor/Cop Health", "float", {700.0f}},
    {"Interceptor/Racer Health", "float", {75.0f}},
    {"Multiplayer/Win Bounty", "int", {10000.0f}},
    {"Multiplayer/Escape Distance", "float", {250.0f}},
    {"QuickRace/Win Bounty 1st", "int", {5000.0f}},
    {"QuickRace/Win Bounty 3rd", "int", {1000.0f}},
    {"Post-race/Rating bounty count speed", "float", {750.0f}},
    {"Tutorial/min Handbrake speed m/s", "float", {40.0f}},
    {"Tutorial/Steering Threshold", "float", {8.0f}},
    {"HUD/Message display time", "float", {0.6f}},
    {"HUD/Event message time", "float", {2.0f}},
    {"HUD/Nitro Ready Level Cop", "float", {0.35f}},
    {"HUD/Nitro Ready Level Racer", "float", {0.35f}},
    {"HUD/Spike strip doesn't drop for MS", "int", {0.0f}},
    {"HUD/Opponent Car Health Bar/Distance Factor FadeOut", "float", {0.1f}},
    {"Minimap/min Fovy", "float", {600.0f}},
    {"Minimap/max Fovy", "float", {600.1f}},
    {"Main Menu/Road Speed", "float", {40.0f}},
    {"UI/Transition Time MS", "float", {500.0f}},
    {"Popup Tips/Display Time", "float", {4.6f}},
    {"Swipe/Swipe threshold y", "float", {60.0f}},
    {"Duelnet/Recommends Cache Refresh Time", "float", {60.0f}},
};

TEST(TweaksTest, DefaultsAreTheGamesValues)
{
    Tweaks tweaks(3);
    const Snapshot s = Take(tweaks);
    for (const Expected& e : kDefaults) {
        auto found = s.numbers.find(e.key);
        // ASSERT leaves the test at a missing key, before found is dereferenced below.
        ASSERT_NE(found, s.numbers.end()) << e.key;
        EXPECT_EQ(s.kinds.at(e.key), e.kind) << e.key;
        EXPECT_EQ(found->second, e.values) << e.key;
    }
    // String rows have no numbers to compare, so they are checked apart from the loop; at throws
    // if the key is absent, which also fails the test.
    EXPECT_EQ(s.texts.at("Cars/Default Racer Car"), "car_r05_racer_description");
    EXPECT_EQ(s.texts.at("Cars/Default Racer Opponent Car"), "car_p05_description");
    EXPECT_EQ(s.texts.at("Cars/Default Cop Car"), "car_p05_description");
    EXPECT_EQ(s.texts.at("Cars/Default Cop Opponent Car"), "car_r05_racer_description");
}

// Consumers read members by name; the name follows the key.
TEST(TweaksTest, MembersAreNamedAfterTheirKeys)
{
    // The key's words are joined with slashes, spaces and the apostrophe dropped: HUD/Spike strip
    // doesn't drop for MS becomes m_HUDSpikeStripDoesntDropForMS. A renamed member stops this test
    // from compiling, before it could fail.
    Tweaks tweaks(3);
    EXPECT_EQ(tweaks.m_DriverActionsComboTimeout, 3.5f);
    EXPECT_EQ(tweaks.m_CarsSpeedScale, 0.79f);
    EXPECT_EQ(tweaks.m_PowerUpsJammerRangeSquared, 22500.0f);
    EXPECT_EQ(tweaks.m_HUDSpikeStripDoesntDropForMS, 0);
    EXPECT_EQ(tweaks.m_CameraStartReverseCamSpeedMetresPerSecond, 9.0f);
    EXPECT_EQ(tweaks.m_DamagePlayerCarCollisions.m_MinStrength, 7.5f);
    EXPECT_EQ(tweaks.m_PowerUpsSpikeStripPlayerSeverity.m_Strength, 7.25f);
}

TEST(TweaksTest, TrackCullingDistanceFollowsTheDeviceTier)
{
    const struct {
        int tier;
        float distance;
    } cases[] = {{0, 350.0f}, {1, 500.0f}, {2, 500.0f}, {3, 500.0f}};
    Tweaks reference(3);
    Snapshot others = Take(reference);
    // Takes out the one row that may differ, here and in each case's snapshot, so the map
    // comparison covers the remaining keys and numbers at once. For tier 0 that row would be 350
    // against the reference's 500.
    others.numbers.erase("Track/Track Culling Distance");
    for (const auto& c : cases) {
        Tweaks tweaks(c.tier);
        EXPECT_EQ(tweaks.m_TrackTrackCullingDistance, c.distance) << "tier " << c.tier;
        Snapshot s = Take(tweaks);
        s.numbers.erase("Track/Track Culling Distance");
        EXPECT_EQ(s.numbers, others.numbers) << "only the culling distance depends on tier " << c.tier;
    }
}

TEST(TweaksTest, TheOneInstanceStaysWhereConsumersPointedAtIt)
{
    Tweaks* first = Tweaks::GetInstance();
    ASSERT_NE(first, nullptr);
    // Keeps the address of a nested field, as a consumer would; a table moved elsewhere between
    // calls would show up as a different address.
    const zarn::debug::DamageCurve* curve = &first->m_DamageAIWallCollisions;
    EXPECT_EQ(Tweaks::GetInstance(), first);
    EXPECT_EQ(&Tweaks::GetInstance()->m_DamageAIWallCollisions, curve);
    EXPECT_EQ(curve->m_MaxDamage, 7.5f);
}

class TweaksMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::debug::ActionList::Init();
        // Runs after ActionList::Init. The menu is made from this fixture's own table, not the
        // shared instance, so edits in one test do not reach the next.
        m_Tweaks.AddToDebugMenu();
    }
    // gtest runs this before destroying the fixture's members, so m_Tweaks still exists while the
    // action list is shut down; menu items write straight into that table.
    void TearDown() override { qx::debug::ActionList::Shutdown(); }

    std::string Annotation(const char* path)
    {
        qx::String text;
        EXPECT_TRUE(qx::debug::DebugMenuConsole::Read(qx::StringFromCString(path), text)) << path;
        return qx::StringToStdString(text);
    }
    bool Set(const char* path, float value)
    {
        return qx::debug::DebugMenuConsole::SetValue(qx::StringFromCString(path), value);
    }

    Tweaks m_Tweaks{3};
};

// Every row has an item at its key, or one per value below it.
TEST_F(TweaksMenuTest, EveryRowIsOnTheMenu)
{
    // A second visitor, one that ignores the values. Members of a local class cannot be templates,
    // hence one overload for each row type, as in Snapshot.
    struct Paths {
        std::vector<std::string> items;
        void Add(const wchar_t* key) { items.push_back(Narrow(key)); }
        void Add(const wchar_t* key, std::initializer_list<const char*> labels)
        {
            // The key becomes a submenu with one item per label: PowerUps/Spike Strip Severity
            // yields PowerUps/Spike Strip Severity/Duration and PowerUps/Spike Strip
            // Severity/Strength.
            for (const char* l : labels)
                items.push_back(Narrow(key) + "/" + l);
        }
        void operator()(const wchar_t* key, float&) { Add(key); }
        void operator()(const wchar_t* key, int&) { Add(key); }
        void operator()(const wchar_t* key, bool&) { Add(key); }
        void operator()(const wchar_t* key, qx::String&) { Add(key); }
        void operator()(const wchar_t* key, zarn::debug::DamageCurve&)
        {
            Add(key, {"min Strength", "min Damage", "Mid Strength", "Mid Damage", "max Strength", "max Damage"});
        }
        void operator()(const wchar_t* key, zarn::debug::ContactFactors&)
        {
            Add(key, {"Pair 1 Own", "Pair 1 Other", "Pair 2 Own", "Pair 2 Other", "Pair 3 Own", "Pair 3 Other"});
        }
        void operator()(const wchar_t* key, zarn::debug::HitSeverity&) { Add(key, {"Duration", "Strength"}); }
    } paths;
    m_Tweaks.ForEachRow(paths);
    for (const std::string& p : paths.items) {
        qx::String annotation;
        EXPECT_TRUE(qx::debug::DebugMenuConsole::Read(qx::StringFromCString(p.c_str()), annotation)) << p;
    }
}

TEST_F(TweaksMenuTest, MenuItemsEditTheTableInPlace)
{
    EXPECT_EQ(Annotation("Driver Actions/Combo Timeout"), "3.50");
    EXPECT_TRUE(Set("Driver Actions/Combo Timeout", 5.0f));
    EXPECT_EQ(m_Tweaks.m_DriverActionsComboTimeout, 5.0f);

    // The fraction is cut off, not rounded: 12000.7 gives 12000, where rounding would give 12001.
    EXPECT_TRUE(Set("Multiplayer/Win Bounty", 12000.7f));
    EXPECT_EQ(m_Tweaks.m_MultiplayerWinBounty, 12000) << "whole numbers drop the fraction";

    EXPECT_TRUE(Set("Damage/Player Wall Collisions/Mid Damage", 2.0f));
    EXPECT_EQ(m_Tweaks.m_DamagePlayerWallCollisions.m_MidDamage, 2.0f);
    EXPECT_EQ(m_Tweaks.m_DamagePlayerWallCollisions.m_MidStrength, 30.0f) << "its neighbours stay";

    EXPECT_TRUE(Set("PowerUps/Spike Strip Severity/Strength", 6.0f));
    EXPECT_EQ(m_Tweaks.m_PowerUpsSpikeStripSeverity.m_Strength, 6.0f);

    // A negative default gets a slider that reaches it.
    EXPECT_TRUE(Set("AI/Cop/min Takedown Distance", -5.0f));
    // Goes below the default of -3.5, so the slider's range must extend past the default and not
    // merely include it.
    EXPECT_EQ(m_Tweaks.m_AICopMinTakedownDistance, -5.0f);

    EXPECT_TRUE(qx::debug::DebugMenuConsole::Press(qx::StringFromCString("Collisions/Render Collision Info")));
    EXPECT_TRUE(m_Tweaks.m_CollisionsRenderCollisionInfo);
}

TEST_F(TweaksMenuTest, ACarIdItemTellsTheId)
{
    // The item writes to stderr, so the press has to happen inside the capture.
    const std::string log = qx::testsupport::CapturedStderr(
        [] { EXPECT_TRUE(qx::debug::DebugMenuConsole::Press(qx::StringFromCString("Cars/Default Cop Car"))); });
    EXPECT_NE(log.find("Cars/Default Cop Car = car_p05_description"), std::string::npos) << log;
}

}  // namespace
