// Every file the sample content tool writes loads through the reader its
// kind has, as the program would read it, without a log line: a file of a
// kind no reader takes is a fault of its own, since the program would never
// read it. And the files, layouts, texts and sound events the code names
// by constant are all in the content.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "general/animation/AnimData3D.h"
#include "microedition/m3g/Loader.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/linux/audio/ProjectFile.h"
#include "platform/linux/audio/SampleBankFile.h"
#include "platform/linux/qx/FontCGFont.h"
#include "platform/linux/qx/HostScript.h"
#include "platform/linux/qx/MovieDecoder.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/TexturePack.h"
#include "qx/Path.h"
#include "qx/VFS.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/text/TextManager.h"
#include "qx/particles/ParticleEffect.h"
#include "qx/particles/ParticleLoader.h"
#include "qx/pelio/mgp/MGPBars.h"
#include "qx/pelio/mgp/MgpBundle.h"
#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "support/TempDir.h"
#include "zarn/Application.h"
#include "zarn/ComponentTypes.h"
#include "zarn/DemoApplication.h"
#include "zarn/LayoutOverlayLayer.h"
#include "zarn/SceneLayer.h"
#include "zarn/TrackLayer.h"
#include "zarn/layers/LoadingScreenLayer.h"
#include "zarn/save/SaveGame.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/track/HeightMapLoader.h"

#include "SampleContentTool.h"

namespace {

namespace cs = qx::componentsold;
namespace fs = std::filesystem;

// Where the whole written tree is mounted, beside "/published".
const char kBundle[] = "/bundle/";

// The size test comes first because the subtraction is unsigned: for "/a.sb" (5) against
// ".scene.sb" (9) it would wrap round to a huge position, and compare throws when the position
// lies past the end of the string.
bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The folder parts the readers pass, such as "/models/", carry a slash on both sides, so they
// match a whole folder name and not a piece of a longer one.
bool Contains(const std::string& s, const char* part)
{
    return s.find(part) != std::string::npos;
}

// A file that cannot be opened gives an empty string and no error, so a caller has to judge the
// result by what its parser makes of the bytes. Binary mode matters since fonts, banks and
// pictures are not text.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// gtest builds a new fixture object for each test, so each has its own temporary folder with its
// own copy of the content, and files cut short in one test are whole again in the next. The path
// helpers and LoadLogged are public because the loader functions below are free functions, not
// members.
class SampleContentWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The component types are registered before a test deserializes a scene or prefab. The
        // mount of "/bundle" has to follow MountSampleContent, which empties the engine file
        // system first and would drop it. If the content cannot be made, the ASSERT leaves SetUp,
        // gtest skips the test body, and TearDown still runs.
        zarn::RegisterComponentTypes();
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(), m_Dir.WidePath("content"), L"/bundle",
                                 qx::VFS::ReadOnly);
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

public:
    // The file below the content folder, as the engine's file system names
    // it and as the host's does.
    static qx::String Virtual(const std::string& relative) { return qx::StringFromStdString(kBundle + relative); }
    // For readers that open a file through the host instead of the engine's file system: movies,
    // sound projects and banks, the more-games files and host scripts.
    std::string Real(const std::string& relative) const { return m_Dir.Path("content/" + relative); }

    // The reader's result on the file; its log lines go to `log`.
    template <class Reader>
    bool LoadLogged(const Reader& reader, const std::string& relative, std::string& log) const
    {
        // Set from inside the captured call, so that the reader's verdict and its log text come
        // out of one single run. Callers need both: a reader may load a file and still complain
        // about it on stderr.
        bool loaded = false;
        log = qx::testsupport::CapturedStderr([&] { loaded = reader.load(*this, relative); });
        return loaded;
    }

protected:
    // Destroyed after TearDown has run, so the engine file system no longer has mounts into the
    // folder by the time its object goes away.
    qx::testsupport::TempDir m_Dir;
};

using Fixture = SampleContentWalkTest;
using Load = std::function<::testing::AssertionResult(const Fixture&, const std::string&)>;

::testing::AssertionResult Result(bool loaded)
{
    // The shift binds tighter than the conditional, so the text is attached to the failure alone
    // and a success stays without a message.
    return loaded ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "did not load";
}

::testing::AssertionResult LoadPrefabs(const Fixture&, const std::string& relative)
{
    // Every top-level prefab of the file, by the names the file gives.
    const qx::String path = Fixture::Virtual(relative);
    // The file is opened here just to learn the prefab names; the loading itself goes through the
    // deserializer, by path and name, as a caller that wants one prefab would do it.
    qx::serialization::Database database(path, false);
    if (!database.IsValid())
        return ::testing::AssertionFailure() << "not a database";
    const auto asset = database.GetRoot().Get<qx::serialization::Object>(L"asset");
    const auto prefabs = asset.Get<qx::serialization::Array>(L"children");
    // Without this check a file with an empty "children" array would run the loop zero times and
    // count as loaded.
    if (prefabs.Size() == 0)
        return ::testing::AssertionFailure() << "holds no prefab";
    // One cache serves the whole loop, so the prefabs of a file are loaded side by side against
    // the same cache rather than each against an empty one.
    qx::m3g::ObjectCache cache;
    for (int i = 0; i < prefabs.Size(); ++i) {
        const qx::String name = prefabs.Get<qx::serialization::Object>(i).Get<qx::String>(L"name", qx::String());
        if (!cs::SceneDeserializer::DeserializePrefab(path, name, cache, cs::AssetCollection::AssetFilter()))
            return ::testing::AssertionFailure() << "prefab \"" << qx::StringToStdString(name) << "\" did not load";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LoadScene(const Fixture&, const std::string& relative)
{
    qx::m3g::ObjectCache cache;
    // NewInstance hands over a raw pointer that the unique_ptr owns from here on; null means that
    // the file was not accepted as a scene.
    std::unique_ptr<cs::SceneDeserializer> scene(cs::SceneDeserializer::NewInstance(Fixture::Virtual(relative), cache));
    if (!scene)
        return ::testing::AssertionFailure() << "not a scene";
    // The actors are asked for only after Deserialize has succeeded, since the or stops at its
    // first true side. A scene that deserializes but leaves no root actor counts as a failure too.
    if (!scene->Deserialize() || scene->GetRootActors().empty())
        return ::testing::AssertionFailure() << "built no actors";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LoadStringTable(const Fixture&, const std::string& relative)
{
    qx::TextManager texts;
    texts.LoadStringTable(Fixture::Virtual(relative));
    // The load is judged by its effect: the manager is new, so a count of 1 means that this file's
    // table was added to it.
    return Result(texts.GetTableCount() == 1);
}

::testing::AssertionResult LoadFont(const Fixture&, const std::string& relative)
{
    // The stream is dereferenced below, so a file that does not open must be turned away first.
    qx::InputStreamPtr stream = qx::VFS::GetVFS()->OpenInputStream(Fixture::Virtual(relative));
    if (!stream)
        return ::testing::AssertionFailure() << "cannot be opened";
    return Result(qx::FontCGFont::Load(*stream, 12.0f) != nullptr);
}

::testing::AssertionResult LoadMovie(const Fixture& fixture, const std::string& relative)
{
    qx::MovieDecoder decoder;
    if (!decoder.Open(fixture.Real(relative), 4.0f / 3.0f))
        return ::testing::AssertionFailure() << "cannot be opened";
    // Every picture, to the end, with none damaged.
    qx::MovieImage image;
    // Counted because a movie without a single picture could reach its end at once with nothing
    // skipped, and would otherwise pass.
    int pictures = 0;
    qx::MovieDecoder::Result result;
    while ((result = decoder.DecodeNext(image)) == qx::MovieDecoder::kPicture)
        ++pictures;
    // The loop stops at the first result that is not a picture, which may be the end or something
    // else. Both conditions are needed: the decoder can step over damaged pictures and still reach
    // the end, which shows only in its skipped count.
    if (result != qx::MovieDecoder::kEnd || decoder.GetSkippedCount() != 0)
        return ::testing::AssertionFailure() << decoder.GetSkippedCount() << " damaged pictures";
    return Result(pictures > 0);
}

::testing::AssertionResult LoadProject(const Fixture& fixture, const std::string& relative)
{
    const std::string text = ReadBytes(fixture.Real(relative));
    qx::audio::ProjectData project(nullptr);
    if (!qx::audio::ReadProject(text.data(), text.size(), relative.c_str(), &project))
        return ::testing::AssertionFailure() << "not a sound project";
    // A project that parses but lists no event is refused, as is a bank without clips in LoadBank.
    return Result(!project.m_Events.empty());
}

::testing::AssertionResult LoadBank(const Fixture& fixture, const std::string& relative)
{
    // Kept in a local because the bank reader gets a pointer into these bytes; the cast only
    // changes char to the byte type it takes.
    const std::string bytes = ReadBytes(fixture.Real(relative));
    qx::audio::SampleBankData bank(nullptr);
    if (!qx::audio::ReadSampleBank(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), relative.c_str(),
                                   &bank))
        return ::testing::AssertionFailure() << "not a sample bank";
    return Result(!bank.m_Clips.empty());
}

// One row of the table of kinds. "takes" is given the path with a leading slash, "load" the same
// path without it, as ReaderOf and LoadLogged pass them. The name must differ from row to row: the
// walk notes used readers by name, so a shared name would let one kind stand in for another that
// has no files.
struct Reader {
    const char* name;
    std::function<bool(const std::string&)> takes;
    Load load;
};

// The first reader that takes a file reads it.
const std::vector<Reader>& Readers()
{
    // The order decides, since several tests overlap. "/published/tracks/oval.scene.sb" also ends
    // in ".sb", so the plain database row must stay behind the scene, prefab, layout and height
    // map rows; likewise the texture pack row must precede the model row, as both take ".m3g". A
    // new kind with a narrower test belongs before the wider one.
    static const std::vector<Reader> readers = {
        {"scene", [](const std::string& f) { return EndsWith(f, ".scene.sb"); }, LoadScene},
        {"prefabs", [](const std::string& f) { return EndsWith(f, ".prefabs.sb"); }, LoadPrefabs},
        {"layouts",
         [](const std::string& f) { return EndsWith(f, ".xml.sb"); },
         [](const Fixture&, const std::string& f) {
             // The layout file is read below "/bundle" but its fonts come from "/published", so
             // this row needs both mounts that SetUp makes.
             qx::layout::LayoutData layouts;
             return Result(layouts.Load(Fixture::Virtual(f), L"/published/fonts"));
         }},
        {"height map",
         [](const std::string& f) { return EndsWith(f, "_heights.sb"); },
         [](const Fixture&, const std::string& f) {
             return Result(zarn::track::HeightMapCollection::Load(Fixture::Virtual(f)) != nullptr);
         }},
        {"save",
         [](const std::string& f) { return EndsWith(f, ".sav"); },
         [](const Fixture&, const std::string& f) {
             const zarn::save::SaveGame save(Fixture::Virtual(f));
             // A save that was recovered from its backup also counts as loaded, so the second
             // condition is what reveals that the main file itself could not be used.
             return Result(save.WasLoaded() && !save.WasBackupLoaded());
         }},
        {"database",
         [](const std::string& f) { return EndsWith(f, ".sb"); },
         [](const Fixture&, const std::string& f) {
             // The fallback for databases with no row of their own: it checks that the file opens
             // as a valid database and nothing about what it holds.
             return Result(qx::serialization::Database(Fixture::Virtual(f), false).IsValid());
         }},
        {"texture pack",
         [](const std::string& f) { return Contains(f, "/texturepacks_ui/") && EndsWith(f, ".m3g"); },
         [](const Fixture&, const std::string& f) {
             qx::m3g::ObjectCache cache;
             return Result(qx::TexturePack::Load(Fixture::Virtual(f), cache) != nullptr);
         }},
        {"model",
         [](const std::string& f) { return EndsWith(f, ".m3g"); },
         [](const Fixture&, const std::string& f) { return Result(!m3g::Loader::Load(Fixture::Virtual(f)).empty()); }},
        {"string table", [](const std::string& f) { return Contains(f, "/stringdata/"); }, LoadStringTable},
        {"particle effect",
         [](const std::string& f) { return Contains(f, "/particles/") && EndsWith(f, ".bin"); },
         [](const Fixture&, const std::string& f) {
             return Result(particles::ParticleLoader::LoadParticleEffect(Fixture::Virtual(f), 1.0f, nullptr).get() !=
                           nullptr);
         }},
        {"clip table",
         [](const std::string& f) { return Contains(f, "/models/") && EndsWith(f, ".bin"); },
         [](const Fixture&, const std::string& f) {
             AnimData3D clips;
             // A table that loads with no channels would give a model nothing to play, so it is
             // refused.
             return Result(clips.Load(Fixture::Virtual(f)) && clips.GetChannelCount() > 0);
         }},
        {"sound project", [](const std::string& f) { return EndsWith(f, ".fev"); }, LoadProject},
        {"sample bank", [](const std::string& f) { return EndsWith(f, ".fsb"); }, LoadBank},
        {"movie",
         [](const std::string& f) { return EndsWith(f, ".mkv") || EndsWith(f, ".mov") || EndsWith(f, ".mp4"); },
         LoadMovie},
        {"font", [](const std::string& f) { return EndsWith(f, ".ttf"); }, LoadFont},
        // The more-games page's bundle files lie at the top of the content,
        // read by the page from the folder itself.
        {"more-games bundle",
         [](const std::string& f) { return f.find('/', 1) == std::string::npos; },
         [](const Fixture& fixture, const std::string& f) {
             // This row goes by place, not by ending: the search starts at 1 to skip the leading
             // slash, so "/page.html" is taken and "/published/x.html" is not. The ending then
             // picks the check, and a top-level file with an ending not handled here falls through
             // to the last line and fails. That includes a ".script", because the host script row
             // comes later.
             const std::string bytes = ReadBytes(fixture.Real(f));
             if (EndsWith(f, ".png")) {
                 float width = 0.0f;
                 float height = 0.0f;
                 return Result(qx::pelio::ReadPngSize(bytes, width, height) && width > 0.0f && height > 0.0f);
             }
             if (EndsWith(f, ".plist")) {
                 std::map<std::string, std::string> texts;
                 return Result(qx::pelio::ReadPlistTexts(bytes, texts) && !texts.empty());
             }
             if (EndsWith(f, ".json")) {
                 qx::pelio::MgpStrings strings;
                 return Result(qx::pelio::ReadMgpStrings(bytes, "strings", "en", strings) && !strings.empty());
             }
             // A plain search for the opening tag in lower case; the page is not parsed.
             return Result(EndsWith(f, ".html") && bytes.find("<html") != std::string::npos);
         }},
        {"host script",
         [](const std::string& f) { return EndsWith(f, ".script"); },
         [](const Fixture& fixture, const std::string& f) {
             qx::HostScript script;
             // A script that parses but spans no frames would run nothing, so it fails as well.
             return Result(script.Load(fixture.Real(f)) && script.GetFrames() > 0);
         }},
    };
    return readers;
}

// The first reader that takes the file below the content folder, or null.
const Reader* ReaderOf(const std::string& relative)
{
    // The slash lets a pattern such as "/particles/" match a folder at the very top of the content
    // too. The pointer returned stays valid, because the table it points into is static and is not
    // changed after it is built.
    const std::string path = "/" + relative;
    for (const Reader& reader : Readers())
        if (reader.takes(path))
            return &reader;
    return nullptr;
}

TEST_F(SampleContentWalkTest, EveryFileLoadsThroughTheReaderOfItsKindWithoutALogLine)
{
    // The files are listed from the host folder rather than through a mount, so a file that the
    // engine could not see would still be found. They are sorted because directory iteration has
    // no fixed order, and failures should come out in the same order on each run.
    std::vector<std::string> files;
    const fs::path root = m_Dir.Path("content");
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), root).generic_string());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    std::set<std::string> used;
    for (const std::string& file : files) {
        // The bundle's own description is read by the platform at start-up,
        // before any reader of the content.
        if (file == "Info.cfg")
            continue;
        // A file without a reader is reported and the walk goes on, so one run names all such
        // files instead of stopping at the first.
        const Reader* reader = ReaderOf(file);
        if (reader == nullptr) {
            ADD_FAILURE() << file << ": no reader takes it";
            continue;
        }
        used.insert(reader->name);
        std::string log;
        EXPECT_TRUE(LoadLogged(*reader, file, log)) << file << " (" << reader->name << ")";
        // Checked apart from the load, so that a reader which succeeds but logs a complaint still
        // fails the test, with its log text shown.
        EXPECT_EQ("", log) << file << " (" << reader->name << ")";
    }
    // A kind the content no longer has would leave its reader untried.
    for (const Reader& reader : Readers())
        EXPECT_EQ(1u, used.count(reader.name)) << reader.name << ": no file of this kind";
}

// Gives a std::string for joining paths and for readable failure messages; wide literals can be
// passed too, as they convert to the engine's string.
std::string N(const qx::String& text)
{
    return qx::StringToStdString(text);
}

// A file cut short fails its reader, or loads with a log line: the walk
// above would see a damaged file. (A movie cut short plays its first
// pictures, as a stream does; it is left out.)
TEST_F(SampleContentWalkTest, AFileCutShortIsNoticedByItsReader)
{
    // One file for each of twelve readers. "zarn_save.sb" goes to the plain database row, since it
    // ends in ".sb" and not in ".sav".
    for (const char* file : {"published/tracks/oval.scene.sb", "published/game/game.prefabs.sb",
                             "published/layoutdata/layouts.xml.sb", "published/var/zarn_save.sb",
                             "published/models/beacon.m3g", "published/texturepacks_ui/loading.m3g",
                             "published/models/beacon.bin", "published/particles/fountain.bin",
                             "published/stringdata/ENG_US/zarn_sirenrun_iphone.bin", "published/sounds/ui/ui.fev",
                             "published/sounds/ui/ui.fsb", "published/fonts/DejaVuSans.ttf"}) {
        const Reader* reader = ReaderOf(file);
        ASSERT_NE(nullptr, reader) << file;
        const fs::path path = Real(file);
        ASSERT_TRUE(fs::is_regular_file(path)) << file;
        // Must come before the cut: resize_file shortens the file in place, and a linked copy
        // shares its bytes with the build's tree. The cut file then stays damaged for the rest of
        // this test, in a folder no other test uses.
        ASSERT_TRUE(zarntest::OwnContentFile(path.string()));
        // Half by whole-number division, so 1001 bytes become 500: the start that identifies the
        // format will usually survive, and the reader has to notice the loss further in.
        fs::resize_file(path, fs::file_size(path) / 2);
        std::string log;
        const bool loaded = LoadLogged(*reader, file, log);
        // Either sign is enough, because the walk demands both a successful load and an empty log.
        EXPECT_TRUE(!loaded || !log.empty()) << file << " (" << reader->name << ")";
    }
}

TEST_F(SampleContentWalkTest, TheFilesTheCodeNamesAreInTheContent)
{
    using qx::app::Application;
    // These are opened through "/published", the path the program uses, not "/bundle". Opening is
    // all that is asked here; whether the contents load is the walk's concern.
    const std::vector<qx::String> paths = {
        Application::kGameDescriptionPath,
        Application::kMultiplayerEventsPath,
        Application::kQuickRaceEventsPath,
        Application::kLayoutDataPath,
        Application::kLoadingTexturePackPath,
        zarn::LayoutOverlayLayer::kLayoutDatabasePath,
        zarn::DemoApplication::kTexturePackPath,
        zarn::SceneLayer::kEffectPath,
        zarn::SceneLayer::kBeaconPath,
        zarn::TrackLayer::kTrackPath,
        zarn::layers::LoadingScreenLayer::kTexturePackPath,
        L"/published/video/zarn_intro_iphone.mov",
        L"/published/video/zarn_intro_iphone4.mp4",
        L"/published/sounds/ui/ui.fev",
        L"/published/sounds/music/music.fev",
        L"/published/sounds/music_licensed/music_licensed.fev",
        L"/published/sounds/effects/effects.fev",
        L"/published/sounds/vo/vo.fev",
        qx::String(L"/published/sounds/engine/boxv8.fev"),
        qx::Path::Join(zarn::LayoutOverlayLayer::kFontFolder, L"DejaVuSans.ttf"),
    };
    for (const qx::String& path : paths)
        EXPECT_TRUE(qx::VFS::GetVFS()->OpenInputStream(path)) << N(path);

    // The menus' packs of the screen table.
    using zarn::ui::LayoutLayerFactory;
    for (const wchar_t* pack : {LayoutLayerFactory::kMainMenuPackPath, LayoutLayerFactory::kInGamePackPath,
                                LayoutLayerFactory::kDialogPackPath, LayoutLayerFactory::kDuelNetPackPath})
        EXPECT_TRUE(qx::VFS::GetVFS()->OpenInputStream(pack)) << N(pack);
    // The table the game mounts over its string folder, per language.
    for (const int language : {zarn::ui::LocaleUtilities::kEnglish, zarn::ui::LocaleUtilities::kFrench,
                               zarn::ui::LocaleUtilities::kGerman})
        EXPECT_TRUE(fs::is_regular_file(Real(N(zarn::ui::LocaleUtilities::kBundleStringFolder) +
                                              N(zarn::ui::LocaleUtilities::GetLocalePath(language)) +
                                              "/zarn_sirenrun_iphone.bin")))
            << language;
}

TEST_F(SampleContentWalkTest, TheLayoutsTheCodeNamesAreInTheLayoutFile)
{
    using zarn::layers::LoadingScreenLayer;
    qx::layout::LayoutData layouts;
    // An ASSERT, since without the layout file each lookup below would fail and bury the real
    // cause.
    ASSERT_TRUE(layouts.Load(qx::app::Application::kLayoutDataPath, zarn::LayoutOverlayLayer::kFontFolder));
    for (const qx::String& id :
         {qx::String(zarn::LayoutOverlayLayer::kLayoutId), qx::String(LoadingScreenLayer::kLoadingLayout),
          qx::String(LoadingScreenLayer::kRacerPageLayout), qx::String(LoadingScreenLayer::kCopPageLayout),
          qx::String(LoadingScreenLayer::kIntroLayout), qx::String(L"UI_PSA")})
        EXPECT_TRUE(layouts.GetLayout(id)) << N(id);
    // Every layout of the screen table, and its interface colours.
    using zarn::ui::LayoutLayerFactory;
    // Filled in by GetScreenLayoutRows, which returns the first row of the table; the loop relies
    // on this count for its end.
    int rows = 0;
    const LayoutLayerFactory::ScreenLayoutRow* table = LayoutLayerFactory::GetScreenLayoutRows(rows);
    for (int k = 0; k < rows; ++k)
        EXPECT_TRUE(layouts.GetLayout(table[k].layoutName)) << table[k].screenId << " " << N(table[k].layoutName);
    for (const wchar_t* colour : {LayoutLayerFactory::kCopColourId, LayoutLayerFactory::kRacerColourId,
                                  LayoutLayerFactory::kFriendsColourId, LayoutLayerFactory::kNeutralColourId})
        EXPECT_TRUE(layouts.GetColors().count(colour)) << N(colour);
}

// The overlay's check must run first: it reads the tables below "/published" as SetUp mounted
// them, and the loop afterwards empties the engine file system.
TEST_F(SampleContentWalkTest, TheTextsTheCodeNamesAreInBothLanguages)
{
    // The overlay's table, below "/published/stringdata".
    zarntest::ExpectTextInBothLanguages({L"BOUNTY_FORMAT"});

    // The game's table: each language's bundle folder alone mounted at the
    // string folder, as the game mounts it, so that no other table answers.
    using zarn::ui::LocaleUtilities;
    const auto files = boost::make_shared<qx::PosixFileSystem>();
    for (const char* language : {"ENG_US", "FRE_FR", "GER_DE"}) {
        SCOPED_TRACE(language);
        // The constant's first character is dropped so that the rest can follow "content/", and
        // the language is added without a separator, so the constant has to end in one: "/x/"
        // would give "content/x/ENG_US".
        const std::string folder = N(LocaleUtilities::kBundleStringFolder).substr(1) + language;
        // Done on each turn, or the previous language's folder would still be mounted and could
        // answer for a text missing from this one. The text manager is new on each turn for the
        // same reason.
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(files, m_Dir.WidePath("content/" + folder), LocaleUtilities::kStringFolder,
                                 qx::VFS::ReadOnly);
        qx::TextManager texts;
        texts.LoadStringTable(LocaleUtilities::kStringTablePath);
        for (const wchar_t* id : {L"STRING_TAP_TO_CONTINUE", L"FIRST_PLAY_LOADING_TIP", L"GEN_LOADING_TIP_NITRO",
                                  L"LOADING_TIP_MP_01", L"LOADING_TIP_MP_02"})
            EXPECT_NE("", N(texts.GetString(id))) << N(id);
    }
}

TEST_F(SampleContentWalkTest, TheSoundEventsTheCodeNamesAreInTheirProjects)
{
    // An event id is the project's name, then the event's path in it.
    std::vector<std::unique_ptr<qx::audio::ProjectData>> projects;
    // Points at the projects owned by the vector above. Each is held by its own unique_ptr, so the
    // vector may grow and move its pointers while the projects themselves stay where they are.
    std::map<std::string, const qx::audio::ProjectData*> byName;
    for (const auto& entry : fs::recursive_directory_iterator(m_Dir.Path("content/published/sounds"))) {
        if (entry.path().extension() != ".fev")
            continue;
        const std::string text = ReadBytes(entry.path().string());
        projects.push_back(std::make_unique<qx::audio::ProjectData>(nullptr));
        ASSERT_TRUE(qx::audio::ReadProject(text.data(), text.size(), entry.path().c_str(), projects.back().get()));
        // The key is the name written inside the project, not the file's name, because event ids
        // begin with that. Two projects of the same name would leave just the one read last.
        byName[std::string(projects.back()->m_Name.c_str())] = projects.back().get();
    }
    using zarn::sound::SoundLoader;
    // The getters are called so that the ids checked are the ones the program gets. The licensed
    // music getter is asked once, so the single id it returns on this run is the one looked up.
    std::vector<qx::String> ids = {
        SoundLoader::GetUISoundBack(),      SoundLoader::GetUISoundTapToContinue(),
        SoundLoader::GetUISoundLocked(),    SoundLoader::GetUISoundCamera(),
        SoundLoader::GetUISoundSelect(),    SoundLoader::GetUISoundPopupNo(),
        SoundLoader::GetUISoundPopupYes(),  SoundLoader::GetUISoundPopup(),
        SoundLoader::GetUISoundToggle(),    SoundLoader::GetUISoundRadial(),
        SoundLoader::GetUISoundNavigate(),  SoundLoader::GetUISoundHome(),
        SoundLoader::GetRandomLicensedMusicID(), SoundLoader::GetEngineEventID(L"boxv8"),
        zarn::layers::LoadingScreenLayer::kMenuMusic,
        L"music/music/t1", L"music/music/t2", L"music/music/t3",
        // The event maps' and the details' own.
        L"ui/unique/select_tier/cop", L"ui/unique/select_tier/racer", L"ui/unique/event/unlock",
        L"ui/unique/event/select", L"ui/unique/event/play",
        // The car select's and the showroom's.
        L"ui/unique/car_selection", L"ui/unique/car_unlock/cop", L"ui/unique/car_unlock/racer",
    };
    for (const qx::String& id : ids) {
        const std::string text = N(id);
        // Only the first slash separates: "ui/unique/event/play" splits at 2 into project "ui" and
        // event "unique/event/play", and "music/music/t1" into "music" and "music/t1". An id
        // without a slash ends the test, while an unknown project is reported and the loop goes on
        // to the next id.
        const size_t slash = text.find('/');
        ASSERT_NE(std::string::npos, slash) << text;
        const auto project = byName.find(text.substr(0, slash));
        if (project == byName.end()) {
            ADD_FAILURE() << text << ": no project of that name";
            continue;
        }
        EXPECT_TRUE(project->second->FindEvent(text.substr(slash + 1).c_str())) << text;
    }
}

}  // namespace
