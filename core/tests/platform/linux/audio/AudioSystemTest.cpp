/*
 * Drives the audio system through its public calls and checks the results, the handles, the text
 * logged to stderr and the snapshot that Inspect returns. Most tests start from the fixture's
 * system, which is already initialised with 32 voices and has the "fx" project loaded; tests of
 * start-up and voice limits create a second system and release it themselves. Time stands still
 * until a test moves the fake clock, and an Update has to follow before playback that ran out or a
 * voice that was freed shows in the state. The two memory tests at the end do without the fixture,
 * so that they can read the allocation counters around their own calls.
 */
#include "qx/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/linux/audio/AudioSystemFixture.h"
#include "qx/Alloc.h"
#include "support/Captured.h"

namespace qx {
namespace audio {
namespace {

using AudioSystemTest = AudioSystemFixture;
using testsupport::CapturedStderr;

// A path must match in full and in case, with the project name in front. A group such as "fx/ui"
// is not an event, and a refused lookup must leave the handle unset.
TEST_F(AudioSystemTest, EventsAreFoundByProjectGroupAndNameOnly)
{
    struct Case {
        const char* path;
        Result result;
    };
    const Case cases[] = {
        {"fx/ui/tick", Result::Ok},
        {"fx/deep/group/sub/event", Result::Ok},
        {"fx/car/engine", Result::Ok},
        {"fx/ui/missing", Result::NotFound},
        {"fx/ui", Result::NotFound},
        {"fx/deep/group", Result::NotFound},
        {"ui/tick", Result::NotFound},
        {"other/ui/tick", Result::NotFound},
        {"FX/ui/tick", Result::NotFound},
        {"fx", Result::NotFound},
        {"fx/", Result::NotFound},
        {"", Result::NotFound},
    };
    for (const Case& c : cases) {
        AudioEvent event;
        Result result = Result::Ok;
        // The result is carried out of the lambda by reference because CapturedStderr itself
        // returns the logged text.
        const std::string log = CapturedStderr([&] { result = m_System->GetEvent(c.path, &event); });
        EXPECT_EQ(c.result, result) << c.path;
        EXPECT_EQ(c.result == Result::Ok, event.IsSet()) << c.path;
        if (c.result != Result::Ok) {
            // The path is quoted in the log exactly as it was passed, so the empty path must give
            // GetEvent: no event "".
            EXPECT_NE(std::string::npos, log.find("GetEvent: no event \"" + std::string(c.path) + "\"")) << log;
        }
    }
    // Every lookup is an instance of its own.
    const AudioEvent a = Event("fx/ui/tick");
    const AudioEvent b = Event("fx/ui/tick");
    // Handles compare by instance and not by event, so two lookups of one path differ even though
    // both report the same path.
    EXPECT_NE(a, b);
    const char* path = nullptr;
    ASSERT_EQ(Result::Ok, b.GetPath(&path));
    EXPECT_STREQ("fx/ui/tick", path);
}

// The project declares only sounds/ui, sounds/in_game/engine, sounds/in_game/tyres and music.
// "sounds" and "sounds/in_game" therefore exist only as parents of declared paths, and "master" is
// found without a declaration but cannot be used as a prefix.
TEST_F(AudioSystemTest, CategoriesAreFoundByDeclaredPathsAndTheirParents)
{
    struct Case {
        const char* path;
        Result result;
    };
    const Case cases[] = {
        {"master", Result::Ok},
        {"sounds", Result::Ok},
        {"sounds/in_game", Result::Ok},
        {"sounds/in_game/tyres", Result::Ok},
        {"music", Result::Ok},
        {"sounds/in_game/vo", Result::NotFound},
        {"Master", Result::NotFound},
        {"master/sounds", Result::NotFound},
        {"", Result::NotFound},
    };
    for (const Case& c : cases) {
        AudioCategory category;
        Result result = Result::Ok;
        CapturedStderr([&] { result = m_System->GetCategory(c.path, &category); });
        EXPECT_EQ(c.result, result) << c.path;
        EXPECT_EQ(c.result == Result::Ok, category.IsSet()) << c.path;
    }
}

TEST_F(AudioSystemTest, ProjectsLoadByNameOnceAndBadFilesAreRefused)
{
    // This text ends right after the event line, with neither a layer nor an end, so the reader
    // has to refuse it.
    ASSERT_TRUE(m_Dir.WriteFile("bad.fev", "qx-audio-project 1\nproject bad\nevent a/b\n"));
    // The same project text in another folder: the name is again "fx" and only the file path
    // differs.
    ASSERT_TRUE(m_Dir.WriteFile("copy/fx.fev", StandardProject()));
    struct Case {
        const char* name;
        std::string path;
        Result result;
    };
    const Case cases[] = {
        {"missing file", Path("none.fev"), Result::NotFound},
        {"a folder", Path("sounds"), Result::BadFile},
        {"unfinished event", Path("bad.fev"), Result::BadFile},
        {"same project again", Path("sounds/fx/fx.fev"), Result::Ok},
        {"same name elsewhere", Path("copy/fx.fev"), Result::Ok},
    };
    // A project is known by its name. Loading "fx" again, from the same file or from the copy,
    // answers Ok and hands back the handle the fixture already holds. A refused file must leave
    // something in the log.
    for (const Case& c : cases) {
        AudioProject project;
        Result result = Result::Ok;
        const std::string log = CapturedStderr([&] { result = m_System->LoadProject(c.path.c_str(), &project); });
        EXPECT_EQ(c.result, result) << c.name;
        if (c.result == Result::Ok) {
            EXPECT_EQ(m_Project, project) << c.name;
        } else {
            EXPECT_FALSE(log.empty()) << c.name;
        }
    }
    // Three refusals and two repeated loads later there is still the one project from SetUp.
    EXPECT_EQ(1u, m_System->Inspect().m_Projects.size());
}

// Covers what Release of a project ends at once, what waits for the next Update, and what stays
// usable afterwards.
TEST_F(AudioSystemTest, ReleasingAProjectFinishesItsInstancesAndForgetsItsEvents)
{
    int finished = 0;
    AudioEvent playing = Started("fx/car/engine");
    // The callback adds one whatever type it is called with, so a total of 1 means a single call
    // of any kind. The counter travels as the user pointer and has to outlive the instance's
    // callbacks.
    ASSERT_EQ(Result::Ok, playing.SetCallback(
                              [](AudioEvent, EventCallbackType, void* counter) {
                                  ++*static_cast<int*>(counter);
                                  return Result::Ok;
                              },
                              &finished));
    ASSERT_EQ(Result::Ok, m_Project.Release());
    Result again = Result::Ok;
    // A second Release through the same handle must be told apart from the first: it is refused as
    // stale and logged.
    const std::string log = CapturedStderr([&] { again = m_Project.Release(); });
    EXPECT_EQ(Result::InvalidHandle, again);
    EXPECT_NE(std::string::npos, log.find("stale project handle")) << log;

    // The playing bit is gone right after Release, with no Update in between, although
    // fx/car/engine has a fade-out of 0.5 s. The callback count is read only after the Update that
    // Advance runs.
    EXPECT_EQ(0u, State(playing) & kEventPlaying);
    Advance(16);
    EXPECT_EQ(1, finished);
    // The instance lives on until released, but plays no more.
    EXPECT_EQ(Result::ProjectReleased, playing.Start());
    // Inspect looks the instance up by slot and generation, so finding it here shows that the slot
    // has not been given up before the instance's own Release.
    EXPECT_TRUE(Inspect(playing).m_ProjectReleased);
    EXPECT_EQ(Result::Ok, playing.Release());

    AudioEvent event;
    CapturedStderr([&] { EXPECT_EQ(Result::NotFound, m_System->GetEvent("fx/ui/tick", &event)); });
    // Categories outlive the project that declared them.
    AudioCategory tyres;
    EXPECT_EQ(Result::Ok, m_System->GetCategory("sounds/in_game/tyres", &tyres));
    EXPECT_TRUE(m_System->Inspect().m_Projects.empty());
}

// The two versions of "tick" differ in length, so the playing bit at a chosen time tells which
// bank an event was served from.
TEST_F(AudioSystemTest, PreloadedBanksServeEventsAndUnloadAnswersNotFoundForUnknownOnes)
{
    // A bank whose "tick" lasts 0.5 s, preloaded under the path the project
    // reads fx.fsb from.
    ASSERT_TRUE(m_Dir.WriteFile("other.fsb", testsupport::SampleBankBuilder().ConstantClip("tick", 8000, 4000, 1).Text()));
    const std::string fxBank = Path("sounds/fx/fx.fsb");
    SampleBank bank;
    ASSERT_EQ(Result::Ok, m_System->CreateSampleBank(Path("other.fsb").c_str(), kBankSample, &bank));
    int count = 0;
    ASSERT_EQ(Result::Ok, bank.GetSampleCount(&count));
    EXPECT_EQ(1, count);
    // The preload comes before the first event is looked up, because a project's bank is read when
    // an event first needs it. The key is the full path the project would read, not the name of
    // the file the samples came from.
    ASSERT_EQ(Result::Ok, m_System->PreloadSampleBank(fxBank.c_str(), 0, bank));
    ASSERT_EQ(1u, m_System->Inspect().m_PreloadedBanks.size());
    EXPECT_EQ(fxBank, m_System->Inspect().m_PreloadedBanks[0].m_Path);

    AudioEvent tick = Started("fx/ui/tick");
    // After 200 ms the project's own tick, 800 frames at 8000 Hz or 100 ms, would be over, while
    // the preloaded one runs for 4000 / 8000 = 0.5 s.
    Advance(200);
    EXPECT_NE(0u, State(tick) & kEventPlaying) << "played from the preloaded bank";
    // 200 + 300 = 500 ms is exactly the length of the preloaded clip, so an instance counts as
    // finished on reaching its end and not only after passing it.
    Advance(300);
    EXPECT_EQ(0u, State(tick) & kEventPlaying);

    // Released and unloaded, the project reads its own file again.
    EXPECT_EQ(Result::Ok, bank.Release());
    EXPECT_EQ(Result::Ok, m_System->UnloadSampleBank(fxBank.c_str(), 0));
    // Once unloaded, the path is as unknown as one that was never preloaded, and both answer
    // NotFound.
    EXPECT_EQ(Result::NotFound, m_System->UnloadSampleBank(fxBank.c_str(), 0));
    EXPECT_EQ(Result::NotFound, m_System->UnloadSampleBank(Path("never.fsb").c_str(), 0));
    AudioEvent again = Started("fx/ui/tick");
    Advance(200);
    // The same 200 ms now lie beyond the end of the 100 ms clip, which shows that the short tick
    // was played.
    EXPECT_EQ(0u, State(again) & kEventPlaying);

    struct Case {
        const char* name;
        std::string path;
        unsigned int mode;
        Result result;
    };
    // The file exists but holds only four bytes, so the answer must be BadFile and not NotFound.
    ASSERT_TRUE(m_Dir.WriteFile("broken.fsb", "QXAB"));
    // Mode bits can be combined, as the stream case does, but a bit the system does not know is
    // refused even though the file itself is a good bank.
    const Case cases[] = {
        {"missing bank", Path("none.fsb"), kBankSample, Result::NotFound},
        {"truncated bank", Path("broken.fsb"), kBankSample, Result::BadFile},
        {"stream, non-blocking", Path("other.fsb"), kBankStream | kBankNonBlocking, Result::Ok},
        {"unknown mode bit", Path("other.fsb"), 0x100u, Result::InvalidParam},
    };
    for (const Case& c : cases) {
        SampleBank b;
        Result result = Result::Ok;
        CapturedStderr([&] { result = m_System->CreateSampleBank(c.path.c_str(), c.mode, &b); });
        EXPECT_EQ(c.result, result) << c.name;
        EXPECT_EQ(c.result == Result::Ok, b.IsSet()) << c.name;
    }
}

// A missing bank or sample does not stop the project from loading. It comes to light when the
// event is asked for, and then no handle is given out.
TEST_F(AudioSystemTest, AnEventWhoseBankOrSampleIsMissingIsNotHandedOut)
{
    // One bad line costs the whole file: "a/nobank" is well formed here, yet the load fails
    // because of the folder in the other event's bank name.
    ASSERT_TRUE(m_Dir.WriteFile("sounds/gone/gone.fev", testsupport::AudioProjectBuilder("gone")
                                                            .Event("a/nobank")
                                                            .Line("layer gone.fsb x")
                                                            .End()
                                                            .Event("a/nosample")
                                                            .Line("layer ../fx.fsb x")
                                                            .End()
                                                            .Text()));
    // The second event's bank name is refused by the reader already.
    AudioProject gone;
    CapturedStderr([&] { EXPECT_EQ(Result::BadFile, m_System->LoadProject(Path("sounds/gone/gone.fev").c_str(), &gone)); });

    // Written over the refused file. Both bank names are now plain file names, so the reader
    // accepts the project and the faults move on to GetEvent.
    ASSERT_TRUE(m_Dir.WriteFile("sounds/gone/gone.fev", testsupport::AudioProjectBuilder("gone")
                                                            .Event("a/nobank")
                                                            .Line("layer gone.fsb x")
                                                            .End()
                                                            .Event("a/nosample")
                                                            .Line("layer fx.fsb x")
                                                            .End()
                                                            .Text()));
    // Banks are looked for beside the project file, so this folder gets its own fx.fsb. That bank
    // has no sample "x", and gone.fsb is not written at all, which gives each event a different
    // fault.
    ASSERT_TRUE(m_Dir.WriteFile("sounds/gone/fx.fsb", StandardBank()));
    ASSERT_EQ(Result::Ok, m_System->LoadProject(Path("sounds/gone/gone.fev").c_str(), &gone));
    AudioEvent event;
    std::string log = CapturedStderr([&] { EXPECT_EQ(Result::NotFound, m_System->GetEvent("gone/a/nobank", &event)); });
    EXPECT_NE(std::string::npos, log.find("needs bank " + Path("sounds/gone/gone.fsb") + ", which does not exist")) << log;
    log = CapturedStderr([&] { EXPECT_EQ(Result::NotFound, m_System->GetEvent("gone/a/nosample", &event)); });
    EXPECT_NE(std::string::npos, log.find("has no sample x")) << log;
    EXPECT_FALSE(event.IsSet());
}

TEST_F(AudioSystemTest, TheListenerRefusesNonFiniteVectorsAndOtherListeners)
{
    const Vector3 position{1.0f, 2.0f, 3.0f};
    const Vector3 forward{0.0f, 0.0f, -1.0f};
    // Velocity and up are passed as null, which is allowed and means that the vector is not given.
    ASSERT_EQ(Result::Ok, m_System->Set3DListenerAttributes(0, &position, nullptr, &forward, nullptr));
    const Vector3 bad{0.0f, NAN, 0.0f};
    const Vector3 infinite{INFINITY, 0.0f, 0.0f};
    struct Case {
        const char* name;
        int listener;
        const Vector3* position;
        const Vector3* velocity;
        const Vector3* up;
    };
    // Each row has a single fault, with null for the vectors that do not matter, so a refusal can
    // only come from the value the row names.
    const Case cases[] = {
        {"listener 1", 1, &position, nullptr, nullptr},
        {"listener -1", -1, &position, nullptr, nullptr},
        {"NaN position", 0, &bad, nullptr, nullptr},
        {"infinite velocity", 0, nullptr, &infinite, nullptr},
        {"NaN up", 0, nullptr, nullptr, &bad},
    };
    for (const Case& c : cases) {
        Result result = Result::Ok;
        const std::string log = CapturedStderr([&] { result = m_System->Set3DListenerAttributes(c.listener, c.position, c.velocity, nullptr, c.up); });
        EXPECT_EQ(Result::InvalidParam, result) << c.name;
        EXPECT_NE(std::string::npos, log.find("Set3DListenerAttributes: refused")) << c.name << ": " << log;
    }
    // None of the five refused calls may have changed anything: position and forward still hold
    // the values from the accepted call, and up, which was never validly given, still has its
    // default of 0, 1, 0.
    const ListenerInspection listener = m_System->Inspect().m_Listener;
    EXPECT_EQ(position, listener.m_Position);
    EXPECT_EQ(forward, listener.m_Forward);
    EXPECT_EQ((Vector3{0.0f, 1.0f, 0.0f}), listener.m_Up);
}

TEST_F(AudioSystemTest, InitAndUpdateAreRefusedOutOfOrder)
{
    // The fixture has already run Init on this system, so a second Init and a late change of
    // speaker mode both come too late.
    CapturedStderr([&] {
        EXPECT_EQ(Result::AlreadyInitialised, m_System->Init(8, AudioInitSettings()));
        EXPECT_EQ(Result::AlreadyInitialised, m_System->SetSpeakerMode(SpeakerMode::Mono));
    });

    // A system that has been created but not initialised. Update and GetFormat must refuse it
    // until an Init succeeds.
    AudioSystem* fresh = nullptr;
    ASSERT_EQ(Result::Ok, AudioSystem::Create(&fresh));
    CapturedStderr([&] { EXPECT_EQ(Result::NotInitialised, fresh->Update()); });
    AudioFormat format;
    EXPECT_EQ(Result::NotInitialised, fresh->GetFormat(&format));
    struct Case {
        const char* name;
        int voices;
        int rate;
    };
    // Each row pairs one value out of range with an ordinary one, so the refusal can be traced to
    // the voice count or to the sample rate.
    const Case cases[] = {{"no voices", 0, 44100}, {"257 voices", 257, 44100}, {"rate 7999", 8, 7999}, {"rate 96001", 8, 96001}};
    for (const Case& c : cases) {
        AudioInitSettings settings;
        settings.m_SampleRate = c.rate;
        CapturedStderr([&] { EXPECT_EQ(Result::InvalidParam, fresh->Init(c.voices, settings)) << c.name; });
    }
    // The speaker mode has to be set before Init. That it is accepted here also shows that the
    // four failed Inits left the system uninitialised.
    ASSERT_EQ(Result::Ok, fresh->SetSpeakerMode(SpeakerMode::Mono));
    AudioInitSettings settings;
    settings.m_SampleRate = 22050;
    ASSERT_EQ(Result::Ok, fresh->Init(4, settings));
    ASSERT_EQ(Result::Ok, fresh->GetFormat(&format));
    EXPECT_EQ(22050, format.m_SampleRate);
    // Mono must arrive in the format as one channel, next to the rate from the settings and the
    // voice count given to Init.
    EXPECT_EQ(1, format.m_Channels);
    EXPECT_EQ(4, format.m_MaxVoices);
    EXPECT_EQ("null", fresh->Inspect().m_Output);
    EXPECT_EQ(Result::Ok, fresh->Update());
    // TearDown releases only m_System, so this second system is released here.
    EXPECT_EQ(Result::Ok, fresh->Release());
}

// Handles may outlive their system. Every call through one must then answer InvalidHandle instead
// of reaching into the released system.
TEST_F(AudioSystemTest, HandlesOfAReleasedSystemAreRefused)
{
    AudioEvent event = Started("fx/car/engine");
    AudioCategory master = Category("master");
    AudioParameter rpm;
    ASSERT_EQ(Result::Ok, event.GetParameter("rpm", &rpm));
    ASSERT_EQ(Result::Ok, m_System->Release());
    // Cleared so that TearDown does not release the system a second time.
    m_System = nullptr;
    CapturedStderr([&] {
        EXPECT_EQ(Result::InvalidHandle, event.Start());
        EXPECT_EQ(Result::InvalidHandle, event.Stop(true));
        EXPECT_EQ(Result::InvalidHandle, event.Release());
        EXPECT_EQ(Result::InvalidHandle, master.SetPitch(1.0f));
        EXPECT_EQ(Result::InvalidHandle, rpm.SetValue(1.0f));
        EXPECT_EQ(Result::InvalidHandle, m_Project.Release());
    });
}

TEST_F(AudioSystemTest, TheLoudestVoicesAreMixedAndTheRestPlayVirtually)
{
    AudioSystem* small = nullptr;
    ASSERT_EQ(Result::Ok, AudioSystem::Create(&small));
    AudioInitSettings settings;
    settings.m_Clock = testsupport::FakeEngineClock::GetClock();
    // One voice for two playing events forces the choice that this test is about; the fixture's 32
    // voices would mix both.
    ASSERT_EQ(Result::Ok, small->Init(1, settings));
    AudioProject project;
    ASSERT_EQ(Result::Ok, small->LoadProject(Path("sounds/fx/fx.fev").c_str(), &project));
    AudioEvent loud;
    AudioEvent quiet;
    ASSERT_EQ(Result::Ok, small->GetEvent("fx/music/theme", &loud));
    ASSERT_EQ(Result::Ok, small->GetEvent("fx/music/theme", &quiet));
    // Both instances are the same looping event, so volume is the only thing that sets them apart:
    // 0.25 against 1.
    ASSERT_EQ(Result::Ok, quiet.SetVolume(0.25f));
    ASSERT_EQ(Result::Ok, loud.Start());
    ASSERT_EQ(Result::Ok, quiet.Start());
    // MoveClock is used here because Advance would run Update on the fixture's system and not on
    // this one.
    MoveClock(16);
    ASSERT_EQ(Result::Ok, small->Update());
    EXPECT_EQ(kEventPlaying, State(loud));
    // A virtual instance still counts as playing: it keeps that bit and gains the virtual one.
    EXPECT_EQ(kEventPlaying | kEventVirtual, State(quiet));
    // Stopping with true does not wait for the theme's fade-out of 1 s: one Update 16 ms later the
    // quiet instance already has the voice and has lost its virtual bit.
    ASSERT_EQ(Result::Ok, loud.Stop(true));
    MoveClock(16);
    ASSERT_EQ(Result::Ok, small->Update());
    EXPECT_EQ(kEventPlaying, State(quiet));
    EXPECT_EQ(Result::Ok, small->Release());
}

TEST(AudioSystemMemoryTest, EveryBlockGoesThroughTheAudioHooksAndComesBack)
{
    // The hooks are installed before the first counter reading and before the system is created,
    // so that its blocks are counted.
    qx::InitFMODAllocator();
    testsupport::TempDir dir;
    ASSERT_TRUE(dir.WriteFile("fx.fsb", AudioSystemFixture::StandardBank()));
    ASSERT_TRUE(dir.WriteFile("fx.fev", AudioSystemFixture::StandardProject()));
    testsupport::FakeEngineClock clock(1000);

    const AudioMemoryCounters before = qx::GetAudioMemoryCounters();
    {
        // The inner scope ends before the last reading, so the handles and settings are destroyed
        // by then and cannot hold a block that would look like a leak.
        AudioSystem* system = nullptr;
        ASSERT_EQ(Result::Ok, AudioSystem::Create(&system));
        AudioInitSettings settings;
        settings.m_Clock = testsupport::FakeEngineClock::GetClock();
        ASSERT_EQ(Result::Ok, system->Init(8, settings));
        AudioProject project;
        ASSERT_EQ(Result::Ok, system->LoadProject(dir.Path("fx.fev").c_str(), &project));
        const AudioMemoryCounters loaded = qx::GetAudioMemoryCounters();
        EXPECT_GT(loaded.m_Allocations, before.m_Allocations + 10);
        // The bank's samples are read when the first event needs them.
        AudioEvent event;
        ASSERT_EQ(Result::Ok, system->GetEvent("fx/car/engine", &event));
        const AudioMemoryCounters played = qx::GetAudioMemoryCounters();
        // The bank holds 800 + 8000 + 16000 = 24800 frames, or 49600 bytes at two bytes a frame.
        // The event plays only "hum", yet all three clips must have been read.
        EXPECT_GT(played.m_BytesRequested, loaded.m_BytesRequested + 2 * (800 + 8000 + 16000));
        ASSERT_EQ(Result::Ok, event.Start());
        clock.Set(1100);
        ASSERT_EQ(Result::Ok, system->Update());
        ASSERT_EQ(Result::Ok, system->Release());
    }
    const AudioMemoryCounters after = qx::GetAudioMemoryCounters();
    // Live blocks are compared because the totals of allocations and frees only ever grow.
    EXPECT_EQ(before.GetLiveBlocks(), after.GetLiveBlocks());
    EXPECT_GT(after.m_Frees, before.m_Frees);
}

TEST(AudioMemoryHooksTest, CountersFollowEachHook)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*run)();
        int64_t allocations;
        int64_t reallocations;
        int64_t frees;
    };
    // ReallocFunc counts by its effect: from null it is an allocation, to size zero it is a free
    // that returns null, and only a real change of size counts as a reallocation. Freeing null
    // counts nothing.
    const Case cases[] = {
        {"alloc and free", [] { qx::FreeFunc(qx::AllocFunc(16, 0), 0); }, 1, 0, 1},
        {"free of null", [] { qx::FreeFunc(nullptr, 0); }, 0, 0, 0},
        {"realloc of null, then free", [] { qx::FreeFunc(qx::ReallocFunc(nullptr, 8, 0), 0); }, 1, 0, 1},
        {"grow then free", [] { qx::FreeFunc(qx::ReallocFunc(qx::AllocFunc(8, 0), 64, 0), 0); }, 1, 1, 1},
        {"realloc to zero", [] { EXPECT_EQ(nullptr, qx::ReallocFunc(qx::AllocFunc(8, 0), 0, 0)); }, 1, 0, 1},
    };
    for (const Case& c : cases) {
        // The counters run on from row to row, so each row is judged by the difference between two
        // readings.
        const AudioMemoryCounters before = qx::GetAudioMemoryCounters();
        c.run();
        const AudioMemoryCounters after = qx::GetAudioMemoryCounters();
        EXPECT_EQ(c.allocations, static_cast<int64_t>(after.m_Allocations - before.m_Allocations)) << c.name;
        EXPECT_EQ(c.reallocations, static_cast<int64_t>(after.m_Reallocations - before.m_Reallocations)) << c.name;
        EXPECT_EQ(c.frees, static_cast<int64_t>(after.m_Frees - before.m_Frees)) << c.name;
    }
}

}  // namespace
}  // namespace audio
}  // namespace qx
