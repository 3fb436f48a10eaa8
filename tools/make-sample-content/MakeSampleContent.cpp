// Writes the sample content the program runs on into a resource folder:
// the bundle information, the folder mounted at "/var", the script of the
// demonstration run, the game's scripts (SampleGameScript.h), the sample
// texture pack (SampleTexturePack.h) that the program's shapes are drawn
// from, the sample particle effect with
// its texture (SampleParticleEffect.h), the sample model with its clip
// table (SampleBeacon.h), the layout database (SampleLayouts.h) with
// the string tables of its two languages (SampleStringTable.h), the
// sound projects and sample banks (SampleSoundBank.h), the sample intro
// movie (SampleIntroClip.h), the sample environment variant with its sky
// dome (SampleEnvironment.h), the sample track (SampleTrack.h), the game
// content that start-up reads (SampleGameContent.h), the loading screens'
// texture pack (SampleLoadingPack.h), the sample screens' pack (SampleUI.h), the interface's fonts
// (SampleFonts.h), the sample box car (SampleCar.h) and the default save
// below "/var" (SampleSaveDefaults.h).
// Ends with one line giving the number of files, their size and the time
// taken.
//
//   make-sample-content DIR

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/FileInfo.h"
#include "qx/QXString.h"

#include "SampleBeacon.h"
#include "SampleChopper.h"
#include "SampleCar.h"
#include "SampleCareerResults.h"
#include "SampleCarPaintSaves.h"
#include "SampleCarEffects.h"
#include "SampleCinematics.h"
#include "SampleCarLighting.h"
#include "SampleCarModels.h"
#include "SampleDeathEffects.h"
#include "SampleDebugMenuScript.h"
#include "SampleEnvironment.h"
#include "SampleFonts.h"
#include "SampleGadgetsEmpStrip.h"
#include "SampleGadgetsRoad.h"
#include "SampleMinimap.h"
#include "SampleMoreGames.h"
#include "SampleGameContent.h"
#include "SampleGameScript.h"
#include "SampleScreensScript.h"
#include "SampleImpactEffects.h"
#include "SampleIntroClip.h"
#include "SampleKitCrackdownEvents.h"
#include "SampleLayouts.h"
#include "SampleMainMenu.h"
#include "SampleMenusSave.h"
#include "SampleMenusScript.h"
#include "SampleDuelnet.h"
#include "SampleMultiplayer.h"
#include "SampleFriendsTimeboard.h"
#include "SampleOnlineScript.h"
#include "SamplePause.h"
#include "SampleRematch.h"
#include "SampleFriendsList.h"
#include "SampleFirstStartScript.h"
#include "SampleShowroom.h"
#include "SampleLoadingPack.h"
#include "SampleUI.h"
#include "SampleParticleEffect.h"
#include "SampleNewCar.h"
#include "SampleCredits.h"
#include "SampleSaveDefaults.h"
#include "SampleSoundBank.h"
#include "SampleStringTable.h"
#include "SampleTexturePack.h"
#include "SampleTrack.h"
#include "SampleOpponents.h"
#include "SampleKitFreeDriveEvents.h"
#include "SampleKitInterceptorEvents.h"
#include "SampleKitRoadRaceEvents.h"
#include "SampleKitSirenrunEvents.h"
#include "SamplePoliceEvent.h"
#include "SampleQuickRace.h"
#include "SampleRaceLines.h"
#include "SampleKitSpeedTrapEvents.h"
#include "SampleKitTimeAttackEvents.h"
#include "SampleRaceKit.h"
#include "SampleTrafficCars.h"

namespace {

const char kBundleInfo[] =
    "# Bundle information of the sample build.\n"
    "CFBundleVersion = 0.1.0\n"
    "CFBundleIdentifier = zarn.sample\n"
    "MultiplayerVersion = 1\n"
    "ServerEnvironment = local\n"
    "# The online services' addresses: none in the sample build, so that it\n"
    "# reaches no service. A machine's settings of the same names go over them.\n"
    "DuelnetServiceURL =\n"
    "CorvidServiceURL =\n"
    "CorvidAccountSiteURL =\n"
    "CorvidRegistrationSource =\n";

// Three seconds of play: a finger drags across the screen, the player
// tilts the device, leaves the game for a moment and comes back, then taps
// the interface's button and drags its slider to the top. Positions are the
// upright device's points and the game holds the device turned: a point
// (x, y) of the 1024 x 768 screen is (768 - y, x) here. The button is at
// (560, 96), the slider's knob at (350, 96) and the top of its travel at
// (350, 40). Snapshots are taken early on, half way through the beacon's
// cross-fade (which starts at one second), while typing and at the end of
// the three seconds; then, once the sample track has taken the picture's
// place (at 3.5 seconds), the track.
const char kDemoScript[] =
    "# The demonstration run: 240 frames, four seconds of game time.\n"
    "frames 240\n"
    "at 20 press 1 600 200\n"
    "at 22 move 1 600 260\n"
    "at 24 move 1 600 320\n"
    "at 26 release 1\n"
    "at 30 snapshot early\n"
    "at 40 tilt 0.2 -0.1 -0.97\n"
    "at 60 resign\n"
    "at 61 background\n"
    "at 70 foreground\n"
    "at 71 active\n"
    "at 75 snapshot crossfade\n"
    "at 80 press 1 672 560\n"
    "at 83 release 1\n"
    "at 95 press 1 672 350\n"
    "at 100 move 1 708 350\n"
    "at 105 move 1 728 350\n"
    "at 110 release 1\n"
    "at 120 text \"Robin\"\n"
    "at 130 snapshot typing\n"
    "at 140 return\n"
    "at 179 snapshot late\n"
    "at 230 snapshot track\n";

// The game mounts its language's string tables from the tablet folder and
// asks for the intro movie under each device's name: copies of the sample
// tables and movie, there.
const char* const kGameIntroPaths[] = {"published/video/zarn_intro_iphone4.mp4", "published/video/zarn_intro_iphone.mov"};

// What the run has written so far.
struct Written {
    long files = 0;
    long long bytes = 0;
} g_Written;

bool Write(qx::PosixFileSystem& fs, const std::string& path, const char* text, size_t size)
{
    if (!fs.WriteFileAtomically(qx::StringFromStdString(path), text, static_cast<int>(size))) {
        std::fprintf(stderr, "make-sample-content: cannot write %s\n", path.c_str());
        return false;
    }
    ++g_Written.files;
    g_Written.bytes += static_cast<long long>(size);
    return true;
}

bool MakeFolder(qx::PosixFileSystem& fs, const std::string& path)
{
    fs.CreateDirectory(qx::StringFromStdString(path));  // false when it exists
    qx::FileInfo info;
    if (!fs.GetFileInfo(qx::StringFromStdString(path), info) || !info.isDirectory) {
        std::fprintf(stderr, "make-sample-content: cannot make the folder %s\n", path.c_str());
        return false;
    }
    return true;
}

// Writes a file below the resource folder, making the folders on its way.
bool WriteBelow(qx::PosixFileSystem& fs, const std::string& root, const std::string& path, const std::string& bytes)
{
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (!MakeFolder(fs, root + "/" + path.substr(0, slash)))
            return false;
    }
    return Write(fs, root + "/" + path, bytes.data(), bytes.size());
}

void Report(std::chrono::steady_clock::time_point started)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("make-sample-content: %ld files, %lld bytes in %.2f s\n", g_Written.files, g_Written.bytes, seconds);
}

}  // namespace

int main(int argc, char** argv)
{
    // --long-ovals adds the kit's long ovals (SampleRaceKit.h) for the
    // benchmarks.
    const bool longOvals = argc == 3 && std::strcmp(argv[2], "--long-ovals") == 0;
    if ((argc != 2 && !longOvals) || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: %s DIR [--long-ovals]\n", argc > 0 ? argv[0] : "make-sample-content");
        return 2;
    }
    const std::string root = argv[1];
    const auto started = std::chrono::steady_clock::now();
    const std::string pack = samplecontent::MakeSampleTexturePack();
    if (pack.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the sample texture pack\n");
        return 1;
    }
    const std::string effect = samplecontent::MakeSampleParticleEffect();
    const std::string spark = samplecontent::MakeSampleParticleTexture();
    if (spark.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the sample particle texture\n");
        return 1;
    }
    const std::string beacon = samplecontent::MakeSampleBeaconModel();
    const std::string clips = samplecontent::MakeSampleBeaconClips();
    if (beacon.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the sample model\n");
        return 1;
    }
    const std::string layouts = samplecontent::MakeSampleLayouts();
    const std::string english = samplecontent::MakeSampleEnglishStringTable();
    const std::string french = samplecontent::MakeSampleFrenchStringTable();
    if (layouts.empty() || english.empty() || french.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the sample layouts and string tables\n");
        return 1;
    }
    const std::string intro = samplecontent::MakeSampleIntroClip();
    if (intro.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the sample intro movie\n");
        return 1;
    }
    const std::string trackScene = samplecontent::MakeSampleTrackScene();
    const std::string trackModel = samplecontent::MakeSampleTrackModel();
    const std::string trackHeights = samplecontent::MakeSampleTrackHeights();
    if (trackScene.empty() || trackModel.empty() || trackHeights.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the sample track\n");
        return 1;
    }
    const std::string gameScript = samplecontent::MakeSampleGameScript();
    const std::string tutorialScript = samplecontent::MakeSampleTutorialScript();
    qx::PosixFileSystem fs;
    // The tablet build mounts "published_ipad" over "/published" for files
    // of its own; the sample has none, but the folder is there to mount.
    const bool ok = MakeFolder(fs, root) && MakeFolder(fs, root + "/published") &&
                    MakeFolder(fs, root + "/published_ipad") &&
                    MakeFolder(fs, root + "/published/var") && MakeFolder(fs, root + "/published/texturepacks_ui") &&
                    MakeFolder(fs, root + "/published/particles") &&
                    MakeFolder(fs, root + "/published/ParticleBaseTextures") &&
                    MakeFolder(fs, root + "/published/models") && MakeFolder(fs, root + "/scripts") &&
                    MakeFolder(fs, root + "/" + samplecontent::kSampleLayoutsFolder) &&
                    MakeFolder(fs, root + "/" + samplecontent::kSampleStringFolder) &&
                    MakeFolder(fs, root + "/" + samplecontent::kSampleEnglishStringFolder) &&
                    MakeFolder(fs, root + "/" + samplecontent::kSampleFrenchStringFolder) &&
                    MakeFolder(fs, root + "/" + samplecontent::kSampleIntroClipFolder) &&
                    Write(fs, root + "/Info.cfg", kBundleInfo, sizeof kBundleInfo - 1) &&
                    Write(fs, root + "/scripts/demo.script", kDemoScript, sizeof kDemoScript - 1) &&
                    WriteBelow(fs, root, samplecontent::kSampleGameScriptPath, gameScript) &&
                    WriteBelow(fs, root, samplecontent::kSampleTutorialScriptPath, tutorialScript) &&
                    WriteBelow(fs, root, samplecontent::kSampleScreensScriptPath,
                               samplecontent::MakeSampleScreensScript()) &&
                    WriteBelow(fs, root, samplecontent::kSampleDebugMenuScriptPath,
                               samplecontent::MakeSampleDebugMenuScript()) &&
                    WriteBelow(fs, root, samplecontent::kSampleNightDriveEventPath,
                               samplecontent::MakeSampleNightDriveEvent()) &&
                    Write(fs, root + "/" + samplecontent::kSampleTexturePackPath, pack.data(), pack.size()) &&
                    Write(fs, root + "/" + samplecontent::kSampleParticleEffectPath, effect.data(), effect.size()) &&
                    Write(fs, root + "/" + samplecontent::kSampleParticleTexturePath, spark.data(), spark.size()) &&
                    Write(fs, root + "/" + samplecontent::kSampleBeaconModelPath, beacon.data(), beacon.size()) &&
                    Write(fs, root + "/" + samplecontent::kSampleBeaconClipsPath, clips.data(), clips.size()) &&
                    Write(fs, root + "/" + samplecontent::kSampleLayoutsPath, layouts.data(), layouts.size()) &&
                    Write(fs, root + "/" + samplecontent::kSampleEnglishStringTablePath, english.data(), english.size()) &&
                    Write(fs, root + "/" + samplecontent::kSampleFrenchStringTablePath, french.data(), french.size()) &&
                    Write(fs, root + "/" + samplecontent::kSampleIntroClipPath, intro.data(), intro.size()) &&
                    MakeFolder(fs, root + "/" + samplecontent::kSampleTrackFolder) &&
                    Write(fs, root + "/" + samplecontent::kSampleTrackScenePath, trackScene.data(), trackScene.size()) &&
                    Write(fs, root + "/" + samplecontent::kSampleTutorialTrackScenePath, trackScene.data(),
                          trackScene.size()) &&
                    Write(fs, root + "/" + samplecontent::kSampleTrackModelPath, trackModel.data(), trackModel.size()) &&
                    Write(fs, root + "/" + samplecontent::kSampleTrackHeightsPath, trackHeights.data(),
                          trackHeights.size());
    if (!ok)
        return 1;
    const std::string german = samplecontent::MakeSampleGermanStringTable();
    if (german.empty() || !WriteBelow(fs, root, samplecontent::kSampleGermanStringTablePath, german))
        return 1;
    const std::string longText = samplecontent::MakeSampleLongTextStringTable();
    if (longText.empty() || !WriteBelow(fs, root, samplecontent::kSampleLongTextStringTablePath, longText))
        return 1;
    for (const std::string& name : samplecontent::GetSampleMenuPackNames()) {
        const std::string menuPack = samplecontent::MakeSampleMenuPack(name);
        if (menuPack.empty() || !WriteBelow(fs, root, "published/texturepacks_ui/" + name + ".m3g", menuPack))
            return 1;
    }
    for (const char* path : kGameIntroPaths) {
        if (!WriteBelow(fs, root, path, intro))
            return 1;
    }
    const std::string skydome = samplecontent::MakeSampleSkydomeModel();
    if (skydome.empty() || !WriteBelow(fs, root, samplecontent::kSampleSkydomeModelPath, skydome))
        return 1;
    for (const samplecontent::SampleTimeOfDay time :
         {samplecontent::SampleTimeOfDay::Day, samplecontent::SampleTimeOfDay::Dusk,
          samplecontent::SampleTimeOfDay::Night}) {
        const std::string environment = samplecontent::MakeSampleEnvironment(time);
        if (environment.empty()) {
            std::fprintf(stderr, "make-sample-content: cannot make the sample environment variants\n");
            return 1;
        }
        if (!WriteBelow(fs, root, samplecontent::SampleEnvironmentPath(time), environment))
            return 1;
    }
    const std::string boxCar = samplecontent::MakeSampleBoxCar();
    if (boxCar.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the sample box car\n");
        return 1;
    }
    if (!WriteBelow(fs, root, samplecontent::kSampleBoxCarPath, boxCar))
        return 1;
    for (const samplecontent::SampleSoundFile& sound : samplecontent::MakeSampleSounds()) {
        if (!WriteBelow(fs, root, sound.m_Path, sound.m_Bytes))
            return 1;
    }
    std::vector<samplecontent::SampleContentFile> files = samplecontent::MakeSampleGameContent();
    if (files.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the sample game content\n");
        return 1;
    }
    const std::string loading = samplecontent::MakeSampleLoadingPack();
    if (loading.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the loading texture pack\n");
        return 1;
    }
    files.push_back({samplecontent::kSampleLoadingPackPath, loading});
    const std::string uiPack = samplecontent::MakeSampleUIPack();
    if (uiPack.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the sample screens' texture pack\n");
        return 1;
    }
    files.push_back({samplecontent::kSampleUIPackPath, uiPack});
    const std::string save = samplecontent::MakeSampleSaveDefaults();
    if (save.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the default save\n");
        return 1;
    }
    files.push_back({samplecontent::kSampleSaveDefaultsPath, save});
    const std::string tutorialSave = samplecontent::MakeSampleTutorialSave();
    if (tutorialSave.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the unfinished tutorial's save\n");
        return 1;
    }
    files.push_back({samplecontent::kSampleTutorialSavePath, tutorialSave});
    const std::string careerCompleteSave = samplecontent::MakeSampleCareerCompleteSave();
    if (careerCompleteSave.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the save of both careers complete\n");
        return 1;
    }
    files.push_back({samplecontent::kSampleCareerCompleteSavePath, careerCompleteSave});
    const std::vector<samplecontent::SampleContentFile> fonts = samplecontent::MakeSampleFonts();
    if (fonts.empty())
        return 1;
    files.insert(files.end(), fonts.begin(), fonts.end());
    if (!samplecontent::AddSampleCarModels(files))
        return 1;
    for (const samplecontent::SampleContentFile& impact : samplecontent::MakeSampleImpactEffects())
        files.push_back(impact);
    for (const samplecontent::SampleContentFile& wreck : samplecontent::MakeSampleDeathEffects())
        files.push_back(wreck);
    if (!samplecontent::AppendSampleCarLighting(files))
        return 1;
    if (!samplecontent::AppendSampleTrafficCars(files))
        return 1;
    if (!samplecontent::AppendSampleChopper(files))
        return 1;
    if (!samplecontent::AppendSampleRaceLines(files))
        return 1;
    if (!samplecontent::AppendSampleOpponents(files))
        return 1;
    if (!samplecontent::AppendSamplePoliceEvent(files))
        return 1;
    if (!samplecontent::AppendSampleQuickRace(files))
        return 1;
    if (!samplecontent::AppendSampleKitTimeAttackEvents(files))
        return 1;
    if (!samplecontent::AppendSampleKitSpeedTrapEvents(files))
        return 1;
    if (!samplecontent::AppendSampleKitFreeDriveEvents(files))
        return 1;
    if (!samplecontent::AppendSampleKitInterceptorEvents(files))
        return 1;
    if (!samplecontent::AppendSampleKitCrackdownEvents(files))
        return 1;
    if (!samplecontent::AppendSampleKitRoadRaceEvents(files))
        return 1;
    if (!samplecontent::AppendSampleRaceKit(files))
        return 1;
    if (longOvals && !samplecontent::AppendKitLongOvals(files))
        return 1;
    if (!samplecontent::AppendSampleKitSirenrunEvents(files))
        return 1;
    for (const samplecontent::SampleContentFile& file : samplecontent::MakeSampleCarEffects())
        files.push_back(file);
    for (const samplecontent::SampleContentFile& file : samplecontent::MakeSampleGadgetsEmpStrip())
        files.push_back(file);
    for (const samplecontent::SampleContentFile& file : samplecontent::MakeSampleGadgetsRoad())
        files.push_back(file);
    for (const samplecontent::SampleContentFile& file : samplecontent::MakeSampleMinimap())
        files.push_back(file);
    for (const samplecontent::SampleContentFile& file : samplecontent::MakeSampleCinematics())
        files.push_back(file);
    for (const samplecontent::SampleContentFile& file : samplecontent::MakeSampleMainMenu())
        files.push_back(file);
    const std::vector<samplecontent::SampleContentFile> menus = samplecontent::MakeSampleMenusRun();
    if (menus.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the menus run's save and script\n");
        return 1;
    }
    files.insert(files.end(), menus.begin(), menus.end());
    for (const samplecontent::SampleContentFile& file : samplecontent::MakeSampleFirstStartRun())
        files.push_back(file);
    // The friends-comparison screens' login, opened untied.
    files.push_back({samplecontent::kSampleFriendsLoginScriptPath, samplecontent::MakeSampleFriendsLoginScript()});
    // The two-player screens: the mode screen, then the join list.
    files.push_back({samplecontent::kSampleMultiplayerScriptPath, samplecontent::MakeSampleMultiplayerScript()});
    files.push_back(
        {samplecontent::kSampleMultiplayerHostScriptPath, samplecontent::MakeSampleMultiplayerHostScript()});
    files.push_back(
        {samplecontent::kSampleMultiplayerJoinScriptPath, samplecontent::MakeSampleMultiplayerJoinScript()});
    // The friends' Timeboard wall, logged in against the seeded stand-in services.
    files.push_back(
        {samplecontent::kSampleFriendsTimeboardScriptPath, samplecontent::MakeSampleFriendsTimeboardScript()});
    // The two-player pause of two paced programs, host and joiner.
    files.push_back({samplecontent::kSamplePauseHostScriptPath, samplecontent::MakeSamplePauseHostScript()});
    files.push_back({samplecontent::kSamplePauseJoinScriptPath, samplecontent::MakeSamplePauseJoinScript()});
    // A two-player race of two paced programs to its results, the rematch and the lobby.
    files.push_back({samplecontent::kSampleRematchHostScriptPath, samplecontent::MakeSampleRematchHostScript()});
    files.push_back({samplecontent::kSampleRematchJoinScriptPath, samplecontent::MakeSampleRematchJoinScript()});
    // The online run: from the main menu's friends button to a time posted
    // from a race started at the wall.
    files.push_back({samplecontent::kSampleOnlineScriptPath, samplecontent::MakeSampleOnlineScript()});
    files.push_back({samplecontent::kSampleOnlineRestartScriptPath, samplecontent::MakeSampleOnlineRestartScript()});
    // The friends list and the recommendations, logged in the same way.
    files.push_back({samplecontent::kSampleFriendsListScriptPath, samplecontent::MakeSampleFriendsListScript()});
    // The colour picker's saves: paint values never written, and out of range.
    const std::vector<samplecontent::SampleContentFile> paints = samplecontent::MakeSampleCarPaintSaves();
    if (paints.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the car paint saves\n");
        return 1;
    }
    files.insert(files.end(), paints.begin(), paints.end());
    for (const samplecontent::SampleContentFile& file : samplecontent::MakeSampleShowroom())
        files.push_back(file);
    // The career results' saves: a rank-up and a car unlock one race away.
    const std::string rankUpSave = samplecontent::MakeSampleRankUpSave();
    const std::string carUnlockSave = samplecontent::MakeSampleCarUnlockSave();
    if (rankUpSave.empty() || carUnlockSave.empty()) {
        std::fprintf(stderr, "make-sample-content: cannot make the career results' saves\n");
        return 1;
    }
    files.push_back({samplecontent::kSampleRankUpSavePath, rankUpSave});
    files.push_back({samplecontent::kSampleCarUnlockSavePath, carUnlockSave});
    for (const samplecontent::SampleContentFile& file : samplecontent::MakeSampleMoreGamesBundle())
        files.push_back(file);
    files.push_back({samplecontent::kSampleMoreGamesScriptPath, samplecontent::MakeSampleMoreGamesScript()});
    for (const samplecontent::SampleContentFile& file : files) {
        if (!WriteBelow(fs, root, file.m_Path, file.m_Bytes))
            return 1;
    }
    Report(started);
    return 0;
}
