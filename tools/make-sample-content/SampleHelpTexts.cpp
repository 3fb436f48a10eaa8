/*
 * Joins the credits into one string on the first call and returns a reference to that same string
 * from then on, so callers may keep pointers into it.
 */
#include "SampleHelpTexts.h"

#include <initializer_list>

namespace samplecontent {

namespace {

std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines) {
        // A break is added only once the text holds something, so there is none at either end, and
        // an empty list gives an empty string.
        if (!text.empty())
            text += "\n";
        text += line;
    }
    return text;
}

}  // namespace

const std::string& SampleCreditsText()
{
    static const std::string text = Lines({
        "Design and code: the qx team",
        "Cars, tracks and screens: the qx team",
        "Sound: the qx team",
        "Icons: Material Design icons",
        "by Google, Apache License 2.0",
        "(Material Design Icons DX font)",
        "Text: DejaVu fonts, free licence",
        "Physics: Bullet, zlib licence",
        "Fonts drawn by FreeType",
        "Window and sound: SDL 2, zlib licence",
        "Movies: FFmpeg, LGPL 2.1",
        "Images: libpng and libjpeg",
        "Saves: SQLite, public domain",
        "Web: libcurl and OpenSSL",
        "Thanks for playing!",
    });
    return text;
}

}  // namespace samplecontent
