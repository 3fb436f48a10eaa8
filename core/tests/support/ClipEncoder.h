#pragma once
// Movie files for tests, encoded by libavcodec's own MJPEG encoder into an
// AVI container: one solid colour a picture, at a fixed rate, so a test
// knows which colour belongs on the screen at which time. A picture's
// packet can be damaged on its way into the file, and the file cut short
// afterwards, to make the faults a player must survive.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace support {

// How far a solid colour may come back from JPEG's round trip, per channel.
constexpr int kClipColourTolerance = 8;

struct ClipSpec {
    int width = 64;
    int height = 48;
    int framesPerSecond = 10;
    // One 0xRRGGBB colour a picture, in order.
    std::vector<uint32_t> colours;
    // The picture whose packet is overwritten with bytes no decoder reads
    // (its length and the container around it stay whole); -1 for none.
    int damagedFrame = -1;
};

// Writes the clip to the path; false when a step of encoding failed.
bool WriteClip(const std::string& path, const ClipSpec& spec);

// Whether two 0xRRGGBB colours are within the tolerance on every channel.
::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance = kClipColourTolerance);

// The clip's colours, framesEach pictures of each colour in turn.
std::vector<uint32_t> ColourRun(const std::vector<uint32_t>& colours, int framesEach);

}  // namespace support
