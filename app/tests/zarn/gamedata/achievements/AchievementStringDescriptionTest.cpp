/*
 * Tests how an achievement's identifier, career and level become the title, description and tint
 * that the player sees. A string table built in memory holds texts that mostly repeat their own
 * key, so an expected string shows both which key was chosen and what was filled in. The fixture
 * passes its own sources into each call: the texts, a requirement lookup and the unit option, with
 * the last two read from fixture members at the time of the call. Changing a member between calls
 * is therefore enough to change the result. The last test installs sources for the static calls
 * instead and must put the former ones back.
 */
#include "zarn/gamedata/achievements/AchievementStringDescription.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <tuple>

#include "qx/layout/text/TextManager.h"
#include "support/Captured.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"

namespace {

using qx::String;
using zarn::gamedata::achievements::AchievementInfo;
using zarn::gamedata::achievements::AchievementStringDescription;
using zarn::gamedata::achievements::AchievementTextSources;
using zarn::gamedata::AchievementID::AchievementID;
using zarn::gamedata::CareerType::CareerType;
namespace Ids = zarn::gamedata::AchievementID;
namespace Careers = zarn::gamedata::CareerType;

// The fixture mounts its folder at /texts and adds the file as /achievements.bin, which together
// give this path.
const String kTable = L"/texts/achievements.bin";

// Each description text names its key, so a test sees which key was taken
// and what was filled in; measure texts carry the unit's slot as well.
std::string Table()
{
    support::StringTableBuilder b;
    // Some counts have no singular text here, such as NITRO and DRIFT. If a singular key were
    // chosen for them, the description would not match the expected plural one.
    const char* counted[] = {
        "RACER_ACHIEVEMENT_TAKEDOWN_DESC_PLURAL",       "RACER_ACHIEVEMENT_TAKEDOWN_DESC_SINGLE",
        "ACHIEVEMENT_DESCRIPTION_INTERCEPTOR_PLURAL",   "ACHIEVEMENT_DESCRIPTION_INTERCEPTOR_1",
        "ACHIEVEMENT_DESCRIPTION_SIRENRUN_PLURAL",      "ACHIEVEMENT_DESCRIPTION_SIRENRUN_1STAR",
        "ACHIEVEMENT_DESCRIPTION_CRACKDOWN_PLURAL",     "ACHIEVEMENT_DESCRIPTION_ELIMINATOR_1",
        "ACHIEVEMENT_DESCRIPTION_MP_WIN_RACER_PLURAL",  "ACHIEVEMENT_DESCRIPTION_MP_PARTICIPATE_COP_1",
        "ACHIEVEMENT_DESCRIPTION_NITRO_PLURAL",         "ACHIEVEMENT_DESCRIPTION_DRIFT_PLURAL",
        "ACHIEVEMENT_DESCRIPTION_NEAR_MISS_PLURAL",     "ACHIEVEMENT_DESCRIPTION_NEAR_MISS_1",
        "ACHIEVEMENT_DESCRIPTION_JAMMER_PLURAL",        "ACHIEVEMENT_DESCRIPTION_EMP_1",
    };
    for (const char* key : counted)
        b.Pair(key, std::string(key) + " {0}");
    // The n format groups the digits, so 2500 becomes 2,500.
    b.Pair("ACHIEVEMENT_DESCRIPTION_NUDGE_PLURAL", "{0:n} nudges");
    // The placeholder is there to stay unfilled: the cop's tutorial text must come out with {0}
    // still in it.
    b.Pair("ACHIEVEMENT_DESCRIPTION_TUTORIAL", "Finish the tutorial {0}");
    // A hexadecimal format that must not be applied to a bounty, since the amount goes in as ready
    // text.
    b.Pair("ACHIEVEMENT_DESCRIPTION_BOUNTY_PLURAL", "Earn {0:x8} bounty");
    // The key has STAR for one and STARS for more, with the level in front and the tier at the
    // end.
    b.Pair("ACHIEVEMENT_DESCRIPTION_1_STAR_TIER1", "one star in tier 1");
    b.Pair("ACHIEVEMENT_DESCRIPTION_2_STARS_TIER1", "two stars in tier 1 {0}");
    b.Pair("ACHIEVEMENT_DESCRIPTION_3_STARS_TIER2", "three stars in tier 2");
    b.Pair("ACHIEVEMENT_DESCRIPTION_SPEED_PLURAL", "Reach {0} {1}");
    // The figure is padded to three digits, so 25 reads 025. The format on the unit has no effect,
    // because a word is filled in there.
    b.Pair("ACHIEVEMENT_DESCRIPTION_CLEAN_DRIVING_PLURAL", "Drive {0:d3} {1:x} clean");
    b.Pair("ACHIEVEMENT_DESCRIPTION_DISTANCE_PLURAL", "Drive {0} {1}");
    b.Pair("UI_KPH", "km/h").Pair("UI_MPH", "mph").Pair("UI_KILOMETRE", "km").Pair("UI_MILES", "miles");
    return b.Build();
}

// String tables, requirements and the unit option under the test's control.
class AchievementTextTest : public ::testing::Test {
protected:
    // The mount has to exist and hold the file before the table is loaded from its path.
    AchievementTextTest() : m_Folder(L"/texts")
    {
        m_Folder.Files().AddFile(L"/achievements.bin", Table());
        m_Texts.LoadStringTable(kTable);
        // The sources point into this fixture, here and through the captured this below, so they
        // must not be used after the test ends.
        m_Sources.m_Texts = &m_Texts;
        // The map is searched at each call, so a requirement added later is seen. A missing entry
        // gives 0 and is not inserted.
        m_Sources.m_Requirement = [this](AchievementID id, int level, CareerType career) {
            const auto found = m_Requirements.find(std::make_tuple(id, level, career));
            return found == m_Requirements.end() ? 0.0f : found->second;
        };
        // Reads the member when asked, so a test can switch units without building the sources
        // again.
        m_Sources.m_UseKph = [this] { return m_UseKph; };
    }

    // Passes the fixture's sources explicitly, so the sources installed for the static calls play
    // no part.
    AchievementInfo Info(AchievementID id, CareerType career, int level)
    {
        return AchievementStringDescription::GetAchievementInfo(id, career, level, m_Sources);
    }
    // The requirement is stored first because Info asks for it while building the text. Another
    // call for the same identifier, level and career overwrites the earlier value.
    std::string Description(AchievementID id, CareerType career, int level, float requirement)
    {
        m_Requirements[std::make_tuple(id, level, career)] = requirement;
        return qx::StringToStdString(Info(id, career, level).m_Description);
    }

    // Declared before the text manager, so the files are mounted before it exists and unmounted
    // after it is gone.
    qx::testsupport::MountedMemoryFileSystem m_Folder;
    qx::TextManager m_Texts;
    AchievementTextSources m_Sources;
    std::map<std::tuple<AchievementID, int, CareerType>, float> m_Requirements;
    bool m_UseKph = false;
};

TEST_F(AchievementTextTest, CountsTakeTheSingularKeyOnlyForExactlyOne)
{
    // The choice is made on the whole number: 1.75 becomes 1 and takes the singular key. Nitrous
    // and Drift keep the plural key even for 1, and the tutorial, event, multiplayer and jammer
    // rows take different keys for each career.
    const struct {
        AchievementID id;
        CareerType career;
        float requirement;
        const char* expected;
    } cases[] = {
        {Ids::NearMiss, Careers::Cop, 1.0f, "ACHIEVEMENT_DESCRIPTION_NEAR_MISS_1 1"},
        {Ids::NearMiss, Careers::Racer, 2.0f, "ACHIEVEMENT_DESCRIPTION_NEAR_MISS_PLURAL 2"},
        {Ids::NearMiss, Careers::Cop, 1.75f, "ACHIEVEMENT_DESCRIPTION_NEAR_MISS_1 1"},  // the fraction is dropped
        {Ids::Nitrous, Careers::Cop, 1.0f, "ACHIEVEMENT_DESCRIPTION_NITRO_PLURAL 1"},
        {Ids::Drift, Careers::Racer, 1.0f, "ACHIEVEMENT_DESCRIPTION_DRIFT_PLURAL 1"},
        {Ids::Nudge, Careers::Cop, 2500.0f, "2,500 nudges"},  // the placeholder's own format
        {Ids::TutorialLawbreaker, Careers::Racer, 1.0f, "RACER_ACHIEVEMENT_TAKEDOWN_DESC_SINGLE 1"},
        {Ids::TutorialLawbreaker, Careers::Racer, 10.0f, "RACER_ACHIEVEMENT_TAKEDOWN_DESC_PLURAL 10"},
        {Ids::TutorialLawbreaker, Careers::Cop, 1.0f, "Finish the tutorial {0}"},  // no number in the cop's
        {Ids::EventInterceptor, Careers::Cop, 1.0f, "ACHIEVEMENT_DESCRIPTION_INTERCEPTOR_1 1"},
        {Ids::EventInterceptor, Careers::Racer, 1.0f, "ACHIEVEMENT_DESCRIPTION_SIRENRUN_1STAR 1"},
        {Ids::EventInterceptor, Careers::Racer, 3.0f, "ACHIEVEMENT_DESCRIPTION_SIRENRUN_PLURAL 3"},
        {Ids::EventCrackdownEliminator, Careers::Cop, 2.0f, "ACHIEVEMENT_DESCRIPTION_CRACKDOWN_PLURAL 2"},
        {Ids::EventCrackdownEliminator, Careers::Racer, 1.0f, "ACHIEVEMENT_DESCRIPTION_ELIMINATOR_1 1"},
        {Ids::MultiplayerPlayed, Careers::Cop, 1.0f, "ACHIEVEMENT_DESCRIPTION_MP_PARTICIPATE_COP_1 1"},
        {Ids::MultiplayerWon, Careers::Racer, 25.0f, "ACHIEVEMENT_DESCRIPTION_MP_WIN_RACER_PLURAL 25"},
        {Ids::EmpJammer, Careers::Cop, 1.0f, "ACHIEVEMENT_DESCRIPTION_EMP_1 1"},
        {Ids::EmpJammer, Careers::Racer, 50.0f, "ACHIEVEMENT_DESCRIPTION_JAMMER_PLURAL 50"},
    };
    // The level is 2 throughout, so a singular text can come from the requirement alone and not
    // from the level.
    for (const auto& c : cases)
        EXPECT_EQ(Description(c.id, c.career, 2, c.requirement), c.expected) << c.expected;
}

TEST_F(AchievementTextTest, StarDescriptionsCarryTheLevelInTheirKey)
{
    // The identifier gives the tier and the level gives the star count, so level 2 of Tier1Rating
    // takes the key with 2_STARS and TIER1. The requirement of 0 has no effect.
    EXPECT_EQ(Description(Ids::Tier1Rating, Careers::Cop, 1, 0.0f), "one star in tier 1");
    EXPECT_EQ(Description(Ids::Tier1Rating, Careers::Racer, 2, 0.0f), "two stars in tier 1 {0}")
        << "nothing is filled in";
    EXPECT_EQ(Description(Ids::Tier2Rating, Careers::Cop, 3, 0.0f), "three stars in tier 2");
    EXPECT_EQ(Description(Ids::Tier3Rating, Careers::Cop, 3, 0.0f), "") << "a key no table holds";
    EXPECT_EQ(Description(Ids::Tier4Rating, Careers::Both, 1, 0.0f), "") << "built for any career";
    EXPECT_EQ(Description(Ids::Tier1Rating, Careers::Both, 1, 0.0f), "one star in tier 1");
}

TEST_F(AchievementTextTest, BountyFillsTheAmountWhateverThePlaceholdersFormat)
{
    // The amount arrives as an int and the returned text goes in unchanged, so neither the x8
    // format nor digit grouping touches $300000.
    m_Sources.m_BountyText = [](int amount) { return qx::StringFromCString(("$" + std::to_string(amount)).c_str()); };
    EXPECT_EQ(Description(Ids::Bounty, Careers::Racer, 1, 300000.0f), "Earn $300000 bounty");
    // An empty std::function means that no bounty text is installed, and the number is then
    // grouped by thousands.
    m_Sources.m_BountyText = nullptr;
    EXPECT_EQ(Description(Ids::Bounty, Careers::Cop, 2, 800000.0f), "Earn 800,000 bounty")
        << "without the locale's bounty text, a grouped number";
}

TEST_F(AchievementTextTest, MeasuresFollowTheUnitOption)
{
    // Apart from speed in km/h, the figures land on the nearest multiple of 5. 240 km/h is about
    // 149.1 mph and reads 150; 12340 metres is 12.34 km or about 7.7 miles and reads 10 in both
    // units. For CleanDriving the kilometres are a twelfth of the requirement: 300 gives 25 km,
    // which is about 15.5 miles and reads 15.
    const struct {
        AchievementID id;
        float requirement;
        bool kph;
        const char* expected;
    } cases[] = {
        {Ids::Speed, 240.0f, true, "Reach 240 km/h"},
        {Ids::Speed, 240.0f, false, "Reach 150 mph"},
        {Ids::Speed, 250.0f, false, "Reach 155 mph"},
        {Ids::Speed, 288.0f, true, "Reach 288 km/h"},  // km/h is shown as required
        {Ids::Distance, 25000.0f, true, "Drive 25 km"},
        {Ids::Distance, 25000.0f, false, "Drive 15 miles"},
        {Ids::Distance, 12340.0f, true, "Drive 10 km"},
        {Ids::Distance, 12340.0f, false, "Drive 10 miles"},
        {Ids::Distance, 42195.0f, true, "Drive 40 km"},
        {Ids::Distance, 42195.0f, false, "Drive 25 miles"},
        {Ids::CleanDriving, 300.0f, true, "Drive 025 km clean"},  // the figure's format; the unit's is ignored
        {Ids::CleanDriving, 300.0f, false, "Drive 015 miles clean"},
        {Ids::CleanDriving, 120.0f, true, "Drive 010 km clean"},
        {Ids::CleanDriving, 120.0f, false, "Drive 005 miles clean"},
    };
    for (const auto& c : cases) {
        // Set before the call, because the option is read while the description is built.
        m_UseKph = c.kph;
        EXPECT_EQ(Description(c.id, Careers::Cop, 1, c.requirement), c.expected) << c.expected;
    }
}

TEST_F(AchievementTextTest, WithoutAUnitOptionMilesAreShown)
{
    // Removes the function itself instead of having it return false, so there is no option to ask.
    m_Sources.m_UseKph = nullptr;
    EXPECT_EQ(Description(Ids::Speed, Careers::Racer, 1, 240.0f), "Reach 150 mph");
}

TEST_F(AchievementTextTest, TitlesByCareer)
{
    // The table holds none of these titles, so m_Title is the key itself and not a looked-up text.
    // For Both, kinds with one title for everybody keep it, while those with a title for each
    // career give an empty one.
    const struct {
        AchievementID id;
        CareerType career;
        const char* title;
    } cases[] = {
        {Ids::TutorialLawbreaker, Careers::Cop, "ACHIEVEMENT_COPTUTORIAL"},
        {Ids::TutorialLawbreaker, Careers::Racer, "RACER_ACHIEVEMENT_TAKEDOWN"},
        {Ids::TutorialLawbreaker, Careers::Both, ""},
        {Ids::Bounty, Careers::Both, "ACHIEVEMENT_HIGHROLLER"},
        {Ids::Tier4Rating, Careers::Racer, "ACHIEVEMENT_RACER_TIER4"},
        {Ids::Tier2Rating, Careers::Both, ""},
        {Ids::EventApbRoadRace, Careers::Cop, "ACHIEVEMENT_COP_APB"},
        {Ids::EventTimeAttackSpeedTrap, Careers::Racer, "ACHIEVEMENT_RACER_SPEEDTRAP"},
        {Ids::MultiplayerPlayed, Careers::Racer, "ACHIEVEMENT_INITTOWINIT"},
        {Ids::MultiplayerWon, Careers::Both, ""},  // shared key, but only for the two careers
        {Ids::RoadblockOverdrive, Careers::Racer, "ACHIEVEMENT_RACER_OVERDRIVEOVERKILL"},
        {Ids::SpikeStripOilSlick, Careers::Cop, "ACHIEVEMENT_COP_PORCUPINE"},
        {Ids::Speed, Careers::Racer, "ACHIEVEMENT_GFORCE"},
        {Ids::Handbrake, Careers::Both, "ACHIEVEMENT_STUNTDRIVER"},
        {Ids::Distance, Careers::Cop, "ACHIEVEMENT_GLOBETROTTER"},
    };
    // No requirement is set, since the title does not depend on one.
    for (const auto& c : cases)
        EXPECT_EQ(qx::StringToStdString(Info(c.id, c.career, 1).m_Title), c.title)
            << static_cast<int>(c.id) << " career " << static_cast<int>(c.career);
}

TEST_F(AchievementTextTest, PerCareerDescriptionsAreEmptyForOtherCareers)
{
    // These kinds choose their text by career, and Both matches neither side.
    for (const AchievementID id : {Ids::TutorialLawbreaker, Ids::EventInterceptor, Ids::EmpJammer})
        EXPECT_EQ(Description(id, Careers::Both, 1, 1.0f), "") << static_cast<int>(id);
    // The near miss text is the same for each career, so Both gets it as well.
    EXPECT_EQ(Description(Ids::NearMiss, Careers::Both, 1, 1.0f), "ACHIEVEMENT_DESCRIPTION_NEAR_MISS_1 1");
}

TEST_F(AchievementTextTest, UnknownIdentifiersAndRequirementsReadAsEmptyAndZero)
{
    // 24 and 31 are the first and last beyond the table that the type holds.
    for (const int id : {24, 31}) {
        const AchievementInfo info = Info(static_cast<AchievementID>(id), Careers::Cop, 2);
        EXPECT_TRUE(info.m_Title.empty()) << id;
        EXPECT_TRUE(info.m_Description.empty()) << id;
        EXPECT_EQ(info.m_Color, qx::Color(255, 250, 114, 255)) << id << ": the level's tint all the same";
    }
    // No requirement known: 0, with the plural key.
    EXPECT_EQ(qx::StringToStdString(Info(Ids::NearMiss, Careers::Racer, 4).m_Description),
              "ACHIEVEMENT_DESCRIPTION_NEAR_MISS_PLURAL 0");
    // A missing lookup function must give the same text as a lookup that finds nothing.
    m_Sources.m_Requirement = nullptr;
    EXPECT_EQ(qx::StringToStdString(Info(Ids::NearMiss, Careers::Racer, 4).m_Description),
              "ACHIEVEMENT_DESCRIPTION_NEAR_MISS_PLURAL 0");
}

// A requirement no int holds is refused, not converted.
TEST_F(AchievementTextTest, ARequirementBeyondAnIntReadsAsZero)
{
    // An int ends near 2.147e9 on either side of zero, so 3.0e9 is too large. Converting such a
    // float, an infinity or a NaN to int is undefined in C++, so the range has to be checked
    // before the conversion.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 3.0e9f, -3.0e9f}) {
        // Declared outside the lambda because CapturedStderr returns the log, and the description
        // has to be passed out by reference.
        std::string description;
        const std::string log =
            qx::testsupport::CapturedStderr([&] { description = Description(Ids::NearMiss, Careers::Cop, 1, bad); });
        EXPECT_EQ(description, "ACHIEVEMENT_DESCRIPTION_NEAR_MISS_PLURAL 0") << bad;
        // The refusal must also be logged with the achievement and level it concerns; 19 is the
        // number of NearMiss.
        EXPECT_NE(log.find("requirement of achievement 19 level 1"), std::string::npos) << log;
    }
    // The largest float below 2 to the power 31, which is 2147483648 less 128. It still fits an
    // int and must be accepted, so the limit is not set too low.
    EXPECT_EQ(Description(Ids::NearMiss, Careers::Cop, 1, 2147483520.0f),
              "ACHIEVEMENT_DESCRIPTION_NEAR_MISS_PLURAL 2147483520");
}

TEST(AchievementColorTest, LevelsTintAsTheCareerStatisticsShowThem)
{
    const qx::Color darkGrey(77, 77, 77, 255), white(255, 255, 255, 255), yellow(255, 250, 114, 255),
        orange(255, 180, 0, 255), darkOrange(255, 108, 0, 255), red(255, 0, 0, 255);
    // Level 5 is red just for Cop and Racer and white for Both, while level 0 is grey for Both
    // too. Levels outside 0 to 5, negative ones included, fall back to white.
    const struct {
        int level;
        CareerType career;
        qx::Color color;
    } cases[] = {
        {0, Careers::Cop, darkGrey},     {1, Careers::Racer, white},  {2, Careers::Cop, yellow},
        {3, Careers::Racer, orange},     {4, Careers::Cop, darkOrange}, {5, Careers::Cop, red},
        {5, Careers::Racer, red},        {5, Careers::Both, white},   {0, Careers::Both, darkGrey},
        {6, Careers::Cop, white},        {-1, Careers::Racer, white}, {1000, Careers::Cop, white},
    };
    // Each row is tried with two unrelated identifiers, and both must give the same tint.
    for (const auto& c : cases) {
        EXPECT_EQ(AchievementStringDescription::GetAchievementColor(Ids::Drift, c.career, c.level), c.color)
            << "level " << c.level << " career " << static_cast<int>(c.career);
        EXPECT_EQ(AchievementStringDescription::GetAchievementColor(Ids::Bounty, c.career, c.level), c.color)
            << "the identifier does not matter";
    }
    EXPECT_EQ(red, qx::Color::RED);
    // These two values fix the byte order: alpha is the top byte, and 77 is 4D in hexadecimal.
    EXPECT_EQ(white.GetARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(darkGrey.GetARGB(), 0xFF4D4D4Du);
}

TEST_F(AchievementTextTest, InfoCarriesTheLevelsTint)
{
    // No requirement is set for these calls, so the tint depends on level and career alone.
    EXPECT_EQ(Info(Ids::Speed, Careers::Racer, 5).m_Color, qx::Color(255, 0, 0, 255));
    EXPECT_EQ(Info(Ids::Speed, Careers::Both, 5).m_Color, qx::Color(255, 255, 255, 255));
    EXPECT_EQ(Info(Ids::Speed, Careers::Cop, 3).m_Color, qx::Color(255, 180, 0, 255));
}

TEST_F(AchievementTextTest, FormatFillsTheFirstPlaceholderOfIndexZero)
{
    using zarn::gamedata::achievements::Format;
    const String key = L"FORMATTED";
    // Just the first {0} is replaced, and a {1} before it is passed over. The format after the
    // colon applies to the number, so 255 with x gives ff. A text without a complete placeholder,
    // such as an unclosed {0, comes back unchanged.
    const struct {
        const char* text;
        int value;
        const char* expected;
    } cases[] = {
        {"{0} of {0}", 5, "5 of {0}"},
        {"{1} then {0:x}", 255, "{1} then ff"},
        {"{0:n}", -12345, "-12,345"},
        {"no placeholder", 5, "no placeholder"},
        {"{0", 5, "{0"},
    };
    for (const auto& c : cases) {
        // The file is written anew for each case and read by a new text manager, so no text from
        // the case before can be served for the same key.
        m_Folder.Files().AddFile(L"/format.bin", support::StringTableBuilder().Pair("FORMATTED", c.text).Build());
        qx::TextManager texts;
        texts.LoadStringTable(L"/texts/format.bin");
        EXPECT_EQ(qx::StringToStdString(Format(texts, key, c.value)), c.expected) << c.text;
    }
    // A key that is not in the table gives an empty string, not the key.
    EXPECT_EQ(Format(m_Texts, L"NO_SUCH_KEY", 3), String());
}

// The game's own texts, sources and table: what the screens call.
TEST_F(AchievementTextTest, TheInstalledSourcesServeTheStaticCalls)
{
    // The Format overload without a text manager uses the game's own one, so the test table has to
    // be loaded there as well.
    qx::TextManager* game = qx::TextManager::GetInstance();
    ASSERT_NE(game, nullptr);
    game->LoadStringTable(kTable);
    // No text manager is set in these sources, so the expected description comes from the game's
    // manager loaded above.
    AchievementTextSources installed;
    // The levels give different numbers, so the 25 expected below shows that level 2 was passed
    // on.
    installed.m_Requirement = [](AchievementID, int level, CareerType) { return level == 1 ? 10.0f : 25.0f; };
    // The installed sources are static and outlive the test, so they are read before being
    // replaced and put back at the end. The checks between are EXPECTs, which do not return early,
    // so a failed one cannot skip the restoring.
    const AchievementTextSources before = AchievementStringDescription::GetSources();
    AchievementStringDescription::SetSources(installed);

    EXPECT_EQ(qx::StringToStdString(
                  AchievementStringDescription::GetAchievementInfo(Ids::NearMiss, Careers::Cop, 2).m_Description),
              "ACHIEVEMENT_DESCRIPTION_NEAR_MISS_PLURAL 25");
    EXPECT_EQ(qx::StringToStdString(zarn::gamedata::achievements::Format(L"ACHIEVEMENT_DESCRIPTION_NEAR_MISS_1", 1)),
              "ACHIEVEMENT_DESCRIPTION_NEAR_MISS_1 1");
    AchievementStringDescription::SetSources(before);
}

}  // namespace
