/*
 * Checks the game's whole set of options over save data, first in memory and then in a real file.
 * Building an Options object already runs the language step, which may write "Locale" and mark it
 * unsaved, so many checks here start from that one change. The unsaved flags then decide whether a
 * save happens, and OnSaved clears them. The launch tests put these steps in the order of a game
 * run: load, build the options, change, save if needed.
 */
#include "zarn/gamedata/Options.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OptionsFixture.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/VFS.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenuConsole.h"
#include "support/Captured.h"
#include "support/TempDir.h"

namespace {

using qx::serialization::Database;
using zarn::gamedata::DeviceLocale;
using zarn::gamedata::Options;

// Gives language 2 when the save holds no usable choice.
const DeviceLocale kFrenchDevice{{"fr_FR"}, "fr_FR.UTF-8"};
// None of these locales leads to a language of its own, so the language step settles on 1.
const DeviceLocale kUnsupportedDevice{{"pt_BR", "nl"}, "sv_SE.UTF-8"};

class OptionsTest : public optionstest::SaveDataFixture {};

TEST_F(OptionsTest, AFreshSaveReadsEveryDefaultAndStoresOnlyTheLanguage)
{
    Options options(m_Source, kFrenchDevice);
    EXPECT_EQ(options.m_MasterVolume.GetValue(), 1.0f);
    EXPECT_EQ(options.m_MusicVolume.GetValue(), 0.75f);
    EXPECT_EQ(options.m_SoundVolume.GetValue(), 1.0f);
    EXPECT_TRUE(options.m_AutoAccelerate.GetValue());
    EXPECT_FALSE(options.m_UseKPH.GetValue());
    EXPECT_TRUE(options.m_HorizonTilt.GetValue());
    EXPECT_EQ(options.m_TiltSensitivity.GetValue(), 0.9f);
    EXPECT_EQ(options.m_TiltSensitivity.m_Min, 0.4f);
    EXPECT_EQ(options.m_TiltSensitivity.m_Max, 1.4f);
    EXPECT_EQ(options.m_CameraMode.GetValue(), 2);
    EXPECT_EQ(options.m_Locale.GetValue(), 2) << "the device's French";
    EXPECT_FALSE(options.m_RunTutorial);
    EXPECT_FALSE(options.m_StartedWithTutorial);

    // Reading defaults creates no fields: after all the reads above, the root holds just what the
    // language step wrote.
    EXPECT_EQ(FieldNames(), (std::vector<std::string>{"Locale"}));
    EXPECT_TRUE(options.AreAnyValuesUnsaved());
    EXPECT_TRUE(options.m_Locale.m_Unsaved);
    for (const zarn::gamedata::Option* option : options.m_Options) {
        if (option != &options.m_Locale) {
            EXPECT_FALSE(option->m_Unsaved) << qx::StringToStdString(option->m_Key);
        }
    }
}

TEST_F(OptionsTest, TheOptionListFollowsMemberOrder)
{
    Options options(m_Source, kFrenchDevice);
    std::vector<std::string> keys;
    for (const zarn::gamedata::Option* option : options.m_Options)
        keys.push_back(qx::StringToStdString(option->m_Key));
    EXPECT_EQ(keys, (std::vector<std::string>{"MasterVolume", "MusicVolume", "SoundVolume", "AutoAccelerate", "UseKPH",
                                              "HorizonTilt", "TiltSensitivity", "CameraMode", "Locale"}));
}

// A stored language stays; none, or one the game does not have, is replaced
// by the device's at the next start.
TEST_F(OptionsTest, TheLanguageStepKeepsAChosenLanguage)
{
    // 0 counts as no choice, and 42 and -3 lie outside the range, so they read as 0 and take the
    // same path. `unsaved` is true exactly in the rows where the language step has to write.
    const struct {
        int stored;
        DeviceLocale device;
        int language;
        bool unsaved;
    } cases[] = {
        {0, kFrenchDevice, 2, true},     {1, kFrenchDevice, 1, false}, {8, kFrenchDevice, 8, false},
        {42, kFrenchDevice, 2, true},    {-3, kFrenchDevice, 2, true}, {0, kUnsupportedDevice, 1, true},
    };
    for (const auto& c : cases) {
        Store(L"Locale", c.stored);
        // The pointer lets the options be built inside the capture and looked at after it.
        std::unique_ptr<Options> options;
        qx::testsupport::CapturedStderr([&] { options.reset(new Options(m_Source, c.device)); });
        EXPECT_EQ(Root().Get<int>(L"Locale"), c.language) << "stored " << c.stored;
        EXPECT_EQ(options->AreAnyValuesUnsaved(), c.unsaved) << "stored " << c.stored;
    }
}

TEST_F(OptionsTest, ACameraModeOutsideTheCamerasReadsAsTheChaseCamera)
{
    Options options(m_Source, kFrenchDevice);
    for (int stored : {0, 1, 2}) {
        Store(L"CameraMode", stored);
        EXPECT_EQ(options.m_CameraMode.GetValue(), stored);
    }
    // 3 is the first number past the cameras, so the valid range is 0 to 2. The capture takes in
    // the message each of these reads may log.
    for (int stored : {3, -1, 1000}) {
        Store(L"CameraMode", stored);
        qx::testsupport::CapturedStderr([&] { EXPECT_EQ(options.m_CameraMode.GetValue(), 2) << stored; });
    }
}

TEST_F(OptionsTest, ResetTouchesOnlyChangedOptions)
{
    Options options(m_Source, kFrenchDevice);
    // Clears the mark left by the language step, so the flags seen further down come from the
    // reset alone.
    options.OnSaved();
    EXPECT_FALSE(options.AreAnyValuesUnsaved());

    options.ResetToDefault();
    for (const zarn::gamedata::Option* option : options.m_Options) {
        EXPECT_EQ(option->m_Unsaved, option == &options.m_Locale)
            << qx::StringToStdString(option->m_Key) << ": only the language differed from its default";
    }
    // The reset writes the default into the existing "Locale" field instead of removing it, and
    // creates no fields for options that were already at their defaults.
    EXPECT_EQ(FieldNames(), (std::vector<std::string>{"Locale"}));
    EXPECT_EQ(options.m_Locale.GetValue(), 0) << "none chosen: the next start asks the device again";

    options.m_SoundVolume.SetValue(0.2f);
    options.m_HorizonTilt.SetValue(false);
    // Saving in between clears the marks set by the two changes, so the marks checked below can
    // come only from the reset putting 1.0 and true back.
    options.OnSaved();
    options.ResetToDefault();
    EXPECT_TRUE(options.m_SoundVolume.m_Unsaved);
    EXPECT_TRUE(options.m_HorizonTilt.m_Unsaved);
    EXPECT_FALSE(options.m_MasterVolume.m_Unsaved);
    EXPECT_EQ(options.m_SoundVolume.GetValue(), 1.0f);
    EXPECT_TRUE(options.m_HorizonTilt.GetValue());
}

TEST_F(OptionsTest, ReplacedSaveDataIsSeenAtOnce)
{
    Options options(m_Source, kFrenchDevice);
    options.m_MusicVolume.SetValue(0.1f);
    // The source asks for the database anew on each call, so the options must read 0.6 from the
    // new one, not the 0.1 written to the old one or a remembered value.
    m_Database.reset(new Database);
    Store(L"MusicVolume", 0.6f);
    EXPECT_EQ(options.m_MusicVolume.GetValue(), 0.6f);
}

TEST_F(OptionsTest, TheDebugItemsSitBelowTheBasePath)
{
    Options options(m_Source, kFrenchDevice);
    qx::debug::ActionList::Init();
    options.AddToDebugMenu(L"Options");
    for (const char* path : {"Options/Volume/Master", "Options/Volume/Music", "Options/Volume/Sound",
                             "Options/Auto Accelerate", "Options/Use KPH", "Options/Tilt/Horizon Tilt",
                             "Options/Tilt/Steering Sensitivity", "Options/Camera Mode", "Options/Locale"}) {
        qx::String annotation;
        EXPECT_TRUE(qx::debug::DebugMenuConsole::Read(qx::StringFromCString(path), annotation)) << path;
    }
    // The slider value is truncated, not rounded: 1.9 selects camera 1.
    EXPECT_TRUE(qx::debug::DebugMenuConsole::SetValue(L"Options/Camera Mode", 1.9f));
    EXPECT_EQ(options.m_CameraMode.GetValue(), 1);
    qx::debug::ActionList::Shutdown();
}

// Two launches over one save file in a temporary folder. The test plays the
// save game's part: it loads the file at start and writes it when the
// options report a change.
class OptionsLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.IsValid());
        ASSERT_TRUE(m_Dir.MakeDirectory("var"));
        // Mounting the temporary folder as /var makes the save path resolve inside it, while the
        // test can still look at the same file directly through m_Dir.
        qx::VFS::GetVFS()->Mount(m_FileSystem, m_Dir.WidePath("var"), L"/var");
    }
    // The mount must not outlast the test, since it points into this test's own temporary folder.
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // Loads the save file; a missing one starts empty save data, a damaged
    // one stays as loaded (not readable).
    void Launch()
    {
        // The options of the launch before go first, so they never work on the database of the
        // next one.
        m_Options.reset();
        m_Database.reset(new Database(kSavePath, false));
        // An invalid database alone does not tell a missing file from a damaged one, so the folder
        // is asked as well.
        if (!m_Database->IsValid() && !m_Dir.Exists("var/zarn_save.sb"))
            m_Database.reset(new Database);
        // The options come last because building them reads the stored language and may write it.
        m_Options.reset(new Options(m_Source, kFrenchDevice));
    }
    void SaveIfOptionsChanged()
    {
        if (!m_Options->AreAnyValuesUnsaved())
            return;
        // A failed save leaves the function here, so OnSaved is not reached and the changes stay
        // marked as unsaved.
        ASSERT_TRUE(m_Database->Save(kSavePath));
        m_Options->OnSaved();
    }

    static constexpr const wchar_t* kSavePath = L"/var/zarn_save.sb";
    qx::testsupport::TempDir m_Dir;
    boost::shared_ptr<qx::PosixFileSystem> m_FileSystem{new qx::PosixFileSystem};
    std::unique_ptr<Database> m_Database;
    // The lambda looks at m_Database when it is called, so one source serves every launch. The
    // options are declared after it and are therefore destroyed before both the source and the
    // database.
    zarn::gamedata::SaveDataSource m_Source{[this] { return m_Database.get(); }};
    std::unique_ptr<Options> m_Options;
};

TEST_F(OptionsLaunchTest, ChangedOptionsPersistAcrossTwoLaunches)
{
    qx::testsupport::CapturedStderr([&] { Launch(); });  // no save file yet
    m_Options->m_MusicVolume.SetValue(0.5f);
    m_Options->m_CameraMode.SetValue(0);
    m_Options->m_UseKPH.SetValue(false);  // already the default: not written
    SaveIfOptionsChanged();
    EXPECT_EQ(m_Dir.ListSorted("var"), "zarn_save.sb") << "no temporary file is left behind";

    Launch();
    // The stored language 2 is a valid choice, so the language step of this launch has nothing to
    // write.
    EXPECT_FALSE(m_Options->AreAnyValuesUnsaved()) << "nothing changed since the save";
    EXPECT_EQ(m_Options->m_MusicVolume.GetValue(), 0.5f);
    EXPECT_EQ(m_Options->m_CameraMode.GetValue(), 0);
    EXPECT_EQ(m_Options->m_Locale.GetValue(), 2);
    EXPECT_EQ(m_Options->m_MasterVolume.GetValue(), 1.0f);

    const qx::serialization::Object root = m_Database->GetRoot();
    std::vector<std::string> fields;
    for (int k = 0; k < root.GetFieldCount(); ++k)
        fields.push_back(qx::StringToStdString(root.GetField(k).GetName()));
    // The fields stand in the order they were first written: the language while the options were
    // built, then the two changes.
    EXPECT_EQ(fields, (std::vector<std::string>{"Locale", "MusicVolume", "CameraMode"})) << "only changed options";

    const std::string before = m_Dir.ReadFile("var/zarn_save.sb");
    SaveIfOptionsChanged();
    EXPECT_EQ(m_Dir.ReadFile("var/zarn_save.sb"), before) << "an unchanged launch writes nothing";
}

// Every cut of a real save file: the options read their defaults with a log
// line, write nothing and leave the file as it was.
TEST_F(OptionsLaunchTest, ADamagedSaveReadsAsDefaultsAndIsLeftAlone)
{
    qx::testsupport::CapturedStderr([&] { Launch(); });
    m_Options->m_MusicVolume.SetValue(0.5f);
    m_Options->m_UseKPH.SetValue(true);
    SaveIfOptionsChanged();
    const std::string whole = m_Dir.ReadFile("var/zarn_save.sb");
    ASSERT_GT(whole.size(), 16u);

    size_t unreadable = 0;
    // Starts with an empty file and goes up to one byte short of the whole, writing the file
    // afresh for each cut.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        const std::string damaged = whole.substr(0, cut);
        ASSERT_TRUE(m_Dir.WriteFile("var/zarn_save.sb", damaged));
        const std::string log = qx::testsupport::CapturedStderr([&] {
            Launch();
            // An attempted change belongs inside the capture: with no readable save it must be
            // turned down and logged, not kept.
            m_Options->m_SoundVolume.SetValue(0.3f);
        });
        if (m_Database->IsValid())
            continue;  // a cut that still parses is a shorter but sound file
        ++unreadable;
        EXPECT_NE(log.find("zarn_save.sb"), std::string::npos) << "cut " << cut << ": " << log;
        EXPECT_NE(log.find("no save data"), std::string::npos) << "cut " << cut << ": " << log;
        // The file was saved with 0.5 and true, so reading 0.75 and false shows that nothing of it
        // gets through.
        EXPECT_EQ(m_Options->m_MusicVolume.GetValue(), 0.75f) << "cut " << cut;
        EXPECT_FALSE(m_Options->m_UseKPH.GetValue()) << "cut " << cut;
        // The language step could not store French either, so the plain default 0 is what remains.
        EXPECT_EQ(m_Options->m_Locale.GetValue(), 0) << "cut " << cut;
        EXPECT_FALSE(m_Options->AreAnyValuesUnsaved()) << "cut " << cut << ": nothing could be kept";
        // With nothing marked as unsaved this returns early, which is what keeps the damaged file
        // from being overwritten.
        SaveIfOptionsChanged();
        EXPECT_EQ(m_Dir.ReadFile("var/zarn_save.sb"), damaged) << "cut " << cut;
    }
    // Cuts that still parse skip the checks above, so this makes sure the checks ran for more than
    // half of them.
    EXPECT_GT(unreadable, whole.size() / 2) << "most cuts leave no readable save";
}

}  // namespace
