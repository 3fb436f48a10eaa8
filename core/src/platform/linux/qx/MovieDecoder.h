#pragma once
// Reads the pictures of a movie file one after another through FFmpeg:
// the container's best video stream, decoded and turned into RGBA rows
// bottom first, padded with black to the shape of the view that shows them
// (the movie keeps its own shape inside: aspect fit). Sound streams are
// passed over.
//
// Times are milliseconds from the movie's first picture. A packet that does
// not decode, or a picture the decoder marks as damaged, is skipped with a
// log line and the reading goes on; a file that cannot be opened, has no
// video stream or no decoder for it is refused at Open.
//
// Threads: one thread at a time (the video view opens the movie on the main
// thread and hands the decoder whole to its decoding thread).

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace qx {

// One picture of a movie and when it is shown.
struct MovieImage {
    int64_t startMilliseconds = 0;
    int64_t durationMilliseconds = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    // Opaque RGBA, bottom row first.
    std::vector<uint8_t> rgbaBottomUp;
};

class MovieDecoder {
public:
    // Pictures larger than this on either side are refused: a damaged
    // header must not make us allocate without bound.
    static constexpr int kMaxPixels = 4096;
    // A stream that names no usable rate is taken at this many pictures a second.
    static constexpr int kFallbackFramesPerSecond = 25;
    // Errors in a row after which the rest of the file is given up.
    static constexpr int kMaxErrorsInARow = 64;
    // Bytes past the converted picture that the scaler may write into: a
    // block of 64 pixels.
    static constexpr size_t kScalerSlackBytes = 256;

    enum Result { kPicture, kSkipped, kEnd };

    MovieDecoder();
    ~MovieDecoder();

    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Opens the file for pictures padded to width / height = aspect (a
    // positive finite number). False, with a log line, when the movie
    // cannot be read; the decoder is then closed.
    bool Open(const std::string& path, float aspect);
    bool IsOpen() const { return m_Format != nullptr; }
    void Close();

    // The next picture (kPicture), a packet or picture that was damaged and
    // skipped (kSkipped, image untouched), or the end of the pictures (kEnd,
    // also after every failure that ends the reading).
    Result DecodeNext(MovieImage& image);

    // Skipped packets and pictures so far.
    int GetSkippedCount() const { return m_Skipped; }

private:
    Result InternalSkip(const char* what, int error);
    bool InternalConvert(MovieImage& image);

    std::string m_Path;
    float m_Aspect = 1.0f;
    AVFormatContext* m_Format = nullptr;
    AVCodecContext* m_Codec = nullptr;
    SwsContext* m_Scaler = nullptr;
    AVPacket* m_Packet = nullptr;
    AVFrame* m_Frame = nullptr;
    int m_Stream = -1;
    // The stream's time base and the length of one picture.
    int m_TimeBaseNum = 1;
    int m_TimeBaseDen = 1;
    int64_t m_FrameMilliseconds = 0;
    // The first picture's time stamp (stream units), which becomes 0.
    bool m_HasOrigin = false;
    int64_t m_Origin = 0;
    int64_t m_LastStart = -1;
    bool m_Draining = false;
    bool m_Ended = false;
    int m_ErrorsInARow = 0;
    int m_Skipped = 0;
    std::vector<uint8_t> m_Rows;
};

}  // namespace qx
