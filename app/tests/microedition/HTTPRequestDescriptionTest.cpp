/*
 * Checks the text a request is assembled from: the query string, the full URL and the header
 * lines. Pairs added to an HTTPQueryBuilder are encoded and joined in order, and SetQuery hands
 * the result to the description, which appends it to the base URL. The tests compare the finished
 * strings and send nothing.
 */
#include "microedition/HTTPRequestDescription.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "microedition/HTTPQueryBuilder.h"

namespace {

using midp::SafeReferenceCountedPointer;
using midp::String;

SafeReferenceCountedPointer<String> Words(const std::string& text)
{
    return String::FromUTF8(text);
}

TEST(HTTPQueryBuilderTest, EncodesPairsInTheOrderAdded)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*fill)(midp::HTTPQueryBuilder&);
        const char* query;
    };
    const Case cases[] = {
        {"none", [](midp::HTTPQueryBuilder&) {}, ""},
        {"encoded both sides",
         [](midp::HTTPQueryBuilder& b) {
             b.AddValue(Words("name"), Words("a b"));
             b.AddValue(Words("x"), Words("1&2"));
         },
         "name=a%20b&x=1%262"},
        {"integers",
         [](midp::HTTPQueryBuilder& b) {
             b.AddValue(Words("i"), -7);
             // Does not fit in 32 bits, so it would come out altered if the value were narrowed on
             // its way.
             b.AddValue(Words("l"), 9000000000ll);
         },
         "i=-7&l=9000000000"},
        {"a key twice, unsorted",
         [](midp::HTTPQueryBuilder& b) {
             b.AddValue(Words("z"), Words("1"));
             b.AddValue(Words("a"), Words(""));
             b.AddValue(Words("z"), Words("2"));
         },
         "z=1&a=&z=2"},
        {"keys encoded too",
         [](midp::HTTPQueryBuilder& b) { b.AddValue(Words("k=\xC3\xA9"), Words("v")); },
         "k%3D%C3%A9=v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        midp::HTTPQueryBuilder builder;
        c.fill(builder);
        const auto query = builder.ToString();
        ASSERT_TRUE(query);
        // Holds for the builder without pairs too, so HasText does not tell whether a query is
        // empty.
        EXPECT_TRUE(query->HasText());
        EXPECT_EQ(std::string(c.query), query->ToUTF8());
    }
}

// Tells apart no query, an empty one and a filled one: "p", "p?" and "p?name=...". The description
// is reused, so the last step also shows that SetQuery replaces the earlier query instead of
// adding to it.
TEST(HTTPRequestDescriptionTest, FullURLCarriesTheQueryOnceStored)
{
    midp::HTTPRequestDescription description;
    EXPECT_FALSE(description.GetFullURL());  // no base URL
    description.SetBaseURL(Words("https://host/p"));
    EXPECT_EQ("https://host/p", description.GetFullURL()->ToUTF8());

    midp::HTTPQueryBuilder none;
    description.SetQuery(none);
    EXPECT_EQ("https://host/p?", description.GetFullURL()->ToUTF8());

    midp::HTTPQueryBuilder two;
    two.AddValue(Words("name"), Words("a b"));
    two.AddValue(Words("x"), Words("1&2"));
    description.SetQuery(two);
    EXPECT_EQ("https://host/p?name=a%20b&x=1%262", description.GetFullURL()->ToUTF8());

    EXPECT_EQ(midp::HTTPRequestDescription::GET, description.GetMethod());
    EXPECT_FALSE(description.GetRequestBody());
}

// An empty value keeps the colon and the space after it. Valid positions run from 0 to the count
// less one, so with two headers both 2 and -1 throw.
TEST(HTTPHeaderCollectionTest, LinesAreNameColonValueAndGetIsChecked)
{
    midp::HTTPHeaderCollection headers;
    headers.Add(Words("X-CORVID-ID"), Words("client 7"));
    headers.Add(Words("Empty"), Words(""));
    ASSERT_EQ(2, headers.GetCount());
    EXPECT_EQ("X-CORVID-ID: client 7", headers.get(0)->ToUTF8());
    EXPECT_EQ("Empty: ", headers.get(1)->ToUTF8());
    EXPECT_THROW(headers.get(2), std::out_of_range);
    EXPECT_THROW(headers.get(-1), std::out_of_range);
}

}  // namespace
