#include <gtest/gtest.h>

#include <string>

#include "qx/pelio/mgp/MgpPage.h"

namespace qx {
namespace pelio {
namespace {

const char* const kHost = "127.0.0.1:4431";
const std::string kBase = "https://127.0.0.1:4431";

TEST(MgpPageDigest, NamesAreUpperCaseMd5OfTheBytes)
{
    EXPECT_EQ("D41D8CD98F00B204E9800998ECF8427E", Md5Name(""));
    EXPECT_EQ("900150983CD24FB0D6963F7D28E17F72", Md5Name("abc"));
    // The reference as written, quotes included.
    EXPECT_NE(Md5Name("'a'"), Md5Name("a"));
}

TEST(MgpPageScan, OnlyHttpsImagesOfTheMoreGamesHostAreTaken)
{
    struct Case {
        const char* address;
        bool taken;
    };
    const Case cases[] = {
        {"https://127.0.0.1:4431/img/a.png", true},
        {"HTTPS://127.0.0.1:4431/img/a.png?x=1&y=2", true},
        {"http://127.0.0.1:4431/img/a.png", false},
        {"https://other.example/img/a.png", false},
        {"https://127.0.0.1:4431@other.example/a.png", false},
        {"https://127.0.0.1:44310/a.png", false},
        {"file:///etc/hostname?http", false},
        {"file:///etc/passwd#https://127.0.0.1:4431/", false},
        {"javascript:alert('http')", false},
        {"https://127.0.0.1:4431/a b.png", false},
        {"", false},
    };
    for (const Case& c : cases) {
        MgpImageScan scan(kHost);
        std::string page = "<img src=\"x\">";
        scan.ScanSources(c.address, page);
        EXPECT_EQ(c.taken ? 1u : 0u, scan.Images().size()) << c.address;
    }
}

TEST(MgpPageScan, BackgroundImagesAreRewrittenAndAnUnclosedUrlIsRefused)
{
    MgpImageScan scan(kHost);
    const std::string reference = "'" + kBase + "/bg.png?a=1&b=2'";
    std::string page = "<div style=\"background-image:url(" + reference + ")\"></div>" +
                       "<div style=\"background-image:url(file:///etc/hostname?http)\"></div>" +
                       "<div style=\"background-image:url(" + kBase + "/never.png\"></div>";
    // The page text writes "&" as "&amp;"; that form is replaced.
    page += "<p>'" + kBase + "/bg.png?a=1&amp;b=2'</p>";
    scan.ScanBackgrounds(page);
    ASSERT_EQ(1u, scan.Images().size());
    EXPECT_EQ(kBase + "/bg.png?a=1&b=2", scan.Images()[0].address);
    EXPECT_EQ(Md5Name(reference), scan.Images()[0].name);
    EXPECT_NE(std::string::npos, page.find("'images/" + scan.Images()[0].name + "'"));
    EXPECT_NE(std::string::npos, page.find("file:///etc/hostname?http"));  // left as it stands
    EXPECT_EQ(2u, scan.Refused());  // the file address and the unclosed url(
}

TEST(MgpPageScan, AtMostTwoHundredImagesAPage)
{
    MgpImageScan scan(kHost);
    std::string joined;
    for (int i = 0; i < 10000; ++i)
        joined += (i ? "," : "") + kBase + "/i" + std::to_string(i) + ".png";
    std::string page;
    scan.ScanSources(joined, page);
    EXPECT_EQ(MgpImageScan::kMaxImages, scan.Images().size());
    EXPECT_EQ(10000u - MgpImageScan::kMaxImages, scan.Refused());
    // The same address twice is one image.
    MgpImageScan twice(kHost);
    twice.ScanSources(kBase + "/a.png," + kBase + "/a.png", page);
    EXPECT_EQ(1u, twice.Images().size());
}

TEST(MgpPageDocument, TheTwoScriptsAreAnsweredFromTheParsedPage)
{
    MgpDocument doc;
    ASSERT_TRUE(ReadMgpDocument("<html><body><img src=\"/a.png\"><p>x<img src='https://h.example/b.png'>"
                                "<script>document.write('<img src=c.png>')</script></body></html>",
                                kBase + "/page/moregames.jsp", doc));
    ASSERT_EQ(2u, doc.imageSources.size());  // the script is not run
    EXPECT_EQ(kBase + "/a.png", doc.imageSources[0]);
    EXPECT_EQ("https://h.example/b.png", doc.imageSources[1]);
    EXPECT_EQ(0u, doc.outerHTML.find("<html>"));

    // An external entity or DTD is never fetched (no network); broken text
    // still gives a document; empty text gives none.
    ASSERT_TRUE(ReadMgpDocument("<!DOCTYPE html SYSTEM \"https://127.0.0.1:1/x.dtd\"><p>unclosed <b>", kBase, doc));
    EXPECT_FALSE(ReadMgpDocument("", kBase, doc));
}

}  // namespace
}  // namespace pelio
}  // namespace qx
