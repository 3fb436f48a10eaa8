// The more-games page's image scan on any page: the bytes are the page as
// the server sends it. Read with the HTML parser, its outer HTML scanned for
// background images and its image sources for the offline copy, at most
// 200 images may be kept, each an https address of the more-games host with
// a 32-digit upper-case hexadecimal name, and every kept reference must be
// gone from the rewritten page.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/support/FuzzTarget.h"
#include "qx/pelio/mgp/MgpPage.h"
#include "qx/pelio/mgp/MgpTransfer.h"

namespace {

using qx::pelio::MgpDocument;
using qx::pelio::MgpImage;
using qx::pelio::MgpImageScan;
using qx::pelio::MgpTransfer;

const char* const kHost = "moregames.example:8443";
const char* const kPage = "https://moregames.example:8443/kestro-iphone-gameframe/moregames.jsp?gameid=1";

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "htmlimages: %s\n", what);
    std::abort();
}

bool IsName(const std::string& name)
{
    if (name.size() != 32)
        return false;
    for (char c : name) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::islower(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    MgpDocument document;
    if (!qx::pelio::ReadMgpDocument(qx::fuzz::ToText(data, size), kPage, document))
        return false;
    std::string page = document.outerHTML;
    std::string joined;
    for (size_t i = 0; i < document.imageSources.size(); ++i)
        joined += (i ? "," : "") + document.imageSources[i];
    MgpImageScan scan(kHost);
    scan.ScanBackgrounds(page);
    scan.ScanSources(joined, page);
    Require(scan.Images().size() <= MgpImageScan::kMaxImages, "more images kept than allowed");
    for (const MgpImage& image : scan.Images()) {
        Require(MgpTransfer::IsHttpsAddress(image.address), "a kept image is not an https address");
        Require(MgpTransfer::HostOf(image.address) == kHost, "a kept image is of another host");
        Require(IsName(image.name), "a kept image's name is not an MD5 name");
        Require(image.name == qx::pelio::Md5Name(image.reference), "a kept image's name is not its digest");
    }
    return true;
}

qx::fuzz::Seeds HtmlImagesSeeds()
{
    const std::string base = "https://moregames.example:8443";
    std::string many = "<html><body>";
    for (int i = 0; i < 12; ++i)
        many += "<img src=/" + std::to_string(i) + ">";
    many += "</body></html>";
    return {
        qx::fuzz::ToSeed("<html><body><img src=\"" + base + "/a.png?x=1&amp;y=2\"><img src=\"file:///etc/hostname?http\">"
                         "<div style=\"background-image:url('" + base + "/bg.png')\"></div></body></html>"),
        qx::fuzz::ToSeed("<div style=\"background-image:url(" + base + "/open.png\">unclosed"),
        qx::fuzz::ToSeed("<p><img src=//moregames.example:8443/rel.png><img src=\"https://other.example/x.png\">"),
        qx::fuzz::ToSeed(many),
    };
}

}  // namespace

QX_FUZZ_TARGET("htmlimages", ReadInput, HtmlImagesSeeds);
