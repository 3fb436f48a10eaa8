#pragma once
// The more-games page as text: the headless web view's reading of it with
// libxml2's HTML parser (no network access, no scripts run), the scan of
// its images for the offline copy, and the names of the copied files.
//
// Only images the page's own server hands out are copied: https addresses
// of the more-games host, at most kMaxImages a page. Anything else (file
// addresses, other hosts, other schemes, an unclosed "url(") is refused
// with a log line and left as it stands in the page.

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace qx {
namespace pelio {

// What the page's two scripts answer: the outer HTML of the document's root
// element and the image sources (absolute, in document order). False, with
// a log line, for text that gives no document.
struct MgpDocument {
    std::string outerHTML;
    std::vector<std::string> imageSources;
};
bool ReadMgpDocument(const std::string& html, const std::string& baseURL, MgpDocument& out);

// One image of the page to copy: the reference as the page writes it, the
// address to fetch and the file name (Md5Name of the reference).
struct MgpImage {
    std::string reference;
    std::string address;
    std::string name;
};

class MgpImageScan {
public:
    static constexpr size_t kMaxImages = 200;
    static constexpr size_t kMaxPageBytes = 4u * 1024u * 1024u;

    // The host (and port) of the more-games server, lower case.
    explicit MgpImageScan(const std::string& host) : m_Host(host) {}

    // Background images ("background-image:url(...)") of the page text:
    // each accepted one is added and, in `page`, every occurrence of its
    // reference (with "&" written "&amp;") becomes 'images/NAME'.
    void ScanBackgrounds(std::string& page);
    // The image sources the page's script gave, joined by ",": each
    // accepted one is added and its "&amp;" form in `page` becomes
    // images/NAME.
    void ScanSources(const std::string& joined, std::string& page);

    const std::vector<MgpImage>& Images() const { return m_Images; }
    size_t Refused() const { return m_Refused; }

    // Whether an address (quotes stripped) may be fetched for the page.
    bool Accepts(const std::string& address) const;

private:
    bool InternalAdd(const std::string& reference, std::string& name);

    std::string m_Host;
    std::vector<MgpImage> m_Images;
    std::set<std::string> m_Names;
    size_t m_Refused = 0;
};

// The reference without one leading and one trailing quote (single or
// double).
std::string StripQuotes(const std::string& reference);
// 32 upper-case hexadecimal digits of the MD5 digest of the bytes.
std::string Md5Name(const std::string& text);
// Every occurrence of `from` in `text` replaced by `to`.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to);

}  // namespace pelio
}  // namespace qx
