// The fonts and font styles of the layout database: font records through
// the platform's font factory (files of the font folder and system faces),
// style fields, lookups by id, fallbacks between fonts, and what damaged
// records come to.

#include "qx/layout/FontLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/MemoryInputStream.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "support/MemoryFileSystem.h"
#include "support/SbObjectBuilder.h"
#include "support/TrueTypeBuilder.h"

namespace qx {
namespace layout {
namespace {

using support::SbObjectBuilder;
using FontPtr = boost::shared_ptr<IFont>;

// The memory file system is mounted here and the same path goes to Load, so a font record names
// its file relative to it. Expected log lines such as "cannot open /published/fonts/Missing.ttf"
// spell the path out and have to change with it.
const wchar_t* const kFontFolder = L"/published/fonts";

// The two font arrays of a layout database, records in the order added; the
// fields of the four-argument helpers are what most records carry, others
// go on through Db().
class LayoutFontsFile {
public:
    // Returns the builder's record handle, for adding more fields through Db(). It is not the
    // font's index: that is the record's position in the "fonts" array, counted from 0 in the
    // order of the Font, FileFont, FaceFont and NoFont calls.
    int FileFont(const std::string& fileName, float size)
    {
        const int record = Font();
        m_Db.Float(record, "size", size).String(record, "fileName", fileName);
        return record;
    }
    int FaceFont(const std::string& face, float size)
    {
        const int record = Font();
        m_Db.Float(record, "size", size).String(record, "face", face);
        return record;
    }
    // A font record without fields.
    int Font()
    {
        m_Fonts.push_back(m_Db.Record("Font"));
        return m_Fonts.back();
    }
    // An array element that is no record.
    void NoFont() { m_Fonts.push_back(SbObjectBuilder::kNoObject); }

    // Leaves the "fallbackFontIndex" key out altogether, which the library reads as 0 and not as
    // "no fallback". A test that wants no fallback for a font other than the first has to pass -1
    // to the overload below.
    int Style(const std::string& id, int fontIndex)
    {
        const int record = BareStyle();
        m_Db.String(record, "descriptionId", id).Int(record, "fontIndex", fontIndex);
        return record;
    }
    int Style(const std::string& id, int fontIndex, int fallbackFontIndex)
    {
        const int record = Style(id, fontIndex);
        m_Db.Int(record, "fallbackFontIndex", fallbackFontIndex);
        return record;
    }
    // A style record without fields.
    int BareStyle()
    {
        m_Styles.push_back(m_Db.Record("FontDescription"));
        return m_Styles.back();
    }

    SbObjectBuilder& Db() { return m_Db; }

    // Joins the collected records into the two root arrays. That happens here and not while
    // records are added, because an array needs its complete list of elements.
    SbObjectBuilder::Bytes Build() const
    {
        // Works on a copy so that the arrays and root references do not stay in m_Db; Build can
        // then be const and be called again after more records were added.
        SbObjectBuilder db = m_Db;
        db.Ref(SbObjectBuilder::kRoot, "fonts", db.Array(m_Fonts));
        db.Ref(SbObjectBuilder::kRoot, "fontdescriptions", db.Array(m_Styles));
        return db.Build();
    }

private:
    SbObjectBuilder m_Db;
    // Handles in array order; the position in this vector is the index that "fontIndex" and
    // "fallbackFontIndex" refer to. NoFont entries take up a position too.
    std::vector<int> m_Fonts;
    std::vector<int> m_Styles;
};

// A TrueType file mapping only the given characters, 1000 units per em and
// ascender 800, so its ascent is 0.8 x the size: sizes tell fonts apart.
std::string FontFile(const std::wstring& characters, int advance = 600)
{
    // At size 10 such a font has ascent 8 and, with the default advance of 600 units, a width of 6
    // per mapped character. The missing glyph is 500 units wide, so a text measured as 0 shows
    // that this glyph was not counted.
    testsupport::TrueTypeBuilder font;
    font.UnitsPerEm(1000).Metrics(800, -200, 0).MissingGlyph(500, {0, 0, 400, 600});
    for (wchar_t c : characters)
        font.Glyph(c, advance, {0, 0, 500, 700});
    // The range constructor takes the length from the iterators, so zero bytes inside the font
    // file survive the conversion to a string.
    const testsupport::TrueTypeBuilder::Bytes bytes = font.Build();
    return std::string(bytes.begin(), bytes.end());
}

// Switches the "layout" channel on for a test, as its debug-menu switch
// would, and off again after.
class LayoutLogSwitch {
public:
    // Tied to scope because the channels are shared by the whole process: the destructor switches
    // the channel off even when an assertion leaves the test early, so later tests do not start
    // with it on.
    LayoutLogSwitch() { Set(true); }
    ~LayoutLogSwitch() { Set(false); }

private:
    static void Set(bool enabled)
    {
        log::LogBuffer::ForEachChannel([enabled](log::LogBuffer& channel) {
            if (channel.GetName() == L"layout")
                channel.SetEnabled(enabled);
        });
    }
};

class FontLibraryTest : public ::testing::Test {
protected:
    FontLibraryTest() : m_Files(kFontFolder)
    {
        AddFile(L"/A.ttf", FontFile(L"A"));
        AddFile(L"/Z.ttf", FontFile(L"Z", 900));
    }

    // The name starts with a slash and counts from the mounted folder: "/A.ttf" is the file that a
    // record with fileName "A.ttf" opens.
    void AddFile(const String& name, const std::string& bytes) { m_Files.Files().AddFile(name, bytes); }

    // Loads the file into the library; returns what the "layout" channel
    // said meanwhile.
    std::string Load(const LayoutFontsFile& file)
    {
        // Held in a local because the stream made in LoadBytes reads from this memory; it has to
        // last until the library has loaded.
        const SbObjectBuilder::Bytes bytes = file.Build();
        return LoadBytes(bytes);
    }
    std::string LoadBytes(const SbObjectBuilder::Bytes& bytes)
    {
        // The database is parsed before the capture begins, so the returned text holds what was
        // written during Load and nothing from parsing. The stream ends with this call while
        // m_Database stays until the next load; tests look at the library afterwards, not at the
        // database.
        MemoryInputStream stream(bytes.data(), bytes.size());
        m_Database.reset(new serialization::Database(stream));
        EXPECT_TRUE(m_Database->IsValid());
        serialization::Object root = m_Database->GetRoot();
        // Has to be alive during the capture below. Without it the channel is silent, and the
        // tests that compare the text with "" would prove nothing.
        LayoutLogSwitch logging;
        return testsupport::CapturedStderr([&] { m_Library.Load(root, kFontFolder); });
    }

    // Uses at(), so an index past the end throws and fails the test where operator[] would read
    // outside the vector.
    const FontPtr& FontAt(size_t index) const { return m_Library.GetFonts().at(index); }
    // Looks an id up without changing the library. GetFontDescripton adds a default style for an
    // id it does not know, so a test for absence has to go through here.
    const FontDescription* Find(const String& id) const
    {
        const auto found = m_Library.GetFontDescriptions().find(id);
        return found == m_Library.GetFontDescriptions().end() ? nullptr : &found->second;
    }

    // Declared first and so destroyed last: the library and its fonts are gone before the font
    // folder is unmounted.
    testsupport::MountedMemoryFileSystem m_Files;
    std::unique_ptr<serialization::Database> m_Database;
    FontLibrary m_Library;
};

TEST_F(FontLibraryTest, FontsComeFromFilesOfTheFontFolderOrFromPlatformFacesInRecordOrder)
{
    LayoutFontsFile file;
    file.FileFont("A.ttf", 10.0f);
    file.FaceFont("DejaVu Sans", 20.0f);
    // With a file name the face plays no part.
    const int both = file.FileFont("Z.ttf", 30.0f);
    file.Db().String(both, "face", "DejaVu Sans");
    file.Style("Body", 1);
    EXPECT_EQ(Load(file), "");

    ASSERT_EQ(m_Library.GetFonts().size(), 3u);
    ASSERT_TRUE(FontAt(0) && FontAt(1) && FontAt(2));
    // 0.8 x size 10; the same check on the third font gives 0.8 x 30 = 24.
    EXPECT_EQ(FontAt(0)->GetAscent(), 8.0f);
    // The size goes to the factory unchanged: DejaVu Sans has 1901 of 2048
    // units above the baseline.
    EXPECT_EQ(FontAt(1)->GetAscent(), 1901.0f * 20.0f / 2048.0f);
    EXPECT_EQ(FontAt(2)->GetAscent(), 24.0f);
    // 900 of 1000 units at size 30 is 27. This shows that Z.ttf was opened even though the record
    // also names a face.
    EXPECT_EQ(FontAt(2)->MeasureStringAdvance(L"Z"), 27.0f);
    ASSERT_TRUE(Find(L"Body"));
    EXPECT_EQ(Find(L"Body")->GetFont(), FontAt(1));
}

TEST_F(FontLibraryTest, AFontRecordThatGivesNoFontKeepsItsPlaceWithALine)
{
    // A file that opens but holds no font tables, to tell a failed parse from a failed open; the
    // two give different lines.
    AddFile(L"/Broken.ttf", std::string(64, '\x11'));
    struct Case {
        const char* name;
        std::function<void(LayoutFontsFile&)> record;
        const char* logged;
    };
    // NaN needs a case of its own because every ordered comparison with it is false: a check
    // written as "size <= 0" would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"missing file", [](LayoutFontsFile& f) { f.FileFont("Missing.ttf", 10.0f); },
         "cannot open /published/fonts/Missing.ttf"},
        {"file that is no font", [](LayoutFontsFile& f) { f.FileFont("Broken.ttf", 10.0f); },
         "Broken.ttf does not read as a font"},
        {"size 0", [](LayoutFontsFile& f) { f.FileFont("A.ttf", 0.0f); }, "size 0 is no positive number"},
        {"negative size", [](LayoutFontsFile& f) { f.FaceFont("DejaVu Sans", -3.0f); },
         "size -3 is no positive number"},
        {"size NaN", [nan](LayoutFontsFile& f) { f.FileFont("A.ttf", nan); }, "is no positive number"},
        {"no size", [](LayoutFontsFile& f) { f.Db().String(f.Font(), "fileName", "A.ttf"); },
         "size 0 is no positive number"},
        {"size of a text kind",
         [](LayoutFontsFile& f) {
             // The text "12" would read as a number, but text is not converted for a number field;
             // the line about the kind is what this case looks for.
             const int record = f.Font();
             f.Db().String(record, "size", "12").String(record, "fileName", "A.ttf");
         },
         "\"size\" is of kind 13, which does not convert"},
        {"element that is no record", [](LayoutFontsFile& f) { f.NoFont(); }, "fonts[1] is no record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one library, so what the previous case loaded has to go before the
        // indexes are checked again.
        m_Library.Clear();
        // The faulty record stands between two good ones, at index 1. If it were dropped instead
        // of kept as an empty font, Z.ttf would move to index 1 and the style "After", which asks
        // for index 2, would lose its font.
        LayoutFontsFile file;
        file.FileFont("A.ttf", 10.0f);
        c.record(file);
        file.FileFont("Z.ttf", 20.0f);
        file.Style("After", 2);
        const std::string logged = Load(file);
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        ASSERT_EQ(m_Library.GetFonts().size(), 3u);
        EXPECT_TRUE(FontAt(0));
        EXPECT_FALSE(FontAt(1));
        // The next record still has the next index.
        ASSERT_TRUE(FontAt(2));
        // 0.8 x 20, which tells Z.ttf from the first font with its ascent of 8.
        EXPECT_EQ(FontAt(2)->GetAscent(), 16.0f);
        EXPECT_EQ(Find(L"After")->GetFont(), FontAt(2));
    }
}

TEST_F(FontLibraryTest, AFontRecordWithoutFileOrFaceGetsTheNearestPlatformFaceWithALine)
{
    LayoutFontsFile file;
    // The size is present, so the record fails on the name alone. Which face the platform picks
    // depends on the machine, and the test asks for no more than a usable font with a positive
    // ascent.
    file.Db().Float(file.Font(), "size", 12.0f);
    const std::string logged = Load(file);
    EXPECT_NE(logged.find("names neither a file nor a face"), std::string::npos) << logged;
    ASSERT_EQ(m_Library.GetFonts().size(), 1u);
    ASSERT_TRUE(FontAt(0));
    EXPECT_GT(FontAt(0)->GetAscent(), 0.0f);
}

TEST_F(FontLibraryTest, StyleFieldsGiveColoursShadowAndOffsets)
{
    LayoutFontsFile file;
    file.FileFont("A.ttf", 10.0f);
    const int shadowed = file.Style("Shadowed", 0);
    // Colours are packed with alpha in the top byte. The casts keep the bits while the builder
    // takes signed numbers, so 0xFF102030 is stored as a negative value. The shadow flag is 2 to
    // show that a value other than 0 and 1 also counts as on.
    file.Db()
        .Int(shadowed, "argb", static_cast<int32_t>(0xFF102030u))
        .Int(shadowed, "useDropShadow", 2)
        .Int(shadowed, "dropShadowColor", static_cast<int32_t>(0x80405060u))
        .Int(shadowed, "dropShadowXOffset", 2)
        .Int(shadowed, "dropShadowYOffset", 3);
    file.Style("Plain", 0);
    EXPECT_EQ(Load(file), "");

    const FontDescription* style = Find(L"Shadowed");
    ASSERT_TRUE(style);
    // Color takes red, green, blue, alpha, while the record packs alpha first. All four parts
    // differ, so a swapped pair would show.
    EXPECT_EQ(style->GetColor(), Color(0x10, 0x20, 0x30, 0xFF));
    EXPECT_TRUE(style->HasDropShadow());
    EXPECT_EQ(style->GetDropShadowColor(), Color(0x40, 0x50, 0x60, 0x80));
    EXPECT_EQ(style->GetDropShadowOffsetX(), 2.0f);
    EXPECT_EQ(style->GetDropShadowOffsetY(), 3.0f);
    EXPECT_EQ(style->GetFont(), FontAt(0));

    // A style read from the file takes the file's defaults: transparent
    // black, unlike the white of a style made for an unknown id.
    const FontDescription* plain = Find(L"Plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetColor(), Color::INVISIBLE);
    EXPECT_EQ(plain->GetDropShadowColor(), Color::INVISIBLE);
    EXPECT_FALSE(plain->HasDropShadow());
    EXPECT_EQ(plain->GetDropShadowOffsetX(), 0.0f);
    EXPECT_EQ(plain->GetDropShadowOffsetY(), 0.0f);
    EXPECT_EQ(plain->GetCaseTransform(), NONE);
}

TEST_F(FontLibraryTest, CaseTransformIsFoundByTheCaseWordsAnywhereInTheValue)
{
    struct Case {
        const char* word;
        int expected;
    };
    // The words are matched with case and also inside longer text: "uppercase" gives NONE,
    // "X_UPPERCASE_Y" gives UPPERCASE. The search goes UPPERCASE, LOWERCASE, MIXEDCASE, so
    // "MIXEDCASE LOWERCASE" comes out as LOWERCASE although the other word stands first.
    const Case cases[] = {
        {"UPPERCASE", UPPERCASE}, {"LOWERCASE", LOWERCASE},  {"MIXEDCASE", MIXEDCASE},   {"NONE", NONE},
        {"", NONE},               {"uppercase", NONE},       {"X_UPPERCASE_Y", UPPERCASE},
        // The first word of the search order wins, wherever it stands.
        {"LOWERCASE UPPERCASE", UPPERCASE}, {"MIXEDCASE LOWERCASE", LOWERCASE},
    };
    LayoutFontsFile file;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        file.Db().String(file.Style("s" + std::to_string(i), 0), "caseTransform", cases[i].word);
    // This file has no fonts, so font index 0 of these styles points at nothing. The returned text
    // is ignored for that reason; the styles themselves must still be there.
    Load(file);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const FontDescription* style = Find(String(L"s") + std::to_wstring(i).c_str());
        ASSERT_TRUE(style) << cases[i].word;
        EXPECT_EQ(style->GetCaseTransform(), cases[i].expected) << "\"" << cases[i].word << "\"";
    }
}

TEST_F(FontLibraryTest, StylesAreFoundByWholeCaseSensitiveIdAndUnknownIdsGetOneDefaultStyle)
{
    LayoutFontsFile file;
    file.FileFont("A.ttf", 10.0f);
    file.FileFont("Z.ttf", 20.0f);
    // The two records differ in font and colour, so the checks below can tell a full replacement
    // from a merge of both.
    file.Db().Int(file.Style("Title", 0), "argb", 0x11);
    // A later record of the same id replaces the earlier style.
    file.Db().Int(file.Style("Title", 1), "argb", 0x22);
    Load(file);
    ASSERT_EQ(m_Library.GetFontDescriptions().size(), 1u);

    // Returns a reference into the library's map. Asking twice has to give the same object, since
    // a caller may change the style through it.
    FontDescription& title = m_Library.GetFontDescripton(L"Title");
    EXPECT_EQ(title.GetFont(), FontAt(1));
    EXPECT_EQ(title.GetColor().GetARGB(), 0x22u);
    EXPECT_EQ(&m_Library.GetFontDescripton(L"Title"), &title);

    // Near misses of "Title": other case, a cut-off id, a trailing space, and the empty id. None
    // may match, and each gets an entry of its own.
    for (const wchar_t* unknown : {L"title", L"Titl", L"Title ", L""}) {
        FontDescription& style = m_Library.GetFontDescripton(unknown);
        EXPECT_FALSE(style.GetFont()) << unknown;
        EXPECT_EQ(style.GetColor(), Color::WHITE) << unknown;
        EXPECT_EQ(style.GetDropShadowColor(), Color::WHITE) << unknown;
        EXPECT_FALSE(style.HasDropShadow()) << unknown;
        EXPECT_EQ(style.GetCaseTransform(), NONE) << unknown;
        // Asked again: the same entry, not a second one.
        EXPECT_EQ(&m_Library.GetFontDescripton(unknown), &style) << unknown;
    }
    // One style from the file plus four defaults added by the lookups above.
    EXPECT_EQ(m_Library.GetFontDescriptions().size(), 5u);
    // The reference taken before the four additions must still be the entry. A container that
    // moves its elements when it grows would break callers that hold on to a style.
    EXPECT_EQ(&m_Library.GetFontDescripton(L"Title"), &title);
}

TEST_F(FontLibraryTest, FallbackBelongsToTheFontAndTheLastStyleOfItDecides)
{
    LayoutFontsFile file;
    file.FileFont("A.ttf", 10.0f);
    file.FileFont("A.ttf", 12.0f);
    file.FileFont("Z.ttf", 14.0f);
    file.FileFont("Z.ttf", 16.0f);
    // The fallback is stored in the font, not in the style, so the three styles of font 1 act on
    // the same setting: "First" sets font 0, "Second" replaces it with font 2, "Third" changes
    // nothing.
    file.Style("First", 1, 0);
    file.Style("Second", 1, 2);
    // -1 leaves the fallback as the styles before set it.
    file.Style("Third", 1, -1);
    // Without the key a font falls back to font 0.
    file.Style("Implicit", 3);
    EXPECT_EQ(Load(file), "");

    EXPECT_EQ(FontAt(1)->GetFallback(), FontAt(2));
    // The style "Implicit" has no fallback key; it reads as 0, which is a real index and makes
    // font 0 the fallback.
    EXPECT_EQ(FontAt(3)->GetFallback(), FontAt(0));
    EXPECT_FALSE(FontAt(0)->GetFallback());
    EXPECT_FALSE(FontAt(2)->GetFallback());
    // The fallback draws what the font lacks.
    EXPECT_EQ(FontAt(1)->MeasureStringAdvance(L"Z"), 13.0f);
}

TEST_F(FontLibraryTest, AFallbackThatLeadsBackToItsFontIsNotSet)
{
    // Styles in file order, each a font index and a fallback index.
    struct StyleRecord {
        int font;
        int fallback;
    };
    // Stands for "write no key". It cannot be -1, which is a value the format gives a meaning of
    // its own.
    const int kNoKey = std::numeric_limits<int>::min();
    struct Case {
        const char* name;
        std::vector<StyleRecord> styles;
        int fallbackOf[3];  // the index of each font's fallback, -1 for none
        bool logged;
    };
    // Styles apply in order, and the one that would close a loop is refused. In "three fonts" 0
    // gets 1 and 1 gets 2; 2 asking for 0 would close 0, 1, 2, 0, so font 2 stays without a
    // fallback. An absent key on font 0 also means font 0, but passes quietly, while an explicit 0
    // there is logged.
    const Case cases[] = {
        // The format's default for styles of the first font: quietly none.
        {"first font without the key", {{0, kNoKey}}, {-1, -1, -1}, false},
        {"itself", {{1, 1}}, {-1, -1, -1}, true},
        {"first font itself", {{0, 0}}, {-1, -1, -1}, true},
        {"two fonts", {{0, 1}, {1, 0}}, {1, -1, -1}, true},
        {"three fonts", {{0, 1}, {1, 2}, {2, 0}}, {1, 2, -1}, true},
        {"loop through the default", {{0, 2}, {2, kNoKey}}, {2, -1, -1}, true},
        // A font refused a looping fallback keeps the one it had.
        {"earlier fallback kept", {{1, 2}, {2, 1}, {1, 1}}, {-1, 2, -1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Library.Clear();
        LayoutFontsFile file;
        // All three fonts map A alone and differ in size, so no font in a chain can supply Q.
        // Measuring Q below walks each chain to its end, which would not finish if a loop had been
        // let in.
        file.FileFont("A.ttf", 10.0f);
        file.FileFont("A.ttf", 12.0f);
        file.FileFont("A.ttf", 14.0f);
        for (size_t i = 0; i < c.styles.size(); ++i) {
            const std::string id = "s" + std::to_string(i);
            if (c.styles[i].fallback == kNoKey)
                file.Style(id, c.styles[i].font);
            else
                file.Style(id, c.styles[i].font, c.styles[i].fallback);
        }
        const std::string logged = Load(file);
        // Compares presence with the expected flag in both directions: a line where none is due
        // fails the case just as a lacking one does.
        EXPECT_EQ(logged.find("would loop; fallback not set") != std::string::npos, c.logged) << logged;
        for (size_t i = 0; i < 3; ++i) {
            const FontPtr expected = c.fallbackOf[i] < 0 ? FontPtr() : FontAt(static_cast<size_t>(c.fallbackOf[i]));
            EXPECT_EQ(FontAt(i)->GetFallback(), expected) << "font " << i;
        }
        // A character none of them has ends the lookup.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(FontAt(i)->MeasureStringAdvance(L"Q"), 0.0f) << "font " << i;
    }
}

TEST_F(FontLibraryTest, FontIndexesOutsideTheListGiveNoFontOrNoFallbackWithALine)
{
    LayoutFontsFile file;
    file.FileFont("A.ttf", 10.0f);
    file.FileFont("A.ttf", 12.0f);
    file.FileFont("Z.ttf", 14.0f);
    // Both styles with a bad font index name the valid fallback 1. It has no font to go to, and
    // the loop at the end makes sure it did not land on another one.
    file.Style("FontTooHigh", 99, 1);
    file.Style("FontNegative", -1, 1);
    file.Style("FallbackTooHigh", 1, 99);
    const std::string logged = Load(file);

    EXPECT_NE(logged.find("\"FontTooHigh\" fontIndex 99 is outside the 3 fonts"), std::string::npos) << logged;
    EXPECT_NE(logged.find("\"FontNegative\" fontIndex -1 is outside the 3 fonts"), std::string::npos) << logged;
    EXPECT_NE(logged.find("\"FallbackTooHigh\" fallbackFontIndex 99 is outside the 3 fonts"), std::string::npos)
        << logged;
    EXPECT_FALSE(Find(L"FontTooHigh")->GetFont());
    EXPECT_FALSE(Find(L"FontNegative")->GetFont());
    // A bad fallback index costs the style its fallback alone; its own font stays.
    EXPECT_EQ(Find(L"FallbackTooHigh")->GetFont(), FontAt(1));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(FontAt(i)->GetFallback()) << "font " << i;
}

TEST_F(FontLibraryTest, AStyleOfAMissingFontGetsNoFontAndSetsNoFallback)
{
    LayoutFontsFile file;
    file.FileFont("A.ttf", 10.0f);
    file.FileFont("Missing.ttf", 12.0f);
    // Index 1 lies inside the list, but its entry is an empty pointer because the file could not
    // be opened. A range check does not catch this, so the loader has to test the pointer before
    // it sets the fallback.
    file.Style("Lost", 1, 0);
    Load(file);
    ASSERT_EQ(m_Library.GetFonts().size(), 2u);
    EXPECT_FALSE(Find(L"Lost")->GetFont());
    EXPECT_FALSE(FontAt(0)->GetFallback());
}

TEST_F(FontLibraryTest, FieldsOfAKindThatDoesNotConvertTakeTheirDefaultsWithALine)
{
    LayoutFontsFile file;
    file.FileFont("A.ttf", 10.0f);
    file.FileFont("Z.ttf", 12.0f);
    // Starts from an empty record so that each field is written once, with the wrong kind. The
    // kind numbers in the expected lines follow from the builder calls: Int gives 5 and String
    // gives 13.
    const int style = file.BareStyle();
    file.Db()
        .Int(style, "descriptionId", 7)
        .String(style, "argb", "red")
        .String(style, "fontIndex", "1")
        .Float(style, "dropShadowXOffset", 2.75f)
        .Int(style, "caseTransform", 2);
    const std::string logged = Load(file);

    EXPECT_NE(logged.find("\"descriptionId\" is of kind 5"), std::string::npos) << logged;
    EXPECT_NE(logged.find("\"argb\" is of kind 13"), std::string::npos) << logged;
    EXPECT_NE(logged.find("\"fontIndex\" is of kind 13"), std::string::npos) << logged;
    EXPECT_NE(logged.find("\"caseTransform\" is of kind 5"), std::string::npos) << logged;
    // The id was a number and fell back to empty text, so the style is kept under the empty id.
    const FontDescription* read = Find(L"");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetColor(), Color::INVISIBLE);
    // The text "1" is not taken as index 1, which would be Z.ttf; the default 0 gives A.ttf.
    EXPECT_EQ(read->GetFont(), FontAt(0));
    EXPECT_EQ(read->GetCaseTransform(), NONE);
    // A float converts, toward zero, as the format's numbers do.
    EXPECT_EQ(read->GetDropShadowOffsetX(), 2.0f);
}

TEST_F(FontLibraryTest, DamagedArraysAndRecordsAreReportedAndSkipped)
{
    {
        SCOPED_TRACE("style without an id");
        LayoutFontsFile file;
        // A style without an id is reported but not dropped: it is stored under the empty id with
        // its other fields, which the colour 0x33 proves.
        file.Db().Int(file.BareStyle(), "argb", 0x33);
        const std::string logged = Load(file);
        EXPECT_NE(logged.find("fontdescriptions[0] has no \"descriptionId\""), std::string::npos) << logged;
        ASSERT_TRUE(Find(L""));
        EXPECT_EQ(Find(L"")->GetColor().GetARGB(), 0x33u);
    }
    {
        SCOPED_TRACE("arrays of another kind");
        m_Library.Clear();
        SbObjectBuilder db;
        // A number and a text where arrays belong. Each is reported by its key and both lists stay
        // empty.
        db.Int(SbObjectBuilder::kRoot, "fonts", 3).String(SbObjectBuilder::kRoot, "fontdescriptions", "x");
        const std::string logged = LoadBytes(db.Build());
        EXPECT_NE(logged.find("\"fonts\" is no array"), std::string::npos) << logged;
        EXPECT_NE(logged.find("\"fontdescriptions\" is no array"), std::string::npos) << logged;
        EXPECT_TRUE(m_Library.GetFonts().empty());
        EXPECT_TRUE(m_Library.GetFontDescriptions().empty());
    }
    {
        SCOPED_TRACE("no arrays at all");
        m_Library.Clear();
        // An absent array is a valid file without fonts and gives no line, unlike the arrays of a
        // wrong kind above.
        EXPECT_EQ(LoadBytes(SbObjectBuilder().Build()), "");
        EXPECT_TRUE(m_Library.GetFonts().empty());
    }
    {
        SCOPED_TRACE("null root");
        // A default-made Object has no database behind it, so this case cannot go through
        // LoadBytes and sets up its own log switch and capture.
        serialization::Object none;
        LayoutLogSwitch logging;
        const std::string logged = testsupport::CapturedStderr([&] { m_Library.Load(none, kFontFolder); });
        EXPECT_NE(logged.find("no root object"), std::string::npos) << logged;
    }
}

TEST_F(FontLibraryTest, ClearDropsEverythingWhileHeldFontsLiveOn)
{
    LayoutFontsFile first;
    first.FileFont("A.ttf", 10.0f);
    first.FileFont("Z.ttf", 12.0f);
    first.Style("Old", 0, 1);
    Load(first);
    // Copies the shared pointer, which keeps the font beyond Clear; the style it came from is gone
    // then.
    const FontPtr held = Find(L"Old")->GetFont();
    // Watches the fallback without owning it. Once the library is cleared, the reference inside
    // the held font is what keeps it alive.
    const boost::weak_ptr<IFont> fallback = FontAt(1);

    m_Library.Clear();
    EXPECT_TRUE(m_Library.GetFonts().empty());
    EXPECT_TRUE(m_Library.GetFontDescriptions().empty());
    // The held font keeps its fallback alive.
    ASSERT_TRUE(held);
    EXPECT_FALSE(fallback.expired());

    LayoutFontsFile second;
    second.FaceFont("DejaVu Sans", 20.0f);
    second.Style("New", 0, -1);
    Load(second);
    ASSERT_EQ(m_Library.GetFonts().size(), 1u);
    EXPECT_NE(FontAt(0), held);
    // Has to come before the GetFontDescripton call at the end, which adds an entry for "Old"
    // itself.
    EXPECT_FALSE(Find(L"Old"));
    ASSERT_TRUE(Find(L"New"));
    EXPECT_EQ(Find(L"New")->GetFont(), FontAt(0));
    // What is asked for after a reload is a fresh default, not the old style.
    EXPECT_FALSE(m_Library.GetFontDescripton(L"Old").GetFont());
}

TEST_F(FontLibraryTest, FontsAreReleasedWithTheLibraryAndNoFontKeepsItselfAlive)
{
    // Weak pointers declared outside the block, so they can be asked after the library has ended
    // without having kept the fonts alive.
    boost::weak_ptr<IFont> fonts[2];
    {
        // A local library, because the fixture's own lasts until the test is over.
        FontLibrary library;
        LayoutFontsFile file;
        file.FileFont("A.ttf", 10.0f);
        file.FileFont("Z.ttf", 12.0f);
        file.Style("a", 0, 1);
        // A font owns its fallback, so two fonts pointing at each other, or one at itself, would
        // never be freed. The styles "b" and "c" ask for exactly these two loops after "a" has
        // made font 1 the fallback of font 0.
        file.Style("b", 1, 0);
        file.Style("c", 1, 1);
        const SbObjectBuilder::Bytes bytes = file.Build();
        MemoryInputStream stream(bytes.data(), bytes.size());
        serialization::Database database(stream);
        serialization::Object root = database.GetRoot();
        library.Load(root, kFontFolder);
        ASSERT_EQ(library.GetFonts().size(), 2u);
        fonts[0] = library.GetFonts()[0];
        fonts[1] = library.GetFonts()[1];
    }
    EXPECT_TRUE(fonts[0].expired());
    EXPECT_TRUE(fonts[1].expired());
}

TEST_F(FontLibraryTest, EveryTruncationLoadsConsistently)
{
    LayoutFontsFile file;
    file.FileFont("A.ttf", 10.0f);
    file.FaceFont("DejaVu Sans", 20.0f);
    file.Db().Int(file.Style("Title", 1, 0), "argb", 0x44);
    const SbObjectBuilder::Bytes whole = file.Build();
    // Covers every cut from the empty file up to and including the whole one.
    for (size_t length = 0; length <= whole.size(); ++length) {
        MemoryInputStream stream(whole.data(), length);
        std::unique_ptr<serialization::Database> database;
        // The capture keeps the messages about hundreds of cut files out of the test output; its
        // text is not used.
        testsupport::CapturedStderr([&] { database.reset(new serialization::Database(stream)); });
        // A file cut at a section's end can still read as a database, with
        // the sections after the cut missing; a section cut short is refused
        // whole by the database. Either way the library holds whole records.
        EXPECT_TRUE(database->IsValid() || length < whole.size()) << length;
        FontLibrary library;
        // Taken even when the database is not valid: its root must still be something Load
        // accepts, leaving the library empty.
        serialization::Object root = database->GetRoot();
        library.Load(root, kFontFolder);
        const size_t fonts = library.GetFonts().size();
        // Never 1: the array of fonts is read with both elements or not at all.
        EXPECT_TRUE(fonts == 0 || fonts == 2) << length;
        // The fallback is set by the style "Title", so this also demands that a cut which leaves
        // the fonts leaves their style as well.
        if (fonts == 2) {
            EXPECT_EQ(library.GetFonts()[1]->GetFallback(), library.GetFonts()[0]) << length;
        }
        const auto title = library.GetFontDescriptions().find(L"Title");
        if (title != library.GetFontDescriptions().end()) {
            // The style may come through without the fonts. Its index 1 then points at nothing and
            // it must have an empty font, while its colour is still read.
            EXPECT_EQ(title->second.GetFont(), fonts == 2 ? library.GetFonts()[1] : FontPtr()) << length;
            EXPECT_EQ(title->second.GetColor().GetARGB(), 0x44u) << length;
        }
        // Makes sure that the uncut file loads in full; otherwise the loop could pass with an
        // empty library at every length.
        if (length == whole.size()) {
            EXPECT_EQ(fonts, 2u);
            EXPECT_NE(title, library.GetFontDescriptions().end());
        }
    }
}

}  // namespace
}  // namespace layout
}  // namespace qx
