/*
 * Splits one raw header line into an upper-cased name and a value in a single forward scan, then
 * classes it as a status line, a header or nothing. The size alone bounds the scan, so each step
 * tests the position before it reads a byte.
 */
#include "microedition/HTTPHeaderLine.h"

#include <string>

namespace midp {

namespace {

bool InternalIsSpace(char c)
{
    return c == ' ' || c == '\t';
}

bool InternalIsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

}  // namespace

HTTPHeaderLine HTTPHeaderLine::Read(const char* bytes, std::size_t size)
{
    HTTPHeaderLine line;
    if (bytes == nullptr)
        size = 0;
    std::size_t at = 0;
    while (at < size && InternalIsSpace(bytes[at]))
        ++at;
    std::string name;
    while (at < size && bytes[at] != ':' && !InternalIsLineEnd(bytes[at])) {
        char c = bytes[at++];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        name.push_back(c);
    }
    if (at < size && bytes[at] == ':')
        ++at;
    while (at < size && InternalIsSpace(bytes[at]))
        ++at;
    std::string value;
    while (at < size && !InternalIsLineEnd(bytes[at]))
        value.push_back(bytes[at++]);
    // Header bytes are text: a NUL inside ends it, as the C string it is read as.
    line.name = SafeReferenceCountedPointer<String>(new String(name.c_str()));
    line.value = SafeReferenceCountedPointer<String>(new String(value.c_str()));

    // A status line has no colon before its code, so the code lands in the name: in "HTTP/1.1 200
    // OK" positions 9 to 11 hold "200". A length above 11 guarantees that these positions exist.
    if (line.name->Length() > 11 && line.name->StartsWith(new String("HTTP/1."))) {
        unsigned int status = 0;
        if (line.name->Substring(9, 12)->ToUInt32(status)) {
            line.kind = Status;
            line.status = status;
        }
        return line;
    }
    if (line.name->Equals("CONTENT-LENGTH") && line.value->ToUInt32(line.contentLength))
        line.hasContentLength = true;
    if (line.name->Length() > 0 || line.value->Length() > 0)
        line.kind = Header;
    return line;
}

}  // namespace midp
