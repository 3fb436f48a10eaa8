/*
 * Feeds raw response header lines to HTTPHeaderLine::Read and checks whether each is taken as a
 * status, a header or nothing. Names come back in upper case without leading spaces, while values
 * lose leading spaces but keep trailing ones. A length is reported separately when the value of
 * Content-Length fits.
 */
#include "microedition/HTTPHeaderLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using midp::HTTPHeaderLine;

TEST(HTTPHeaderLineTest, ReportsLinesAsTheHeaderCallbackSeesThem)
{
    struct Case {
        const char* line;
        HTTPHeaderLine::Kind kind;
        unsigned status;
        bool hasLength;
        unsigned length;
        const char* name;
        const char* value;
    };
    // The largest accepted length, 4294967295, is the top of an unsigned 32-bit number. The first
    // colon divides name from value, so "Time: 12:30:00" keeps its later colons; without a colon
    // the whole line is the name.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\n", HTTPHeaderLine::Status, 200, false, 0, "", ""},
        {"HTTP/1.0 404 Not Found\r\n", HTTPHeaderLine::Status, 404, false, 0, "", ""},
        {"Content-Length: 12\r\n", HTTPHeaderLine::Header, 0, true, 12, "CONTENT-LENGTH", "12"},
        {"content-length: 4294967295\r\n", HTTPHeaderLine::Header, 0, true, 4294967295u, "CONTENT-LENGTH",
         "4294967295"},
        // Too long for a length: reported as a header only.
        {"Content-Length: 4294967296\r\n", HTTPHeaderLine::Header, 0, false, 0, "CONTENT-LENGTH", "4294967296"},
        {"Content-Length: -1\r\n", HTTPHeaderLine::Header, 0, false, 0, "CONTENT-LENGTH", "-1"},
        {"X-Id:  7 \r\n", HTTPHeaderLine::Header, 0, false, 0, "X-ID", "7 "},
        {"  Leading: x\n", HTTPHeaderLine::Header, 0, false, 0, "LEADING", "x"},
        {"no colon here\r\n", HTTPHeaderLine::Header, 0, false, 0, "NO COLON HERE", ""},
        {"Time: 12:30:00\r\n", HTTPHeaderLine::Header, 0, false, 0, "TIME", "12:30:00"},
        {"\r\n", HTTPHeaderLine::Nothing, 0, false, 0, "", ""},
        {"", HTTPHeaderLine::Nothing, 0, false, 0, "", ""},
        // Eleven characters: not a status line.
        {"HTTP/1.1 20\r\n", HTTPHeaderLine::Header, 0, false, 0, "HTTP/1.1 20", ""},
        {"HTTP/1.1 2x0 Odd\r\n", HTTPHeaderLine::Nothing, 0, false, 0, "", ""},
        {": only a value\r\n", HTTPHeaderLine::Header, 0, false, 0, "", "only a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const HTTPHeaderLine line = HTTPHeaderLine::Read(c.line, std::string(c.line).size());
        EXPECT_EQ(c.kind, line.kind);
        // A status line is judged by its code alone. Name and value are read just for headers, so
        // the other kinds need not set them.
        if (c.kind == HTTPHeaderLine::Status) {
            EXPECT_EQ(c.status, line.status);
            continue;
        }
        EXPECT_EQ(c.hasLength, line.hasContentLength);
        if (c.hasLength) {
            EXPECT_EQ(c.length, line.contentLength);
        }
        if (c.kind == HTTPHeaderLine::Header) {
            EXPECT_TRUE(line.name->Equals(c.name)) << line.name->ToUTF8();
            EXPECT_TRUE(line.value->Equals(c.value)) << line.value->ToUTF8();
        }
    }
}

TEST(HTTPHeaderLineTest, ReadsOnlyTheBytesGiven)
{
    // The callback's bytes carry no terminator: nothing past `size` counts.
    const char bytes[] = {'X', '-', 'A', ':', ' ', '1', '2', '3'};
    // Six bytes cover "X-A: 1", so the value is "1" although "23" follows in memory.
    const HTTPHeaderLine line = HTTPHeaderLine::Read(bytes, 6);
    EXPECT_TRUE(line.value->Equals("1"));
    // A null pointer yields Nothing even with a size that is not zero.
    EXPECT_EQ(HTTPHeaderLine::Nothing, HTTPHeaderLine::Read(nullptr, 5).kind);
}

}  // namespace
