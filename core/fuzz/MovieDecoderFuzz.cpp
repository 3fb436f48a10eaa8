// The movie decoder: the bytes are a movie file handed to FFmpeg's
// demuxers and decoders by path, and every picture of it is read. Only our
// side is instrumented (FFmpeg is the system's build); what is fuzzed here
// is how the decoder takes whatever FFmpeg makes of a damaged file.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/support/FuzzTarget.h"
#include "platform/linux/qx/MovieDecoder.h"
#include "support/ClipEncoder.h"
#include "support/TempDir.h"

namespace {

// A movie of damaged packets ends after so many errors in a row; a file of
// many pictures is read no further than this.
constexpr int kMaxPictures = 64;

// The folder the inputs are written into, for the life of the process.
const qx::testsupport::TempDir& Folder()
{
    static const qx::testsupport::TempDir folder;
    return folder;
}

qx::fuzz::Seed ClipBytes(const support::ClipSpec& spec)
{
    const std::string path = Folder().Path("seed.avi");
    if (!support::WriteClip(path, spec))
        return {};
    std::ifstream in(path, std::ios::binary);
    const qx::fuzz::Seed bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

qx::fuzz::Seeds MovieSeeds()
{
    support::ClipSpec small;
    small.width = 16;
    small.height = 8;
    small.colours = {0xff0000, 0x00ff00, 0x0000ff};
    support::ClipSpec damaged;
    damaged.width = 8;
    damaged.height = 8;
    damaged.colours = {0x808080, 0x202020, 0xffffff, 0x000000};
    damaged.damagedFrame = 1;
    return {ClipBytes(small), ClipBytes(damaged)};
}

bool ReadInput(const uint8_t* data, size_t size)
{
    const std::string path = Folder().Path("input.avi");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            return false;
    }
    qx::MovieDecoder decoder;
    if (!decoder.Open(path, 4.0f / 3.0f))
        return false;
    qx::MovieImage image;
    int pictures = 0;
    for (int i = 0; i < kMaxPictures; ++i) {
        const qx::MovieDecoder::Result result = decoder.DecodeNext(image);
        if (result == qx::MovieDecoder::kEnd)
            break;
        pictures += result == qx::MovieDecoder::kPicture ? 1 : 0;
    }
    return pictures > 0;
}

}  // namespace

QX_FUZZ_TARGET("moviedecoder", ReadInput, MovieSeeds);
