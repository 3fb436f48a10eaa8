// Clip tables read from bytes built by the format's tables (OldFormatTree),
// the fallback clip, refused files, and the table shared per path across
// threads.

#include "general/animation/AnimData3D.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ClipTableRecords.h"
#include "support/Captured.h"
#include "support/MemoryFileSystem.h"
#include "support/OldFormatTree.h"
#include "support/OldFormatWriter.h"

namespace {

using qx::testsupport::OldFormatTree;
using qx::testsupport::OldFormatWriter;
using namespace cliptable;

// Tests describe a clip table as a tree of records, turn it into bytes, put these into a memory
// file system and read them back through AnimData3D. Load fills a local table, while GetAnimData3D
// goes through a static cache with one entry per path, which the fixture empties around each test.
// Files are added by their path below the mount but loaded by the full path, so "/car.bin" is read
// as "/published/car.bin". The file system's open counts tell a cached answer from a new read.
std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Wraps the model in a root record, because a table is looked up among the root's children.
std::string TableFile(const OldFormatTree& model)
{
    return Text(Root({model}).BuildFile());
}

// Takes the root itself, not a model, so callers wrap the model with Root first. The options reach
// the writer's Build, which lets a test produce a damaged file.
std::string TableFile(const OldFormatTree& root, const OldFormatWriter::Options& options)
{
    OldFormatWriter writer;
    writer.AddRoot("root", root.AddTo(writer));
    return Text(writer.Build(options));
}

// A car's table: a blended run with a trigger and a window, an idle clip,
// and one node kept out of blending.
OldFormatTree CarModel()
{
    // ExpectCarTable holds the matching expectations, so a change to these numbers or names has to
    // be made there too.
    return Model(30.0f, true,
                 {Exclude("wheel_fl"),
                  Channel("drive", 10, 40).AddChild("Children", Trigger("shift", 20)).AddChild("Children",
                                                                                             Window("lean", 12, 30)),
                  Channel("idle", 50, 80)});
}

// The same file is added as "/models/car.bin", without the mount's prefix.
const qx::String kCarPath = L"/published/models/car.bin";

// "/published" is a memory file system that the test fills; the shared
// tables start and end empty.
class AnimData3DTest : public ::testing::Test {
protected:
    // The cache is static and outlives a test. A table left under the same path would be returned
    // without opening this test's file.
    AnimData3DTest() : m_Published(L"/published") { AnimData3D::ClearCache(); }
    // The body runs before m_Published is destroyed, so the cache is emptied while the mount still
    // exists.
    ~AnimData3DTest() override { AnimData3D::ClearCache(); }

    qx::testsupport::MemoryFileSystem& Files() { return m_Published.Files(); }
    // path: below "/published".
    void AddTable(const qx::String& path, const std::string& bytes) { Files().AddFile(path, bytes); }

    // A failed load is reported with EXPECT_TRUE, since a fatal ASSERT cannot be used in a
    // function that returns a value. The test then goes on with the empty table.
    AnimData3D LoadModel(const OldFormatTree& model)
    {
        AddTable(L"/models/t.bin", TableFile(model));
        AnimData3D table;
        EXPECT_TRUE(table.Load(L"/published/models/t.bin"));
        return table;
    }

    qx::testsupport::MountedMemoryFileSystem m_Published;
};

// The numbers and flags here all differ from the zero and false that absent keys read as, so the
// fallback cannot be mistaken for a clip with missing keys.
void ExpectFallbackValues(const AnimData3D::AnimChannel& c)
{
    EXPECT_EQ(1, c.startFrame);
    EXPECT_EQ(100, c.endFrame);
    EXPECT_TRUE(c.loop);
    EXPECT_EQ(50, c.blendTime);
    EXPECT_TRUE(c.blendSnap);
    EXPECT_TRUE(c.controllerName.empty());
    EXPECT_TRUE(c.triggers.empty());
    EXPECT_TRUE(c.windows.empty());
}

// Asking an empty table for the id at index 0 is allowed and gives an empty string.
TEST_F(AnimData3DTest, NewTableIsEmpty)
{
    const AnimData3D table;
    EXPECT_EQ(0.0f, table.GetFramesPerSecond());
    EXPECT_FALSE(table.IsBlended());
    EXPECT_EQ(0, table.GetChannelCount());
    EXPECT_TRUE(table.GetBlendExcludes().empty());
    EXPECT_TRUE(table.GetChannelAnimId(0).empty());
}

struct ChannelCase {
    const char* name;
    float fps;
    bool blended;
    uint16_t start, end;
    bool loop;
    uint16_t blendTime;
    bool snap;
    // The expected name is "AC_" followed by the clip's id in a blended table, and empty in an
    // unblended one.
    const wchar_t* controller;
    // The clip's start and end at that rate.
    float startSeconds, endSeconds;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const ChannelCase& c, std::ostream* os)
{
    *os << c.name;
}

// Deriving from the fixture as well gives each parameter its own mount and an emptied cache.
class AnimData3DChannelValues : public AnimData3DTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(AnimData3DChannelValues, AreReadAsStored)
{
    const ChannelCase& c = GetParam();
    const AnimData3D table = LoadModel(Model(c.fps, c.blended,
                                             {Channel("run", c.start, c.end)
                                                  .Bool("loop", c.loop)
                                                  .U16("blendTime", c.blendTime)
                                                  .Bool("blendSnap", c.snap)}));
    EXPECT_EQ(c.fps, table.GetFramesPerSecond());
    EXPECT_EQ(c.blended, table.IsBlended());
    // This has to be fatal: for an unknown id GetChannel returns the fallback clip, and the checks
    // below would compare against that.
    ASSERT_TRUE(table.GetChannelIsValid(L"run"));
    const AnimData3D::AnimChannel& run = table.GetChannel(L"run");
    EXPECT_EQ(c.start, run.startFrame);
    EXPECT_EQ(c.end, run.endFrame);
    EXPECT_EQ(c.loop, run.loop);
    EXPECT_EQ(c.blendTime, run.blendTime);
    EXPECT_EQ(c.snap, run.blendSnap);
    EXPECT_EQ(qx::String(c.controller), run.controllerName);
    // The seconds are the frame divided by the rate: frame 10 at 30 per second is 1/3 s, and 65535
    // at 25 is 2621.4 s. The comparison allows for rounding, as 1/3 has no exact float.
    EXPECT_FLOAT_EQ(c.startSeconds, run.startFrame / table.GetFramesPerSecond());
    EXPECT_FLOAT_EQ(c.endSeconds, run.endFrame / table.GetFramesPerSecond());
}

// The first two cases differ only in the blended flag, which ties the controller name to that
// flag. The last argument turns each case's name into part of the test's name, so names must be
// unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Clips, AnimData3DChannelValues,
    ::testing::Values(
        ChannelCase{"BlendedGetsItsController", 30.0f, true, 10, 40, false, 200, false, L"AC_run", 1.0f / 3, 4.0f / 3},
        ChannelCase{"UnblendedHasNoController", 30.0f, false, 10, 40, false, 200, false, L"", 1.0f / 3, 4.0f / 3},
        ChannelCase{"LoopingSnapAt24", 24.0f, true, 0, 48, true, 0, true, L"AC_run", 0.0f, 2.0f},
        // Frames are unsigned 16-bit: the top value is no negative number.
        ChannelCase{"TopFrameIsUnsigned", 25.0f, false, 32768, 65535, true, 65535, false, L"", 1310.72f, 2621.4f}),
    [](const ::testing::TestParamInfo<ChannelCase>& param) { return std::string(param.param.name); });

// A rate of 0 from an absent key still loads, whereas the negative, infinite and NaN rates among
// the bad files are refused.
TEST_F(AnimData3DTest, KeysARecordLacksReadAsZero)
{
    // No fps, no blended flag; a channel with nothing but its id.
    const AnimData3D table =
        LoadModel(OldFormatTree("model").Children("Children", {OldFormatTree("channel").Text("id", "bare")}));
    EXPECT_EQ(0.0f, table.GetFramesPerSecond());
    EXPECT_FALSE(table.IsBlended());
    const AnimData3D::AnimChannel& bare = table.GetChannel(L"bare");
    EXPECT_EQ(0, bare.startFrame);
    EXPECT_EQ(0, bare.endFrame) << "an absent end frame is 0, not the fallback's 100";
    EXPECT_FALSE(bare.loop);
    EXPECT_EQ(0, bare.blendTime);
    EXPECT_FALSE(bare.blendSnap);
}

TEST_F(AnimData3DTest, UnknownClipGivesTheOneFallbackClip)
{
    const AnimData3D car = LoadModel(CarModel());
    const AnimData3D empty;
    EXPECT_FALSE(car.GetChannelIsValid(L"jump"));
    EXPECT_FALSE(car.GetChannelIsValid(L"Drive")) << "ids compare exactly";
    ExpectFallbackValues(car.GetChannel(L"jump"));
    // The empty table has no "drive", so both sides are fallbacks, and comparing addresses shows
    // one object rather than two equal copies.
    EXPECT_EQ(&car.GetChannel(L"jump"), &empty.GetChannel(L"drive")) << "every table shares the fallback";
}

// Three records give two clips: the second "a" overwrites frames 1 to 2 with 5 to 6, yet index 0
// remains "a" and index 1 "b".
TEST_F(AnimData3DTest, ClipStoredAgainReplacesTheFirstButKeepsItsPlace)
{
    const AnimData3D table =
        LoadModel(Model(30.0f, false, {Channel("a", 1, 2), Channel("b", 3, 4), Channel("a", 5, 6)}));
    EXPECT_EQ(2, table.GetChannelCount());
    EXPECT_EQ(qx::String(L"a"), table.GetChannelAnimId(0));
    EXPECT_EQ(qx::String(L"b"), table.GetChannelAnimId(1));
    EXPECT_EQ(5, table.GetChannel(L"a").startFrame);
    EXPECT_EQ(6, table.GetChannel(L"a").endFrame);
}

// The ids are deliberately out of alphabetical order, since a listing sorted by key would give
// alpha, mid, zeta. The exclude record adds nothing to the count, and an index past either end
// gives an empty id.
TEST_F(AnimData3DTest, ChannelIdsFollowTheFileOrder)
{
    const AnimData3D table = LoadModel(
        Model(30.0f, false, {Channel("zeta", 1, 2), Channel("alpha", 1, 2), Channel("mid", 1, 2), Exclude("x")}));
    ASSERT_EQ(3, table.GetChannelCount());
    const wchar_t* const expected[] = {L"zeta", L"alpha", L"mid"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(qx::String(expected[i]), table.GetChannelAnimId(i)) << i;
    EXPECT_TRUE(table.GetChannelAnimId(3).empty());
    EXPECT_TRUE(table.GetChannelAnimId(-1).empty());
}

TEST_F(AnimData3DTest, TriggersWindowsAndExcludesKeepTheirOrderAndOtherRecordsAreSkipped)
{
    OldFormatTree drive = Channel("drive", 0, 90);
    // Triggers and windows are interleaved in the file but land in two separate lists. "step_r" at
    // frame 10 follows "step_l" at frame 30, so a list sorted by frame would fail the checks
    // below.
    drive.Children("Children", {Trigger("step_l", 30), OldFormatTree("sound").Text("id", "skip"),
                                Window("grip", 5, 15), Trigger("step_r", 10), Window("air", 40, 60)});
    const AnimData3D table = LoadModel(Model(30.0f, true,
                                             {Exclude("head"), drive, OldFormatTree("camera").Text("id", "cam"),
                                              Exclude("tail")}));

    // Fatal, as are the other size checks here, because the elements are indexed right after them.
    ASSERT_EQ(2u, table.GetBlendExcludes().size());
    EXPECT_EQ(qx::String(L"head"), table.GetBlendExcludes()[0]->nodeName);
    EXPECT_EQ(qx::String(L"tail"), table.GetBlendExcludes()[1]->nodeName);
    EXPECT_EQ(1, table.GetChannelCount()) << "a record of another type is no channel";

    const AnimData3D::AnimChannel& c = table.GetChannel(L"drive");
    ASSERT_EQ(2u, c.triggers.size());
    EXPECT_EQ(qx::String(L"step_l"), c.triggers[0]->name);
    EXPECT_EQ(30, c.triggers[0]->frame);
    EXPECT_EQ(qx::String(L"step_r"), c.triggers[1]->name);
    EXPECT_EQ(10, c.triggers[1]->frame);
    ASSERT_EQ(2u, c.windows.size());
    EXPECT_EQ(qx::String(L"grip"), c.windows[0]->name);
    EXPECT_EQ(5, c.windows[0]->startFrame);
    EXPECT_EQ(15, c.windows[0]->endFrame);
    EXPECT_EQ(qx::String(L"air"), c.windows[1]->name);
    EXPECT_EQ(40, c.windows[1]->startFrame);
    EXPECT_EQ(60, c.windows[1]->endFrame);
}

TEST_F(AnimData3DTest, OnlyTheFirstModelIsRead)
{
    // The leading "note" shows that the model need not be the first child. The second model
    // differs in rate, blending and clip, so anything merged from it would be noticed.
    AddTable(L"/two.bin", Text(Root({OldFormatTree("note").Text("id", "n"), Model(24.0f, false, {Channel("a", 1, 2)}),
                                     Model(60.0f, true, {Channel("b", 1, 2)})})
                                   .BuildFile()));
    AnimData3D table;
    ASSERT_TRUE(table.Load(L"/published/two.bin"));
    EXPECT_EQ(24.0f, table.GetFramesPerSecond());
    EXPECT_FALSE(table.IsBlended());
    EXPECT_TRUE(table.GetChannelIsValid(L"a"));
    EXPECT_FALSE(table.GetChannelIsValid(L"b"));
}

// The bike lacks what the car has: blending, an excluded node and the clips "drive" and "idle".
// Whatever survived the second load would therefore show up.
TEST_F(AnimData3DTest, LoadingAgainReplacesEverything)
{
    AddTable(L"/car.bin", TableFile(CarModel()));
    AddTable(L"/bike.bin", TableFile(Model(12.0f, false, {Channel("wheelie", 3, 9)})));
    AnimData3D table;
    ASSERT_TRUE(table.Load(L"/published/car.bin"));
    ASSERT_TRUE(table.Load(L"/published/bike.bin"));
    EXPECT_EQ(12.0f, table.GetFramesPerSecond());
    EXPECT_FALSE(table.IsBlended());
    EXPECT_TRUE(table.GetBlendExcludes().empty());
    EXPECT_EQ(1, table.GetChannelCount());
    EXPECT_EQ(qx::String(L"wheelie"), table.GetChannelAnimId(0));
    EXPECT_FALSE(table.GetChannelIsValid(L"drive"));
}

// The ASSERT lines leave this function only; the calling test continues after a failure here.
void ExpectCarTable(const AnimData3D& table)
{
    EXPECT_EQ(30.0f, table.GetFramesPerSecond());
    EXPECT_TRUE(table.IsBlended());
    ASSERT_EQ(2, table.GetChannelCount());
    EXPECT_EQ(qx::String(L"drive"), table.GetChannelAnimId(0));
    EXPECT_EQ(qx::String(L"idle"), table.GetChannelAnimId(1));
    const AnimData3D::AnimChannel& drive = table.GetChannel(L"drive");
    EXPECT_EQ(10, drive.startFrame);
    EXPECT_EQ(40, drive.endFrame);
    // The controller name is made from the id because the table is blended.
    EXPECT_EQ(qx::String(L"AC_drive"), drive.controllerName);
    ASSERT_EQ(1u, drive.triggers.size());
    ASSERT_EQ(1u, drive.windows.size());
    ASSERT_EQ(1u, table.GetBlendExcludes().size());
    EXPECT_EQ(qx::String(L"wheel_fl"), table.GetBlendExcludes()[0]->nodeName);
}

// The named chunk is left out when the file is built.
OldFormatWriter::Options Omitting(const char* chunk)
{
    OldFormatWriter::Options o;
    o.omit.insert(chunk);
    return o;
}

// The chunk is altered once its checksum has been taken, so the stored checksum no longer matches
// the data.
OldFormatWriter::Options FlippedAfterChecksum(const char* chunk)
{
    OldFormatWriter::Options o;
    o.flipAfterChecksum[chunk] = 0;
    return o;
}

struct BadFileCase {
    const char* name;
    // A function rather than finished bytes, so that a file is built when its test runs and not
    // while the suite is being registered.
    std::function<std::string()> bytes;  // absent file when null
};

void PrintTo(const BadFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class AnimData3DBadFile : public AnimData3DTest, public ::testing::WithParamInterface<BadFileCase> {};

// A refused file leaves the table as it was, says so on a log channel and
// prints nothing on standard output.
TEST_P(AnimData3DBadFile, IsRefusedWithALogLineAndChangesNothing)
{
    // A good table is loaded first: had the refused file been read partly into it, ExpectCarTable
    // would find the difference.
    AddTable(L"/car.bin", TableFile(CarModel()));
    // With no bytes nothing is added, and Load meets a path that does not exist.
    if (GetParam().bytes)
        AddTable(L"/bad.bin", GetParam().bytes());
    AnimData3D table;
    ASSERT_TRUE(table.Load(L"/published/car.bin"));

    // Starts as true, so the false expected below can come only from Load.
    bool loaded = true;
    ::testing::internal::CaptureStdout();
    const std::string logged =
        qx::testsupport::CapturedStderr([&] { loaded = table.Load(L"/published/bad.bin"); });
    // This ends the capture, and it comes before the expectations so that their own messages are
    // not swallowed.
    const std::string printed = ::testing::internal::GetCapturedStdout();

    EXPECT_FALSE(loaded);
    EXPECT_NE(std::string::npos, logged.find("refused")) << logged;
    // The line must name the full path as passed to Load, so that the log shows which file was
    // refused.
    EXPECT_NE(std::string::npos, logged.find("clip table /published/bad.bin")) << logged;
    EXPECT_TRUE(printed.empty()) << printed;
    ExpectCarTable(table);
}

// The cases move inwards: no file or no content, bytes that are no chunk file, a missing or
// altered chunk, intact files without a model, and a model whose rate is not a usable number.
INSTANTIATE_TEST_SUITE_P(
    Files, AnimData3DBadFile,
    ::testing::Values(
        BadFileCase{"Missing", nullptr}, BadFileCase{"Empty", [] { return std::string(); }},
        BadFileCase{"NotAChunkFile", [] { return std::string(64, '\x5a'); }},
        BadFileCase{"ChunkFileWithoutMaster", [] { return TableFile(Root({CarModel()}), Omitting("MSTR")); }},
        BadFileCase{"DataChangedAfterChecksum",
                    [] { return TableFile(Root({CarModel()}), FlippedAfterChecksum("DATA")); }},
        BadFileCase{"NoModelRecord", [] { return Text(Root({Channel("drive", 1, 2)}).BuildFile()); }},
        BadFileCase{"NoChildrenAtTheRoot", [] { return Text(OldFormatTree("root").BuildFile()); }},
        BadFileCase{"NaNFramesPerSecond",
                    [] { return TableFile(Model(std::numeric_limits<float>::quiet_NaN(), true, {})); }},
        BadFileCase{"InfiniteFramesPerSecond",
                    [] { return TableFile(Model(std::numeric_limits<float>::infinity(), true, {})); }},
        BadFileCase{"NegativeFramesPerSecond", [] { return TableFile(Model(-30.0f, true, {})); }}),
    [](const ::testing::TestParamInfo<BadFileCase>& param) { return std::string(param.param.name); });

TEST_F(AnimData3DTest, EveryTruncationLoadsConsistently)
{
    const std::string whole = TableFile(CarModel());
    AddTable(L"/car.bin", whole);
    AnimData3D reference;
    ASSERT_TRUE(reference.Load(L"/published/car.bin"));
    // The whole file is checked first, so that the cuts below start from bytes known to load.
    ExpectCarTable(reference);

    // Lengths run from 0 to one byte short of the whole, each with a new table, so nothing carries
    // over from the previous cut.
    for (size_t n = 0; n < whole.size(); ++n) {
        AddTable(L"/cut.bin", whole.substr(0, n));
        AnimData3D table;
        bool loaded = false;
        // The captured text is dropped; this keeps the refusal lines of the many cuts out of the
        // test's output.
        qx::testsupport::CapturedStderr([&] { loaded = table.Load(L"/published/cut.bin"); });
        // The checksums cover every chunk: a cut file is refused whole, and
        // a table that did load is the whole table.
        if (loaded) {
            // ExpectCarTable takes no message, so the trace adds the cut length to any failure
            // inside it.
            SCOPED_TRACE(n);
            ExpectCarTable(table);
        } else {
            EXPECT_EQ(0, table.GetChannelCount()) << n;
            EXPECT_TRUE(table.GetBlendExcludes().empty()) << n;
        }
    }
}

// Equal pointers show that one object is shared, and the open count of 1 shows that the second
// request did not touch the file.
TEST_F(AnimData3DTest, SharedTableIsReadOncePerPath)
{
    AddTable(L"/models/car.bin", TableFile(CarModel()));
    const boost::shared_ptr<AnimData3D> first = AnimData3D::GetAnimData3D(kCarPath);
    const boost::shared_ptr<AnimData3D> second = AnimData3D::GetAnimData3D(kCarPath);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(1, Files().GetOpenCount(L"/models/car.bin"));
    ExpectCarTable(*first);
}

// A failed read is cached like a good one, and the caller gets an empty table rather than a null
// pointer.
TEST_F(AnimData3DTest, UnreadablePathKeepsItsEmptyTable)
{
    boost::shared_ptr<AnimData3D> first;
    qx::testsupport::CapturedStderr([&] { first = AnimData3D::GetAnimData3D(L"/published/none.bin"); });
    ASSERT_TRUE(first);
    EXPECT_EQ(0, first->GetChannelCount());
    // Even once the file appears, the path keeps the answer it had.
    AddTable(L"/none.bin", TableFile(CarModel()));
    EXPECT_EQ(first, AnimData3D::GetAnimData3D(L"/published/none.bin"));
    EXPECT_EQ(0, first->GetChannelCount());
    // The count of 1 is the failed attempt made before the file was added; a retry would have made
    // it 2.
    EXPECT_EQ(1, Files().GetOpenCount(L"/none.bin"));
}

TEST_F(AnimData3DTest, ClearCacheReadsTheFileAnew)
{
    AddTable(L"/models/car.bin", TableFile(CarModel()));
    const boost::shared_ptr<AnimData3D> before = AnimData3D::GetAnimData3D(kCarPath);
    AnimData3D::ClearCache();
    // The file is replaced only after the cache is emptied, so the new content can be told from
    // the old by its rate of 12.
    AddTable(L"/models/car.bin", TableFile(Model(12.0f, false, {Channel("wheelie", 3, 9)})));
    const boost::shared_ptr<AnimData3D> after = AnimData3D::GetAnimData3D(kCarPath);
    // Both pointers are held, so the second table cannot have reused the first one's address.
    EXPECT_NE(before, after);
    EXPECT_EQ(2, Files().GetOpenCount(L"/models/car.bin"));
    // Emptying the cache drops its own reference, but a table that a caller still holds stays
    // whole.
    ExpectCarTable(*before);
    EXPECT_EQ(12.0f, after->GetFramesPerSecond());
}

// The doubled slash still reaches the same file, yet counts as another key, so one file ends up
// with two tables. Callers who want to share must spell a path identically.
TEST_F(AnimData3DTest, PathsAreNotNormalised)
{
    AddTable(L"/models/car.bin", TableFile(CarModel()));
    const boost::shared_ptr<AnimData3D> plain = AnimData3D::GetAnimData3D(kCarPath);
    const boost::shared_ptr<AnimData3D> doubled = AnimData3D::GetAnimData3D(L"/published//models/car.bin");
    EXPECT_NE(plain, doubled) << "the map compares the path as given";
    ExpectCarTable(*doubled);
}

// Loader tasks ask for tables on several workers at once: every thread gets
// the one table of each path, whole, and each file is read once.
TEST_F(AnimData3DTest, ThreadsAskingAtOnceShareOneTablePerPath)
{
    // With 8 threads on 4 paths, threads t and t + 4 begin on the same path while the others begin
    // elsewhere. In 20 rounds each thread asks for each path 5 times.
    constexpr int kPaths = 4;
    constexpr int kThreads = 8;
    constexpr int kRounds = 20;
    std::vector<qx::String> paths;
    for (int p = 0; p < kPaths; ++p) {
        const std::string name = "/models/m" + std::to_string(p) + ".bin";
        // Rate, clip id and frames all depend on p, so a table handed out for the wrong path is
        // recognised: path 2 has 12 frames per second and "clip2" from 2 to 12.
        AddTable(qx::StringFromStdString(name),
                 TableFile(Model(10.0f + p, false, {Channel("clip" + std::to_string(p), p, p + 10)})));
        paths.push_back(L"/published" + qx::StringFromStdString(name));
    }

    // Sized in full before the threads start. Each thread writes only its own row, so no lock is
    // needed, and the rows are read after the joins.
    std::vector<std::vector<boost::shared_ptr<AnimData3D>>> seen(kThreads,
                                                                 std::vector<boost::shared_ptr<AnimData3D>>(kPaths));
    std::atomic<int> ready(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and stays alive until the joins below.
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            // Spinning until all 8 have arrived makes the first requests overlap; otherwise early
            // threads might finish before late ones start.
            while (ready.load() < kThreads) {
            }
            for (int r = 0; r < kRounds; ++r) {
                // Each thread walks the paths from its own start, so the
                // same and different files are asked for at once.
                const int p = (t + r) % kPaths;
                const boost::shared_ptr<AnimData3D> table = AnimData3D::GetAnimData3D(paths[p]);
                // The first answer is kept and later ones are compared with it. A mismatch leaves
                // a table that equals no shared one, so the main thread's comparison after the
                // joins fails.
                if (!seen[t][p])
                    seen[t][p] = table;
                else if (seen[t][p] != table)
                    seen[t][p].reset(new AnimData3D());  // marks a second table
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (int p = 0; p < kPaths; ++p) {
        // This request comes from the cache as well, so the open count checked below must still be
        // 1.
        const boost::shared_ptr<AnimData3D> shared = AnimData3D::GetAnimData3D(paths[p]);
        EXPECT_EQ(10.0f + p, shared->GetFramesPerSecond()) << p;
        EXPECT_TRUE(shared->GetChannelIsValid(L"clip" + qx::StringFromStdString(std::to_string(p)))) << p;
        EXPECT_EQ(1, Files().GetOpenCount(L"/models/m" + qx::StringFromStdString(std::to_string(p)) + L".bin")) << p;
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(shared, seen[t][p]) << "thread " << t << ", path " << p;
    }
}

}  // namespace
