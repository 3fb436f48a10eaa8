/*
 * Checks the lookups on a parsed element tree, mostly against one small document that the fixture
 * parses anew for each test. Paths are followed step by step from the root; the results are
 * compared across the overloads that take a counted string, a C string, or an output variable for
 * text or numbers. Further tests cover child order, attributes and how long elements live. The
 * last test builds an element by hand, to check what happens when text is added after it was read.
 */
#include "microedition/XMLElement.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "microedition/XMLDocument.h"
#include "support/Captured.h"

namespace {

using midp::SafeReferenceCountedPointer;
using midp::String;
using midp::XMLDocument;
using midp::XMLElement;

// Measures with strlen, so the argument must not be null; tests that need a null string pass an
// empty pointer instead.
SafeReferenceCountedPointer<String> Text(const char* utf8)
{
    return String::FromUTF8(utf8, std::strlen(utf8));
}

std::string Shown(const SafeReferenceCountedPointer<String>& s)
{
    return s ? s->ToUTF8() : std::string("<none>");
}

// The lookups' fixture: repeated names (a path that only the second one
// could finish), nesting, attributes, an element without text and a
// namespaced name.
const char kLookupXml[] =
    "<user id=\"7\" Id=\"upper\" big=\"9223372036854775807\" neg=\"-12\" word=\"seven\" over=\"2147483648\">"
    "<name>Ann</name>"
    "<a><b id=\"first\">b1</b><b>b2</b></a>"
    "<a><c>only in the second a</c><b>b3</b></a>"
    "<empty/>"
    "<sessioninfo><sessionkey>KEY</sessionkey><personadetails><personaid>12345678901</personaid>"
    "<displayname>Racer</displayname></personadetails></sessioninfo>"
    "<p:item p:k=\"v\">ns</p:item>"
    "</user>";

class XMLElementTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests may use m_Root without
    // checking it.
    void SetUp() override
    {
        m_Document.reset(new XMLDocument(kLookupXml, std::strlen(kLookupXml)));
        ASSERT_TRUE(m_Document->IsValidXml());
        m_Root = m_Document->GetRootElement();
        ASSERT_TRUE(m_Root);
    }

    SafeReferenceCountedPointer<XMLDocument> m_Document;
    // A second reference into the tree beside the document's own; the lifetime test must drop
    // both.
    SafeReferenceCountedPointer<XMLElement> m_Root;
};

TEST_F(XMLElementTest, FindValueFollowsTheFirstChildOfEachName)
{
    struct Case {
        const char* path;
        const char* value;  // null: none
    };
    // A path takes the first child of each name and does not go back. For "a/c" it enters the
    // first a, finds only b elements and gives none, although the second a has a c. An empty last
    // step, as in "a/", means the text of the element reached; an empty step at the start or in
    // the middle names no child, so the lookup fails.
    const Case cases[] = {
        {"name", "Ann"},
        {"@id", "7"},
        {"@Id", "upper"},
        {"missing", nullptr},
        {"a/b", "b1"},
        {"a/b/@id", "first"},
        {"a/", ""},                   // the first a has no text of its own
        {"a/c", nullptr},             // only the second a has a c: no backtracking
        {"a/b/b", nullptr},
        {"empty", ""},
        {"empty/", ""},
        {"empty/@id", nullptr},
        {"@", nullptr},
        {"a/@", nullptr},
        {"@missing", nullptr},
        {"Name", nullptr},            // case-sensitive
        {"sessioninfo/sessionkey", "KEY"},
        {"sessioninfo/personadetails/displayname", "Racer"},
        {"sessioninfo/personadetails/missing", nullptr},
        {"sessioninfo//sessionkey", nullptr},
        {"/name", nullptr},
        {"p:item", "ns"},
        {"p:item/@p:k", "v"},
        {"item", nullptr},            // the prefix is part of the name
    };
    for (const Case& c : cases) {
        const SafeReferenceCountedPointer<String> value = m_Root->FindValue(Text(c.path));
        EXPECT_EQ(Shown(value), c.value ? c.value : "<none>") << c.path;
        // Starts with a value so that a failed lookup must clear it: for a missing path the output
        // has to be null afterwards, not "stale".
        SafeReferenceCountedPointer<String> out = Text("stale");
        EXPECT_EQ(m_Root->FindValue(c.path, out), c.value != nullptr) << c.path;
        EXPECT_EQ(Shown(out), c.value ? c.value : "<none>") << c.path;
    }
    // An empty or absent path is the element's own text.
    EXPECT_EQ(Shown(m_Root->FindValue(SafeReferenceCountedPointer<String>())), "");
    EXPECT_EQ(Shown(m_Root->GetFirstChild("name")->FindValue(Text(""))), "Ann");
    SafeReferenceCountedPointer<String> own;
    // A null C-string path counts as the empty path and gives the element's own text.
    EXPECT_TRUE(m_Root->GetFirstChild("name")->FindValue(nullptr, own));
    EXPECT_EQ(Shown(own), "Ann");
}

TEST_F(XMLElementTest, TypedFindValueWritesOnlyWhatParses)
{
    struct Case {
        const char* path;
        bool found32;
        int value32;
        bool found64;
        long long value64;
    };
    // No attribute or text in the fixture has this value, so finding it afterwards proves that a
    // failed lookup left the output alone.
    const int untouched32 = -99;
    const long long untouched64 = -99;
    // "@over" is 2147483648, one more than a 32-bit int can hold: the int lookup refuses it rather
    // than wrapping, and the 64-bit one reads it. "empty" exists, but its text is no number, so it
    // fails like a missing path.
    const Case cases[] = {
        {"@id", true, 7, true, 7},
        {"@neg", true, -12, true, -12},
        {"@big", false, untouched32, true, LLONG_MAX},
        {"@over", false, untouched32, true, 2147483648LL},
        {"sessioninfo/personadetails/personaid", false, untouched32, true, 12345678901LL},
        {"@word", false, untouched32, false, untouched64},
        {"name", false, untouched32, false, untouched64},
        {"empty", false, untouched32, false, untouched64},
        {"missing", false, untouched32, false, untouched64},
        {"@missing", false, untouched32, false, untouched64},
    };
    for (const Case& c : cases) {
        // Set again for each row, since a number left by an earlier success would hide a write or
        // the lack of one.
        int out32 = untouched32;
        EXPECT_EQ(m_Root->FindValue(c.path, out32), c.found32) << c.path;
        EXPECT_EQ(out32, c.value32) << c.path;
        long long out64 = untouched64;
        EXPECT_EQ(m_Root->FindValue(c.path, out64), c.found64) << c.path;
        EXPECT_EQ(out64, c.value64) << c.path;
    }
}

TEST_F(XMLElementTest, FindChildAndFirstChildFollowNamesOnly)
{
    struct Case {
        const char* path;
        const char* text;  // the found element's text; null: none
    };
    const Case cases[] = {
        {"name", "Ann"},
        {"a/b", "b1"},
        {"a/c", nullptr},
        {"sessioninfo/personadetails/personaid", "12345678901"},
        {"a/", nullptr},  // an empty last step names no child
        {"", nullptr},
        {"@id", nullptr},
        {"missing/b", nullptr},
        {"p:item", "ns"},
    };
    for (const Case& c : cases) {
        const SafeReferenceCountedPointer<XMLElement> byText = m_Root->FindChild(Text(c.path));
        const SafeReferenceCountedPointer<XMLElement> byAscii = m_Root->FindChild(c.path);
        // Compares the pointers, not the contents: both overloads must reach the same element, or
        // both none.
        EXPECT_EQ(byText, byAscii) << c.path;
        EXPECT_EQ(byText ? Shown(byText->GetText()) : "<none>", c.text ? c.text : "<none>") << c.path;
    }
    // The cast chooses the C-string overload; the line below tests null through the other one.
    EXPECT_FALSE(m_Root->FindChild(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(m_Root->FindChild(SafeReferenceCountedPointer<String>()));

    // The first a of two, both by name and by position.
    const SafeReferenceCountedPointer<XMLElement> a = m_Root->GetFirstChild("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, m_Root->GetFirstChild(Text("a")));
    // The position counts all children whatever their name: name is 0, so the first a is 1.
    EXPECT_EQ(a, m_Root->GetChild(1));
    EXPECT_FALSE(m_Root->GetFirstChild("A"));
    EXPECT_FALSE(m_Root->GetFirstChild(static_cast<const char*>(nullptr)));
}

TEST_F(XMLElementTest, ChildrenKeepDocumentOrderAndOutOfRangeIsNone)
{
    // Both a elements are listed: equal names are kept as separate children, though a lookup by
    // name reaches only the first.
    const char* names[] = {"name", "a", "a", "empty", "sessioninfo", "p:item"};
    ASSERT_EQ(m_Root->GetChildCount(), 6u);
    ASSERT_EQ(m_Root->GetChildren().size(), 6u);
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(Shown(m_Root->GetChild(i)->GetName()), names[i]) << i;
    EXPECT_EQ(m_Root->GetChild(2)->GetChildCount(), 2u);
    EXPECT_EQ(m_Root->GetFirstChild("empty")->GetChildCount(), 0u);

    // Reading past the end gives null and a log line, captured here to be checked. Index 6 is the
    // first one outside, as six children have the indices 0 to 5.
    const std::string log = qx::testsupport::CapturedStderr([this] {
        EXPECT_FALSE(m_Root->GetChild(6));
        EXPECT_FALSE(m_Root->GetFirstChild("empty")->GetChild(0));
    });
    EXPECT_NE(log.find("index 6 of 6"), std::string::npos) << log;
}

TEST_F(XMLElementTest, AttributesAreExactAndComplete)
{
    EXPECT_TRUE(m_Root->HasAttribute("id"));
    EXPECT_FALSE(m_Root->HasAttribute("ID"));
    EXPECT_FALSE(m_Root->HasAttribute(""));
    EXPECT_FALSE(m_Root->HasAttribute(nullptr));
    EXPECT_EQ(Shown(m_Root->GetAttribute(Text("Id"))), "upper");
    EXPECT_FALSE(m_Root->GetAttribute(SafeReferenceCountedPointer<String>()));
    // id and Id count as two attributes; with big, neg, word and over that makes six.
    EXPECT_EQ(m_Root->GetAttributes().size(), 6u);
    // A byte above ASCII in a C-string name matches nothing.
    EXPECT_FALSE(m_Root->GetFirstChild("n\xC3\xA1me"));
}

TEST_F(XMLElementTest, ElementsOutliveTheirDocument)
{
    // The element is held by a reference of its own. After the root and the document are released,
    // the path must still pass through its children, so the whole subtree has to live on, not just
    // this node.
    const SafeReferenceCountedPointer<XMLElement> session = m_Root->GetFirstChild("sessioninfo");
    m_Root.reset();
    m_Document.reset();
    ASSERT_TRUE(session);
    EXPECT_EQ(Shown(session->FindValue(Text("personadetails/displayname"))), "Racer");
}

TEST(XMLElementBuildTest, TextAppendedAfterAReadIsNotLost)
{
    SafeReferenceCountedPointer<XMLElement> element(new XMLElement(Text("e"), midp::StringMap()));
    // This read comes first on purpose: a text is kept once it is made, so the appends that follow
    // must replace the kept one.
    EXPECT_EQ(Shown(element->GetText()), "");
    element->AppendText(Text("a"));
    EXPECT_EQ(Shown(element->GetText()), "a");
    element->AppendText(Text("b"));
    // Appending null changes nothing, and the text stays "ab".
    element->AppendText(SafeReferenceCountedPointer<String>());
    EXPECT_EQ(Shown(element->GetText()), "ab");
    // A null child or the element itself is refused: no cycle, no null entry.
    const std::string log = qx::testsupport::CapturedStderr([&element] {
        element->AddChild(SafeReferenceCountedPointer<XMLElement>());
        element->AddChild(element);
    });
    // References are counted, so an element that held itself would never be freed. Both calls must
    // leave the list of children empty.
    EXPECT_EQ(element->GetChildCount(), 0u);
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
}

}  // namespace
