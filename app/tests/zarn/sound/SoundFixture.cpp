/*
 * Writes small sound projects and sample banks into one resource folder shared by the process, and
 * starts a new sound manager on them for each test. The order in SetUp matters: the folder is
 * handed to the platform before the platform is first used, and the files exist before the manager
 * is initialised. After that, time moves through MoveClock, which Frame calls before it updates
 * the manager. The counting helpers take a new inspection on every call, so they show the state at
 * that moment.
 */
#include "SoundFixture.h"

#include "platform/linux/qx/PlatformConfig.h"
#include "qx/Platform.h"
#include "support/AudioProjectBuilder.h"
#include "support/SampleBankBuilder.h"

namespace zarn {
namespace sound {
namespace testing {

namespace {

using qx::testsupport::AudioProjectBuilder;
using qx::testsupport::SampleBankBuilder;

// Clip lengths below are in samples at this rate: 800 make 0.1 s, 8000 make 1 s and 16000 make 2
// s.
constexpr uint32_t kRate = 8000;  // Hz

// The same bank is saved as ui.fsb, effects.fsb and vo.fsb, so the clip name "click" is shared by
// the events of all three projects.
std::string ClickBank()
{
    SampleBankBuilder bank;
    bank.ConstantClip("click", kRate, 800, 1000);
    return bank.Text();
}

std::string MusicBank()
{
    SampleBankBuilder bank;
    bank.ConstantClip("long", kRate, 16000, 3000);
    bank.ConstantClip("short", kRate, 800, 3000);
    return bank.Text();
}

std::string EngineBank()
{
    SampleBankBuilder bank;
    bank.ConstantClip("hum", kRate, 8000, 2000).Loop(2000, 6000);
    return bank.Text();
}

std::string UIProject()
{
    AudioProjectBuilder p("ui");
    p.Category("sounds/ui");
    // A layer line names a bank file and a clip in it. Renaming either one means changing the bank
    // function and the list in WriteContent as well.
    for (const char* name : {"generic/back", "generic/tap"})
        p.Event(name).Line("category sounds/ui").Line("layer ui.fsb click").End();
    return p.Text();
}

std::string MusicProject()
{
    AudioProjectBuilder p("music");
    p.Category("music");
    for (const char* name : {"music/t1", "music/t2", "music/t3", "music/main_menu"})
        p.Event(name).Line("category music").Line("loop on").Line("layer music.fsb long").End();
    // Has no loop line, unlike the tracks above, so it ends by itself after the 0.1 s clip.
    p.Event("music/jingle").Line("category music").Line("layer music.fsb short").End();
    return p.Text();
}

std::string EffectsProject()
{
    AudioProjectBuilder p("effects");
    p.Category("sounds/in_game/collisions")
        .Category("sounds/in_game/powerups")
        .Category("sounds/in_game/tyres")
        .Category("sounds/in_game/vo")
        .Category("sounds/vo_cinematic");
    // The horn sits in "sounds/in_game" itself, which is declared only as the parent part of the
    // category paths above. The points of its curve span the whole range of rpm, 0 to 8000.
    p.Event("car/horn")
        .Line("category sounds/in_game")
        .Line("mode 3d")
        .Line("parameter rpm 0 8000")
        .Line("layer effects.fsb click")
        .Line("curve rpm volume 0:0.5 8000:1")
        .End();
    return p.Text();
}

std::string VOProject()
{
    AudioProjectBuilder p("vo");
    p.Category("sounds/in_game/vo");
    p.Event("lines/go").Line("category sounds/in_game/vo").Line("layer vo.fsb click").End();
    return p.Text();
}

std::string EngineProject()
{
    AudioProjectBuilder p("v8");
    p.Category("sounds/in_game/engine");
    // Loops, so it plays until it is stopped, and fades out over 0.5 s. The deactivation test of
    // the positional speaker rests on both: it can tell an immediate stop from a fading one.
    p.Event("car/v8/v8_engine")
        .Line("category sounds/in_game/engine")
        .Line("mode 3d")
        .Line("loop on")
        .Line("fadeout 0.5")
        .Line("parameter rpm 0 8000")
        .Line("layer v8.fsb hum")
        .Line("curve rpm pitch 0:0 8000:1")
        .End();
    return p.Text();
}

}  // namespace

const qx::testsupport::TempDir& SoundFixture::Resources()
{
    // One folder for the process, removed when it exits.
    static qx::testsupport::TempDir dir;
    // A static initialiser runs once, so later calls return the same folder without configuring
    // the platform again. It follows dir because it needs the folder's path.
    static const bool configured = [] {
        qx::PlatformConfig config = qx::PlatformConfig::Defaults();
        config.resourcePath = dir.Path();
        EXPECT_TRUE(qx::Platform::Configure(config)) << "the platform was made before the sound content";
        return true;
    }();
    (void)configured;
    return dir;
}

void SoundFixture::WriteContent()
{
    const qx::testsupport::TempDir& dir = Resources();
    // Each project is paired with a bank in the same folder, and the layer lines name that bank
    // without its folder.
    const struct {
        const char* path;
        std::string contents;
    } files[] = {
        {"published/sounds/ui/ui.fev", UIProject()},
        {"published/sounds/ui/ui.fsb", ClickBank()},
        {"published/sounds/music/music.fev", MusicProject()},
        {"published/sounds/music/music.fsb", MusicBank()},
        {"published/sounds/effects/effects.fev", EffectsProject()},
        {"published/sounds/effects/effects.fsb", ClickBank()},
        {"published/sounds/vo/vo.fev", VOProject()},
        {"published/sounds/vo/vo.fsb", ClickBank()},
        {"published/sounds/engine/v8.fev", EngineProject()},
        {"published/sounds/engine/v8.fsb", EngineBank()},
    };
    for (const auto& file : files)
        ASSERT_TRUE(dir.WriteFile(file.path, file.contents)) << file.path;
}

void SoundFixture::SetUp()
{
    ASSERT_TRUE(Resources().IsValid());
    // Resources has configured the platform by now. The comparison stops the test if the platform
    // looks in any other folder than the one written to.
    ASSERT_EQ(Resources().WidePath(), qx::Platform::GetPlatform().GetResourcePath());
    WriteContent();
    // The manager is shared by the process, so one left from earlier is dropped before a new one
    // is asked for.
    SoundManager::DestroySoundManager();
    m_Manager = SoundManager::GetSoundManager();
    ASSERT_NE(nullptr, m_Manager);
    m_Manager->SetMusicPlayer(&m_Player);
    SoundManager::InitSettings settings;
    settings.m_Output = qx::audio::AudioOutputKind::Null;
    settings.m_Tier = 2;
    m_Manager->Init(settings);
    ASSERT_TRUE(m_Manager->IsInitialised());
}

void SoundFixture::TearDown()
{
    // The manager was given a pointer to m_Player, a member of this fixture, so it has to go
    // before the fixture's members do.
    SoundManager::DestroySoundManager();
    // Manager, System and Inspect go through this pointer, which would otherwise still point to
    // the destroyed manager.
    m_Manager = nullptr;
}

void SoundFixture::MoveClock(int32_t milliseconds)
{
    // The clock takes an absolute time, so the running total is kept here: from 50000, two moves
    // of 50 set it to 50100.
    m_Now += milliseconds;
    m_Clock.Set(m_Now);
}

void SoundFixture::Frame(int32_t milliseconds)
{
    // The clock moves first, so that the manager's update already finds the new time on it.
    MoveClock(milliseconds);
    m_Manager->OnUpdate(qx::Timestep(milliseconds));
}

void SoundFixture::Run(int32_t total, int32_t step)
{
    // Whole steps only, so the time is rounded up: a total of 100 with a step of 30 runs four
    // frames, 120 ms. The step must be above 0 or the loop does not end.
    for (int32_t done = 0; done < total; done += step)
        Frame(step);
}

int SoundFixture::CountInstances(const std::string& path)
{
    int count = 0;
    // Counts loaded instances as well, whether or not they were ever started.
    for (const qx::audio::InstanceInspection& i : Inspect().m_Instances)
        count += i.m_Path == path ? 1 : 0;
    return count;
}

int SoundFixture::CountPlaying(const std::string& path)
{
    int count = 0;
    // Adds 1 when the path matches and the playing bit is set; other state bits make no
    // difference.
    for (const qx::audio::InstanceInspection& i : Inspect().m_Instances)
        count += i.m_Path == path && (i.m_State & qx::audio::kEventPlaying) ? 1 : 0;
    return count;
}

float SoundFixture::CategoryVolume(const char* path)
{
    // Inspect returns by value, so the snapshot is kept in a local while the category found in it
    // is read.
    const qx::audio::AudioInspection all = Inspect();
    const qx::audio::CategoryInspection* category = all.FindCategory(path);
    EXPECT_NE(nullptr, category) << path;
    // An unknown category gives -1 after the failed check, so the test goes on without reading
    // through null.
    return category ? category->m_Volume : -1.0f;
}

}  // namespace testing
}  // namespace sound
}  // namespace zarn
