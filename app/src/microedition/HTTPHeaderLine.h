#pragma once
// What one received header line reports, read as the transfer's header
// callback reads it: leading white space skipped; the name taken up to a
// ':' (skipped), a carriage return or a line feed, upper-cased; white
// space skipped; the value up to a carriage return or line feed (trailing
// spaces stay). A name that begins with "HTTP/1." and is longer than 11
// characters is the status line: the three characters from position 9 are
// the status. Otherwise "CONTENT-LENGTH" with a value ToUInt32 takes gives
// the expected length, and a line whose name or value is not empty is a
// header.

#include <cstddef>

#include "microedition/SafeReferenceCountedPointer.h"
#include "microedition/String.h"

namespace midp {

struct HTTPHeaderLine {
    enum Kind {
        Nothing,  // the blank line, or a status line whose code is not a number
        Status,
        Header,
    };
    Kind kind = Nothing;
    unsigned int status = 0;
    // A header named CONTENT-LENGTH whose value parsed.
    bool hasContentLength = false;
    unsigned int contentLength = 0;
    SafeReferenceCountedPointer<String> name;
    SafeReferenceCountedPointer<String> value;

    // Reads `size` bytes (no terminator needed). Bytes above 0x7F make the
    // part they stand in empty, as any text not in ASCII.
    static HTTPHeaderLine Read(const char* bytes, std::size_t size);
};

}  // namespace midp
