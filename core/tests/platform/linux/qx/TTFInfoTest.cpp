#include "platform/linux/qx/TTFInfo.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/IInputStream.h"
#include "qx/MemoryInputStream.h"
#include "support/Captured.h"
#include "support/SfntBuilder.h"

namespace {

using qx::testsupport::CMapBuilder;
using qx::testsupport::Format12Subtable;
using qx::testsupport::Format4Segment;
using qx::testsupport::Format4Subtable;
using qx::testsupport::Format6Subtable;
using qx::testsupport::SfntBuilder;
using qx::testsupport::SfntBytes;

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Platform and encoding ids of the encoding records.
constexpr uint16_t kUnicode = 0;
constexpr uint16_t kUnicodeBmp = 3;
constexpr uint16_t kWindows = 3;
constexpr uint16_t kWindowsBmp = 1;

constexpr int kUnmapped = -1;

// A font with a table before the cmap and one after it, as real fonts have:
// the reader must skip records that are not the cmap.
SfntBytes Font(const CMapBuilder& cmap)
{
    SfntBuilder font;
    font.AddTable("OS/2", SfntBytes(78, 0x11));
    font.AddTable("cmap", cmap.Build());
    font.AddTable("name", SfntBytes(30, 0x22));
    return font.Build();
}

SfntBytes Format4(const std::vector<Format4Segment>& segments)
{
    return Format4Subtable::FromSegments(segments).Build();
}

// The segment every format-4 subtable ends with.
const Format4Segment kFinalSegment{0xFFFF, 0xFFFF, 1, {}};

boost::shared_ptr<qx::TTFInfo> Load(const SfntBytes& bytes)
{
    qx::MemoryInputStream stream(bytes.data(), bytes.size());
    return qx::TTFInfo::CreateFromStream(stream);
}

// What loading wrote to the log.
std::string LoadLog(const SfntBytes& bytes, boost::shared_ptr<qx::TTFInfo>* info = nullptr)
{
    return qx::testsupport::CapturedStderr([&] {
        boost::shared_ptr<qx::TTFInfo> loaded = Load(bytes);
        if (info)
            *info = loaded;
    });
}

int Lines(const std::string& log)
{
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
}

int GlyphOrUnmapped(const qx::TTFInfo& info, wchar_t c)
{
    return info.HasGlyph(c) ? info.GetGlyph(c) : kUnmapped;
}

// ---------------------------------------------------------------------------
// Mapping: well-formed fonts, each with the characters to ask about.

struct MapCase {
    const char* name;
    std::function<SfntBytes()> font;
    bool loads;
    std::vector<std::pair<wchar_t, int>> glyphs;  // kUnmapped: HasGlyph false
};

std::ostream& operator<<(std::ostream& out, const MapCase& c)
{
    return out << c.name;
}

const MapCase kMapCases[] = {
    {"DeltaSegmentMapsEveryCharacter",
     [] { return Font(CMapBuilder().Add(kWindows, kWindowsBmp, Format4({{0x20, 0x7E, -29, {}}, kFinalSegment}))); },
     true,
     {{0x1F, kUnmapped}, {0x20, 3}, {L'A', 0x41 - 29}, {0x7E, 0x7E - 29}, {0x7F, kUnmapped}}},
    // The usual last segment maps U+FFFF to glyph 0, and it counts as mapped.
    {"FinalSegmentMapsFFFFToGlyphZero",
     [] { return Font(CMapBuilder().Add(kWindows, kWindowsBmp, Format4({kFinalSegment}))); },
     true,
     {{0xFFFF, 0}, {0xFFFE, kUnmapped}}},
    // A delta landing on glyph 0 still maps when idRangeOffset is 0.
    {"DeltaOntoGlyphZeroStillMaps",
     [] { return Font(CMapBuilder().Add(kWindows, kWindowsBmp, Format4({{0x30, 0x31, -0x30, {}}, kFinalSegment}))); },
     true,
     {{0x30, 0}, {0x31, 1}}},
    // Codes are unsigned: at 0x8000 and across it nothing goes negative.
    {"SegmentsAtAndAcross0x8000",
     [] {
         return Font(CMapBuilder().Add(kWindows, kWindowsBmp,
                                       Format4({{0x7FF0, 0x800F, 0x100, {}}, {0x8010, 0x9FFF, 0x10, {}}, kFinalSegment})));
     },
     true,
     {{0x7FEF, kUnmapped},
      {0x7FF0, 0x80F0},
      {0x7FFF, 0x80FF},
      {0x8000, 0x8100},
      {0x800F, 0x810F},
      {0x8010, 0x8020},
      {0x9FFF, 0xA00F},
      {0xA000, kUnmapped}}},
    // c + idDelta is taken modulo 65536, either way round.
    {"DeltaWrapsModulo65536",
     [] {
         return Font(CMapBuilder().Add(kWindows, kWindowsBmp,
                                       Format4({{0x10, 0x11, -0x20, {}}, {0xF000, 0xF001, 0x2000, {}}, kFinalSegment})));
     },
     true,
     {{0x10, 0xFFF0}, {0x11, 0xFFF1}, {0xF000, 0x1000}, {0xF001, 0x1001}}},
    // Through the glyph-id array: an entry of 0 leaves its character out,
    // the others get idDelta added (modulo 65536); the second segment's
    // entries follow the first's.
    {"GlyphIdArrayWithZeroEntries",
     [] {
         return Font(CMapBuilder().Add(
             kWindows, kWindowsBmp,
             Format4({{0x41, 0x43, 10, {5, 0, 7}}, {0x61, 0x62, 0, {0, 40}}, {0x70, 0x70, -3, {2}}, kFinalSegment})));
     },
     true,
     {{0x41, 15}, {0x42, kUnmapped}, {0x43, 17}, {0x61, kUnmapped}, {0x62, 40}, {0x70, 0xFFFF}}},
    // An index past the glyph-id array maps nothing for that character.
    {"IndexPastGlyphIdArrayMapsNothing",
     [] {
         Format4Subtable t = Format4Subtable::FromSegments({{0x41, 0x43, 0, {5, 6, 7}}, kFinalSegment});
         t.glyphIdArray.pop_back();
         return Font(CMapBuilder().Add(kWindows, kWindowsBmp, t.Build()));
     },
     true,
     {{0x41, 5}, {0x42, 6}, {0x43, kUnmapped}}},
    // An odd byte at the end of the subtable is no glyph id.
    {"OddLengthDropsHalfAnEntry",
     [] {
         Format4Subtable t = Format4Subtable::FromSegments({{0x41, 0x42, 0, {5, 6}}, kFinalSegment});
         t.length = 16 + 8 * 2 + 3;
         return Font(CMapBuilder().Add(kWindows, kWindowsBmp, t.Build()));
     },
     true,
     {{0x41, 5}, {0x42, kUnmapped}}},
    {"EndBeforeStartMapsNothing",
     [] { return Font(CMapBuilder().Add(kWindows, kWindowsBmp, Format4({{0x50, 0x40, 0, {}}, kFinalSegment}))); },
     true,
     {{0x40, kUnmapped}, {0x48, kUnmapped}, {0x50, kUnmapped}, {0xFFFF, 0}}},
    // A format-4 subtable without segments is read: the font has a map, an
    // empty one.
    {"Format4WithoutSegmentsGivesAnEmptyMap",
     [] { return Font(CMapBuilder().Add(kWindows, kWindowsBmp, Format4({}))); },
     true,
     {{0x41, kUnmapped}, {0xFFFF, kUnmapped}}},
    // Every format-4 subtable feeds the map, whatever its platform; where
    // two map a character, the later record wins.
    {"SubtablesUniteAndTheLaterWins",
     [] {
         return Font(CMapBuilder()
                         .Add(kUnicode, kUnicodeBmp, Format4({{0x41, 0x42, -0x40, {}}, kFinalSegment}))
                         .Add(kWindows, kWindowsBmp, Format4({{0x42, 0x43, -0x30, {}}, kFinalSegment})));
     },
     true,
     {{0x41, 1}, {0x42, 0x12}, {0x43, 0x13}}},
    {"LaterWinsInRecordOrderNotSubtableOrder",
     [] {
         CMapBuilder cmap;
         const int first = cmap.AddSubtable(Format4({{0x41, 0x41, 1, {}}, kFinalSegment}));
         const int second = cmap.AddSubtable(Format4({{0x41, 0x41, 2, {}}, kFinalSegment}));
         cmap.AddEncoding(kUnicode, kUnicodeBmp, second).AddEncoding(kWindows, kWindowsBmp, first);
         return Font(cmap);
     },
     true,
     {{0x41, 0x42}}},
    // Subtables of other formats yield nothing, beside a format-4 one or
    // alone.
    {"Format6And12BesideFormat4AreIgnored",
     [] {
         return Font(CMapBuilder()
                         .Add(1, 0, Format6Subtable(0x41, {9, 9, 9}))
                         .Add(kWindows, kWindowsBmp, Format4({{0x42, 0x42, 0, {}}, kFinalSegment}))
                         .Add(kWindows, 10, Format12Subtable({{0x41, 0x1F600, 50}})));
     },
     true,
     {{0x41, kUnmapped}, {0x42, 0x42}, {0x43, kUnmapped}, {0x1F600, kUnmapped}}},
    {"OnlyFormat6HasNoMap", [] { return Font(CMapBuilder().Add(1, 0, Format6Subtable(0x20, {3, 4, 5}))); }, false, {}},
    {"OnlyFormat12HasNoMap",
     [] { return Font(CMapBuilder().Add(kWindows, 10, Format12Subtable({{0x20, 0x7E, 3}}))); },
     false,
     {}},
    {"CmapWithoutEncodingRecordsHasNoMap", [] { return Font(CMapBuilder()); }, false, {}},
    {"FontWithoutCmapHasNoMap",
     [] { return SfntBuilder().AddTable("head", SfntBytes(54, 0)).AddTable("glyf", SfntBytes(8, 1)).Build(); },
     false,
     {}},
    {"FontWithoutTablesHasNoMap", [] { return SfntBuilder().Build(); }, false, {}},
};

class TTFInfoMapTest : public ::testing::TestWithParam<MapCase> {};

// Well-formed fonts log nothing, also those without a usable map: the font
// loader reports those.
TEST_P(TTFInfoMapTest, MapsTheCharactersOfTheFormat4Subtables)
{
    const MapCase& c = GetParam();
    boost::shared_ptr<qx::TTFInfo> info;
    EXPECT_EQ("", LoadLog(c.font(), &info));
    ASSERT_EQ(c.loads, static_cast<bool>(info));
    for (const auto& [character, glyph] : c.glyphs)
        EXPECT_EQ(glyph, GlyphOrUnmapped(*info, character)) << "U+" << std::hex << static_cast<int>(character);
}

INSTANTIATE_TEST_SUITE_P(Fonts, TTFInfoMapTest, ::testing::ValuesIn(kMapCases),
                         [](const ::testing::TestParamInfo<MapCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// ---------------------------------------------------------------------------
// Queries.

TEST(TTFInfoTest, StringsAreTestedAndTranslatedCharacterByCharacter)
{
    const boost::shared_ptr<qx::TTFInfo> info =
        Load(Font(CMapBuilder().Add(kWindows, kWindowsBmp, Format4({{0x41, 0x5A, -0x40, {}}, kFinalSegment}))));
    ASSERT_TRUE(info);

    EXPECT_TRUE(info->HasGlyphsInString(qx::String()));
    EXPECT_TRUE(info->HasGlyphsInString(qx::String(L"ZAB")));
    EXPECT_FALSE(info->HasGlyphsInString(qx::String(L"AbC")));
    EXPECT_FALSE(info->HasGlyphsInString(qx::String(L"A\U0001F600")));

    // Appended after what the vector held.
    std::vector<uint16_t> glyphs{99};
    info->GetGlyphsInString(qx::String(L"ZAB"), glyphs);
    EXPECT_EQ((std::vector<uint16_t>{99, 26, 1, 2}), glyphs);
}

// A caller that skipped HasGlyph gets the missing-glyph box, not an
// exception out of the map.
TEST(TTFInfoTest, UnmappedCharacterGivesGlyphZero)
{
    const boost::shared_ptr<qx::TTFInfo> info =
        Load(Font(CMapBuilder().Add(kWindows, kWindowsBmp, Format4({{0x41, 0x41, 4, {}}, kFinalSegment}))));
    ASSERT_TRUE(info);
    EXPECT_EQ(0, info->GetGlyph(L'b'));
    EXPECT_EQ(0, info->GetGlyph(static_cast<wchar_t>(-1)));
    EXPECT_EQ(0, info->GetGlyph(static_cast<wchar_t>(0x10041)));

    std::vector<uint16_t> glyphs;
    info->GetGlyphsInString(qx::String(L"AbA"), glyphs);
    EXPECT_EQ((std::vector<uint16_t>{0x45, 0, 0x45}), glyphs);
}

// Offsets count from where the font begins in the stream, not from the
// stream's start, and the stream is left just after the table directory.
TEST(TTFInfoTest, ReadsFromTheStreamsPositionAndStopsAfterTheDirectory)
{
    const SfntBytes font =
        Font(CMapBuilder().Add(kWindows, kWindowsBmp, Format4({{0x41, 0x41, 4, {}}, kFinalSegment})));
    SfntBytes bytes(37, 0xEE);
    bytes.insert(bytes.end(), font.begin(), font.end());
    qx::MemoryInputStream stream(bytes.data(), bytes.size());
    ASSERT_TRUE(stream.SetPosition(37, qx::IInputStream::SeekStart));

    const boost::shared_ptr<qx::TTFInfo> info = qx::TTFInfo::CreateFromStream(stream);
    ASSERT_TRUE(info);
    EXPECT_EQ(0x45, info->GetGlyph(L'A'));
    EXPECT_EQ(37 + 12 + 3 * 16, stream.GetPosition());
}

// ---------------------------------------------------------------------------
// Cut-short fonts.

// Holds the first `delivered` bytes of a font but says it holds `declared`
// bytes (-1: cannot tell), as a file cut short underneath its reader does.
class ShortStream : public qx::IInputStream {
public:
    using qx::IInputStream::Read;

    ShortStream(const SfntBytes& bytes, int declared)
        : m_Bytes(bytes), m_Inner(m_Bytes.data(), m_Bytes.size()), m_Declared(declared)
    {
    }

    int GetSize() const override { return m_Declared; }
    int Read(void* buffer, int count) override { return m_Inner.Read(buffer, count); }
    int GetPosition() const override { return m_Inner.GetPosition(); }
    bool SetPosition(int offset, SeekOffset origin) override { return m_Inner.SetPosition(offset, origin); }

private:
    SfntBytes m_Bytes;
    qx::MemoryInputStream m_Inner;
    int m_Declared;
};

// A font of every kind of segment, two format-4 subtables (one of them
// shared by two records) and a format-6 one.
SfntBytes WellFormedFont()
{
    CMapBuilder cmap;
    cmap.Add(1, 0, Format6Subtable(0x20, {3, 4, 5}));
    const int bmp = cmap.AddSubtable(Format4({{0x20, 0x7E, -29, {}},
                                              {0x7FF0, 0x800F, 0x100, {}},
                                              {0xA0, 0xA3, 10, {5, 0, 7, 8}},
                                              {0xB0, 0xB1, 0, {0, 40}},
                                              kFinalSegment}));
    cmap.AddEncoding(kUnicode, kUnicodeBmp, bmp);
    cmap.Add(kUnicode, 4, Format4({{0x41, 0x42, 100, {}}, {0x3000, 0x3001, 0, {60, 61}}, kFinalSegment}));
    cmap.AddEncoding(kWindows, kWindowsBmp, bmp);
    return Font(cmap);
}

std::map<wchar_t, int> MapOf(const qx::TTFInfo& info)
{
    std::map<wchar_t, int> map;
    for (wchar_t c = 0; c <= 0xFFFF; ++c) {
        if (info.HasGlyph(c))
            map[c] = info.GetGlyph(c);
    }
    return map;
}

enum class Cut {
    kStreamEnds,     // the stream holds the prefix and says so
    kReadsRunShort,  // the stream says it holds the whole font
};

class TTFInfoTruncationTest : public ::testing::TestWithParam<Cut> {};

// Every prefix of a font loads consistently: either no font, with one log
// line, or a map that is part of the whole font's map. Each prefix lives in
// a buffer of its own length, so that AddressSanitizer sees a read past it.
TEST_P(TTFInfoTruncationTest, EveryPrefixLoadsConsistently)
{
    const SfntBytes whole = WellFormedFont();
    const boost::shared_ptr<qx::TTFInfo> full = Load(whole);
    ASSERT_TRUE(full);
    const std::map<wchar_t, int> fullMap = MapOf(*full);
    // 0x20-0x7E, 0x7FF0-0x800F, three of 0xA0-0xA3, one of 0xB0-0xB1,
    // 0xFFFF, and 0x3000-0x3001 of the second subtable only.
    ASSERT_EQ(95u + 32 + 3 + 1 + 1 + 2, fullMap.size());
    EXPECT_EQ(0x41 - 29, full->GetGlyph(L'A'));

    for (size_t n = 0; n < whole.size(); ++n) {
        const SfntBytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        ShortStream stream(prefix, GetParam() == Cut::kStreamEnds ? static_cast<int>(n) : static_cast<int>(whole.size()));
        boost::shared_ptr<qx::TTFInfo> info;
        const std::string log =
            qx::testsupport::CapturedStderr([&] { info = qx::TTFInfo::CreateFromStream(stream); });
        if (!info) {
            EXPECT_EQ(1, Lines(log)) << n << ": " << log;
            EXPECT_NE(std::string::npos, log.find("TTFInfo: ")) << n << ": " << log;
            continue;
        }
        EXPECT_EQ("", log) << n;
        for (const auto& [c, glyph] : MapOf(*info)) {
            const auto found = fullMap.find(c);
            ASSERT_NE(fullMap.end(), found) << n << " U+" << std::hex << static_cast<int>(c);
            EXPECT_EQ(found->second, glyph) << n << " U+" << std::hex << static_cast<int>(c);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, TTFInfoTruncationTest, ::testing::Values(Cut::kStreamEnds, Cut::kReadsRunShort),
                         [](const ::testing::TestParamInfo<Cut>& caseInfo) {
                             return std::string(caseInfo.param == Cut::kStreamEnds ? "StreamEnds" : "ReadsRunShort");
                         });

// ---------------------------------------------------------------------------
// Hostile fields: each gives no font and one log line, even where a good
// subtable came first.

struct HostileCase {
    const char* name;
    std::function<SfntBytes()> font;
};

std::ostream& operator<<(std::ostream& out, const HostileCase& c)
{
    return out << c.name;
}

// A font whose cmap holds a good subtable and then `bad`.
SfntBytes AfterAGoodSubtable(const SfntBytes& bad)
{
    return Font(CMapBuilder()
                    .Add(kUnicode, kUnicodeBmp, Format4({{0x41, 0x5A, 0, {}}, kFinalSegment}))
                    .Add(kWindows, kWindowsBmp, bad));
}

Format4Subtable GoodSubtable()
{
    return Format4Subtable::FromSegments({{0x41, 0x5A, 0, {}}, {0x61, 0x62, 0, {3, 4}}, kFinalSegment});
}

// A good subtable, and then a copy of it declaring another length or
// segCountX2 (-1: the true one).
SfntBytes AfterAGoodSubtableDeclaring(int32_t length, int32_t segCountX2 = -1)
{
    Format4Subtable bad = GoodSubtable();
    bad.length = length;
    bad.segCountX2 = segCountX2;
    return AfterAGoodSubtable(bad.Build());
}

SfntBytes CmapRecord(int64_t offset, int64_t length)
{
    const SfntBytes cmap = CMapBuilder().Add(kWindows, kWindowsBmp, GoodSubtable().Build()).Build();
    return SfntBuilder().AddTable("head", SfntBytes(54, 0)).AddTableWithRecord("cmap", cmap, offset, length).Build();
}

const HostileCase kHostileCases[] = {
    {"TableCountPastTheEnd",
     [] {
         return SfntBuilder()
             .AddTable("cmap", CMapBuilder().Add(kWindows, kWindowsBmp, GoodSubtable().Build()).Build())
             .SetDeclaredTableCount(0xFFFF)
             .Build();
     }},
    {"CmapOffsetPastTheEnd", [] { return CmapRecord(0xFFFFFFF0, -1); }},
    // The offset and length fit, the cmap's own header does not.
    {"CmapAtTheEnd", [] { return CmapRecord(static_cast<int64_t>(CmapRecord(-1, -1).size()), 0); }},
    {"CmapLengthPastTheEnd", [] { return CmapRecord(-1, 0x7FFFFFFF); }},
    {"EncodingCountPastTheEnd",
     [] {
         return Font(
             CMapBuilder().Add(kWindows, kWindowsBmp, GoodSubtable().Build()).SetDeclaredEncodingCount(0xFFFF));
     }},
    {"SubtableOffsetPastTheEnd",
     [] {
         return Font(CMapBuilder()
                         .Add(kWindows, kWindowsBmp, GoodSubtable().Build())
                         .AddEncodingAt(kUnicode, kUnicodeBmp, 0xFFFFFF00));
     }},
    // The last byte of the file: not even the format fits.
    {"SubtableFormatCut",
     [] {
         SfntBuilder font;
         const SfntBytes cmap = CMapBuilder().Add(kWindows, kWindowsBmp, GoodSubtable().Build()).Build();
         font.AddTable("cmap", cmap);
         SfntBytes bytes = font.Build();
         // Point the record at the file's last byte.
         const uint32_t last = static_cast<uint32_t>(cmap.size() - 1);
         const size_t offsetField = 12 + 16 + 4 + 4;
         for (int k = 0; k < 4; ++k)
             bytes[offsetField + static_cast<size_t>(k)] = static_cast<uint8_t>(last >> (24 - 8 * k));
         return bytes;
     }},
    // The cmap ends the file four bytes into a format-4 subtable.
    {"Format4HeaderCut",
     [] { return SfntBuilder().AddTable("cmap", CMapBuilder().Add(kWindows, kWindowsBmp, {0, 4, 0, 40}).Build()).Build(); }},
    {"SegCountHuge", [] { return AfterAGoodSubtableDeclaring(-1, 0xFFFE); }},
    // Three segments need 16 + 8 * 3 bytes.
    {"LengthSmallerThanTheArrays", [] { return AfterAGoodSubtableDeclaring(16 + 8 * 3 - 2); }},
    {"LengthBelowTheHeader", [] { return AfterAGoodSubtableDeclaring(4); }},
    {"LengthPastTheEnd", [] { return AfterAGoodSubtableDeclaring(0xFFFF); }},
    // Overlapping full-range segments would cost time out of all proportion
    // to the file's size.
    {"SegmentsSpanTooManyCharacters",
     [] { return AfterAGoodSubtable(Format4(std::vector<Format4Segment>(17, Format4Segment{0, 0xFFFF, 0, {}}))); }},
    {"RecordsRepeatOneSubtableTooOften",
     [] {
         CMapBuilder cmap;
         const int all = cmap.AddSubtable(Format4({{0, 0xFFFF, 0, {}}}));
         for (int i = 0; i < 17; ++i)
             cmap.AddEncoding(kWindows, kWindowsBmp, all);
         return Font(cmap);
     }},
};

class TTFInfoHostileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(TTFInfoHostileTest, GivesNoFontAndOneLogLine)
{
    boost::shared_ptr<qx::TTFInfo> info;
    const std::string log = LoadLog(GetParam().font(), &info);
    EXPECT_FALSE(info);
    EXPECT_EQ(1, Lines(log)) << log;
    EXPECT_EQ(0u, log.find("TTFInfo: ")) << log;
}

INSTANTIATE_TEST_SUITE_P(Fields, TTFInfoHostileTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

// Every bound is checked against the stream's size, so a stream that
// cannot tell it gives no font.
TEST(TTFInfoTest, StreamOfUnknownSizeGivesNoFont)
{
    ShortStream stream(WellFormedFont(), -1);
    boost::shared_ptr<qx::TTFInfo> info;
    const std::string log = qx::testsupport::CapturedStderr([&] { info = qx::TTFInfo::CreateFromStream(stream); });
    EXPECT_FALSE(info);
    EXPECT_EQ(1, Lines(log)) << log;
}

// A font refused half-way keeps nothing of what it had read.
TEST(TTFInfoTest, RefusedReadEmptiesTheMap)
{
    qx::TTFInfo info;
    const SfntBytes good = WellFormedFont();
    qx::MemoryInputStream goodStream(good.data(), good.size());
    ASSERT_TRUE(info.ReadHeader(goodStream));
    ASSERT_TRUE(info.HasGlyph(L'A'));

    const SfntBytes hostile = AfterAGoodSubtableDeclaring(0xFFFF);
    qx::MemoryInputStream hostileStream(hostile.data(), hostile.size());
    qx::testsupport::CapturedStderr([&] { EXPECT_FALSE(info.ReadHeader(hostileStream)); });
    EXPECT_FALSE(info.HasGlyph(L'A'));
}

// ---------------------------------------------------------------------------
// A real font, against FreeType's own reading of it: every BMP character
// its Unicode charmap maps, TTFInfo maps to the same glyph, and the other
// way round for every glyph but 0. The font is opened the way the engine
// opens files, through the file system's stream.

TEST(TTFInfoFreeTypeTest, DejaVuSansMapsEveryCharacterLikeFreeType)
{
    qx::PosixFileSystem fs;
    qx::InputStreamPtr file = fs.OpenInputStream(qx::String(L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_TRUE(file) << kDejaVuSans << " is missing (package fonts-dejavu-core)";
    boost::shared_ptr<qx::TTFInfo> info;
    EXPECT_EQ("", qx::testsupport::CapturedStderr([&] { info = qx::TTFInfo::CreateFromStream(*file); }));
    ASSERT_TRUE(info);

    FT_Library library = nullptr;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    FT_Face face = nullptr;
    ASSERT_EQ(0, FT_New_Face(library, kDejaVuSans, 0, &face));
    ASSERT_EQ(0, FT_Select_Charmap(face, FT_ENCODING_UNICODE));

    int compared = 0;
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0 && c <= 0xFFFF; c = FT_Get_Next_Char(face, c, &glyph)) {
        ASSERT_TRUE(info->HasGlyph(static_cast<wchar_t>(c))) << std::hex << c;
        EXPECT_EQ(static_cast<int>(glyph), info->GetGlyph(static_cast<wchar_t>(c))) << std::hex << c;
        ++compared;
    }
    // DejaVu Sans covers thousands of BMP characters; a walk that stopped
    // early would prove little.
    EXPECT_GT(compared, 3000);

    for (const auto& [c, ours] : MapOf(*info)) {
        if (ours != 0) {
            EXPECT_EQ(static_cast<FT_UInt>(ours), FT_Get_Char_Index(face, static_cast<FT_ULong>(c))) << std::hex << c;
        }
    }

    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

}  // namespace
