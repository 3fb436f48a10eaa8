/*
 * Feeds literal XML bytes to the parser and checks two views of the same parse: the order of the
 * events, and the tree a document keeps. Accepted input must end with an end event and give a root
 * element; refused input must give one error event and no root. The refusal cases are one table
 * run as a parameterised test, each case going through both views while stderr is captured to
 * check the log line. The remaining tests pin the edges: external entities, nesting depth,
 * document size, truncation, and the decoding of text, attributes and encodings.
 */
#include "microedition/XMLDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/Captured.h"
#include "support/TempDir.h"

namespace {

using midp::SafeReferenceCountedPointer;
using midp::String;
using midp::XMLDocument;
using midp::XMLElement;
using midp::XMLParser;

// The size is passed beside the pointer, so a zero byte inside the input reaches the parser
// instead of ending it early.
SafeReferenceCountedPointer<XMLDocument> Read(const std::string& bytes)
{
    return SafeReferenceCountedPointer<XMLDocument>(new XMLDocument(bytes.data(), bytes.size()));
}

std::string Utf8(const SafeReferenceCountedPointer<String>& s)
{
    return s ? s->ToUTF8() : std::string("<none>");
}

// Every event a parse reports, in order, as text.
class EventRecorder : public XMLParser {
public:
    void OnDocumentStarted() override { events.push_back("start"); }
    void OnElementStarted(const SafeReferenceCountedPointer<String>& name, const AttributeMap& attributes) override
    {
        std::string line = "<" + name->ToUTF8();
        // Attributes come in the map's order, not the document's: the first test writes xmlns:s
        // before b:c and expects b:c first.
        for (const auto& attribute : attributes)
            line += " " + attribute.first->ToUTF8() + "=" + attribute.second->ToUTF8();
        events.push_back(line + ">");
    }
    void OnElementEnded(const SafeReferenceCountedPointer<String>& name) override
    {
        events.push_back("</" + name->ToUTF8() + ">");
    }
    // A run continues only while the last event is text. Any other event in between, such as an
    // element's start, makes the next piece a new entry, so text on two sides of a child stays
    // apart.
    void OnCharactersFound(const SafeReferenceCountedPointer<String>& text) override
    {
        // Pieces of one run are joined: the parser may split a run anywhere.
        if (!events.empty() && events.back().rfind("text:", 0) == 0)
            events.back() += text->ToUTF8();
        else
            events.push_back("text:" + text->ToUTF8());
    }
    void OnError() override { events.push_back("error"); }
    void OnDocumentEnded() override { events.push_back("end"); }

    std::vector<std::string> events;
};

// Parses with a fresh recorder, so no events carry over between calls. The result pointer is
// optional; the list is returned as a copy, since the recorder may go with its last reference at
// the end of this function.
std::vector<std::string> Events(const std::string& bytes, bool* result = nullptr)
{
    SafeReferenceCountedPointer<EventRecorder> recorder(new EventRecorder);
    const bool parsed = recorder->Parse(bytes.data(), bytes.size());
    if (result)
        *result = parsed;
    return recorder->events;
}

TEST(XMLParserTest, ReportsNamesAsWrittenAndEndsOnlyAWholeDocument)
{
    bool parsed = false;
    // The text entry is one run from three sources: "t", the decoded "&lt;", and the CDATA
    // section, whose "<c>&amp;" stays as written. That gives "t<<c>&amp;". The comment, the
    // processing instruction and the line break after the root leave no event.
    const std::vector<std::string> events =
        Events("<?xml version=\"1.0\"?>\n<s:a xmlns:s=\"urn:x\" b:c=\"1&amp;2\"><!-- note --><?pi x?>"
               "<s:b/>t&lt;<![CDATA[<c>&amp;]]></s:a>\n",
               &parsed);
    EXPECT_TRUE(parsed);
    const std::vector<std::string> expected = {
        "start", "<s:a b:c=1&2 xmlns:s=urn:x>", "<s:b>", "</s:b>", "text:t<<c>&amp;", "</s:a>", "end",
    };
    EXPECT_EQ(events, expected);
}

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores. The bytes are a std::string because one case holds a zero byte.
struct BadCase {
    const char* name;
    std::string bytes;
};

// GoogleTest finds this by argument lookup and prints the name for a failing parameter, not the
// raw input.
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class XMLDocumentRefusalTest : public ::testing::TestWithParam<BadCase> {};

// Each refusal: one error event with nothing after it, no end, an invalid
// document with no root, and a log line.
TEST_P(XMLDocumentRefusalTest, ReportsOneErrorAndLeavesNoRoot)
{
    const BadCase& c = GetParam();
    // Starts as true, the opposite of what is expected, so the check below fails if Parse's answer
    // never arrives here.
    bool parsed = true;
    std::vector<std::string> events;
    const std::string log = qx::testsupport::CapturedStderr([&] { events = Events(c.bytes, &parsed); });
    EXPECT_FALSE(parsed);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "error");
    EXPECT_EQ(std::count(events.begin(), events.end(), "error"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 0);
    // One line of ours, and nothing of the library's own (which may quote
    // the input).
    EXPECT_EQ(log.rfind("XML document refused", 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

    // The same bytes again, now through the document: the first pass showed the events only, this
    // one shows that no half-built tree stays reachable.
    const SafeReferenceCountedPointer<XMLDocument> document = Read(c.bytes);
    EXPECT_FALSE(document->IsValidXml());
    EXPECT_FALSE(document->GetRootElement());
}

// Builds elements inside each other, all named e: a depth of 2 gives "<e><e></e></e>". The result
// is well formed at each depth above zero, so only the depth can be the reason for a refusal.
std::string Nested(size_t depth)
{
    std::string s;
    for (size_t i = 0; i < depth; ++i)
        s += "<e>";
    for (size_t i = 0; i < depth; ++i)
        s += "</e>";
    return s;
}

// ZeroByteInside gives its length, 10, because a string made from the bare literal would stop
// after "<a>x". In MalformedUtf8, 0xC3 opens a two-byte sequence and 0x28 cannot continue it.
// DocumentTypeAlone is otherwise a good document: the declaration itself is enough for a refusal,
// whether or not an entity is used.
const BadCase kBadCases[] = {
    {"Empty", ""},
    {"OnlyDeclaration", "<?xml version=\"1.0\"?>"},
    {"OnlyWhiteSpace", " \n "},
    {"PlainText", "Service unavailable"},
    {"UnclosedRoot", "<a><b>x</b>"},
    {"StopsInsideATag", "<a><b>x</b><c att=\"1"},
    {"MismatchedEnd", "<a><b></c></a>"},
    {"ErrorAfterElements", "<a><b/><c/></a><d/>"},
    {"TwoRoots", "<a/><b/>"},
    {"TextAfterRoot", "<a/>tail"},
    {"UndeclaredEntity", "<a>&undeclared;</a>"},
    {"RepeatedAttribute", "<a x=\"1\" x=\"2\"/>"},
    {"UnquotedAttribute", "<a x=1/>"},
    {"BadCharacterReference", "<a>&#0;</a>"},
    {"ZeroByteInside", std::string("<a>x\0y</a>", 10)},
    {"MalformedUtf8", "<a>\xC3\x28</a>"},
    {"UndecodableDeclaredEncoding", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><a>\xFF\xFE</a>"},
    {"UnknownEncoding", "<?xml version=\"1.0\" encoding=\"NO-SUCH-CODE\"?><a/>"},
    {"DocumentTypeAlone", "<!DOCTYPE a><a/>"},
    {"DocumentTypeWithInternalEntity", "<!DOCTYPE a [<!ENTITY e \"text\">]><a>&e;</a>"},
    {"BillionLaughs",
     "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
     "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
     "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
     "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
     "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
     "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
     "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
     "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
     "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
     "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">]>"
     "<lolz>&lol9;</lolz>"},
    {"ExternalDocumentType", "<!DOCTYPE a SYSTEM \"http://127.0.0.1:9/a.dtd\"><a/>"},
    {"DocumentTypeNamingALocalFile", "<!DOCTYPE a SYSTEM \"file:///etc/hostname\"><a>&x;</a>"},
    {"EntityNamingALocalFile", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><a>&x;</a>"},
    {"TenThousandNested", Nested(10000)},
    {"NestedPastTheLibraryLimit", Nested(300)},
};

// Names each instance after its case instead of its index, so a failure or a test filter points at
// the row.
INSTANTIATE_TEST_SUITE_P(Inputs, XMLDocumentRefusalTest, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& param) { return std::string(param.param.name); });

// A document type naming a local file, as an entity in the text and as a
// parameter entity: the file is never read into any result or log line.
TEST(XMLDocumentTest, ExternalEntitiesNeverReadAFile)
{
    qx::testsupport::TempDir dir;
    const std::string path = dir.Path() + "/secret.txt";
    {
        // The inner scope closes the stream, so the text is on disk before the first parse could
        // try to read it.
        std::ofstream out(path);
        out << "SECRET-FILE-TEXT";
    }
    const std::string url = "file://" + path;
    // Four ways to reach the file: as the external subset, as an entity in the text, as a
    // parameter entity expanded inside the document type, and as an entity in an attribute value.
    const std::string inputs[] = {
        "<!DOCTYPE a SYSTEM \"" + url + "\"><a>&x;</a>",
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + url + "\">]><a>&x;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]><a/>",
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + url + "\">]><a b=\"&x;\"/>",
    };
    for (const std::string& input : inputs) {
        std::vector<std::string> events;
        const std::string log = qx::testsupport::CapturedStderr([&] { events = Events(input); });
        for (const std::string& event : events)
            EXPECT_EQ(event.find("SECRET"), std::string::npos) << input;
        EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
        EXPECT_NE(log.find("declares a document type"), std::string::npos) << log;
        // The start is reported and then the error, with no element between them: parsing stops at
        // the document type, before the root.
        EXPECT_EQ(events, std::vector<std::string>({"start", "error"})) << input;
    }
}

TEST(XMLDocumentTest, NestingUpToTheLibraryLimitIsRead)
{
    // 256 is the deepest nesting these tests accept; the refusal table holds the other side with
    // 300.
    const SafeReferenceCountedPointer<XMLDocument> document = Read(Nested(256));
    ASSERT_TRUE(document->IsValidXml());
    SafeReferenceCountedPointer<XMLElement> element = document->GetRootElement();
    int depth = 0;
    // Each step goes to the first child named e. The innermost element has none, so the pointer
    // becomes null and ends the loop with the count at 256.
    while (element) {
        ++depth;
        element = element->GetFirstChild("e");
    }
    EXPECT_EQ(depth, 256);
}

TEST(XMLDocumentTest, DocumentsAboveTheBodyCapAreRefusedUnread)
{
    // The tags take 7 bytes, 3 for "<a>" and 4 for "</a>", so the spaces fill the document to
    // exactly the cap, which is still accepted.
    std::string bytes = "<a>" + std::string(XMLParser::kMaxDocumentBytes - 7, ' ') + "</a>";
    ASSERT_EQ(bytes.size(), XMLParser::kMaxDocumentBytes);
    EXPECT_TRUE(Read(bytes)->IsValidXml());
    // Index 3 is just behind "<a>", so the document stays well formed and is one byte above the
    // cap. Its size is then the only reason to refuse it.
    bytes.insert(3, " ");
    const std::string log = qx::testsupport::CapturedStderr([&] {
        std::vector<std::string> events = Events(bytes);
        // Not even a start event: the size is checked before parsing begins.
        EXPECT_EQ(events, std::vector<std::string>({"error"}));
    });
    EXPECT_NE(log.find("more than"), std::string::npos) << log;
    EXPECT_FALSE(Read(bytes)->IsValidXml());
}

TEST(XMLDocumentTest, EveryTruncationIsInvalidWithNoRoot)
{
    const std::string bytes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><user id=\"7\"><name>Ann &amp; co</name>"
        "<![CDATA[x]]><list><item a='1'/></list></user>";
    ASSERT_TRUE(Read(bytes)->IsValidXml());
    // Runs from the empty input to one byte short of the whole. The text ends with the root's
    // closing ">", with nothing behind it, so each of these cuts leaves the root unclosed.
    for (size_t length = 0; length < bytes.size(); ++length) {
        const SafeReferenceCountedPointer<XMLDocument> document =
            SafeReferenceCountedPointer<XMLDocument>(new XMLDocument(bytes.data(), length));
        EXPECT_FALSE(document->IsValidXml()) << length;
        EXPECT_FALSE(document->GetRootElement()) << length;
    }
}

TEST(XMLDocumentTest, TextIsAllOfAnElementsOwnCharacterDataUntrimmed)
{
    const SafeReferenceCountedPointer<XMLDocument> document =
        Read("<r>x<c>inner</c>y<e/><blank>  two\n lines </blank><cd>a<![CDATA[<b> & ]]>z</cd>"
             "<ent>&lt;&#x41;&#66;&quot;&apos;&gt;</ent><u>\xC3\xA9\xF0\x9F\x98\x80</u></r>");
    ASSERT_TRUE(document->IsValidXml());
    const SafeReferenceCountedPointer<XMLElement>& root = document->GetRootElement();
    ASSERT_TRUE(root);
    struct Case {
        const char* path;
        const char* text;
    };
    // The empty path gives the root's own text: "x" before the child c and "y" after it join to
    // "xy", and the child's "inner" is left out. An element without text gives an empty string,
    // not a missing one.
    const Case cases[] = {
        {"", "xy"}, {"c", "inner"}, {"e", ""}, {"blank", "  two\n lines "}, {"cd", "a<b> & z"},
        {"ent", "<AB\"'>"}, {"u", "\xC3\xA9\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(root->FindValue(String::FromUTF8(c.path, std::strlen(c.path)))), c.text) << c.path;
    // U+1F600 is one surrogate pair: two units.
    EXPECT_EQ(root->FindValue(String::FromUTF8("u", 1))->Length(), 3);
    // The text is made once and then kept.
    EXPECT_EQ(root->GetText().get(), root->GetText().get());
}

TEST(XMLDocumentTest, AttributeValuesAreDecodedExactly)
{
    struct Case {
        const char* written;
        const char* value;
    };
    // References are decoded once and the result is not read again: "&amp;#38;" becomes "&#38;"
    // and stays so, though "&#38;" written directly becomes "&".
    const Case cases[] = {
        {"1&amp;2", "1&2"},
        {"&#38;&#x26;", "&&"},
        {"&amp;#38;", "&#38;"},
        {"&amp;amp;", "&amp;"},
        {"&lt;&gt;&quot;&apos;&#x41;", "<>\"'A"},
        {"a\tb\nc", "a b c"},  // attribute white space is normalised
        {"", ""},
        {"\xC3\xA9", "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        const SafeReferenceCountedPointer<XMLDocument> document = Read(std::string("<a v=\"") + c.written + "\"/>");
        ASSERT_TRUE(document->IsValidXml()) << c.written;
        EXPECT_EQ(Utf8(document->GetRootElement()->GetAttribute("v")), c.value) << c.written;
    }
}

TEST(XMLDocumentTest, DeclaredEncodingsAreDecoded)
{
    // 0xE9 is é in ISO-8859-1, and C3 A9 in UTF-8. Before "<" it would be malformed UTF-8, so the
    // document can only be read by following its declared encoding.
    const SafeReferenceCountedPointer<XMLDocument> latin = Read("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>");
    ASSERT_TRUE(latin->IsValidXml());
    EXPECT_EQ(Utf8(latin->GetRootElement()->GetText()), "\xC3\xA9");
}

}  // namespace
