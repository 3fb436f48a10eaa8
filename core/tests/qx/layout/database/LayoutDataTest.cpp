/*
 * Exercises LayoutData::Load and the lookups that follow it, using layout databases built in
 * memory instead of files on disk. LayoutDatabaseBuilder turns a chain of calls into the bytes of
 * a database, the fixture puts them into a memory file system mounted at /published, and Load
 * parses them into the fixture's own LayoutData. Tests then look at the stored layouts, colours
 * and font styles, and at what the load wrote to standard error. The bytes must be in the mounted
 * folder before the load, and log checks need the layout channel switched on, which the fixture's
 * load helpers do. Table-driven suites derive from the same fixture and add one case struct each.
 */
#include "qx/layout/LayoutData.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/FontDescription.h"
#include "qx/layout/HelperPoint.h"
#include "qx/layout/ImmutableText.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/HelperRect.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/StretchingImageRegion.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "support/Captured.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "../LayoutTestKit.h"

namespace {

using qx::Color;
using qx::String;
using qx::layout::Entity;
using qx::layout::Layout;
using qx::layout::LayoutData;
using support::LayoutDatabaseBuilder;

// The folder is mounted at /published, so this is the path that AddFile uses below with the mount
// point in front. The two must change together, or Load would look for a file that nobody added.
const String kPath = L"/published/layoutdata/layouts.xml.sb";
// Passed to Load as its second argument. No test here puts a file below this folder, so the style
// checks keep to colour, case transform and the absence of a font.
const String kFonts = L"/published/fonts";

// GoogleTest builds a new fixture object for each test, so each one starts with an empty folder
// and a LayoutData that has loaded nothing. Members are destroyed in reverse order, so m_Data goes
// before the mounted folder does.
class LayoutDataTest : public ::testing::Test {
protected:
    LayoutDataTest() : m_Folder(L"/published") {}

    // The path is relative to the mount point. Several tests add bytes a second time and rely on
    // the later bytes taking the place of the earlier ones under the same name.
    void AddFile(const std::string& bytes) { m_Folder.Files().AddFile(L"/layoutdata/layouts.xml.sb", bytes); }
    // Loads the bytes as the layout database; the result and what it logged.
    std::pair<bool, std::string> Load(const std::string& bytes)
    {
        AddFile(bytes);
        return LoadFile();
    }
    // Loads whatever is in the folder at this moment, which lets a test remove or replace the file
    // first. Load above is the short way for the usual case.
    std::pair<bool, std::string> LoadFile()
    {
        // Has to stay alive across the capture below: the channel is off by default, and with it
        // off the returned log would be empty whatever the load found.
        const layouttest::LayoutChannelOn channel;
        bool loaded = false;
        // The result leaves the lambda through the captured reference, because the return value of
        // CapturedStderr is already taken by the log text.
        const std::string log = qx::testsupport::CapturedStderr([&] { loaded = m_Data.Load(kPath, kFonts); });
        return {loaded, log};
    }
    // The entity list of a stored layout (empty when there is none).
    const Layout::EntityList& Entities(const wchar_t* id)
    {
        // Static, so that the reference returned for an unknown id still points to a live object
        // after the call.
        static const Layout::EntityList none;
        // This pointer ends with the call, so the returned list stays valid only because m_Data
        // keeps the layout too. A later successful load drops the stored layouts, so fetch the
        // list again after one.
        const boost::shared_ptr<Layout> layout = m_Data.GetLayout(id);
        return layout ? layout->GetEntities() : none;
    }
    // Expects exactly one entity in the layout, but a wrong count does not stop the test. A null
    // result means either that the layout has no entity or that the first one is of another class,
    // so callers can check kind and presence with one assertion.
    template <class T>
    boost::shared_ptr<T> Only(const wchar_t* layout)
    {
        const Layout::EntityList& entities = Entities(layout);
        EXPECT_EQ(1u, entities.size()) << "layout " << layout;
        return entities.empty() ? boost::shared_ptr<T>() : boost::dynamic_pointer_cast<T>(entities[0]);
    }

    qx::testsupport::MountedMemoryFileSystem m_Folder;
    LayoutData m_Data;
};

// Names the instances of a table after their cases.
struct CaseName {
    // Works for any case struct with a name field. GoogleTest accepts only letters, digits and
    // underscores here and wants the names unique within a suite, so the name column of each table
    // has to follow that.
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& c) const
    {
        return c.param.name;
    }
};

// Plain case-sensitive substring search, so an expected text may be just the telling part of a
// longer log line.
bool Has(const std::string& log, const char* text)
{
    return log.find(text) != std::string::npos;
}

// ---- colours -------------------------------------------------------------

struct ColourCase {
    const char* name;
    // Holds the whole record rather than just a colour number, so that a case can leave argb out
    // or store it as another field type.
    LayoutDatabaseBuilder::Fields record;
    Color expected;
};

// GoogleTest finds this overload by argument type and uses it to show the parameter. Without it, a
// struct it cannot print appears as a dump of its bytes. The other case structs have one for the
// same reason.
void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class LayoutDataColour : public LayoutDataTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(LayoutDataColour, ReadsTheChannelsFromTheTopByteDown)
{
    LayoutDatabaseBuilder file;
    file.ColourRecord(GetParam().record);
    ASSERT_TRUE(Load(file.Build()).first);
    // The id is fixed, so the record of each case must use the colorId "C". With another id the
    // lookup would miss and give white.
    EXPECT_EQ(GetParam().expected, m_Data.GetColorByID(L"C"));
}

// The number is read as alpha, red, green, blue from the top byte, while Color takes alpha last:
// 0xFF102030 has alpha 0xFF = 255, red 0x10 = 16, green 0x20 = 32 and blue 0x30 = 48. The float
// 255.0f becomes the integer 255, or 0x000000FF, which is full blue with alpha 0. An absent argb
// counts as 0, so all four channels are 0.
INSTANTIATE_TEST_SUITE_P(
    Records, LayoutDataColour,
    ::testing::Values(ColourCase{"OpaqueBytes", {{"colorId", "C"}, {"argb", 0xFF102030u}}, Color(16, 32, 48, 255)},
                      ColourCase{"HalfAlpha", {{"colorId", "C"}, {"argb", 0x80FF0000u}}, Color(255, 0, 0, 128)},
                      ColourCase{"WithoutArgbTransparentBlack", {{"colorId", "C"}}, Color(0, 0, 0, 0)},
                      ColourCase{"ArgbAsFloatConverts", {{"colorId", "C"}, {"argb", 255.0f}}, Color(0, 0, 255, 0)}),
    CaseName());

TEST_F(LayoutDataTest, ColourIdsAreExactAndTheLastRecordOfAnIdWins)
{
    ASSERT_TRUE(Load(LayoutDatabaseBuilder()
                         .Colour("UI_GREEN", 0xFF00FF00u)
                         .Colour("UI_RED", 0xFFFF0000u)
                         .Colour("UI_GREEN", 0xFF008000u)
                         .Build())
                    .first);
    // The first UI_GREEN record would give a green of 255. The value here is 0x80 = 128 from the
    // third record, so the later one has replaced it.
    EXPECT_EQ(Color(0, 128, 0, 255), m_Data.GetColorByID(L"UI_GREEN"));
    EXPECT_EQ(Color::RED, m_Data.GetColorByID(L"UI_RED"));
    EXPECT_EQ(Color::WHITE, m_Data.GetColorByID(L"ui_red")) << "case-sensitive";
    // The trailing blank counts as part of the id; lookups do not trim.
    EXPECT_EQ(Color::WHITE, m_Data.GetColorByID(L"UI_RED "));
    EXPECT_EQ(Color::WHITE, m_Data.GetColorByID(L"COP_BLUE"));
    // Has to come after the failed lookups above, since it shows that they inserted nothing. Three
    // records leave two entries because UI_GREEN occurs twice.
    EXPECT_EQ(2u, m_Data.GetColors().size()) << "a miss adds no colour";
}

// ---- entity kinds and their keys -------------------------------------------

TEST_F(LayoutDataTest, EveryKindWordMakesItsEntityInFileOrder)
{
    // A Vertex call belongs to the entity added last, and an Entity call to the layout added last,
    // so the order of the chain is the structure of the file. PANEL comes after the sub-layout
    // that refers to it.
    ASSERT_TRUE(Load(LayoutDatabaseBuilder()
                         .Layout("SCREEN")
                         .Entity("IMAGE", "icon", {{"image", "star"}, {"width", 8.0f}, {"height", 6.0f}})
                         .Vertex(4, 5)
                         .Entity("STRETCH", "bar", {{"image", "bar"}, {"blendMode", "ADD"}})
                         .Vertex(0, 0)
                         .Vertex(0, 0, 1, 1)
                         .Entity("SUBLAYOUT", "panel", {{"layout", "PANEL"}})
                         .Entity("HELPERPOINT", "spot")
                         .Entity("FILLRECT", "back")
                         .Entity("HELPERRECT", "area")
                         .Layout("PANEL")
                         .Build())
                    .first);
    const Layout::EntityList& entities = Entities(L"SCREEN");
    ASSERT_EQ(6u, entities.size());
    const auto image = boost::dynamic_pointer_cast<qx::layout::ImageRegion>(entities[0]);
    ASSERT_TRUE(image);
    EXPECT_EQ(String(L"star"), image->imageName);
    EXPECT_EQ(8.0f, image->width);
    EXPECT_EQ(6.0f, image->height);
    // The record has no blendMode, so this is the default, the same value that the word ALPHA
    // gives. The STRETCH entity below names ADD and gets 69.
    EXPECT_EQ(64, image->blendMode);
    const auto stretch = boost::dynamic_pointer_cast<qx::layout::StretchingImageRegion>(entities[1]);
    ASSERT_TRUE(stretch);
    EXPECT_EQ(String(L"bar"), stretch->imageName);
    EXPECT_EQ(69, stretch->blendMode);
    const auto sub = boost::dynamic_pointer_cast<qx::layout::SubLayout>(entities[2]);
    ASSERT_TRUE(sub);
    // Compares pointers: the sub-layout must refer to the very object the store returns for PANEL,
    // not to an equal copy.
    EXPECT_EQ(m_Data.GetLayout(L"PANEL"), sub->referencedLayout());
    EXPECT_TRUE(boost::dynamic_pointer_cast<qx::layout::HelperPoint>(entities[3]));
    EXPECT_TRUE(boost::dynamic_pointer_cast<qx::layout::FillRect>(entities[4]));
    EXPECT_TRUE(boost::dynamic_pointer_cast<qx::layout::HelperRect>(entities[5]));
    // Listed in the order of the Entity calls. The loop depends on the size assertion above,
    // because more than six entities would run past the end of this array.
    const wchar_t* names[] = {L"icon", L"bar", L"panel", L"spot", L"back", L"area"};
    for (size_t i = 0; i < entities.size(); ++i)
        EXPECT_EQ(String(names[i]), entities[i]->GetId()) << i;
}

struct BlendCase {
    const char* name;
    const char* word;
    int expected;
};

void PrintTo(const BlendCase& c, std::ostream* os)
{
    *os << c.name;
}

class LayoutDataBlend : public LayoutDataTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(LayoutDataBlend, OnlyTheExactWordsChangeTheBlend)
{
    // Both image kinds must read the word alike. Loading twice in one test works because the
    // second successful load replaces the stored layouts, so Only still finds a single entity in
    // "L".
    for (const char* type : {"IMAGE", "STRETCH"}) {
        ASSERT_TRUE(Load(LayoutDatabaseBuilder()
                             .Layout("L")
                             .Entity(type, "e", {{"image", "i"}, {"blendMode", GetParam().word}})
                             .Build())
                        .first);
        // AbstractColoredEntity is the common type through which blendMode can be read for either
        // kind, so one check serves both.
        const auto image = Only<qx::layout::AbstractColoredEntity>(L"L");
        ASSERT_TRUE(image) << type;
        EXPECT_EQ(GetParam().expected, image->blendMode) << type;
    }
}

// Blend words are compared whole and with case: "ADDITIVE" and " ADD" both contain ADD, yet they
// leave the default 64. Alignment and case words further down behave differently, as they are
// found anywhere in the value.
INSTANTIATE_TEST_SUITE_P(Words, LayoutDataBlend,
                         ::testing::Values(BlendCase{"Alpha", "ALPHA", 64}, BlendCase{"AlphaAdd", "ALPHA_ADD", 65},
                                           BlendCase{"Add", "ADD", 69}, BlendCase{"LowerCase", "alpha_add", 64},
                                           BlendCase{"Empty", "", 64}, BlendCase{"Longer", "ADDITIVE", 64},
                                           BlendCase{"Padded", " ADD", 64}),
                         CaseName());

TEST_F(LayoutDataTest, ABlendThatIsNoTextLeavesTheDefaultWithALine)
{
    // 69 is the number that the word ADD stands for, so a reader that took integers as they are
    // would give 69. Only a text is accepted, and the entity is still made with the default blend.
    const auto loaded =
        Load(LayoutDatabaseBuilder().Layout("L").Entity("IMAGE", "e", {{"blendMode", 69}}).Build());
    ASSERT_TRUE(loaded.first);
    EXPECT_EQ(64, Only<qx::layout::ImageRegion>(L"L")->blendMode);
    EXPECT_TRUE(Has(loaded.second, "layout \"L\": entity 0: \"blendMode\" holds a field of kind 5, not a text"))
        << loaded.second;
}

TEST_F(LayoutDataTest, CommonKeysAndTheirDefaults)
{
    ASSERT_TRUE(Load(LayoutDatabaseBuilder()
                         .Colour("UI_RED", 0xFFFF0000u)
                         .Layout("L")
                         .Entity("FILLRECT", "plain")
                         .Entity("FILLRECT", "red", {{"colorId", "UI_RED"}, {"flags", 6}, {"isVisible", 1}})
                         .Entity("FILLRECT", "unknown", {{"colorId", "UI_PURPLE"}, {"isVisible", 0}})
                         .Entity("HELPERRECT", "")
                         .Vertex(1.5f, -2, 0.25f, 1)
                         .Vertex(3, 4)
                         .Build())
                    .first);
    const Layout::EntityList& entities = Entities(L"L");
    ASSERT_EQ(4u, entities.size());
    const auto plain = boost::dynamic_pointer_cast<qx::layout::FillRect>(entities[0]);
    // Only the class is in doubt at the casts in this test, and the types come from the FILLRECT
    // words above. An absent colour id and an undefined one must end at the same white.
    EXPECT_EQ(Color::WHITE, plain->color) << "no colour id: opaque white";
    EXPECT_EQ(0, plain->flags);
    // Two fields carry visibility: visible is the current state, and initiallyVisible is what
    // Reset restores. Loading has to set both.
    EXPECT_TRUE(plain->visible && plain->initiallyVisible) << "visible when the key is absent";
    EXPECT_TRUE(plain->GetVertices().empty());
    const auto red = boost::dynamic_pointer_cast<qx::layout::FillRect>(entities[1]);
    EXPECT_EQ(Color::RED, red->color);
    EXPECT_EQ(6, red->flags);
    const auto unknown = boost::dynamic_pointer_cast<qx::layout::FillRect>(entities[2]);
    EXPECT_EQ(Color::WHITE, unknown->color) << "an undefined colour id: opaque white";
    EXPECT_FALSE(unknown->visible);
    EXPECT_FALSE(unknown->initiallyVisible);
    // Makes the current state differ from the loaded one first; otherwise Reset could do nothing
    // and the check after it would still pass.
    unknown->visible = true;
    unknown->Reset();
    EXPECT_FALSE(unknown->visible) << "Reset goes back to the loaded visibility";
    // An empty name does not cost the entity its place in the list. It is stored with an empty id
    // and keeps its vertices.
    const Entity& rect = *entities[3];
    EXPECT_EQ(String(), rect.GetId());
    ASSERT_EQ(2u, rect.GetVertices().size());
    // The builder takes x, y, anchorX and anchorY in that order. The offsets are not given for
    // this vertex and must read as 0.
    const qx::layout::Vertex& v = rect.GetVertices()[0];
    EXPECT_EQ(1.5f, v.x);
    EXPECT_EQ(-2.0f, v.y);
    EXPECT_EQ(0.25f, v.anchorX);
    EXPECT_EQ(1.0f, v.anchorY);
    EXPECT_EQ(0.0f, v.anchorOffsetX);
    EXPECT_EQ(0.0f, v.anchorOffsetY);
    EXPECT_EQ(3.0f, rect.GetVertices()[1].x);
}

TEST_F(LayoutDataTest, UnknownTypeWordsLeaveNoTraceAndAreLogged)
{
    const auto loaded = Load(LayoutDatabaseBuilder()
                                 .Layout("L")
                                 .Entity("FILLRECT", "first")
                                 .Entity("SPRITE", "odd")
                                 .Entity("fillrect", "lower")
                                 .Entity("", "empty")
                                 .Entity("HELPERPOINT", "last")
                                 .Build());
    ASSERT_TRUE(loaded.first);
    const Layout::EntityList& entities = Entities(L"L");
    // Five records leave two entities, so stored positions and file positions part here: "last" is
    // record 4 in the file but entities[1] in the layout. The log lines below count by file
    // position, which makes them usable for finding the record.
    ASSERT_EQ(2u, entities.size());
    EXPECT_EQ(String(L"first"), entities[0]->GetId());
    EXPECT_EQ(String(L"last"), entities[1]->GetId());
    EXPECT_TRUE(Has(loaded.second, "layout \"L\": entity 1: type \"SPRITE\" is no entity kind; skipped")) << loaded.second;
    // Type words are case-sensitive, so "fillrect" is as unknown as "SPRITE".
    EXPECT_TRUE(Has(loaded.second, "entity 2: type \"fillrect\" is no entity kind")) << loaded.second;
    EXPECT_TRUE(Has(loaded.second, "entity 3: type \"\" is no entity kind")) << loaded.second;
}

// ---- texts -------------------------------------------------------------------

struct TextCase {
    const char* name;
    const char* type;
    // Says which of the two text classes the word must produce: true for ImmutableText, which
    // carries a stringId, false for MutableText.
    bool immutable;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class LayoutDataText : public LayoutDataTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(LayoutDataText, KindWordsMakeTextsWithTheirKeys)
{
    ASSERT_TRUE(Load(LayoutDatabaseBuilder()
                         .Colour("UI_GREEN", 0xFF00FF00u)
                         .Layout("L")
                         .Entity(GetParam().type, "t",
                                 {{"font", "TITLE"},
                                  {"stringId", "MENU_PLAY"},
                                  {"align", "HCENTER|VCENTER"},
                                  {"isScrolling", 1},
                                  {"caseTransformOverride", "LOWERCASE"},
                                  {"colorId", "UI_GREEN"}})
                         .Vertex(0, 0)
                         .Vertex(50, 10)
                         .Build())
                    .first);
    // Fetched through the common base, because the keys checked next must be read alike for both
    // classes. The exact class is settled further down by casts.
    const auto text = Only<qx::layout::AbstractText>(L"L");
    ASSERT_TRUE(text);
    EXPECT_EQ(String(L"TITLE"), text->fontDescriptionId);
    EXPECT_EQ(qx::TextAlignment::CENTER, text->horizontalAlignment);
    EXPECT_EQ(qx::TextAlignment::VCENTER, text->verticalAlignment);
    // The base alignments are separate fields and must be filled from the same words as the
    // current ones.
    EXPECT_EQ(qx::TextAlignment::CENTER, text->baseHorizontalAlignment);
    EXPECT_EQ(qx::TextAlignment::VCENTER, text->baseVerticalAlignment);
    EXPECT_EQ(qx::layout::AbstractText::kScrollLoop, text->GetScrollMode());
    EXPECT_EQ(qx::layout::LOWERCASE, text->caseTransformOverride);
    // No string has been asked for since the load, so nothing valid can be cached yet.
    EXPECT_TRUE(text->cachedStringStale);
    EXPECT_EQ(Color::GREEN, text->color);
    EXPECT_EQ(2u, text->GetVertices().size());
    // The cast gives null for a mutable text, so comparing it with the expected flag checks the
    // class in both directions. A text that is not immutable must then be a MutableText and not
    // just any other AbstractText.
    const auto immutable = boost::dynamic_pointer_cast<qx::layout::ImmutableText>(text);
    EXPECT_EQ(GetParam().immutable, immutable != nullptr);
    if (immutable)
        EXPECT_EQ(String(L"MENU_PLAY"), immutable->stringId);
    else
        EXPECT_TRUE(boost::dynamic_pointer_cast<qx::layout::MutableText>(text));
}

INSTANTIATE_TEST_SUITE_P(Kinds, LayoutDataText,
                         ::testing::Values(TextCase{"Text", "TEXT", true}, TextCase{"WrapText", "WRAPTEXT", true},
                                           TextCase{"MutableText", "MUTABLETEXT", false},
                                           TextCase{"MutableWrapText", "MUTABLEWRAPTEXT", false}),
                         CaseName());

TEST_F(LayoutDataTest, ATextWithoutItsKeysTakesTheDefaults)
{
    // The record holds a type and a name only, so each value below is what the loader or the class
    // supplies when a key is absent.
    ASSERT_TRUE(Load(LayoutDatabaseBuilder().Layout("L").Entity("TEXT", "t").Build()).first);
    const auto text = Only<qx::layout::ImmutableText>(L"L");
    ASSERT_TRUE(text);
    EXPECT_EQ(String(), text->fontDescriptionId);
    EXPECT_EQ(String(), text->stringId);
    EXPECT_EQ(qx::TextAlignment::LEFT, text->horizontalAlignment);
    EXPECT_EQ(qx::TextAlignment::TOP, text->verticalAlignment) << "no words: left and top";
    EXPECT_EQ(qx::layout::AbstractText::kScrollNone, text->GetScrollMode());
    EXPECT_EQ(qx::layout::NONE, text->caseTransformOverride);
    EXPECT_EQ(Color::WHITE, text->color);
}

struct AlignCase {
    const char* name;
    const char* words;
    qx::TextAlignment::HorizontalAlignment horizontal;
    qx::TextAlignment::VerticalAlignment vertical;
};

void PrintTo(const AlignCase& c, std::ostream* os)
{
    *os << c.name;
}

class LayoutDataAlign : public LayoutDataTest, public ::testing::WithParamInterface<AlignCase> {};

// Each value sets both directions, so a case that names a word for one of them also checks that
// the other falls back to LEFT or TOP.
TEST_P(LayoutDataAlign, WordsAreFoundAnywhereInTheValue)
{
    ASSERT_TRUE(Load(LayoutDatabaseBuilder()
                         .Layout("L")
                         .Entity("MUTABLETEXT", "t", {{"align", GetParam().words}})
                         .Build())
                    .first);
    const auto text = Only<qx::layout::AbstractText>(L"L");
    ASSERT_TRUE(text);
    EXPECT_EQ(GetParam().horizontal, text->horizontalAlignment);
    EXPECT_EQ(GetParam().vertical, text->verticalAlignment);
}

using qx::TextAlignment;
// Precedence decides, not position in the text. HCENTER is taken before RIGHT; VCENTER before
// BOTTOM, and BOTTOM before BASELINE. In "BOTTOM VCENTER" the vertical result is therefore VCENTER
// although BOTTOM stands first, and the horizontal one stays LEFT because VCENTER contains no
// HCENTER. The search is case-sensitive, so "hcenter right" finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Words, LayoutDataAlign,
    ::testing::Values(AlignCase{"Right", "RIGHT", TextAlignment::RIGHT, TextAlignment::TOP},
                      AlignCase{"CentreCentre", "HCENTER VCENTER", TextAlignment::CENTER, TextAlignment::VCENTER},
                      AlignCase{"BottomRight", "BOTTOM|RIGHT", TextAlignment::RIGHT, TextAlignment::BOTTOM},
                      AlignCase{"CentreBeatsRight", "HCENTER RIGHT", TextAlignment::CENTER, TextAlignment::TOP},
                      AlignCase{"Baseline", "BASELINE", TextAlignment::LEFT, TextAlignment::BASELINE},
                      AlignCase{"VCentreBeatsBottom", "BOTTOM VCENTER", TextAlignment::LEFT, TextAlignment::VCENTER},
                      AlignCase{"BottomBeatsBaseline", "BASELINE BOTTOM", TextAlignment::LEFT, TextAlignment::BOTTOM},
                      AlignCase{"LowerCaseWords", "hcenter right", TextAlignment::LEFT, TextAlignment::TOP},
                      AlignCase{"Empty", "", TextAlignment::LEFT, TextAlignment::TOP}),
    CaseName());

// ---- a language change ---------------------------------------------------------

class LayoutDataLanguage : public LayoutDataTest {
protected:
    // Writes a table with one pair under a fixed name, replacing the previous language. Texts see
    // nothing of it until TextManager reads the file, so a load or reload has to follow.
    void SetLanguage(const char* play)
    {
        m_Folder.Files().AddFile(L"/data/stringdata/layoutdata_test.bin",
                                 support::StringTableBuilder().Pair("MENU_PLAY", play).Build());
    }
};

TEST_F(LayoutDataLanguage, ReachesEveryTextIncludingClonedSubLayouts)
{
    SetLanguage("Play");
    const String table = L"/published/data/stringdata/layoutdata_test.bin";
    // Must happen before the first text is asked for its string, since the answer is cached and a
    // missing table would be remembered along with it.
    qx::TextManager::GetInstance()->LoadStringTable(table);
    ASSERT_TRUE(Load(LayoutDatabaseBuilder()
                         .Layout("SCREEN")
                         .Entity("TEXT", "title", {{"stringId", "MENU_PLAY"}})
                         .Entity("SUBLAYOUT", "shared", {{"layout", "BUTTON"}})
                         .Entity("SUBLAYOUT", "own", {{"layout", "BUTTON"}})
                         .Layout("BUTTON")
                         .Entity("WRAPTEXT", "label", {{"stringId", "MENU_PLAY"}})
                         .Build())
                    .first);
    const boost::shared_ptr<Layout> screen = m_Data.GetLayout(L"SCREEN");
    // Both sub-layouts start out sharing the stored BUTTON. Cloning gives "own" a separate copy
    // whose label has its own cached string, and "shared" goes on using the stored one.
    screen->GetSubLayout(L"own")->CloneReferencedLayout();
    const auto title = screen->GetTextEntity(L"title");
    const auto shared = m_Data.GetLayout(L"BUTTON")->GetTextEntity(L"label");
    const auto cloned = screen->GetSubLayout(L"own")->referencedLayout()->GetTextEntity(L"label");
    ASSERT_TRUE(title && shared && cloned);
    // Without this, a clone that did nothing would leave the test checking the same label twice.
    ASSERT_NE(shared, cloned);
    // Also fills the three caches. The check after the reload below depends on it: a text asked
    // for the first time at that point could fetch the new word at once.
    for (const auto& text : {title, shared, cloned})
        EXPECT_EQ(String(L"Play"), text->GetCaseTransformedString());

    // Mounting the other language and re-reading the tables alone changes
    // nothing the texts show: they show their cached strings.
    SetLanguage("Jouer");
    qx::TextManager::GetInstance()->ReloadStringTables();
    EXPECT_EQ(String(L"Play"), title->GetCaseTransformedString());

    // The order is reload first, clear second. Clearing before the tables are read again would let
    // a text cache the old word anew.
    m_Data.ClearCachedStrings();
    EXPECT_EQ(String(L"Jouer"), title->GetCaseTransformedString());
    EXPECT_EQ(String(L"Jouer"), shared->GetCaseTransformedString());
    EXPECT_EQ(String(L"Jouer"), cloned->GetCaseTransformedString()) << "the clone is reached through its sub-layout";
}

// ---- layouts: one stored object per id -------------------------------------

TEST_F(LayoutDataTest, EveryUserOfAnIdGetsTheSameStoredLayout)
{
    ASSERT_TRUE(Load(LayoutDatabaseBuilder().Layout("HUD").Entity("FILLRECT", "back").Build()).first);
    const boost::shared_ptr<Layout> first = m_Data.GetLayout(L"HUD");
    ASSERT_TRUE(first);
    EXPECT_EQ(String(L"HUD"), first->GetId());
    // Changes the object through one pointer so that the other can be tested for seeing it. Code
    // that wants a state of its own has to work on a copy, as CloneReferencedLayout makes for a
    // sub-layout.
    first->SetEntityVisible(L"back", false);
    const boost::shared_ptr<Layout> second = m_Data.GetLayout(L"HUD");
    EXPECT_EQ(first, second);
    EXPECT_FALSE(second->GetEntity(L"back")->visible) << "a change stays in the stored object";
}

TEST_F(LayoutDataTest, AnIdTheFileLacksIsNullEveryTime)
{
    ASSERT_TRUE(Load(LayoutDatabaseBuilder().Layout("HUD").Build()).first);
    // Asked twice on purpose: a lookup that inserted an entry for the unknown id could answer null
    // the first time and something else the second.
    EXPECT_FALSE(m_Data.GetLayout(L"UI_MAIN_MENU"));
    EXPECT_FALSE(m_Data.GetLayout(L"UI_MAIN_MENU"));
    EXPECT_FALSE(m_Data.GetLayout(L"hud")) << "case-sensitive";
    EXPECT_TRUE(m_Data.GetLayout(L"HUD"));
}

// Covers the state before any database is read: a layout lookup gives null, while a colour lookup
// gives opaque white, just as it does for an unknown id after a load.
TEST_F(LayoutDataTest, LookupsBeforeAnyLoadFindNothing)
{
    EXPECT_FALSE(m_Data.GetLayout(L"HUD"));
    EXPECT_EQ(Color::WHITE, m_Data.GetColorByID(L"UI_RED"));
}

TEST_F(LayoutDataTest, ASubLayoutFindsALayoutListedAfterIt)
{
    // SCREEN is read before BUTTON exists, so a reference bound while its own record is being read
    // would stay null. Both sub-layouts must still end up with the stored BUTTON.
    ASSERT_TRUE(Load(LayoutDatabaseBuilder()
                         .Layout("SCREEN")
                         .Entity("SUBLAYOUT", "ok", {{"layout", "BUTTON"}})
                         .Vertex(10, 10)
                         .Vertex(30, 20)
                         .Entity("SUBLAYOUT", "cancel", {{"layout", "BUTTON"}})
                         .Layout("BUTTON")
                         .Entity("FILLRECT", "face")
                         .Build())
                    .first);
    const boost::shared_ptr<Layout> button = m_Data.GetLayout(L"BUTTON");
    ASSERT_TRUE(button);
    const boost::shared_ptr<Layout> screen = m_Data.GetLayout(L"SCREEN");
    EXPECT_EQ(button, screen->GetSubLayout(L"ok")->referencedLayout());
    EXPECT_EQ(button, screen->GetSubLayout(L"cancel")->referencedLayout()) << "shared, not copied";
    // SCREEN itself holds no entity named "face". GetEntity has to go down into the referenced
    // layouts, and the pointer it returns belongs to the shared BUTTON.
    EXPECT_EQ(button->GetEntity(L"face"), screen->GetEntity(L"face")) << "found through the sub-layout";
}

TEST_F(LayoutDataTest, ASubLayoutOfAnUndefinedIdShowsNothing)
{
    ASSERT_TRUE(Load(LayoutDatabaseBuilder().Layout("SCREEN").Entity("SUBLAYOUT", "s", {{"layout", "GONE"}}).Build())
                    .first);
    const auto sub = Only<qx::layout::SubLayout>(L"SCREEN");
    ASSERT_TRUE(sub);
    // The entity itself is kept and only its reference is null, so code that follows
    // referencedLayout has to allow for null. The unknown id must not create an empty layout
    // either.
    EXPECT_FALSE(sub->referencedLayout());
    EXPECT_FALSE(m_Data.GetLayout(L"GONE"));
}

TEST_F(LayoutDataTest, RepeatedLayoutIdsMergeIntoOneLayoutInFileOrder)
{
    ASSERT_TRUE(Load(LayoutDatabaseBuilder()
                         .Layout("HUD")
                         .Entity("FILLRECT", "a")
                         .Entity("FILLRECT", "b")
                         .Layout("OTHER")
                         .Entity("FILLRECT", "x")
                         .Layout("HUD")
                         .Entity("HELPERPOINT", "c")
                         .Build())
                    .first);
    // The second HUD record adds to the first instead of replacing it, even with OTHER in between.
    // This differs from colours, where the later record of an id wins.
    const Layout::EntityList& entities = Entities(L"HUD");
    ASSERT_EQ(3u, entities.size());
    EXPECT_EQ(String(L"a"), entities[0]->GetId());
    EXPECT_EQ(String(L"b"), entities[1]->GetId());
    EXPECT_EQ(String(L"c"), entities[2]->GetId());
    EXPECT_EQ(1u, Entities(L"OTHER").size());
}

// ---- loading again, and loads that fail ------------------------------------

TEST_F(LayoutDataTest, ASecondLoadDropsTheLayoutsButKeepsEarlierColours)
{
    ASSERT_TRUE(Load(LayoutDatabaseBuilder()
                         .Colour("OLD", 0xFF0000FFu)
                         .Colour("BOTH", 0xFF000001u)
                         .Layout("FIRST")
                         .Entity("FILLRECT", "f")
                         .Build())
                    .first);
    // Holds a second reference to the layout across the next load, which drops the store's own.
    const boost::shared_ptr<Layout> held = m_Data.GetLayout(L"FIRST");
    ASSERT_TRUE(Load(LayoutDatabaseBuilder().Colour("BOTH", 0xFF000002u).Layout("SECOND").Build()).first);
    // The two stores treat a new file differently: layouts are replaced as a whole, while colours
    // are merged by id. OLD therefore survives, and BOTH goes from blue 1 to blue 2.
    EXPECT_FALSE(m_Data.GetLayout(L"FIRST"));
    EXPECT_TRUE(m_Data.GetLayout(L"SECOND"));
    EXPECT_EQ(Color::BLUE, m_Data.GetColorByID(L"OLD"));
    EXPECT_EQ(Color(0, 0, 2, 255), m_Data.GetColorByID(L"BOTH"));
    ASSERT_TRUE(held);
    EXPECT_EQ(1u, held->GetEntities().size()) << "a layout still held lives on";
}

struct FailCase {
    const char* name;
    // False means that the file is removed before the second load; bytes is not used then.
    bool present;
    std::string bytes;
    const char* logged;
};

void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << c.name;
}

class LayoutDataFailedLoad : public LayoutDataTest, public ::testing::WithParamInterface<FailCase> {};

// A load that fails must leave layouts and colours exactly as they were, so a good database is
// loaded first and compared afterwards.
TEST_P(LayoutDataFailedLoad, KeepsWhatWasLoadedBefore)
{
    ASSERT_TRUE(Load(LayoutDatabaseBuilder().Colour("UI_RED", 0xFFFF0000u).Layout("HUD").Entity("FILLRECT", "f").Build())
                    .first);
    const boost::shared_ptr<Layout> before = m_Data.GetLayout(L"HUD");
    if (GetParam().present)
        AddFile(GetParam().bytes);
    else
        m_Folder.Files().RemoveFile(L"/layoutdata/layouts.xml.sb");
    const auto loaded = LoadFile();
    EXPECT_FALSE(loaded.first);
    EXPECT_TRUE(Has(loaded.second, GetParam().logged)) << loaded.second;
    EXPECT_TRUE(Has(loaded.second, "layouts.xml.sb")) << "the line names the file";
    // Pointer equality is stronger than finding some HUD: it shows that the old object stayed in
    // place and was not built again.
    EXPECT_EQ(before, m_Data.GetLayout(L"HUD"));
    EXPECT_EQ(1u, before->GetEntities().size());
    EXPECT_EQ(Color::RED, m_Data.GetColorByID(L"UI_RED"));
}

// A missing file has its own message. The other three exist and are refused as unreadable: no
// bytes at all, XML text instead of the binary form, and a valid database reduced to its first 40
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, LayoutDataFailedLoad,
    ::testing::Values(
        FailCase{"MissingFile", false, "", "no layout database at"},
        FailCase{"EmptyFile", true, "", "is not a readable layout database"},
        FailCase{"NotADatabase", true, "<layouts><layout id=\"HUD\"/></layouts>", "is not a readable layout database"},
        FailCase{"CutShort", true, LayoutDatabaseBuilder().Layout("NEW").Build().substr(0, 40),
                 "is not a readable layout database"}),
    CaseName());

// Cuts a valid file at each possible length and loads every prefix over an older good database.
// Each outcome must be one of two: refused with the old content untouched, or accepted with the
// old layouts gone and no half-read entity in the new ones.
TEST_F(LayoutDataTest, EveryTruncationLoadsConsistently)
{
    const std::string before = LayoutDatabaseBuilder().Layout("OLD").Entity("FILLRECT", "o").Build();
    const std::string whole = LayoutDatabaseBuilder()
                                  .Colour("UI_RED", 0xFFFF0000u)
                                  .Layout("SCREEN")
                                  .Entity("IMAGE", "icon", {{"image", "star"}, {"colorId", "UI_RED"}})
                                  .Vertex(1, 2)
                                  .Entity("SUBLAYOUT", "ok", {{"layout", "BUTTON"}})
                                  .Vertex(0, 0)
                                  .Vertex(10, 10)
                                  .Layout("BUTTON")
                                  .Entity("FILLRECT", "face")
                                  .Vertex(0, 0)
                                  .Vertex(5, 5)
                                  .Build();
    // Guards the loop against proving nothing: if each prefix were refused, all the other checks
    // would still pass. It becomes true once a SCREEN with both of its entities has been loaded.
    bool wholeLoaded = false;
    // The upper bound is included, so the last pass loads the complete file.
    for (size_t n = 0; n <= whole.size(); ++n) {
        // New for each pass, because colours outlive a later load. With one shared object, UI_RED
        // from an accepted prefix would still be there when a refused one expects white.
        LayoutData data;
        AddFile(before);
        // Calls Load directly and not through the fixture's helper, so the layout channel stays
        // off and the many damaged prefixes write no log lines.
        ASSERT_TRUE(data.Load(kPath, kFonts));
        AddFile(whole.substr(0, n));
        if (!data.Load(kPath, kFonts)) {
            // Refused whole: the earlier load is untouched.
            ASSERT_TRUE(data.GetLayout(L"OLD")) << n;
            EXPECT_EQ(1u, data.GetLayout(L"OLD")->GetEntities().size()) << n;
            EXPECT_FALSE(data.GetLayout(L"SCREEN")) << n;
            EXPECT_EQ(Color::WHITE, data.GetColorByID(L"UI_RED")) << n;
            continue;
        }
        // Accepted (the file may end at a section boundary): a new store,
        // and whatever it holds is whole.
        EXPECT_FALSE(data.GetLayout(L"OLD")) << n;
        // An accepted prefix may end before the layouts, so SCREEN can be absent. That is allowed;
        // only what is present gets checked.
        if (const boost::shared_ptr<Layout> screen = data.GetLayout(L"SCREEN")) {
            wholeLoaded = wholeLoaded || screen->GetEntities().size() == 2;
            // The icon was written with an image name and one vertex, so if it is there at all it
            // must have both.
            if (const auto icon = screen->GetImageRegion(L"icon")) {
                EXPECT_EQ(String(L"star"), icon->imageName) << n;
                EXPECT_EQ(1u, icon->GetVertices().size()) << n;
            }
            for (const auto& entity : screen->GetEntities()) {
                if (const auto sub = boost::dynamic_pointer_cast<qx::layout::SubLayout>(entity)) {
                    // Holds for a missing BUTTON as well: the lookup and the reference are then
                    // both null. What it rules out is a reference to something the store does not
                    // hold.
                    EXPECT_EQ(data.GetLayout(L"BUTTON"), sub->referencedLayout()) << n;
                }
            }
        }
    }
    EXPECT_TRUE(wholeLoaded);
}

// ---- damaged records ---------------------------------------------------------

struct DamageCase {
    const char* name;
    // Kept as a builder and turned into bytes only inside the test, so each table row can describe
    // the damage as a chain of calls.
    LayoutDatabaseBuilder file;
    // What survives: the entity ids of layout "L", in order.
    std::vector<std::string> entities;
    const char* logged;
};

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class LayoutDataDamage : public LayoutDataTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(LayoutDataDamage, ReadsWhatItCanAndSaysWhere)
{
    const auto loaded = Load(GetParam().file.Build());
    ASSERT_TRUE(loaded.first);
    std::vector<std::string> ids;
    // Copies the wide ids character by character into narrow strings to compare them with the
    // table, which works because the ids used there are plain ASCII.
    for (const auto& entity : Entities(L"L"))
        ids.push_back(std::string(entity->GetId().begin(), entity->GetId().end()));
    EXPECT_EQ(GetParam().entities, ids);
    EXPECT_TRUE(Has(loaded.second, GetParam().logged)) << loaded.second;
}

// Damage costs as little as possible. A bad list loses its contents and a bad element only itself;
// a bad field falls back to its default, so numeric "flags" given as text leave "a" in place. A
// non-text "type" is the exception and loses the entity, as its class cannot be chosen. Indexes
// count file positions, skipped elements included: "entity 1 of 3" is the missing one between a
// and b. Integers are reported as kind 5 and texts as kind 13. Only entity ids are compared, so
// the vertex cases show that the owner survives.
INSTANTIATE_TEST_SUITE_P(
    Records, LayoutDataDamage,
    ::testing::Values(
        DamageCase{"LayoutsIsANumber", LayoutDatabaseBuilder().RootField("layouts", 3), {},
                   "root 0: \"layouts\" holds a field of kind 5, not an array"},
        DamageCase{"EntitiesIsAText",
                   LayoutDatabaseBuilder().LayoutRecord({{"layoutId", "L"}, {"entities", "none"}}, true), {},
                   "layout 0: \"entities\" holds a field of kind 13, not an array"},
        DamageCase{"LayoutElementIsNoRecord",
                   LayoutDatabaseBuilder().MissingLayout().Layout("L").Entity("FILLRECT", "a"), {"a"},
                   "layout 0 of 2 is not a record; skipped"},
        DamageCase{"EntityElementIsNoRecord",
                   LayoutDatabaseBuilder().Layout("L").Entity("FILLRECT", "a").MissingEntity().Entity("FILLRECT", "b"),
                   {"a", "b"}, "layout \"L\": entity 1 of 3 is not a record; skipped"},
        DamageCase{"TypeIsANumber",
                   LayoutDatabaseBuilder().Layout("L").Entity("FILLRECT", "a").EntityRecord({{"type", 7}, {"entityName", "b"}}),
                   {"a"}, "entity 1: \"type\" holds a field of kind 5, not a text"},
        DamageCase{"FlagsIsAText", LayoutDatabaseBuilder().Layout("L").Entity("FILLRECT", "a", {{"flags", "3"}}), {"a"},
                   "entity 0: \"flags\" holds a field of kind 13, not a number; read as its default"},
        DamageCase{"NameIsANumber",
                   LayoutDatabaseBuilder().Layout("L").Entity("FILLRECT", "", {{"entityName", 12}}), {""},
                   "\"entityName\" holds a field of kind 5, not a text"},
        DamageCase{"VertexIsNaN",
                   LayoutDatabaseBuilder().Layout("L").Entity("FILLRECT", "a").VertexRecord(
                       {{"x", std::numeric_limits<float>::quiet_NaN()}}),
                   {"a"}, "layout \"L\" entity 0: vertex 0: \"x\" is nan; read as 0"},
        DamageCase{"VertexElementIsNoRecord",
                   LayoutDatabaseBuilder().Layout("L").Entity("FILLRECT", "a").MissingVertex().Vertex(1, 2), {"a"},
                   "entity 0: vertex 0 of 2 is not a record; skipped"},
        DamageCase{"ColourIdIsANumber",
                   LayoutDatabaseBuilder().ColourRecord({{"colorId", 5}, {"argb", 1}}).Layout("L"), {},
                   "colour 0: \"colorId\" holds a field of kind 5, not a text"}),
    CaseName());

TEST_F(LayoutDataTest, DamageIsToldOnlyOnTheLayoutChannel)
{
    // An unknown type word is known to be logged when the channel is on, as shown further up, so
    // silence here can only come from the channel being off.
    const std::string file = LayoutDatabaseBuilder().Layout("L").Entity("SPRITE", "a").Build();
    AddFile(file);
    // With the channel off (its default), nothing reaches standard error.
    const std::string log = qx::testsupport::CapturedStderr([&] { EXPECT_TRUE(m_Data.Load(kPath, kFonts)); });
    EXPECT_EQ("", log);
}

TEST_F(LayoutDataTest, AGoodFileLogsNothing)
{
    // Includes things that are valid but could be mistaken for damage: a sub-layout whose target
    // comes later in the file, and a layout M without any entities. Neither may produce a line.
    const auto loaded = Load(LayoutDatabaseBuilder()
                                 .Colour("C", 0xFF000000u)
                                 .Layout("L")
                                 .Entity("IMAGE", "i", {{"image", "x"}, {"colorId", "C"}, {"width", 2.0f}})
                                 .Vertex(0, 0)
                                 .Entity("SUBLAYOUT", "s", {{"layout", "M"}})
                                 .Layout("M")
                                 .Build());
    EXPECT_TRUE(loaded.first);
    EXPECT_EQ("", loaded.second);
}

// ---- sub-layout cycles ---------------------------------------------------------

TEST_F(LayoutDataTest, ALayoutThatContainsItselfIsCutAtLoad)
{
    // The smallest possible cycle. The sub-layout also carries flags and two vertices, so that the
    // checks below can show that only its reference is lost.
    const auto loaded = Load(LayoutDatabaseBuilder()
                                 .Layout("LOOP")
                                 .Entity("FILLRECT", "face")
                                 .Entity("SUBLAYOUT", "self", {{"layout", "LOOP"}, {"flags", 2}})
                                 .Vertex(1, 2)
                                 .Vertex(3, 4)
                                 .Build());
    ASSERT_TRUE(loaded.first);
    EXPECT_TRUE(Has(loaded.second,
                    "layout \"LOOP\": sub-layout \"self\" leads back to layout \"LOOP\", which contains it; the "
                    "reference is dropped"))
        << loaded.second;
    // LOOP itself is still stored and usable after the cut; a cycle does not make the load fail.
    const boost::shared_ptr<Layout> loop = m_Data.GetLayout(L"LOOP");
    const auto self = loop->GetSubLayout(L"self");
    ASSERT_TRUE(self) << "the entity keeps its place and name";
    EXPECT_FALSE(self->referencedLayout());
    EXPECT_EQ(2, self->flags);
    ASSERT_EQ(2u, self->GetVertices().size());
    EXPECT_EQ(3.0f, self->GetVertices()[1].x);
    // Searching and copying end, without the run-time guard having to step in.
    const std::string log = qx::testsupport::CapturedStderr([&] {
        // Needed for the empty-log check to mean anything, since with the channel off the guard
        // could step in unseen.
        const layouttest::LayoutChannelOn channel;
        // A name that does not exist forces the search through all entities, sub-layout included,
        // instead of stopping at an early match.
        EXPECT_FALSE(loop->GetEntity(L"absent"));
        EXPECT_TRUE(loop->Duplicate());
    });
    EXPECT_EQ("", log);
}

TEST_F(LayoutDataTest, ALongerCycleIsCutAtTheEdgeThatClosesIt)
{
    // A -> B -> C -> A, and D -> B from outside the cycle.
    const auto loaded = Load(LayoutDatabaseBuilder()
                                 .Layout("A")
                                 .Entity("SUBLAYOUT", "toB", {{"layout", "B"}})
                                 .Layout("B")
                                 .Entity("SUBLAYOUT", "toC", {{"layout", "C"}})
                                 .Layout("C")
                                 .Entity("SUBLAYOUT", "toA", {{"layout", "A"}})
                                 .Layout("D")
                                 .Entity("SUBLAYOUT", "toB", {{"layout", "B"}})
                                 .Build());
    ASSERT_TRUE(loaded.first);
    // The reference that leads back to a layout still on the current path is the one dropped.
    // Starting at A the path is A, B, C, and C's "toA" returns to A. Starting at B, the closing
    // reference would be A's "toB", so the expected line depends on A being visited first.
    EXPECT_TRUE(Has(loaded.second, "layout \"C\": sub-layout \"toA\" leads back to layout \"A\"")) << loaded.second;
    EXPECT_EQ(m_Data.GetLayout(L"B"), m_Data.GetLayout(L"A")->GetSubLayout(L"toB")->referencedLayout());
    EXPECT_EQ(m_Data.GetLayout(L"C"), m_Data.GetLayout(L"B")->GetSubLayout(L"toC")->referencedLayout());
    EXPECT_FALSE(m_Data.GetLayout(L"C")->GetSubLayout(L"toA")->referencedLayout());
    // D only leads into the cycle and is not part of it, so its reference must survive.
    EXPECT_EQ(m_Data.GetLayout(L"B"), m_Data.GetLayout(L"D")->GetSubLayout(L"toB")->referencedLayout());
}

TEST_F(LayoutDataTest, SharedSubLayoutsThatMakeNoCycleStay)
{
    // A uses B and C, B uses C: C is reached twice, but never from itself.
    const auto loaded = Load(LayoutDatabaseBuilder()
                                 .Layout("A")
                                 .Entity("SUBLAYOUT", "b", {{"layout", "B"}})
                                 .Entity("SUBLAYOUT", "c", {{"layout", "C"}})
                                 .Layout("B")
                                 .Entity("SUBLAYOUT", "c", {{"layout", "C"}})
                                 .Layout("C")
                                 .Entity("FILLRECT", "leaf")
                                 .Build());
    ASSERT_TRUE(loaded.first);
    // Separates "seen before" from "contains itself". A check that cut at any layout already
    // visited would drop one of the two references to C and log it.
    EXPECT_EQ("", loaded.second);
    const boost::shared_ptr<Layout> c = m_Data.GetLayout(L"C");
    EXPECT_EQ(c, m_Data.GetLayout(L"A")->GetSubLayout(L"c")->referencedLayout());
    EXPECT_EQ(c, m_Data.GetLayout(L"B")->GetSubLayout(L"c")->referencedLayout());
}

TEST_F(LayoutDataTest, ACycleAtTheEndOfALongChainIsCut)
{
    LayoutDatabaseBuilder file;
    // Gives 301 layouts, L0 to L300, each referring to the next and the last one back to L0. A
    // cycle search that gave up at a smaller depth would miss the closing reference.
    const int kDepth = 300;
    for (int i = 0; i < kDepth; ++i)
        file.Layout("L" + std::to_string(i)).Entity("SUBLAYOUT", "next", {{"layout", "L" + std::to_string(i + 1)}});
    file.Layout("L" + std::to_string(kDepth)).Entity("SUBLAYOUT", "back", {{"layout", "L0"}});
    const auto loaded = Load(file.Build());
    ASSERT_TRUE(loaded.first);
    // The log is shortened in the failure message only; the search itself runs over all of it.
    EXPECT_TRUE(Has(loaded.second, "sub-layout \"back\" leads back to layout \"L0\"")) << loaded.second.substr(0, 400);
    EXPECT_FALSE(m_Data.GetLayout(L"L300")->GetSubLayout(L"back")->referencedLayout());
}

// ---- font styles ---------------------------------------------------------------

TEST_F(LayoutDataTest, FontStylesComeFromTheFileAndAreReplacedByTheNextLoad)
{
    ASSERT_TRUE(Load(LayoutDatabaseBuilder()
                         .FontStyle({{"descriptionId", "TITLE"}, {"argb", 0xFF00FF00u}, {"caseTransform", "UPPERCASE"}})
                         .Build())
                    .first);
    // Refers to an entry in the store, so it is not used again after the next load, which replaces
    // the styles.
    const qx::layout::FontDescription& title = m_Data.GetFontDescription(L"TITLE");
    EXPECT_EQ(Color::GREEN, title.color);
    EXPECT_EQ(qx::layout::UPPERCASE, title.caseTransform);
    // Equal addresses show that the style is stored and not built anew for each call, which is why
    // callers may hold on to the reference between loads.
    EXPECT_EQ(&title, &m_Data.GetFontDescription(L"TITLE")) << "the same entry every time";

    ASSERT_TRUE(Load(LayoutDatabaseBuilder().FontStyle({{"descriptionId", "BODY"}, {"argb", 0xFF0000FFu}}).Build()).first);
    EXPECT_EQ(Color::BLUE, m_Data.GetFontDescription(L"BODY").color);
    // Unlike colours, styles do not carry over from one load to the next. Unlike GetLayout, an
    // unknown id does not give null but a usable style: white, no case transform and no font.
    const qx::layout::FontDescription& gone = m_Data.GetFontDescription(L"TITLE");
    EXPECT_EQ(Color::WHITE, gone.color) << "a style of the first load is gone; the id gets a default style";
    EXPECT_EQ(qx::layout::NONE, gone.caseTransform);
    EXPECT_FALSE(gone.font);
}

TEST_F(LayoutDataTest, AFailedLoadKeepsTheFontStyles)
{
    ASSERT_TRUE(Load(LayoutDatabaseBuilder().FontStyle({{"descriptionId", "TITLE"}, {"argb", 0xFF00FF00u}}).Build()).first);
    // Kept as an address, so that the check after the failed load can tell an entry left in place
    // from one rebuilt with the same values.
    const qx::layout::FontDescription* before = &m_Data.GetFontDescription(L"TITLE");
    EXPECT_FALSE(Load("not a database").first);
    EXPECT_EQ(before, &m_Data.GetFontDescription(L"TITLE"));
    EXPECT_EQ(Color::GREEN, before->color);
}

// ---- case words ----------------------------------------------------------------

struct CaseWordCase {
    const wchar_t* word;
    qx::layout::CaseTransform expected;
};

// GetCaseTransformFromString is static and works on the text alone, so neither the fixture nor a
// load is needed.
TEST(LayoutDataCaseWords, AreFoundAnywhereInTheValueInOrderOfPrecedence)
{
    // As with alignment, the word may stand anywhere, and precedence beats position:
    // "LOWERCASE|UPPERCASE" gives UPPERCASE, and "MIXEDCASE LOWERCASE" gives LOWERCASE. The whole
    // word is needed in capitals, so "UPPER" and "uppercase" both give NONE, as does an empty
    // text.
    const CaseWordCase cases[] = {{L"UPPERCASE", qx::layout::UPPERCASE},
                                  {L"LOWERCASE", qx::layout::LOWERCASE},
                                  {L"MIXEDCASE", qx::layout::MIXEDCASE},
                                  {L"NONE", qx::layout::NONE},
                                  {L"", qx::layout::NONE},
                                  {L"uppercase", qx::layout::NONE},
                                  {L"CASE_UPPERCASE_X", qx::layout::UPPERCASE},
                                  {L"LOWERCASE|UPPERCASE", qx::layout::UPPERCASE},
                                  {L"MIXEDCASE LOWERCASE", qx::layout::LOWERCASE},
                                  {L"UPPER", qx::layout::NONE}};
    // A plain loop in one test, so the word is added to the message; otherwise a failure would not
    // say which row it came from.
    for (const CaseWordCase& c : cases)
        EXPECT_EQ(c.expected, LayoutData::GetCaseTransformFromString(c.word)) << String(c.word);
}

// ---- the one instance ------------------------------------------------------------

TEST(LayoutDataInstance, IsOneObjectThatStartsEmpty)
{
    LayoutData* data = LayoutData::GetInstance();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(data, LayoutData::GetInstance());
    // Holds because the tests above load into LayoutData objects of their own. A test in the same
    // process that loaded UI_GREEN through GetInstance first would change the result.
    EXPECT_EQ(Color::WHITE, data->GetColorByID(L"UI_GREEN"));
}

}  // namespace
