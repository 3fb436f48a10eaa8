/*
 * Turns a page's HTML into serialised markup and a list of image addresses, then rewrites page
 * text so that accepted images point to local names. ReadMgpDocument parses once and takes both
 * results from the same tree. ScanBackgrounds and ScanSources each cut references out of their
 * input and pass them to InternalAdd, which checks, names and lists them; a reference is replaced
 * in the page only after it returned true. Both scans share m_Images, m_Names and m_Refused, so on
 * one object the image limit and the duplicate check span all calls.
 */
#include "qx/pelio/mgp/MgpPage.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <openssl/evp.h>

#include <cstdio>

#include "qx/pelio/PELIOLog.h"
#include "qx/pelio/mgp/MgpTransfer.h"

namespace qx {
namespace pelio {

namespace {

void CollectImages(xmlNode* node, const std::string& baseURL, std::vector<std::string>& out, int depth)
{
    // libxml2 nests at most 256 deep in HTML; the walk stays below that.
    if (depth > 512)
        return;
    // Siblings are looped over and only children recurse, so depth counts nesting, not nodes. An
    // element is recorded before its children, which gives document order.
    for (xmlNode* child = node; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && child->name &&
            xmlStrcasecmp(child->name, reinterpret_cast<const xmlChar*>("img")) == 0) {
            xmlChar* src = xmlGetProp(child, reinterpret_cast<const xmlChar*>("src"));
            if (src) {
                xmlChar* absolute = xmlBuildURI(src, reinterpret_cast<const xmlChar*>(baseURL.c_str()));
                const xmlChar* chosen = absolute ? absolute : src;
                out.push_back(reinterpret_cast<const char*>(chosen));
                if (absolute)
                    xmlFree(absolute);
                xmlFree(src);
            }
        }
        if (child->children)
            CollectImages(child->children, baseURL, out, depth + 1);
    }
}

}  // namespace

bool ReadMgpDocument(const std::string& html, const std::string& baseURL, MgpDocument& out)
{
    // Cleared first, so a reused object shows nothing of an earlier page when reading fails.
    out = MgpDocument();
    if (html.empty() || html.size() > MgpImageScan::kMaxPageBytes) {
        QX_LOG(g_PELIOWarn) << "MGP: a page of " << html.size() << " bytes is not read\n";
        return false;
    }
    const int options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER;
    // The size check above keeps the length within the int that libxml2 takes.
    htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), baseURL.c_str(), nullptr, options);
    xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!root) {
        QX_LOG(g_PELIOWarn) << "MGP: the page holds no document\n";
        if (doc)
            xmlFreeDoc(doc);
        return false;
    }
    // Sized for the page and doubling, not grown a piece at a time.
    xmlBufferPtr buffer = xmlBufferCreateSize(html.size() + html.size() / 2 + 64);
    if (buffer)
        xmlBufferSetAllocationScheme(buffer, XML_BUFFER_ALLOC_DOUBLEIT);
    // If the buffer or the dump fails, outerHTML stays empty and the function answers false at the
    // end, even if images were collected.
    if (buffer && htmlNodeDump(buffer, doc, root) >= 0)
        out.outerHTML.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                             static_cast<size_t>(xmlBufferLength(buffer)));
    if (buffer)
        xmlBufferFree(buffer);
    // The walk reads nodes owned by doc, so it has to come before xmlFreeDoc.
    CollectImages(root, baseURL, out.imageSources, 0);
    xmlFreeDoc(doc);
    return !out.outerHTML.empty();
}

std::string StripQuotes(const std::string& reference)
{
    std::string text = reference;
    if (!text.empty() && (text.front() == '"' || text.front() == '\''))
        text.erase(0, 1);
    // Tested for empty again because a lone quote was already erased above, and back() on an empty
    // string is undefined.
    if (!text.empty() && (text.back() == '"' || text.back() == '\''))
        text.pop_back();
    return text;
}

std::string Md5Name(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1 || length != 16) {
        QX_LOG(g_PELIOWarn) << "MGP: no MD5 digest could be made\n";
        return std::string();
    }
    std::string name;
    char hex[3];
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits and the terminating zero fill hex exactly; the zero padding turns byte 10
        // into "0A", which keeps the name at 32 characters.
        std::snprintf(hex, sizeof hex, "%02X", digest[i]);
        name += hex;
    }
    return name;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty string is found at every position, so the loop below would not end.
    if (from.empty())
        return;
    // The search goes on behind the inserted text. Replacing "&" by "&amp;" would otherwise find
    // its own "&" again and never finish.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool MgpImageScan::Accepts(const std::string& address) const
{
    // The host is compared with its port, so "h:443" does not match "h". Quotes and brackets are
    // refused because they could end the url(...) or the attribute the address stands in.
    return MgpTransfer::IsHttpsAddress(address) && MgpTransfer::HostOf(address) == m_Host &&
           address.find_first_of("'\"<>()") == std::string::npos;
}

bool MgpImageScan::InternalAdd(const std::string& reference, std::string& name)
{
    const std::string address = StripQuotes(reference);
    if (!Accepts(address)) {
        ++m_Refused;
        QX_LOG(g_PELIOWarn) << "MGP: image refused (not https from the more-games host): "
                            << MgpTransfer::WithoutQuery(address).substr(0, 200) << "\n";
        return false;
    }
    // The name comes from the reference with its quotes, while the check and the fetch use the
    // stripped address. The same address quoted and bare therefore gets two names.
    name = Md5Name(reference);
    if (name.empty())
        return false;
    if (m_Names.count(name))
        return true;  // already listed: the page text is rewritten again
    // Tested after the duplicate check, so a full list still answers true for an image it already
    // holds; only a new one beyond the 200th is refused.
    if (m_Images.size() >= kMaxImages) {
        ++m_Refused;
        if (m_Images.size() == kMaxImages && m_Refused == 1)
            QX_LOG(g_PELIOWarn) << "MGP: more than " << kMaxImages << " images on the page; the rest are not copied\n";
        return false;
    }
    m_Images.push_back(MgpImage{reference, address, name});
    m_Names.insert(name);
    return true;
}

void MgpImageScan::ScanBackgrounds(std::string& page)
{
    static const std::string kMarker = "background-image:url(";
    // References are gathered before any replacement, since rewriting the page would shift the
    // positions this search relies on.
    std::vector<std::string> references;
    for (size_t at = page.find(kMarker); at != std::string::npos; at = page.find(kMarker, at + 1)) {
        const size_t start = at + kMarker.size();
        const size_t close = page.find(')', start);
        if (close == std::string::npos) {
            ++m_Refused;
            QX_LOG(g_PELIOWarn) << "MGP: an unclosed url( in the page is not read\n";
            break;
        }
        const std::string reference = page.substr(start, close - start);
        // A reference without "http", such as a relative path, is passed over without being
        // counted as refused.
        if (reference.find("http") != std::string::npos)
            references.push_back(reference);
    }
    for (const std::string& reference : references) {
        std::string name;
        if (!InternalAdd(reference, name))
            continue;
        std::string written = reference;
        ReplaceAll(written, "&", "&amp;");
        ReplaceAll(page, written, "'images/" + name + "'");
    }
}

void MgpImageScan::ScanSources(const std::string& joined, std::string& page)
{
    size_t start = 0;
    // The bound is inclusive so that a trailing comma leaves start at the end, where substr gives
    // an empty piece. Empty pieces are skipped: "a,,b," yields a and b.
    while (start <= joined.size()) {
        const size_t comma = joined.find(',', start);
        const std::string address = joined.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!address.empty()) {
            std::string name;
            if (InternalAdd(address, name)) {
                std::string written = address;
                // An address ending in "?a=1&b=2" is looked for in the page as "?a=1&amp;b=2".
                ReplaceAll(written, "&", "&amp;");
                ReplaceAll(page, written, "images/" + name);
            }
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

}  // namespace pelio
}  // namespace qx
