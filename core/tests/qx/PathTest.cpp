/*
 * Checks the functions that join, split and rewrite paths held as wide strings; each test runs a
 * table of inputs and expected results. OneCase serves functions of one path, TwoCase the joining
 * of two. The functions differ at the edges: Filename finds nothing without a slash, while
 * Basename and Extension also work on a bare name.
 */
#include "qx/Path.h"

#include <gtest/gtest.h>

namespace {

using qx::Path;
using qx::String;

struct OneCase {
    const wchar_t* in;
    const wchar_t* out;
};

struct TwoCase {
    const wchar_t* a;
    const wchar_t* b;
    const wchar_t* out;
};

TEST(Path, JoinPutsExactlyOneSlashBetween)
{
    // The slash goes in even beside an empty side, so "" and "b" give "/b".
    const TwoCase cases[] = {
        {L"/a/", L"/b", L"/a/b"}, {L"/a", L"b", L"/a/b"}, {L"/a/", L"b", L"/a/b"}, {L"/a", L"/b", L"/a/b"},
        {L"", L"b", L"/b"},       {L"a", L"", L"a/"},     {L"", L"", L"/"},
    };
    for (const TwoCase& c : cases)
        EXPECT_EQ(String(c.out), Path::Join(c.a, c.b)) << "'" << String(c.a) << "' + '" << String(c.b) << "'";
}

TEST(Path, FilenameIsTheTextAfterTheLastSlash)
{
    const OneCase cases[] = {{L"/x/y.png", L"y.png"}, {L"y.png", L""}, {L"/x/", L""}, {L"", L""}, {L"/", L""}};
    for (const OneCase& c : cases)
        EXPECT_EQ(String(c.out), Path::Filename(c.in)) << String(c.in);
}

// Extensions belong to the last component only: a dot in a folder name is
// not one.
TEST(Path, BasenameAndExtensionLookOnlyAtTheLastComponent)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* base;
        const wchar_t* extension;
    };
    // The last dot splits the name and is dropped from both results: "/x/y.tar.gz" gives
    // "/x/y.tar" and "gz", and "/x/y." gives "/x/y" and an empty extension.
    const Case cases[] = {
        {L"/x/y.png", L"/x/y", L"png"},       {L"/x.d/y", L"/x.d/y", L""},
        {L"/x.d/y.sb", L"/x.d/y", L"sb"},     {L"y", L"y", L""},
        {L".y", L"", L"y"},                   {L"/x/y.tar.gz", L"/x/y.tar", L"gz"},
        {L"/x/y.", L"/x/y", L""},             {L"", L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String(c.base), Path::Basename(c.in)) << String(c.in);
        EXPECT_EQ(String(c.extension), Path::Extension(c.in)) << String(c.in);
    }
}

TEST(Path, ParentDropsTheLastComponent)
{
    // One trailing slash is ignored first, so "/a/b/" gives "/a" just as "/a/b" does. An absolute
    // path stops at "/", a relative one at the empty text.
    const OneCase cases[] = {
        {L"/a/b", L"/a"}, {L"/a", L"/"}, {L"/", L"/"},     {L"a", L""},   {L"a/b", L"a"},
        {L"/a/b/", L"/a"}, {L"/a/", L"/"}, {L"a/", L""},   {L"", L""},    {L"//", L"/"},
    };
    for (const OneCase& c : cases)
        EXPECT_EQ(String(c.out), Path::Parent(c.in)) << String(c.in);
}

TEST(Path, NormalizeResolvesDotsAndNeverClimbsAboveTheRoot)
{
    // A relative path gains a leading slash if components remain: "a/b" becomes "/a/b", but ".."
    // gives the empty text. One trailing slash is dropped, so "/a//" still ends in one.
    const OneCase cases[] = {
        {L"/published/a/../b.png", L"/published/b.png"},
        {L"/a/./b", L"/a/b"},
        {L"/..", L"/"},
        {L"..", L""},
        {L"/", L"/"},
        {L"", L""},
        {L"a/b", L"/a/b"},
        {L"/a/b/", L"/a/b"},
        {L"/a//b", L"/a/b"},
        {L"/a//", L"/a/"},
        {L"/var/../var/a.txt", L"/var/a.txt"},
        {L"var/a.txt", L"/var/a.txt"},
        {L"/var/../../../etc/passwd", L"/etc/passwd"},
        {L"/a/b/../../..", L"/"},
    };
    for (const OneCase& c : cases)
        EXPECT_EQ(String(c.out), Path::Normalize(c.in)) << String(c.in);
}

TEST(Path, VariantGoesBeforeTheExtensionOfTheLastComponent)
{
    const OneCase cases[] = {
        {L"/a/b.png", L"/a/b~2x.png"},
        {L"/a/b", L"/a/b~2x"},
        {L"/a.d/b", L"/a.d/b~2x"},
        {L"/a/b.tar.gz", L"/a/b.tar~2x.gz"},
        {L"/published/ui/button.png", L"/published/ui/button~2x.png"},
    };
    // ScaleVariant gives just "2x"; the tilde comes from Variant.
    for (const OneCase& c : cases)
        EXPECT_EQ(String(c.out), Path::Variant(c.in, Path::ScaleVariant(2))) << String(c.in);
    EXPECT_EQ(String(L"3x"), Path::ScaleVariant(3));
}

}  // namespace
