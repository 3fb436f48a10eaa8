// The reader of received header lines: status lines, lengths and headers,
// as the transfer's header callback hands them over, one line a call. The
// input is split at line feeds into such calls.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/support/FuzzTarget.h"
#include "microedition/HTTPHeaderLine.h"

namespace {

using midp::HTTPHeaderLine;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "httpheader: %s\n", what);
    std::abort();
}

qx::fuzz::Seeds HeaderSeeds()
{
    return {
        qx::fuzz::ToSeed("HTTP/1.1 200 OK\r\n"),
        qx::fuzz::ToSeed("HTTP/1.1 404 Not Found\r\nContent-Length: 12\r\nX-Id:  7 \r\n\r\n"),
        qx::fuzz::ToSeed("HTTP/1.0 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n\r\n"),
        qx::fuzz::ToSeed("HTTP/1.1 301 Moved Permanently\r\nLocation: https://127.0.0.1/elsewhere\r\n"),
        qx::fuzz::ToSeed("content-length: 4294967295\r\nTransfer-Encoding: chunked\r\n"),
        qx::fuzz::ToSeed("a line without a colon\n"),
        qx::fuzz::ToSeed("HTTP/1.1 2x0 Odd\r\nX-After: 1\r\n"),
        qx::fuzz::ToSeed("Content-Length: 0042\r\ncontent-length: -0\r\n"),
    };
}

// One call of the header callback: what it reports must be well formed.
bool ReadLine(const char* bytes, size_t size)
{
    const HTTPHeaderLine line = HTTPHeaderLine::Read(bytes, size);
    Require(line.name && line.value, "a line without its name or value");
    if (line.kind == HTTPHeaderLine::Status) {
        Require(line.status <= 999, "a status of more than three digits");
        return true;
    }
    const std::string name = line.name->ToUTF8();
    const std::string value = line.value->ToUTF8();
    for (const char c : name) {
        Require(c != ':' && c != '\r' && c != '\n', "a name that runs past its end");
        Require(!(c >= 'a' && c <= 'z'), "a name not upper-cased");
    }
    Require(value.find_first_of("\r\n") == std::string::npos, "a value that runs past the line");
    // A status line whose code is not a number reports nothing.
    const bool statusLine = name.size() > 11 && name.compare(0, 7, "HTTP/1.") == 0;
    Require(line.kind == HTTPHeaderLine::Header || (name.empty() && value.empty()) ||
                (line.kind == HTTPHeaderLine::Nothing && statusLine),
            "a header left unreported");
    if (line.hasContentLength) {
        Require(name == "CONTENT-LENGTH", "a length from another header");
        // The number the text says: leading zeros read as any decimal's
        // do, and "-0" is 0.
        std::string digits = value;
        const bool minus = !digits.empty() && digits[0] == '-';
        if (minus)
            digits.erase(0, 1);
        Require(!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos,
                "a length from text that is no number");
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        Require(!minus || digits == "0", "a negative length");
        Require(std::to_string(line.contentLength) == digits, "a length other than its text");
    }
    return line.kind != HTTPHeaderLine::Nothing;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    const std::string text = qx::fuzz::ToText(data, size);
    bool reported = false;
    size_t start = 0;
    // One call a line, each bounded by the input.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        reported = ReadLine(text.data() + start, end - start) || reported;
        start = end;
    }
    return reported;
}

}  // namespace

QX_FUZZ_TARGET("httpheader", ReadInput, HeaderSeeds);
