#include "qx/QXString.h"

#include "qx/log/LogBuffer.h"

#include <iterator>
#include <vector>

namespace qx {

int32_t StringGetSizeUTF8(const String& s)
{
    int32_t n = 0;
    for (wchar_t c : s) {
        const uint32_t u = static_cast<uint32_t>(c);
        n += u > 0x10FFFF ? 3 : detail::Utf8Length(c);  // U+FFFD takes three bytes
    }
    return n;
}

std::string StringToStdString(const String& s)
{
    std::string out;
    out.reserve(static_cast<size_t>(StringGetSizeUTF8(s)));
    WcharToUTF8(s.begin(), s.end(), std::back_inserter(out));
    return out;
}

String StringFromStdString(const std::string& s)
{
    return StringFromUTF8(s.data(), static_cast<int32_t>(s.size()));
}

String StringFromCString(const char* s)
{
    // Callers pass literals and buffers of their own; a null here is a bug
    // upstream, reported rather than crashed on.
    if (!s) {
        QX_LOG(log::warn) << "StringFromCString: null text read as empty\n";
        return String();
    }
    return StringFromStdString(std::string(s));
}

std::ostream& operator<<(std::ostream& os, const String& s)
{
    std::streambuf* const buffer = os.rdbuf();
    if (!buffer) {
        os.setstate(std::ios::badbit);  // as the standard inserters do
        return os;
    }
    const std::streamsize width = os.width();
    const std::streamsize k = static_cast<std::streamsize>(s.size());
    for (std::streamsize i = k; i < width; ++i)
        buffer->sputc(' ');
    std::vector<char> bytes(static_cast<size_t>(StringGetSizeUTF8(s)));
    WcharToUTF8(s.begin(), s.end(), bytes.data());
    if (!bytes.empty())
        buffer->sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return os;
}

}  // namespace qx
