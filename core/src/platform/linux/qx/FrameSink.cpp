#include "platform/linux/qx/FrameSink.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

bool SizeMatches(int width, int height, const std::vector<uint8_t>& rgba)
{
    return width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
}

}  // namespace

std::vector<uint8_t> FlipRows(int width, int height, const std::vector<uint8_t>& rgba)
{
    if (!SizeMatches(width, height, rgba))
        return std::vector<uint8_t>(rgba.size());
    // Rows appended bottom first: each byte is written once, with no
    // zeroing of a frame's worth of memory before it.
    std::vector<uint8_t> out;
    out.reserve(rgba.size());
    const size_t row = static_cast<size_t>(width) * 4u;
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* from = rgba.data() + static_cast<size_t>(y) * row;
        out.insert(out.end(), from, from + row);
    }
    return out;
}

uint32_t MemoryFrameSink::Frame::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const uint8_t* p = rgbaTopDown.data() + (static_cast<size_t>(y) * width + x) * 4u;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool MemoryFrameSink::OnFrame(int width, int height, const std::vector<uint8_t>& rgbaBottomUp)
{
    if (!SizeMatches(width, height, rgbaBottomUp)) {
        QX_LOG(qx::log::warn) << "MemoryFrameSink: a frame of " << rgbaBottomUp.size() << " bytes is not " << width
                              << " x " << height << " RGBA\n";
        return false;
    }
    Frame f;
    f.width = width;
    f.height = height;
    f.rgbaTopDown = FlipRows(width, height, rgbaBottomUp);
    m_Frames.push_back(std::move(f));
    return true;
}

PngFrameSink::PngFrameSink(const std::string& folder) : m_Folder(folder) {}

std::string PngFrameSink::GetFramePath(int index) const
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%05d.png", index);
    return m_Folder + "/" + name;
}

std::vector<uint8_t> PngFrameSink::EncodePNG(int width, int height, const std::vector<uint8_t>& rgbaTopDown)
{
    std::vector<uint8_t> out;
    if (!SizeMatches(width, height, rgbaTopDown))
        return out;
    const size_t size = EncodeRows(width, height, rgbaTopDown.data(), false, out);
    out.resize(size);
    return out;
}

size_t PngFrameSink::EncodeRows(int width, int height, const uint8_t* rgba, bool bottomUp, std::vector<uint8_t>& buffer)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    // The files are opaque RGB: what GL reads back as alpha is whatever the
    // drawing left in the framebuffer (a fading screen leaves 196 on most
    // pixels). The device's screen never shows it, but a viewer would,
    // blending the picture with its own background.
    image.format = PNG_FORMAT_RGB;
    // Frames are many and big: zlib's fast level keeps compressing them
    // from holding up the game. Same pixels, same bytes from run to run.
    image.flags = PNG_IMAGE_FLAG_FAST;
    // The buffer holds the PNG bytes, then the RGB rows, top row first.
    // Asking libpng for the size first is a whole compression of its own:
    // the bound lets one pass do.
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t rgbBytes = pixels * 3u;
    const size_t bound = PNG_IMAGE_PNG_SIZE_MAX(image);
    if (buffer.size() < rgbBytes + bound)
        buffer.resize(rgbBytes + bound);
    // The alpha is dropped and GL's bottom-up rows are turned upright in
    // the one pass over the pixels.
    uint8_t* rgb = buffer.data() + bound;
    const size_t row = static_cast<size_t>(width);
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        const size_t from = bottomUp ? static_cast<size_t>(height) - 1u - y : y;
        const uint8_t* in = rgba + from * row * 4u;
        uint8_t* out = rgb + y * row * 3u;
        for (size_t x = 0; x < row; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
    png_alloc_size_t size = bound;
    if (!png_image_write_to_memory(&image, buffer.data(), &size, 0, rgb, 0, nullptr))
        return 0;
    return static_cast<size_t>(size);
}

bool PngFrameSink::OnFrame(int width, int height, const std::vector<uint8_t>& rgbaBottomUp)
{
    if (!InternalWrite(GetFramePath(m_Count), width, height, rgbaBottomUp))
        return false;
    ++m_Count;
    return true;
}

bool PngFrameSink::WriteNamed(const std::string& name, int width, int height, const std::vector<uint8_t>& rgbaBottomUp)
{
    return InternalWrite(m_Folder + "/" + name + ".png", width, height, rgbaBottomUp);
}

bool PngFrameSink::InternalWrite(const std::string& path, int width, int height,
                                 const std::vector<uint8_t>& rgbaBottomUp)
{
    if (!SizeMatches(width, height, rgbaBottomUp)) {
        QX_LOG(qx::log::warn) << "PngFrameSink: a frame of " << rgbaBottomUp.size() << " bytes is not " << width
                              << " x " << height << " RGBA\n";
        return false;
    }
    return WriteFile(m_Folder, path, width, height, rgbaBottomUp.data(), m_Buffer);
}

bool PngFrameSink::WriteFile(const std::string& folder, const std::string& path, int width, int height,
                             const uint8_t* rgbaBottomUp, std::vector<uint8_t>& buffer)
{
    const size_t size = EncodeRows(width, height, rgbaBottomUp, true, buffer);
    if (size == 0) {
        QX_LOG(qx::log::error) << "PngFrameSink: cannot encode " << path << "\n";
        return false;
    }
    if (!MakeFolder(folder))
        return false;
    PosixFileSystem fs;
    if (!fs.WriteFileAtomically(StringFromStdString(path), buffer.data(), static_cast<int>(size))) {
        QX_LOG(qx::log::error) << "PngFrameSink: cannot write " << path << "\n";
        return false;
    }
    return true;
}

bool PngFrameSink::MakeFolder(const std::string& folder)
{
    PosixFileSystem fs;
    FileInfo info;
    // Every frame asks: once the folder is there, one look is all.
    if (fs.GetFileInfo(StringFromStdString(folder), info) && info.isDirectory)
        return true;
    if (folder.empty()) {
        QX_LOG(qx::log::error) << "PngFrameSink: no folder named to write into\n";
        return false;
    }
    // The file system makes a folder only where it can name the parent, so
    // a relative one is named from the current folder ("./frames").
    const std::string anchor = folder[0] == '/' ? std::string() : std::string("./");
    // Each folder on the way, outermost first; one that is there already
    // (or made by another thread meanwhile) is taken as it is.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (part.back() != '/') {
            const String name = StringFromStdString(anchor + part);
            // False when it is there already.
            const int error = fs.CreateDirectory(name) ? 0 : errno;
            if (!fs.GetFileInfo(name, info)) {
                QX_LOG(qx::log::error) << "PngFrameSink: cannot make the folder " << part << " for " << folder
                                       << ": " << std::strerror(error) << "\n";
                return false;
            }
            if (!info.isDirectory) {
                QX_LOG(qx::log::error) << "PngFrameSink: cannot write into " << folder << ": " << part
                                       << " is a file, not a folder\n";
                return false;
            }
        }
        if (end == std::string::npos)
            return true;
    }
}

}  // namespace qx
