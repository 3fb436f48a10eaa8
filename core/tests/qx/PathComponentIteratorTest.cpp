/*
 * Checks how a path is split into components, one Next call at a time: a single leading or
 * trailing slash adds nothing, while an empty component between slashes is kept.
 */
#include "qx/PathComponentIterator.h"

#include <gtest/gtest.h>

namespace {

// Components joined with "|" so that empty ones show.
qx::String Walk(const qx::String& path)
{
    qx::PathComponentIterator it(path);
    qx::String seen;
    // A flag is needed because seen is still empty after an empty first component: "//a" must give
    // "|a".
    bool first = true;
    while (it.HasNext()) {
        if (!first)
            seen += L'|';
        seen += it.Next();
        first = false;
    }
    return seen;
}

TEST(PathComponentIterator, WalksComponentsKeepingInnerEmptyOnes)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* components;
    };
    const Case cases[] = {
        {L"/a/b", L"a|b"}, {L"a//b", L"a||b"}, {L"//a", L"|a"}, {L"a/", L"a"},
        {L"", L""},        {L"/", L""},        {L"abc", L"abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qx::String(c.components), Walk(c.path)) << qx::String(c.path);
}

TEST(PathComponentIterator, NextPastTheEndIsEmpty)
{
    qx::PathComponentIterator it(L"/a");
    EXPECT_EQ(qx::String(L"a"), it.Next());
    EXPECT_FALSE(it.HasNext());
    EXPECT_EQ(qx::String(), it.Next());
}

}  // namespace
