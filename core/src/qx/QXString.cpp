/*
 * Turns wide strings into UTF-8 bytes and back, writes them to streams, appends formatted text and
 * hashes them. Both encoding paths first take the byte count from StringGetSizeUTF8 and then let
 * WcharToUTF8 fill that space, so the two must agree on each character's length. Formatting
 * retries in a growing buffer and touches the target string only on success.
 */
#include "qx/QXString.h"

#include "qx/log/LogBuffer.h"

#include <algorithm>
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
    // Padding counts characters, not bytes: "é" at width 3 gets two spaces although it takes two
    // bytes.
    const std::streamsize width = os.width();
    const std::streamsize k = static_cast<std::streamsize>(s.size());
    for (std::streamsize i = k; i < width; ++i)
        buffer->sputc(' ');
    std::vector<char> bytes(static_cast<size_t>(StringGetSizeUTF8(s)));
    // This writes through a raw pointer without a bound, so the buffer needs the full size counted
    // above.
    WcharToUTF8(s.begin(), s.end(), bytes.data());
    if (!bytes.empty())
        buffer->sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return os;
}

bool append_sprintf_va_list(String& s, const wchar_t* format, va_list arguments)
{
    if (!format) {
        QX_LOG(log::warn) << "QXString: formatted append without a format\n";
        return false;
    }
    // The wide formatter cannot say how long its text would be: it fails
    // when the buffer is short, so the buffer grows until the text fits.
    std::vector<wchar_t> buffer(256);
    // Sizes run 256, 1024 and so on to 1048576, seven tries at most. A bad conversion goes through
    // them all, since its failure looks like a short buffer.
    for (;;) {
        va_list copy;
        // Each try uses up its argument list, so it gets a copy and the original stays usable for
        // the next.
        va_copy(copy, arguments);
        const int written = Vsnprintf32(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        if (written >= 0 && static_cast<size_t>(written) < buffer.size()) {
            s.append(buffer.data(), static_cast<size_t>(written));
            return true;
        }
        if (buffer.size() >= kMaxFormattedLength) {
            QX_LOG(log::warn) << "QXString: the format could not be rendered (bad conversion or over "
                              << kMaxFormattedLength << " characters); nothing appended\n";
            return false;
        }
        buffer.resize(std::min(buffer.size() * 4, kMaxFormattedLength));
    }
}

bool append_sprintf(String& s, const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool ok = append_sprintf_va_list(s, format, arguments);
    va_end(arguments);
    return ok;
}

size_t StringHash::operator()(const String& s) const
{
    uint64_t hash = 1469598103934665603ull;
    // Each step mixes in a whole 32-bit character, not its four bytes; an empty string gives the
    // starting value.
    for (wchar_t c : s) {
        hash ^= static_cast<uint32_t>(c);
        hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

}  // namespace qx
