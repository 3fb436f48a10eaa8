#pragma once
// Where a headless host hands each presented frame: PNG files on disk, or
// memory for tests. Frames arrive as read back from GL: RGBA, bottom row
// first.

#include <cstdint>
#include <string>
#include <vector>

namespace qx {

class IFrameSink {
public:
    virtual ~IFrameSink() {}
    // False when the frame could not be kept (the host logs and goes on).
    virtual bool OnFrame(int width, int height, const std::vector<uint8_t>& rgbaBottomUp) = 0;
};

// Keeps every frame, top row first, as a viewer would see it.
class MemoryFrameSink : public IFrameSink {
public:
    struct Frame {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgbaTopDown;
        // Packed 0xRRGGBBAA of the pixel at (x, y), y counted from the top.
        uint32_t PixelAt(int x, int y) const;
    };
    bool OnFrame(int width, int height, const std::vector<uint8_t>& rgbaBottomUp) override;
    const std::vector<Frame>& GetFrames() const { return m_Frames; }

private:
    std::vector<Frame> m_Frames;
};

// Writes "frame_00000.png", "frame_00001.png", ... into a folder, upright
// and opaque: the files are RGB, whatever the frame's alpha holds (the
// frames handed to other sinks keep theirs). Each file is written whole to
// a temporary name and renamed into place.
class PngFrameSink : public IFrameSink {
public:
    explicit PngFrameSink(const std::string& folder);
    bool OnFrame(int width, int height, const std::vector<uint8_t>& rgbaBottomUp) override;
    // Writes one frame as "NAME.png" in the folder; the name is the
    // caller's to check (no folders in it).
    bool WriteNamed(const std::string& name, int width, int height, const std::vector<uint8_t>& rgbaBottomUp);
    int GetFrameCount() const { return m_Count; }
    std::string GetFramePath(int index) const;

    // PNG bytes (RGB, the alpha dropped) of an RGBA picture given top row
    // first; empty on failure.
    static std::vector<uint8_t> EncodePNG(int width, int height, const std::vector<uint8_t>& rgbaTopDown);
    // Encodes a frame of the right size, bottom row first, and writes it
    // whole to path, making the folder first; logs and returns false when a
    // step fails. buffer is the caller's scratch space, kept between calls
    // so that frames after the first allocate nothing. Any thread.
    static bool WriteFile(const std::string& folder, const std::string& path, int width, int height,
                          const uint8_t* rgbaBottomUp, std::vector<uint8_t>& buffer);
    // Makes the folder and those it is in that are missing ("frames",
    // "out/run", "/tmp/run"; a relative folder is in the current one). True
    // when it is a folder by the end; false, with a log line naming the
    // part that is a file or could not be made, otherwise. Any thread; one
    // that makes the same folder meanwhile is no failure.
    static bool MakeFolder(const std::string& folder);

private:
    bool InternalWrite(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaBottomUp);
    // The PNG bytes into buffer (grown as needed); their count, 0 on failure.
    static size_t EncodeRows(int width, int height, const uint8_t* rgba, bool bottomUp, std::vector<uint8_t>& buffer);

    std::string m_Folder;
    int m_Count = 0;
    std::vector<uint8_t> m_Buffer;
};

// Turns bottom-up rows into top-down rows (and back).
std::vector<uint8_t> FlipRows(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace qx
