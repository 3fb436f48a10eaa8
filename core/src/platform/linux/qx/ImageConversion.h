#pragma once
// Pictures into engine images, and the engine's wide strings to and from
// 16-bit code units (the string form of the platform's text services).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "microedition/m3g/Image2D.h"
#include "qx/QXString.h"

namespace qx {

class IInputStream;

// A decoded picture: straight (not premultiplied) RGBA, top row first.
struct PlatformImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Decodes PNG bytes. False, with a log line, for anything that is not a
// whole, valid PNG or is larger than the engine's images allow.
bool DecodePNG(const uint8_t* bytes, size_t count, PlatformImage& out);
// The same from a stream read whole.
bool DecodePNG(IInputStream& stream, PlatformImage& out);

// A new RGBA image (format word 0x8064) of power-of-two size holding the
// picture upright with its bottom row in stored row 0, premultiplied; the
// rest of the image is zero. Null for an empty picture.
boost::intrusive_ptr<::m3g::Image2D> ImageToImage2D(const PlatformImage& picture);

// Code points above U+FFFF become surrogate pairs; a pair read back becomes
// one code point again (a lone surrogate stays as it is).
std::u16string StringToUTF16(const String& s);
String StringFromUTF16(const std::u16string& s);

}  // namespace qx
