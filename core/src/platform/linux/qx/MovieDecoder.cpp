#include "platform/linux/qx/MovieDecoder.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libswscale/swscale.h>
}

#include "qx/log/Guard.h"

namespace qx {

namespace {

log::LogBuffer g_Warn("video/MovieDecoder/warn", &log::warn, true, false);

// FFmpeg's libraries are opened with the first movie, not when the process
// starts: they and the codecs they bring (over a hundred shared libraries)
// are most of the start-up of a process that links the video view and
// never plays a movie, which is every test process of the game. The names
// are those of the headers this file is compiled against. A library stays
// open once opened.
#define QX_FFMPEG_CALLS(X)                                                                                      \
    X(avformat, avformat_open_input)                                                                           \
    X(avformat, avformat_find_stream_info)                                                                     \
    X(avformat, avformat_close_input)                                                                          \
    X(avformat, av_find_best_stream)                                                                           \
    X(avformat, av_read_frame)                                                                                 \
    X(avcodec, avcodec_alloc_context3)                                                                         \
    X(avcodec, avcodec_parameters_to_context)                                                                  \
    X(avcodec, avcodec_open2)                                                                                  \
    X(avcodec, avcodec_free_context)                                                                           \
    X(avcodec, avcodec_send_packet)                                                                            \
    X(avcodec, avcodec_receive_frame)                                                                          \
    X(avcodec, av_packet_alloc)                                                                                \
    X(avcodec, av_packet_free)                                                                                 \
    X(avcodec, av_packet_unref)                                                                                \
    X(avutil, av_strerror)                                                                                     \
    X(avutil, av_log_set_level)                                                                                \
    X(avutil, av_frame_alloc)                                                                                  \
    X(avutil, av_frame_free)                                                                                   \
    X(avutil, av_frame_unref)                                                                                  \
    X(avutil, av_rescale)                                                                                      \
    X(avutil, av_rescale_q)                                                                                    \
    X(swscale, sws_getCachedContext)                                                                           \
    X(swscale, sws_scale)                                                                                      \
    X(swscale, sws_freeContext)

struct FFmpeg {
#define QX_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
    QX_FFMPEG_CALLS(QX_FFMPEG_MEMBER)
#undef QX_FFMPEG_MEMBER
};

struct FFmpegLoad {
    FFmpeg calls;
    bool loaded = false;
};

void* OpenLibrary(const char* name)
{
    void* library = dlopen(name, RTLD_NOW);
    if (!library) {
        const char* why = dlerror();
        QX_LOG(g_Warn) << "MovieDecoder: " << name << " does not open: " << (why ? why : "no reason given") << "\n";
    }
    return library;
}

FFmpegLoad OpenFFmpeg()
{
    FFmpegLoad load;
    void* avformat = OpenLibrary("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR));
    void* avcodec = OpenLibrary("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR));
    void* avutil = OpenLibrary("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR));
    void* swscale = OpenLibrary("libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR));
    if (!avformat || !avcodec || !avutil || !swscale)
        return load;
#define QX_FFMPEG_LOOKUP(library, name)                                                                        \
    load.calls.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                              \
    if (!load.calls.name) {                                                                                    \
        QX_LOG(g_Warn) << "MovieDecoder: FFmpeg has no " #name "\n";                                           \
        return load;                                                                                           \
    }
    QX_FFMPEG_CALLS(QX_FFMPEG_LOOKUP)
#undef QX_FFMPEG_LOOKUP
    // FFmpeg writes its own complaints to the standard error stream; ours
    // go to the log channel instead, one line for each failure that matters.
    load.calls.av_log_set_level(AV_LOG_QUIET);
    load.loaded = true;
    return load;
}

// The calls, or null when the libraries did not open (said once).
const FFmpeg* GetFFmpeg()
{
    static const FFmpegLoad load = OpenFFmpeg();
    return load.loaded ? &load.calls : nullptr;
}

// Only once a movie has opened, when the libraries are known to be there.
const FFmpeg& Av()
{
    return *GetFFmpeg();
}

std::string ErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    Av().av_strerror(error, text, sizeof(text));
    return text;
}

}  // namespace

MovieDecoder::MovieDecoder() {}

MovieDecoder::~MovieDecoder()
{
    Close();
}

void MovieDecoder::Close()
{
    // Anything to free was made by the libraries, which are then open; a
    // decoder that never opened a movie leaves them unopened.
    if (m_Scaler || m_Frame || m_Packet || m_Codec || m_Format) {
        const FFmpeg& av = Av();
        av.sws_freeContext(m_Scaler);
        m_Scaler = nullptr;
        av.av_frame_free(&m_Frame);
        av.av_packet_free(&m_Packet);
        av.avcodec_free_context(&m_Codec);
        av.avformat_close_input(&m_Format);
    }
    m_Stream = -1;
    m_HasOrigin = false;
    m_LastStart = -1;
    m_Draining = false;
    m_Ended = false;
    m_ErrorsInARow = 0;
}

bool MovieDecoder::Open(const std::string& path, float aspect)
{
    Close();
    QX_FAIL_COND_V(!(std::isfinite(aspect) && aspect > 0.0f), g_Warn, false, "aspect " << aspect);
    const FFmpeg* calls = GetFFmpeg();
    if (!calls)
        return false;
    const FFmpeg& av = *calls;
    m_Path = path;
    m_Aspect = aspect;
    int error = av.avformat_open_input(&m_Format, path.c_str(), nullptr, nullptr);
    if (error < 0) {
        QX_LOG(g_Warn) << "MovieDecoder: cannot open the movie \"" << path << "\": " << ErrorText(error) << "\n";
        m_Format = nullptr;
        return false;
    }
    error = av.avformat_find_stream_info(m_Format, nullptr);
    if (error < 0) {
        QX_LOG(g_Warn) << "MovieDecoder: no stream of \"" << path << "\" reads: " << ErrorText(error) << "\n";
        Close();
        return false;
    }
    const AVCodec* codec = nullptr;
    m_Stream = av.av_find_best_stream(m_Format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (m_Stream < 0 || !codec) {
        QX_LOG(g_Warn) << "MovieDecoder: \"" << path << "\" has no video stream that decodes\n";
        Close();
        return false;
    }
    const AVStream* stream = m_Format->streams[m_Stream];
    const AVCodecParameters* parameters = stream->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0 || parameters->width > kMaxPixels ||
        parameters->height > kMaxPixels) {
        QX_LOG(g_Warn) << "MovieDecoder: \"" << path << "\" names pictures of " << parameters->width << " x "
                       << parameters->height << " pixels; refused\n";
        Close();
        return false;
    }
    m_Codec = av.avcodec_alloc_context3(codec);
    if (!m_Codec || av.avcodec_parameters_to_context(m_Codec, parameters) < 0) {
        QX_LOG(g_Warn) << "MovieDecoder: no decoder context for \"" << path << "\"\n";
        Close();
        return false;
    }
    // Damage is reported, not hidden: a damaged picture is skipped whole.
    m_Codec->err_recognition |= AV_EF_EXPLODE;
    // One thread: the view's decoding thread is the only one.
    m_Codec->thread_count = 1;
    error = av.avcodec_open2(m_Codec, codec, nullptr);
    if (error < 0) {
        QX_LOG(g_Warn) << "MovieDecoder: the decoder of \"" << path << "\" does not open: " << ErrorText(error)
                       << "\n";
        Close();
        return false;
    }
    m_Packet = av.av_packet_alloc();
    m_Frame = av.av_frame_alloc();
    if (!m_Packet || !m_Frame) {
        QX_LOG(g_Warn) << "MovieDecoder: out of memory opening \"" << path << "\"\n";
        Close();
        return false;
    }
    m_TimeBaseNum = stream->time_base.num;
    m_TimeBaseDen = stream->time_base.den;
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = AVRational{kFallbackFramesPerSecond, 1};
    m_FrameMilliseconds = std::max<int64_t>(1, av.av_rescale(1000, rate.den, rate.num));
    return true;
}

MovieDecoder::Result MovieDecoder::InternalSkip(const char* what, int error)
{
    ++m_Skipped;
    QX_LOG(g_Warn) << "MovieDecoder: " << what << " in \"" << m_Path << "\""
                   << (error < 0 ? ": " + ErrorText(error) : std::string()) << "; skipped\n";
    if (++m_ErrorsInARow >= kMaxErrorsInARow) {
        QX_LOG(g_Warn) << "MovieDecoder: " << m_ErrorsInARow << " errors in a row; the rest of \"" << m_Path
                       << "\" is given up\n";
        m_Ended = true;
        return kEnd;
    }
    return kSkipped;
}

MovieDecoder::Result MovieDecoder::DecodeNext(MovieImage& image)
{
    if (!m_Format || m_Ended)
        return kEnd;
    const FFmpeg& av = Av();
    for (;;) {
        int error = av.avcodec_receive_frame(m_Codec, m_Frame);
        if (error == 0) {
            const bool damaged = (m_Frame->flags & AV_FRAME_FLAG_CORRUPT) || m_Frame->decode_error_flags != 0;
            if (damaged) {
                av.av_frame_unref(m_Frame);
                return InternalSkip("a damaged picture", 0);
            }
            const bool converted = InternalConvert(image);
            av.av_frame_unref(m_Frame);
            if (!converted)
                return InternalSkip("a picture that does not convert", 0);
            m_ErrorsInARow = 0;
            return kPicture;
        }
        if (error == AVERROR_EOF) {
            m_Ended = true;
            return kEnd;
        }
        if (error != AVERROR(EAGAIN))
            return InternalSkip("a picture that does not decode", error);
        if (m_Draining) {
            m_Ended = true;
            return kEnd;
        }
        error = av.av_read_frame(m_Format, m_Packet);
        if (error < 0) {
            // The end of the file, or of what is left of it: what the
            // decoder still holds comes out first.
            if (error != AVERROR_EOF)
                QX_LOG(g_Warn) << "MovieDecoder: \"" << m_Path << "\" ends early: " << ErrorText(error) << "\n";
            m_Draining = true;
            av.avcodec_send_packet(m_Codec, nullptr);
            continue;
        }
        if (m_Packet->stream_index != m_Stream) {
            av.av_packet_unref(m_Packet);
            continue;
        }
        error = av.avcodec_send_packet(m_Codec, m_Packet);
        av.av_packet_unref(m_Packet);
        if (error < 0 && error != AVERROR(EAGAIN))
            return InternalSkip("a packet that does not decode", error);
    }
}

bool MovieDecoder::InternalConvert(MovieImage& image)
{
    const int width = m_Frame->width;
    const int height = m_Frame->height;
    if (width <= 0 || height <= 0 || width > kMaxPixels || height > kMaxPixels)
        return false;
    const FFmpeg& av = Av();

    // The time stamp of the picture (the decoder's best guess), from the
    // first one; a picture without one follows the one before.
    const int64_t stamp = m_Frame->best_effort_timestamp;
    int64_t start;
    if (stamp == AV_NOPTS_VALUE) {
        start = m_LastStart < 0 ? 0 : m_LastStart + m_FrameMilliseconds;
    } else {
        if (!m_HasOrigin) {
            m_HasOrigin = true;
            m_Origin = stamp;
        }
        start = av.av_rescale_q(stamp - m_Origin, AVRational{m_TimeBaseNum, m_TimeBaseDen}, AVRational{1, 1000});
    }
    // Pictures are shown in order: one stamped before its predecessor
    // follows it at once.
    if (m_LastStart >= 0 && start <= m_LastStart)
        start = m_LastStart + 1;
    m_LastStart = start;

    m_Scaler = av.sws_getCachedContext(m_Scaler, width, height, static_cast<AVPixelFormat>(m_Frame->format), width,
                                       height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_Scaler)
        return false;
    const size_t rowBytes = static_cast<size_t>(width) * 4u;
    // The scaler's vector code stores whole blocks of pixels and passes the
    // end of a row narrower than its block (an 8-pixel-wide picture gets 32
    // bytes written after its last row): the last row gets room for that.
    m_Rows.resize(rowBytes * static_cast<size_t>(height) + kScalerSlackBytes);
    uint8_t* planes[4] = {m_Rows.data(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(rowBytes), 0, 0, 0};
    if (av.sws_scale(m_Scaler, m_Frame->data, m_Frame->linesize, 0, height, planes, strides) != height)
        return false;

    // Black bands fill the view's shape around the movie.
    int paddedWidth = width;
    int paddedHeight = height;
    if (static_cast<double>(width) / height > m_Aspect)
        paddedHeight = std::max(height, static_cast<int>(std::lround(width / static_cast<double>(m_Aspect))));
    else
        paddedWidth = std::max(width, static_cast<int>(std::lround(height * static_cast<double>(m_Aspect))));
    paddedWidth = std::min(paddedWidth, kMaxPixels * 2);
    paddedHeight = std::min(paddedHeight, kMaxPixels * 2);
    const int left = (paddedWidth - width) / 2;
    const int top = (paddedHeight - height) / 2;

    image.startMilliseconds = start;
    image.durationMilliseconds = m_FrameMilliseconds;
    image.pixelWidth = paddedWidth;
    image.pixelHeight = paddedHeight;
    // Each byte is written once: the bands opaque black, then the movie's
    // rows into their places (the bands are empty when the movie has the
    // view's shape).
    const size_t paddedRowBytes = static_cast<size_t>(paddedWidth) * 4u;
    image.rgbaBottomUp.resize(paddedRowBytes * static_cast<size_t>(paddedHeight));
    uint8_t* const out = image.rgbaBottomUp.data();
    static const uint8_t kOpaqueBlack[4] = {0, 0, 0, 255};
    const auto fillBlack = [&](size_t from, size_t pixels) {
        for (size_t i = 0; i < pixels; ++i)
            std::memcpy(out + from + i * 4u, kOpaqueBlack, 4);
    };
    for (int row = 0; row < paddedHeight; ++row) {
        const size_t at = static_cast<size_t>(row) * paddedRowBytes;
        const int y = paddedHeight - 1 - row - top;  // the movie's row here, if any
        if (y < 0 || y >= height) {
            fillBlack(at, static_cast<size_t>(paddedWidth));
            continue;
        }
        fillBlack(at, static_cast<size_t>(left));
        std::memcpy(out + at + static_cast<size_t>(left) * 4u, m_Rows.data() + static_cast<size_t>(y) * rowBytes,
                    rowBytes);
        fillBlack(at + static_cast<size_t>(left + width) * 4u, static_cast<size_t>(paddedWidth - left - width));
    }
    return true;
}

}  // namespace qx
