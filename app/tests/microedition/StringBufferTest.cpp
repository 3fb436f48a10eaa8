/*
 * Checks how text is gathered in a buffer, how strings serve as keys of sets and maps, and how
 * they convert to and from wide strings. The strings are reference-counted objects, and the buffer
 * is fed held ones, fresh raw ones and C strings alike. Each test builds its own objects, so the
 * tests share no state and can run in any order.
 */
#include "microedition/StringBuffer.h"

#include <gtest/gtest.h>

#include <set>

#include "microedition/CppObjCInterop.h"
#include "microedition/StringRefLessThan.h"

namespace {

using midp::SafeReferenceCountedPointer;
using midp::String;

TEST(StringBufferTest, AppendsEveryFormAndMakesNewStrings)
{
    midp::StringBuffer buffer;
    const auto empty = buffer.ToString();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->HasText());  // never none
    EXPECT_EQ(0, empty->Length());

    const SafeReferenceCountedPointer<String> held(new String("a"));
    buffer.Append(held);
    buffer.Append(new String("b"));  // consumed
    buffer.Append("c");
    // A null C string, a string without text and a null reference each add nothing: the result is
    // still "abc".
    buffer.Append(static_cast<const char*>(nullptr));
    buffer.Append(SafeReferenceCountedPointer<String>(new String()));
    buffer.Append(SafeReferenceCountedPointer<String>());
    const auto first = buffer.ToString();
    EXPECT_TRUE(first->Equals("abc"));
    buffer.Append(String::FromUTF8("\xC3\xA9"));
    // The string made earlier keeps its text.
    EXPECT_TRUE(first->Equals("abc"));
    EXPECT_EQ("abc\xC3\xA9", buffer.ToString()->ToUTF8());
    EXPECT_TRUE(held->Equals("a"));
}

// Both buffers are empty, so their contents match, and still they are unequal.
TEST(StringBufferTest, KeepsIdentityEquality)
{
    midp::StringBuffer a;
    midp::StringBuffer b;
    EXPECT_TRUE(a.Equals(&a));
    EXPECT_FALSE(a.Equals(&b));
}

TEST(StringRefLessThanTest, EqualTextsAreEquivalentAndDistinctOnesNever)
{
    std::set<SafeReferenceCountedPointer<String>, midp::StringRefLessThan> keys;
    const char* texts[] = {"id", "name", "id", "Id", "", "a", "ab"};
    for (const char* t : texts)
        keys.insert(SafeReferenceCountedPointer<String>(new String(t)));
    // Seven texts leave six keys: the second "id" is dropped, while "Id" counts separately because
    // case matters.
    EXPECT_EQ(6u, keys.size());
    // A string without text is the empty one.
    EXPECT_EQ(1u, keys.count(SafeReferenceCountedPointer<String>(new String())));
    EXPECT_EQ(1u, keys.count(SafeReferenceCountedPointer<String>(new String("Id"))));

    midp::StringMap map;
    map[SafeReferenceCountedPointer<String>(new String("id"))] = String::ValueOf(7);
    // The lookup uses a new object, so it succeeds by text and not by address.
    const auto found = map.find(SafeReferenceCountedPointer<String>(new String("id")));
    ASSERT_NE(map.end(), found);
    EXPECT_TRUE(found->second->Equals("7"));
}

TEST(CppObjCInteropTest, WideStringsRoundTripThroughSurrogatePairs)
{
    const qx::String texts[] = {L"", L"plain", L"caf\u00E9", L"\U0001D11E clef"};
    for (const qx::String& text : texts) {
        const auto midp = midp::CppObjCInterop::StringToMIDP(text);
        ASSERT_TRUE(midp);
        EXPECT_EQ(text, midp::CppObjCInterop::StringFromMIDP(midp));
    }
    // The clef symbol takes two UTF-16 units and " clef" five more, which makes seven.
    EXPECT_EQ(7, midp::CppObjCInterop::StringToMIDP(L"\U0001D11E clef")->Length());
    EXPECT_EQ(qx::String(), midp::CppObjCInterop::StringFromMIDP(SafeReferenceCountedPointer<String>()));
}

}  // namespace
