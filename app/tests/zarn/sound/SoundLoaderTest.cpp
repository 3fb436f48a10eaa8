/*
 * Runs the static SoundLoader functions against the manager that the fixture provides, then checks
 * what they left behind. Results are read from two sides: the manager's own records (event
 * projects, preloaded banks) and the audio system's state through Inspect(). A load is followed by
 * its unload where the pairing matters, so that leftovers show. Calls expected to complain run
 * inside CapturedStderr, which returns their log text for checking.
 */
#include "zarn/sound/SoundLoader.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "SoundFixture.h"
#include "support/Captured.h"
#include "support/SampleBankBuilder.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundManager.h"

namespace zarn {
namespace sound {
namespace {

using qx::testsupport::CapturedStderr;
using testing::SoundFixture;

// These paths start at the resource root. The project is looked up by this short form, while a
// preloaded bank's record holds the root joined to it, as the m_Path check below shows.
const wchar_t* const kEngineProject = L"/published/sounds/engine/v8.fev";
const wchar_t* const kEngineBank = L"/published/sounds/engine/v8.fsb";

class SoundLoaderTest : public SoundFixture {};

TEST_F(SoundLoaderTest, GameEventsSetTheRaceCategoryVolumesAndUnloadAgain)
{
    SoundLoader::LoadGameEvents();
    // The volumes are each category's own, not scaled by a parent: collisions reads 0.85 although
    // sounds/in_game reads 0.
    const struct {
        const char* category;
        float volume;
    } expected[] = {
        {"sounds/in_game", 0.0f},       {"sounds/in_game/collisions", 0.85f}, {"sounds/in_game/powerups", 0.5f},
        {"sounds/in_game/tyres", 0.6f}, {"sounds/in_game/vo", 0.5f},         {"sounds/vo_cinematic", 0.5f},
    };
    for (const auto& e : expected)
        EXPECT_FLOAT_EQ(e.volume, CategoryVolume(e.category)) << e.category;
    EXPECT_TRUE(Manager().HasEventProject(L"/published/sounds/effects/effects.fev"));
    EXPECT_TRUE(Manager().HasEventProject(L"/published/sounds/vo/vo.fev"));

    SoundLoader::UnloadGameEvents();
    EXPECT_FALSE(Manager().HasEventProject(L"/published/sounds/effects/effects.fev"));
    EXPECT_FALSE(Manager().HasEventProject(L"/published/sounds/vo/vo.fev"));
}

TEST_F(SoundLoaderTest, ProjectLoadersUseTheirPaths)
{
    const struct {
        void (*load)();
        const wchar_t* path;
    } loaders[] = {
        {&SoundLoader::LoadUIEvents, L"/published/sounds/ui/ui.fev"},
        {&SoundLoader::LoadMusicEventsComposed, L"/published/sounds/music/music.fev"},
        {&SoundLoader::LoadMusicEventsLicensed, L"/published/sounds/music_licensed/music_licensed.fev"},
        {&SoundLoader::LoadEffectsEvents, L"/published/sounds/effects/effects.fev"},
        {&SoundLoader::LoadVOEvents, L"/published/sounds/vo/vo.fev"},
    };
    for (const auto& l : loaders) {
        // The log text is dropped, since what counts here is the record: HasEventProject answers
        // true for a project that was asked for even when its file could not be loaded.
        CapturedStderr([&] { l.load(); });
        EXPECT_TRUE(Manager().HasEventProject(l.path)) << qx::StringToStdString(l.path);
    }
    // The licensed project is not in the test content: recorded, unloaded.
    Manager().UnloadEvents(L"/published/sounds/music_licensed/music_licensed.fev");
    EXPECT_FALSE(Manager().HasEventProject(L"/published/sounds/music_licensed/music_licensed.fev"));
}

TEST_F(SoundLoaderTest, AnEngineLoadsItsProjectAndBankAndAnUnstartedSound)
{
    boost::shared_ptr<Sound> engine = SoundLoader::LoadEngine(L"v8");
    ASSERT_TRUE(engine);
    // For the name v8 the id uses the name three times: as the project, as a group inside it and
    // as the start of the event's name.
    EXPECT_EQ(L"v8/car/v8/v8_engine", engine->GetEventID());
    EXPECT_TRUE(engine->HasEvent());
    EXPECT_FALSE(engine->IsPlaying());
    // The caller owns the engine through the shared_ptr. A fire-and-forget sound would free itself
    // on finishing and must not be held this way.
    EXPECT_FALSE(engine->IsFireAndForget());
    EXPECT_TRUE(Manager().HasEventProject(kEngineProject));
    ASSERT_EQ(1u, Manager().GetPreloadedSounds().size());
    EXPECT_EQ(Resources().WidePath() + kEngineBank, Manager().GetPreloadedSounds().front().m_Path);
    EXPECT_EQ(0u, Manager().GetPreloadedSounds().front().m_StreamInstance);

    // A second car of the same engine: one record per path, the first bank
    // released; the first car's engine keeps playing what it plays.
    engine->Start();
    boost::shared_ptr<Sound> second = SoundLoader::LoadEngine(L"v8");
    EXPECT_EQ(1u, Manager().GetPreloadedSounds().size());
    // The manager's record and the audio system's bank list are counted separately: a first bank
    // replaced in the record but not released would still show here as 2.
    EXPECT_EQ(1u, Inspect().m_PreloadedBanks.size());
    Frame(100);
    EXPECT_TRUE(engine->IsPlaying());

    // Loads are not counted. Two LoadEngine calls for v8 are undone by this single unload, even
    // though both Sound objects are still held.
    SoundLoader::UnloadEngine(L"v8");
    EXPECT_FALSE(Manager().HasEventProject(kEngineProject));
    EXPECT_TRUE(Manager().GetPreloadedSounds().empty());
    EXPECT_TRUE(Inspect().m_PreloadedBanks.empty());
}

TEST_F(SoundLoaderTest, ABankUnloadedUnderAPlayingSoundLeavesItPlaying)
{
    // Bank and project are loaded directly, without LoadEngine, so that the bank can be taken away
    // alone while the project stays.
    Manager().LoadFSB(kEngineBank, true, 0);
    Manager().LoadEvents(kEngineProject);
    Sound engine(SoundLoader::GetEngineEventID(L"v8"), Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), false);
    engine.Start();
    Frame(100);
    Manager().UnloadFSB(kEngineBank);
    EXPECT_TRUE(Manager().GetPreloadedSounds().empty());
    Run(500, 100);
    EXPECT_TRUE(engine.IsPlaying());
    const qx::audio::AudioInspection playing = Inspect();
    ASSERT_NE(nullptr, playing.FindInstance("v8/car/v8/v8_engine"));
    // About 0.1 s had played when the bank went and 0.5 s more follows, so a reading above 0.5 can
    // only come from playback that carried on after the unload.
    EXPECT_GT(playing.FindInstance("v8/car/v8/v8_engine")->m_SecondsPlayed, 0.5);
}

TEST_F(SoundLoaderTest, BanksThatCannotBeReadRecordNothingAndUnknownUnloadsChangeNothing)
{
    std::string corrupt = qx::testsupport::SampleBankBuilder().ConstantClip("hum", 8000, 100, 1).Text();
    // The bank is built whole and then loses its last three bytes, so the file exists and begins
    // correctly but ends too early.
    corrupt.resize(corrupt.size() - 3);
    ASSERT_TRUE(Resources().WriteFile("published/sounds/engine/broken.fsb", corrupt));
    const wchar_t* paths[] = {L"/published/sounds/engine/missing.fsb", L"/published/sounds/engine/broken.fsb"};
    for (const wchar_t* path : paths) {
        CapturedStderr([&] { Manager().LoadFSB(path, false, 0); });
        EXPECT_TRUE(Manager().GetPreloadedSounds().empty()) << qx::StringToStdString(path);
    }
    // One good bank and one good project give the unknown unloads below something they could
    // wrongly remove.
    Manager().LoadFSB(kEngineBank, true, 0);
    Manager().LoadEvents(kEngineProject);
    Manager().UnloadFSB(L"/published/sounds/engine/never.fsb");
    Manager().UnloadEvents(L"/published/sounds/engine/never.fev");
    EXPECT_EQ(1u, Manager().GetPreloadedSounds().size());
    EXPECT_TRUE(Manager().HasEventProject(kEngineProject));

    // A project that does not exist is recorded without a handle.
    CapturedStderr([&] { Manager().LoadEvents(L"/published/sounds/engine/missing.fev"); });
    EXPECT_TRUE(Manager().HasEventProject(L"/published/sounds/engine/missing.fev"));
    // A well-formed name without files still yields a Sound, only one without an event. Callers
    // must ask HasEvent; a null pointer is the answer for a refused name, as the next test shows.
    boost::shared_ptr<Sound> missing = SoundLoader::LoadEngine(L"missing");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->HasEvent());
}

TEST_F(SoundLoaderTest, EngineNamesThatLeaveTheEngineFolderAreRefused)
{
    // Each name holds a slash, a backslash or two dots in a row, any of which could lead the built
    // path out of the engine folder. A single dot is fine, as v8_turbo.2 shows at the end.
    const wchar_t* bad[] = {L"../ui/ui", L"..", L"v8/../../x", L"cars/v8", L"cars\\v8", L"v8..", L"/v8"};
    for (const wchar_t* name : bad) {
        SCOPED_TRACE(qx::StringToStdString(name));
        boost::shared_ptr<Sound> engine;
        const std::string log = CapturedStderr([&] { engine = SoundLoader::LoadEngine(name); });
        EXPECT_FALSE(engine);
        EXPECT_NE(std::string::npos, log.find("LoadEngine: refused")) << log;
        // Unloading applies the same rule, because it also turns the name into paths.
        const std::string unloadLog = CapturedStderr([&] { SoundLoader::UnloadEngine(name); });
        EXPECT_NE(std::string::npos, unloadLog.find("UnloadEngine: refused")) << unloadLog;
    }
    EXPECT_TRUE(Manager().GetPreloadedSounds().empty());
    EXPECT_TRUE(Manager().GetFaders().empty());
    EXPECT_TRUE(SoundLoader::IsValidEngineName(L"v8_turbo.2"));
}

TEST_F(SoundLoaderTest, InterfaceAndMusicIds)
{
    const struct {
        const qx::String& (*id)();
        const wchar_t* text;
    } ids[] = {
        {&SoundLoader::GetUISoundBack, L"ui/generic/back"},
        {&SoundLoader::GetUISoundTapToContinue, L"ui/generic/tap"},
        {&SoundLoader::GetUISoundLocked, L"ui/generic/locked"},
        {&SoundLoader::GetUISoundCamera, L"ui/generic/camera"},
        {&SoundLoader::GetUISoundSelect, L"ui/generic/select"},
        {&SoundLoader::GetUISoundPopupNo, L"ui/generic/popup_no"},
        {&SoundLoader::GetUISoundPopupYes, L"ui/generic/popup_yes"},
        {&SoundLoader::GetUISoundPopup, L"ui/generic/popup"},
        {&SoundLoader::GetUISoundToggle, L"ui/generic/toggle"},
        {&SoundLoader::GetUISoundRadial, L"ui/generic/radial"},
        {&SoundLoader::GetUISoundNavigate, L"ui/generic/navigate"},
        {&SoundLoader::GetUISoundHome, L"ui/generic/home"},
        {&SoundLoader::GetRandomLicensedMusicID, L"music_licensed/music/licensed"},
    };
    for (const auto& i : ids) {
        EXPECT_EQ(i.text, i.id()) << qx::StringToStdString(i.text);
        // Addresses are compared, not text: a string built anew for each call would have equal
        // text but could not promise callers a reference that stays good.
        EXPECT_EQ(&i.id(), &i.id()) << "one static string";
    }

    std::set<qx::String> seen;
    for (int call = 0; call < 60; ++call) {
        // The clock moves 7 ms before each draw, 420 ms in all, so a choice that depended on the
        // time would vary as well.
        MoveClock(7);
        seen.insert(SoundLoader::GetRandomComposedMusicID());
    }
    for (const qx::String& track : seen)
        EXPECT_TRUE(track == L"music/music/t1" || track == L"music/music/t2" || track == L"music/music/t3");
    // Together with the loop above, which admits only t1, t2 and t3, a count of 3 proves that the
    // set is exactly these tracks.
    EXPECT_EQ(3u, seen.size()) << "every track comes up";
    EXPECT_EQ(L"v8/car/v8/v8_engine", SoundLoader::GetEngineEventID(L"v8"));
}

}  // namespace
}  // namespace sound
}  // namespace zarn
