// Texture packs read from ".m3g" files through the object cache and the
// real loader: the files are built from the format tables (M3GBuilder for
// the pages, SbObjectBuilder for the description in user parameter 500).

#include "qx/TexturePack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "support/Captured.h"
#include "support/M3GBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/SbObjectBuilder.h"

namespace {

using qx::BaseRectangle;
using qx::TextureImage;
using qx::TexturePack;
using qx::testsupport::CapturedStderr;
using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;
using support::SbObjectBuilder;

// Each test writes a file in memory, loads it as a TexturePack through the object cache and checks
// the images it finds by name. Box records become bags in a small database, whose bytes travel as
// a user parameter on the first page, and the pages are alpha images with only their sizes of
// interest. The fixture keeps one path for all files and resets the cache at each load, so a test
// can load several files in turn. Log output is captured where a test expects a line, or expects
// none. Image coordinates are fractions of the page, with v running from 1 at the top to 0 at the
// bottom.
constexpr uint8_t kTypeGroup = 9;
constexpr uint8_t kTypeImage = 10;
constexpr uint32_t kParamTexturePack = 500;
constexpr uint32_t kFormatAlpha = 96;

// The fixture adds the file as "/pack.m3g" inside the mounted file system, and it is opened under
// this path; the two have to be changed together.
const wchar_t kPackPath[] = L"/t/pack.m3g";

// One record of the description; every field is written.
struct Box {
    // With its defaults a record names the first page, has scale 1 and covers no area, so a test
    // sets only the fields it is about.
    std::string name;
    int texture = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int contentScale = 1;
    BaseRectangle<int> source;
    BaseRectangle<int> dest;
};

// The four keys are the names under which a rectangle's fields are looked up in the description,
// for source and destination alike.
SbObjectBuilder::IntFields RectangleFields(const BaseRectangle<int>& r)
{
    return {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}

// Bags for the records, as the description's "boxes" array holds them.
int AddBox(SbObjectBuilder& db, const Box& box)
{
    // The bag's number stands for the record until it is placed in an array; a bag alone is not
    // yet reachable from the root.
    const int bag = db.Bag();
    db.String(bag, "name", box.name)
        .Int(bag, "texture", box.texture)
        .Int(bag, "source_width", box.sourceWidth)
        .Int(bag, "source_height", box.sourceHeight)
        .Int(bag, "content_scale", box.contentScale)
        .Embedded(bag, "source_rect", "Rectangle", RectangleFields(box.source))
        .Embedded(bag, "dest_rect", "Rectangle", RectangleFields(box.dest));
    return bag;
}

std::string Description(const std::vector<Box>& boxes)
{
    SbObjectBuilder db;
    std::vector<int> bags;
    for (const Box& box : boxes)
        bags.push_back(AddBox(db, box));
    // The array keeps the order of the boxes, which matters when two records share a name. The
    // root's "boxes" reference is what makes the records reachable.
    db.Ref(SbObjectBuilder::kRoot, "boxes", db.Array(bags));
    return db.BuildString();
}

// An immutable one-byte-per-pixel image; the description, when given, in
// user parameter 500.
M3GRecord Page(uint32_t width, uint32_t height, const std::string& description = std::string())
{
    std::vector<M3GRecord::Parameter> parameters;
    // An empty description leaves the parameter out altogether instead of writing one with no
    // bytes.
    if (!description.empty())
        parameters.push_back({kParamTexturePack, description});
    M3GRecord r;
    // The order of these calls is the order of the fields in the file. False marks the image as
    // immutable, which is why a palette length, here 0, and the pixel data follow the size.
    r.Object3D(0, {}, parameters).U8(kFormatAlpha).Bool(false).U32(width).U32(height).U32(0).U32(width * height);
    // The number of bytes has to match the length written just before, width * height at one byte
    // per pixel. Their value does not matter to these tests.
    r.Bytes(std::string(width * height, '\x7f'));
    return r;
}

// A group without children serves as a root object that is not an image.
M3GRecord Group()
{
    return M3GRecord().Object3D().NoTransform().NodeFields().U32(0);
}

// A file of pages of the given sizes, the description on the first.
std::string PackFile(const std::vector<std::pair<uint32_t, uint32_t>>& pages, const std::string& description)
{
    M3GBuilder file;
    file.AddHeader();
    // Only the first page carries the description, since the pack looks for it on the file's first
    // object.
    for (size_t i = 0; i < pages.size(); ++i)
        file.Add(kTypeImage, Page(pages[i].first, pages[i].second, i == 0 ? description : std::string()));
    return file.Build();
}

class TexturePackTest : public ::testing::Test {
protected:
    boost::shared_ptr<TexturePack> LoadFile(const std::string& bytes)
    {
        m_Files.Files().AddFile(L"/pack.m3g", bytes);
        // Each load uses the same path, so without the reset the cache could answer with the
        // objects of the previous file. The new bytes must be in place before Load reads them.
        m_Cache.Reset();
        return TexturePack::Load(kPackPath, m_Cache);
    }
    // One 512 x 256 page holding the boxes.
    boost::shared_ptr<TexturePack> LoadBoxes(const std::vector<Box>& boxes)
    {
        // With a single page, 0 is the only texture index that a box can use here.
        return LoadFile(PackFile({{512, 256}}, Description(boxes)));
    }

    // Members are destroyed in reverse order, so the cache goes first, while the files are still
    // mounted.
    qx::testsupport::MountedMemoryFileSystem m_Files;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(TexturePackTest, TextureCoordinatesComeFromTheDestinationOnThePage)
{
    struct Case {
        const char* name;
        BaseRectangle<int> dest;
        float left, top, right, bottom;
    };
    // For the inner area the left is 128 / 512 = 0.25 and the right (128 + 64) / 512 = 0.375; the
    // top is 1 - 64 / 256 = 0.75 and the bottom 1 - (64 + 32) / 256 = 0.625. The corner row ends
    // exactly on both edges, which still counts as on the page. An empty destination is accepted
    // too and gives equal opposite edges.
    const Case cases[] = {
        {"whole page", {0, 0, 512, 256}, 0.0f, 1.0f, 1.0f, 0.0f},
        {"inner area", {128, 64, 64, 32}, 0.25f, 0.75f, 0.375f, 0.625f},
        {"bottom-right corner", {500, 250, 12, 6}, 500.0f / 512.0f, 1.0f - 250.0f / 256.0f, 1.0f, 0.0f},
        {"no area", {0, 0, 0, 0}, 0.0f, 1.0f, 0.0f, 1.0f},
    };
    std::vector<Box> boxes;
    for (const Case& c : cases) {
        Box box;
        box.name = c.name;
        box.dest = c.dest;
        boxes.push_back(box);
    }
    const auto pack = LoadBoxes(boxes);
    for (const Case& c : cases) {
        // The case's name is also the image's name, so each row finds its own record. QUIET keeps
        // a failed lookup from writing a log line.
        const auto image = pack->GetImage(qx::StringFromStdString(c.name), TexturePack::QUIET);
        ASSERT_TRUE(image) << c.name;
        EXPECT_FLOAT_EQ(image->GetLeftU(), c.left) << c.name;
        EXPECT_FLOAT_EQ(image->GetTopV(), c.top) << c.name;
        EXPECT_FLOAT_EQ(image->GetRightU(), c.right) << c.name;
        EXPECT_FLOAT_EQ(image->GetBottomV(), c.bottom) << c.name;
    }
}

TEST_F(TexturePackTest, ContentScaleDividesSizesTowardZero)
{
    struct Case {
        const char* name;
        int scale;
        int sourceWidth, sourceHeight;
        BaseRectangle<int> source;
        int width, height;
        BaseRectangle<int> points;
    };
    // Each number is divided separately and loses its fraction: at scale 2, 101 becomes 50 and 33
    // becomes 16. The rectangle's width is divided as well, not worked out from its edges: x 3 and
    // width 91 give 1 and 45, so the right edge lies at 46, while (3 + 91) / 2 would be 47.
    const Case cases[] = {
        {"scale 1", 1, 101, 33, {3, 5, 90, 20}, 101, 33, {3, 5, 90, 20}},
        {"scale 2", 2, 101, 33, {3, 5, 91, 21}, 50, 16, {1, 2, 45, 10}},
        {"scale 4", 4, 7, 8, {1, 2, 3, 4}, 1, 2, {0, 0, 0, 1}},
    };
    std::vector<Box> boxes;
    for (const Case& c : cases) {
        Box box;
        box.name = c.name;
        box.contentScale = c.scale;
        box.sourceWidth = c.sourceWidth;
        box.sourceHeight = c.sourceHeight;
        box.source = c.source;
        // A destination that fits the page, the same for all rows, so that the right edge can be
        // compared with one value at each scale.
        box.dest = {0, 0, 16, 16};
        boxes.push_back(box);
    }
    const auto pack = LoadBoxes(boxes);
    for (const Case& c : cases) {
        const auto image = pack->GetImage(qx::StringFromStdString(c.name), TexturePack::QUIET);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->GetContentScale(), c.scale) << c.name;
        EXPECT_EQ(image->GetSourceWidth(), c.width) << c.name;
        EXPECT_EQ(image->GetSourceHeight(), c.height) << c.name;
        EXPECT_EQ(image->GetSourceRect(), c.points) << c.name;
        // The scale changes sizes in points, never where the pixels are.
        EXPECT_FLOAT_EQ(image->GetRightU(), 16.0f / 512.0f) << c.name;
    }
}

TEST_F(TexturePackTest, ContentScaleBelowOneIsTakenAsOneWithALogLine)
{
    // Zero could not be divided by, and a negative scale would turn the sizes negative, so both
    // are replaced by 1 and the sizes stay as written.
    for (int scale : {0, -2}) {
        Box box;
        box.name = "flat";
        box.contentScale = scale;
        box.sourceWidth = 40;
        box.sourceHeight = 30;
        box.source = {2, 4, 36, 22};
        box.dest = {0, 0, 36, 22};
        boost::shared_ptr<TexturePack> pack;
        // The log line is written during the load, so the load happens inside the capture; the
        // pack is declared outside to outlive it.
        const std::string logged = CapturedStderr([&] { pack = LoadBoxes({box}); });
        EXPECT_NE(logged.find("content scale " + std::to_string(scale) + " taken as 1"), std::string::npos) << logged;
        const auto image = pack->GetImage(L"flat", TexturePack::QUIET);
        ASSERT_TRUE(image) << scale;
        EXPECT_EQ(image->GetContentScale(), 1) << scale;
        EXPECT_EQ(image->GetSourceWidth(), 40) << scale;
        EXPECT_EQ(image->GetSourceHeight(), 30) << scale;
        EXPECT_EQ(image->GetSourceRect(), (BaseRectangle<int>{2, 4, 36, 22})) << scale;
    }
}

TEST_F(TexturePackTest, AbsentFieldsTakeTheirDefaultsAndAnyNumericKindIsRead)
{
    SbObjectBuilder db;
    const int bare = db.Bag();
    // This record has a name and nothing else, so whatever its image reports comes from the
    // defaults: first page, scale 1, no size and no area.
    db.String(bare, "name", "bare");
    // Floats where ints are usual: read through the database's conversion.
    const int floats = db.Bag();
    // The width 65.9 is read as 65, and scale 2 halves it to 32. The texture 1.0 selects the
    // second page.
    db.String(floats, "name", "floats")
        .Float(floats, "texture", 1.0f)
        .Float(floats, "source_width", 65.9f)
        .Float(floats, "content_scale", 2.0f)
        .Embedded(floats, "dest_rect", "Rectangle", RectangleFields({8, 16, 32, 64}));
    db.Ref(SbObjectBuilder::kRoot, "boxes", db.Array({bare, floats}));
    // The pages differ in size, so the width of an image's texture tells which page was chosen.
    const auto pack = LoadFile(PackFile({{64, 64}, {128, 128}}, db.BuildString()));

    const auto image = pack->GetImage(L"bare", TexturePack::QUIET);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetContentScale(), 1);
    EXPECT_EQ(image->GetSourceWidth(), 0);
    EXPECT_EQ(image->GetSourceHeight(), 0);
    EXPECT_EQ(image->GetSourceRect(), BaseRectangle<int>());
    EXPECT_EQ(image->GetTexture()->GetImage()->GetWidth(), 64) << "page 0";
    EXPECT_FLOAT_EQ(image->GetLeftU(), 0.0f);
    EXPECT_FLOAT_EQ(image->GetTopV(), 1.0f);

    const auto converted = pack->GetImage(L"floats", TexturePack::QUIET);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->GetTexture()->GetImage()->GetWidth(), 128) << "page 1";
    EXPECT_EQ(converted->GetContentScale(), 2);
    EXPECT_EQ(converted->GetSourceWidth(), 32) << "65 pixels";
    EXPECT_FLOAT_EQ(converted->GetLeftU(), 8.0f / 128.0f);
    // The bottom edge is at 16 + 64 = 80 of 128, which gives 1 - 0.625 = 0.375.
    EXPECT_FLOAT_EQ(converted->GetBottomV(), 1.0f - 80.0f / 128.0f);
}

TEST_F(TexturePackTest, TheFirstRecordOfANameIsKept)
{
    Box first;
    first.name = "twice";
    first.dest = {0, 0, 64, 64};
    Box second = first;
    // Had the second record replaced the first, the left edge would be 256 / 512 = 0.5 instead of
    // 0.
    second.dest = {256, 0, 64, 64};
    const auto pack = LoadBoxes({first, second});
    const auto image = pack->GetImage(L"twice", TexturePack::QUIET);
    ASSERT_TRUE(image);
    EXPECT_FLOAT_EQ(image->GetLeftU(), 0.0f);
}

TEST_F(TexturePackTest, PageIndicesCountOnlyImagesAmongTheRoots)
{
    Box onSecond;
    onSecond.name = "second";
    // Page 1 is the second image, although two groups stand between the images in the file and it
    // is the fourth root object.
    onSecond.texture = 1;
    onSecond.dest = {32, 0, 32, 16};
    Box onFirst;
    onFirst.name = "first";
    onFirst.dest = {0, 0, 16, 16};
    M3GBuilder file;
    file.AddHeader();
    // The record for the second page comes first, so textures are asked for in another order than
    // the pages have in the file.
    file.Add(kTypeImage, Page(64, 64, Description({onSecond, onFirst})));
    file.Add(kTypeGroup, Group());
    file.Add(kTypeGroup, Group());
    file.Add(kTypeImage, Page(128, 32));
    const auto pack = LoadFile(file.Build());

    // The cache is not reset after the load, so it returns the same objects that the pack's
    // textures use, and the pointers can be compared below.
    const auto objects = m_Cache.GetObjects(kPackPath);
    ASSERT_EQ(objects.size(), 4u);
    const auto second = pack->GetImage(L"second", TexturePack::QUIET);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetTexture()->GetImage(), objects[3].get());
    // 32 / 128 = 0.25 and 1 - 16 / 32 = 0.5. The first page's 64 x 64 would give 0.5 and 0.75, so
    // these values also show that the right page's size was used.
    EXPECT_FLOAT_EQ(second->GetLeftU(), 0.25f);
    EXPECT_FLOAT_EQ(second->GetBottomV(), 0.5f);
    const auto first = pack->GetImage(L"first", TexturePack::QUIET);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetTexture()->GetImage(), objects[0].get());
    // One texture per page, shared by its images, set up for an atlas.
    for (const auto* texture : {first->GetTexture(), second->GetTexture()}) {
        EXPECT_EQ(texture->GetLevelFilter(), m3g::Texture2D::FILTER_BASE_LEVEL);
        EXPECT_EQ(texture->GetImageFilter(), m3g::Texture2D::FILTER_LINEAR);
        EXPECT_EQ(texture->GetWrappingS(), m3g::Texture2D::WRAP_CLAMP);
        EXPECT_EQ(texture->GetWrappingT(), m3g::Texture2D::WRAP_CLAMP);
    }
}

TEST_F(TexturePackTest, FilesWithoutADescriptionGiveEmptyPacks)
{
    SbObjectBuilder noBoxes;
    // A readable database that merely lacks "boxes", as opposed to one that cannot be read at all.
    noBoxes.Int(SbObjectBuilder::kRoot, "count", 3);
    Box box;
    box.name = "panel";
    struct Case {
        const char* name;
        std::string file;
        const char* logged;  // null: nothing written
    };
    M3GBuilder groupFirst;
    groupFirst.Add(kTypeGroup, Group());
    // The description sits on the second object here. It is not searched for, so "panel" stays
    // unknown although a valid record for it is in the file.
    groupFirst.Add(kTypeImage, Page(8, 8, Description({box})));
    // An empty file string means that no file is added. Text that is no database is the only row
    // that writes a log line; a missing file or description is an ordinary case. Its length of 8
    // is passed explicitly because the literal contains zero bytes, which would otherwise end the
    // string early.
    const Case cases[] = {
        {"no file", std::string(), nullptr},
        {"no objects", M3GBuilder().Build(), nullptr},
        {"first object without parameter 500", groupFirst.Build(), nullptr},
        {"description without boxes", PackFile({{8, 8}}, noBoxes.BuildString()), nullptr},
        {"description that is not a database", PackFile({{8, 8}}, std::string("SBIX\x02\0\0\0", 8)), "is not a database"},
    };
    for (const Case& c : cases) {
        // The file of the previous row has to go, or the row without a file would load it again.
        m_Files.Files().RemoveFile(L"/pack.m3g");
        boost::shared_ptr<TexturePack> pack;
        const std::string logged = CapturedStderr([&] {
            // The row without a file does not pass through LoadFile, so it resets the cache
            // itself; otherwise objects of the row before could still be found.
            pack = c.file.empty() ? (m_Cache.Reset(), TexturePack::Load(kPackPath, m_Cache)) : LoadFile(c.file);
        });
        // The pack exists even when nothing could be read, so callers get failed lookups rather
        // than a null pack.
        ASSERT_TRUE(pack) << c.name;
        EXPECT_FALSE(pack->GetImage(L"panel", TexturePack::QUIET)) << c.name;
        if (c.logged)
            EXPECT_NE(logged.find(c.logged), std::string::npos) << c.name << ": " << logged;
        else
            EXPECT_EQ(logged.find("TexturePack"), std::string::npos) << c.name << ": " << logged;
    }
}

TEST_F(TexturePackTest, RecordsThatDoNotFitTheirPageAreSkippedWithALogLine)
{
    struct Case {
        const char* name;
        int texture;
        BaseRectangle<int> dest;
        const char* logged;
    };
    // The page is 512 x 256.
    const Case cases[] = {
        {"page -1", -1, {0, 0, 8, 8}, "names page -1 of 1"},
        {"page past the last", 1, {0, 0, 8, 8}, "names page 1 of 1"},
        {"past the right edge", 0, {500, 0, 13, 8}, "leaves its 512 x 256 page"},
        {"past the bottom edge", 0, {0, 250, 8, 7}, "leaves its 512 x 256 page"},
        {"left of the page", 0, {-1, 0, 8, 8}, "leaves its 512 x 256 page"},
        {"negative width", 0, {8, 8, -4, 8}, "leaves its 512 x 256 page"},
        {"negative height", 0, {8, 8, 4, -8}, "leaves its 512 x 256 page"},
        {"overflowing end", 0, {0x7fffffff, 0, 0x7fffffff, 8}, "leaves its 512 x 256 page"},
    };
    // The bad record stands before the good one, so finding "good" shows that loading continues
    // past a skipped record. The good one covers the whole page, the largest area that is
    // accepted. In the rows, 500 + 13 = 513 and 250 + 7 = 257 are each one pixel too far, and the
    // two huge values would wrap to a negative end if added as 32-bit ints.
    for (const Case& c : cases) {
        Box bad;
        bad.name = "bad";
        bad.texture = c.texture;
        bad.dest = c.dest;
        Box good;
        good.name = "good";
        good.dest = {0, 0, 512, 256};
        boost::shared_ptr<TexturePack> pack;
        const std::string logged = CapturedStderr([&] { pack = LoadBoxes({bad, good}); });
        // The line has to name the image as well as the reason, so that the faulty record can be
        // found in the description.
        EXPECT_NE(logged.find("image bad"), std::string::npos) << c.name << ": " << logged;
        EXPECT_NE(logged.find(c.logged), std::string::npos) << c.name << ": " << logged;
        EXPECT_FALSE(pack->GetImage(L"bad", TexturePack::QUIET)) << c.name;
        EXPECT_TRUE(pack->GetImage(L"good", TexturePack::QUIET)) << c.name << ": the next record still loads";
    }
}

TEST_F(TexturePackTest, EveryTruncationOfTheDescriptionLoadsConsistently)
{
    Box a;
    a.name = "a";
    a.sourceWidth = 20;
    a.sourceHeight = 10;
    a.source = {1, 1, 18, 8};
    a.dest = {0, 0, 18, 8};
    Box b = a;
    b.name = "b";
    // The two images differ in position, so a cut that mixed up their records would show in the
    // coordinates.
    b.dest = {100, 50, 18, 8};
    const std::string full = Description({a, b});
    const auto whole = LoadFile(PackFile({{128, 64}}, full));
    // These references keep the images of the complete file alive while the loop below replaces
    // the file and resets the cache.
    const auto wholeA = whole->GetImage(L"a", TexturePack::QUIET);
    const auto wholeB = whole->GetImage(L"b", TexturePack::QUIET);
    // The comparison below reads through both pointers without a check of its own, so it cannot go
    // on without them.
    ASSERT_TRUE(wholeA && wholeB);
    // A cut inside a section fails the database; a cut between sections
    // leaves a smaller one. Either way an image is absent or whole.
    auto sameAs = [](const boost::shared_ptr<TextureImage>& got, const boost::shared_ptr<TextureImage>& want) {
        // An absent image passes, but one that is found must agree in every coordinate and size.
        // Exact comparison is fine, as equal inputs go through the same calculation.
        return !got || (got->GetLeftU() == want->GetLeftU() && got->GetTopV() == want->GetTopV() &&
                        got->GetRightU() == want->GetRightU() && got->GetBottomV() == want->GetBottomV() &&
                        got->GetSourceWidth() == want->GetSourceWidth() &&
                        got->GetSourceHeight() == want->GetSourceHeight() &&
                        got->GetSourceRect() == want->GetSourceRect());
    };
    // The cuts run from no bytes at all, where Page writes no parameter, to all but the last byte.
    for (size_t n = 0; n < full.size(); ++n) {
        boost::shared_ptr<TexturePack> pack;
        // Broken descriptions write log lines, which are captured and dropped to keep the test's
        // own output readable.
        CapturedStderr([&] { pack = LoadFile(PackFile({{128, 64}}, full.substr(0, n))); });
        ASSERT_TRUE(pack) << n;
        EXPECT_TRUE(sameAs(pack->GetImage(L"a", TexturePack::QUIET), wholeA)) << n;
        EXPECT_TRUE(sameAs(pack->GetImage(L"b", TexturePack::QUIET), wholeB)) << n;
    }
}

TEST_F(TexturePackTest, AMissingNameIsReportedOnce)
{
    // The pack has no images, so any name is a missing one.
    const auto pack = LoadBoxes({});
    // The set is process-wide: names unique to this test.
    EXPECT_EQ(CapturedStderr([&] { EXPECT_FALSE(pack->GetImage(L"quiet only", TexturePack::QUIET)); }), "");
    // The order matters: the quiet lookup comes first and must not mark the name as reported, the
    // next one writes the line, and the one after that stays silent.
    const std::string first = CapturedStderr([&] { EXPECT_FALSE(pack->GetImage(L"quiet only")); });
    EXPECT_NE(first.find("no image named quiet only"), std::string::npos) << "QUIET enters nothing: " << first;
    EXPECT_EQ(CapturedStderr([&] { EXPECT_FALSE(pack->GetImage(L"quiet only")); }), "");

    // Another pack asking for the same name: still reported only once.
    const auto other = LoadBoxes({});
    // The new pack has never been asked for this name, so its silence shows that the memory of
    // reported names does not belong to a single pack.
    EXPECT_EQ(CapturedStderr([&] { EXPECT_FALSE(other->GetImage(L"quiet only")); }), "");
}

TEST_F(TexturePackTest, ThreadsAskingForOneMissingNameReportItOnce)
{
    const auto pack = LoadBoxes({});
    // The threads are started and joined inside the capture, so none of them can write after
    // stderr has been restored.
    const std::string logged = CapturedStderr([&] {
        std::atomic<bool> go(false);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                // The threads wait here until all four exist, which makes their first lookups
                // likely to overlap; otherwise the first thread might finish before the last one
                // starts.
                while (!go)
                    std::this_thread::yield();
                for (int i = 0; i < 50; ++i)
                    pack->GetImage(L"asked by many threads");
            });
        }
        go = true;
        for (std::thread& t : threads)
            t.join();
    });
    size_t lines = 0;
    // Each search starts one character after the last match, so every occurrence is counted once.
    // The 4 * 50 = 200 lookups must leave exactly one.
    for (size_t at = logged.find("no image named asked by many threads"); at != std::string::npos;
         at = logged.find("no image named asked by many threads", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << logged;
}

TEST(TextureImageTest, APageWithoutASizeLeavesTheCoordinatesAtZero)
{
    // The texture is created without an image, so there is no page size to divide the destination
    // by.
    boost::intrusive_ptr<m3g::Texture2D> texture(new m3g::Texture2D());
    std::string logged;
    logged = CapturedStderr([&] {
        // The destination is 10 pixels wide, so on a page with a size the right edge would not be
        // 0. The source size does not depend on the page and is kept, 10 / 1 = 10.
        const TextureImage image(texture, 10, 10, {0, 0, 10, 10}, {0, 0, 10, 10}, 1);
        EXPECT_EQ(image.GetLeftU(), 0.0f);
        EXPECT_EQ(image.GetRightU(), 0.0f);
        EXPECT_EQ(image.GetSourceWidth(), 10);
    });
    EXPECT_NE(logged.find("no page image"), std::string::npos) << logged;
}

}  // namespace
