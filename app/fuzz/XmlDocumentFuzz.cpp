// The account service's answers as its queries read them: the body's bytes
// become an XML document on libxml2's event interface. Whatever the bytes
// say: a document is valid exactly when it has a root, reading the same
// bytes again gives the same tree, nothing is nested deeper than the
// library's limit, and every child, count, name lookup, path and attribute
// lookup agrees with the tree (only the first child of a name is found).
//
// The input is one answer body.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/FuzzTarget.h"
#include "microedition/XMLDocument.h"
#include "support/OnlineAnswers.h"

namespace {

using midp::SafeReferenceCountedPointer;
using midp::String;
using midp::XMLDocument;
using midp::XMLElement;

// libxml2 refuses a start tag only when more than 256 elements are open
// already, so the deepest element it takes is the 257th.
constexpr size_t kLibraryDepthLimit = 257;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "xmldocument: %s\n", what);
    std::abort();
}

SafeReferenceCountedPointer<String> Units(const std::u16string& units)
{
    return SafeReferenceCountedPointer<String>(new String(units));
}

void CheckElement(const XMLElement& element)
{
    Require(element.GetName() && element.GetName()->Length() > 0, "an element without a name");
    Require(static_cast<bool>(element.GetText()), "an element's text is none");
    Require(element.FindValue(SafeReferenceCountedPointer<String>())->Equals(element.GetText().get()),
            "the empty path is not the element's text");
    for (const auto& attribute : element.GetAttributes()) {
        const SafeReferenceCountedPointer<String> value = element.GetAttribute(attribute.first);
        Require(value == attribute.second, "an attribute is not found by its name");
        const SafeReferenceCountedPointer<String> byPath = element.FindValue(Units(u"@" + attribute.first->GetText()));
        Require(byPath == attribute.second, "an attribute is not found by its path");
    }
    Require(!element.FindValue(Units(u"@")), "the path \"@\" finds something");
    const unsigned count = element.GetChildCount();
    Require(count == element.GetChildren().size(), "the count is not the children's");
    for (unsigned i = 0; i < count; ++i) {
        const SafeReferenceCountedPointer<XMLElement> child = element.GetChild(i);
        Require(child == element.GetChildren()[i], "a child by index is not the child");
        const SafeReferenceCountedPointer<XMLElement> first = element.GetFirstChild(child->GetName());
        Require(static_cast<bool>(first), "a child is not found by its name");
        for (unsigned j = 0; j <= i; ++j) {
            if (element.GetChildren()[j]->GetName()->Equals(child->GetName().get())) {
                Require(first == element.GetChildren()[j], "a name finds another than its first child");
                break;
            }
        }
        // A name holding "/" or starting with "@" is no path step; the
        // library's names never do.
        Require(element.FindChild(child->GetName()) == first, "a one-step path is not the first child");
        Require(element.FindValue(child->GetName()) == first->GetText(), "a one-step path is not its text");
        const SafeReferenceCountedPointer<String> slash = Units(child->GetName()->GetText() + u"/");
        Require(element.FindValue(slash) == first->GetText(), "'name/' is not the first child's text");
    }
}

// Walks the tree without recursion; returns its shape as text.
std::string CheckTree(const SafeReferenceCountedPointer<XMLElement>& root)
{
    std::string shape;
    std::vector<std::pair<const XMLElement*, size_t>> pending{{root.get(), 1}};
    while (!pending.empty()) {
        const XMLElement* element = pending.back().first;
        const size_t depth = pending.back().second;
        pending.pop_back();
        Require(depth <= kLibraryDepthLimit, "elements nested past the library's limit");
        CheckElement(*element);
        shape += element->GetName()->ToUTF8() + "(" + std::to_string(element->GetChildCount()) + "," +
                 element->GetText()->ToUTF8() + ")";
        for (const auto& attribute : element->GetAttributes())
            shape += attribute.first->ToUTF8() + "=" + attribute.second->ToUTF8() + ";";
        for (const auto& child : element->GetChildren())
            pending.push_back({child.get(), depth + 1});
    }
    return shape;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    const SafeReferenceCountedPointer<XMLDocument> document(new XMLDocument(data, size));
    Require(document->IsValidXml() == static_cast<bool>(document->GetRootElement()),
            "validity and the root disagree");
    if (!document->IsValidXml())
        return false;
    const std::string shape = CheckTree(document->GetRootElement());
    const SafeReferenceCountedPointer<XMLDocument> again(new XMLDocument(data, size));
    Require(again->IsValidXml() && CheckTree(again->GetRootElement()) == shape, "a second read differs");
    return true;
}

qx::fuzz::Seeds XmlSeeds()
{
    qx::fuzz::Seeds seeds;
    // The replay reads every truncation of every seed: the account answers
    // are small, the friend list is kept to three members.
    for (const support::OnlineAnswer& answer : support::OnlineAnswers::Xml()) {
        if (answer.name != "account.associationlists/getLists")
            seeds.push_back(qx::fuzz::ToSeed(answer.body));
    }
    seeds.push_back(qx::fuzz::ToSeed(support::OnlineAnswers::FriendListXml(3)));
    const char* texts[] = {
        "<s:a xmlns:s=\"urn:x\" b:c=\"1&amp;2&#38;\">x<s:b/>y<![CDATA[<z>&amp;]]><!-- c --><?pi d?></s:a>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v='\xE9'>\xE9&#x1F600;&lt;</a>",
        "<a><b id=\"1\">first</b><b id=\"2\"><c/></b></a>",
    };
    for (const char* text : texts)
        seeds.push_back(qx::fuzz::ToSeed(text));
    // The deepest document the library takes.
    std::string deep;
    for (size_t i = 0; i < kLibraryDepthLimit; ++i)
        deep += "<e>";
    for (size_t i = 0; i < kLibraryDepthLimit; ++i)
        deep += "</e>";
    seeds.push_back(qx::fuzz::ToSeed(deep));
    return seeds;
}

}  // namespace

QX_FUZZ_TARGET("xmldocument", ReadInput, XmlSeeds);
