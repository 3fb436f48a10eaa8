// The comparison service's answers as its queries read them: the body's
// bytes become the text (a character a byte, to the first zero byte), which
// is checked and parsed as JSON; the same bytes are read again as UTF-8, so
// that characters beyond one byte reach the reader too. Whatever the bytes
// say: the check and the parse agree, the tree is an object or array no
// deeper than the reader's cap, every count and lookup agrees with the
// entries, strings hold no surrogate, and the tree written out again reads
// back to the same tree.
//
// The input is one answer body.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/FuzzTarget.h"
#include "microedition/JsonReader.h"
#include "qx/QXString.h"
#include "support/OnlineAnswers.h"

namespace {

using midp::JsonDocument;
using midp::JsonKind;
using midp::JsonNode;
using midp::JsonReader;
using midp::SafeReferenceCountedPointer;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "jsondocument: %s\n", what);
    std::abort();
}

void AppendQuoted(qx::String& out, const qx::String& text)
{
    out.push_back(L'"');
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out.push_back(L'\\');
            out.push_back(c);
        } else if (static_cast<uint32_t>(c) < 0x20) {
            wchar_t escape[8];
            std::swprintf(escape, 8, L"\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out.push_back(c);
        }
    }
    out.push_back(L'"');
}

// Checks one node and everything below it, without recursion; writes the
// tree out as JSON text on the way. Returns the nodes seen.
size_t CheckTree(const JsonNode& root, qx::String& written)
{
    struct Step {
        const JsonNode* node;
        uint32_t next;  // the next entry to visit
        size_t depth;
    };
    std::vector<Step> stack;
    stack.push_back({&root, 0, 1});
    written += root.GetKind() == JsonKind::Object ? L"{" : L"[";
    size_t seen = 1;
    while (!stack.empty()) {
        Step& top = stack.back();
        const JsonNode& node = *top.node;
        if (top.next == node.GetSize()) {
            Require(node.GetElement(node.GetSize()) == nullptr, "an entry past the size");
            written += node.GetKind() == JsonKind::Object ? L"}" : L"]";
            stack.pop_back();
            continue;
        }
        const uint32_t position = top.next++;
        const JsonNode* entry = node.GetElement(position);
        Require(entry != nullptr, "an entry below the size is missing");
        if (position > 0)
            written += L",";
        if (node.GetKind() == JsonKind::Object) {
            const JsonNode* first = node.GetMember(entry->GetName());
            Require(first != nullptr, "a member is not found by its name");
            for (uint32_t i = 0; i < node.GetSize(); ++i) {
                if (node.GetElement(i)->GetName() == entry->GetName()) {
                    Require(node.GetElement(i) == first, "a lookup by name misses the first member of the name");
                    break;
                }
            }
            AppendQuoted(written, entry->GetName());
            written += L":";
        } else {
            Require(entry->GetName().empty(), "an array's element has a name");
            Require(node.GetMember(entry->GetName()) == nullptr, "an array has a member");
        }
        ++seen;
        switch (entry->GetKind()) {
        case JsonKind::Object:
        case JsonKind::Array:
            Require(top.depth + 1 <= JsonReader::kMaxDepth, "containers nested past the cap");
            Require(entry->GetText().empty(), "a container has a text");
            written += entry->GetKind() == JsonKind::Object ? L"{" : L"[";
            stack.push_back({entry, 0, top.depth + 1});
            break;
        case JsonKind::String:
            for (wchar_t c : entry->GetText()) {
                const uint32_t u = static_cast<uint32_t>(c);
                Require(u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF), "a string holds a surrogate or no character");
            }
            AppendQuoted(written, entry->GetText());
            break;
        case JsonKind::Number:
            Require(!entry->GetText().empty(), "a number without its literal");
            Require(entry->GetSize() == 0, "a number has entries");
            written += entry->GetText();
            break;
        case JsonKind::Boolean:
            Require(entry->GetText() == (entry->GetBoolean() ? L"true" : L"false"), "a boolean's text is not its value");
            written += entry->GetText();
            break;
        case JsonKind::Null:
            Require(entry->GetText() == L"null", "null's text is not \"null\"");
            written += entry->GetText();
            break;
        }
    }
    return seen;
}

// Two trees alike: kinds, names, texts, numbers, in order.
bool SameTree(const JsonNode& a, const JsonNode& b)
{
    std::vector<std::pair<const JsonNode*, const JsonNode*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const JsonNode* x = pending.back().first;
        const JsonNode* y = pending.back().second;
        pending.pop_back();
        if (x->GetKind() != y->GetKind() || x->GetName() != y->GetName() || x->GetText() != y->GetText() ||
            x->GetSize() != y->GetSize() || x->GetBoolean() != y->GetBoolean())
            return false;
        const float nx = x->GetNumber();
        const float ny = y->GetNumber();
        if (!(nx == ny || (nx != nx && ny != ny)))
            return false;
        for (uint32_t i = 0; i < x->GetSize(); ++i)
            pending.push_back({x->GetElement(i), y->GetElement(i)});
    }
    return true;
}

bool ReadText(const qx::String& text)
{
    const bool checked = JsonReader::Check(text);
    const SafeReferenceCountedPointer<JsonDocument> document = JsonReader::Parse(text);
    Require(checked == static_cast<bool>(document), "the check and the parse disagree");
    if (!document)
        return false;
    const JsonNode& root = document->GetRoot();
    Require(root.IsContainer(), "the root is no object or array");
    Require(root.GetName().empty(), "the root has a name");
    qx::String written;
    Require(CheckTree(root, written) == document->GetNodeCount(), "the tree does not reach every node");
    const SafeReferenceCountedPointer<JsonDocument> again = JsonReader::Parse(written);
    Require(static_cast<bool>(again), "the tree written out does not read");
    Require(SameTree(root, again->GetRoot()), "the tree written out reads to another tree");
    return true;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    const bool taken = ReadText(JsonReader::TextFromBytes(data, size));
    ReadText(qx::StringFromUTF8(data, static_cast<int32_t>(size)));
    return taken;
}

qx::fuzz::Seeds JsonSeeds()
{
    qx::fuzz::Seeds seeds;
    // The replay reads every truncation of every seed: the samples are
    // kept small (a few rows each).
    seeds.push_back(qx::fuzz::ToSeed(support::OnlineAnswers::TimeboardJson(3)));
    seeds.push_back(qx::fuzz::ToSeed(support::OnlineAnswers::RecommendsJson(2, 1)));
    seeds.push_back(qx::fuzz::ToSeed(support::OnlineAnswers::FriendDataJson(5)));
    seeds.push_back(qx::fuzz::ToSeed(support::OnlineAnswers::StatusJson()));
    const char* texts[] = {
        "# a comment\n// another\n/* a block */ {\"a\":[1,-2.5e-3,1e40,true,false,null],\"a\":{}}",
        "[\"\\ud83d\\ude00\\ud800\\udc00x\\u0041\\\"\\\\\\/\\b\\f\\n\\r\\t\"]",
        "{\"bytes\":\"\xC3\xA9\"}",
    };
    for (const char* text : texts)
        seeds.push_back(qx::fuzz::ToSeed(text));
    seeds.push_back(qx::fuzz::ToSeed(std::string(JsonReader::kMaxDepth, '[') + std::string(JsonReader::kMaxDepth, ']')));
    return seeds;
}

}  // namespace

QX_FUZZ_TARGET("jsondocument", ReadInput, JsonSeeds);
