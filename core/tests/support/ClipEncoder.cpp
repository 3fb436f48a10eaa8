/*
 * Encodes solid-colour pictures with libavcodec's MJPEG encoder and muxes them into an AVI file.
 * WriteClip runs the whole job through one Encoding, whose destructor frees whatever was made by
 * the time of an early return. For each colour it refills one reused frame, sends it to the
 * encoder and calls Drain, which passes the finished packets to the muxer and overwrites the one
 * chosen for damage. A null frame then flushes the encoder, and the trailer completes the file.
 */
#include "support/ClipEncoder.h"

#include <algorithm>
#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace support {

namespace {

// What one encoding holds; freed in reverse on every way out.
struct Encoding {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Owned by format and freed with it, so the destructor does not touch it.
    AVStream* stream = nullptr;
    // Counts from 0 across all calls to Drain. MJPEG gives one packet a picture, in order, so the
    // count is also the picture's index.
    int packets = 0;
    int damagedFrame = -1;

    ~Encoding()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        // The free calls above accept null, but pb has to be reached through format, so it is
        // closed before the context goes.
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

// Rounds to nearest by adding a half before the cast drops the fraction: 76.245 becomes 76.745,
// then 76. Pure blue gives a cb of 255.5, which would become 256 and wrap without the upper limit.
uint8_t Clamp(double value)
{
    return static_cast<uint8_t>(std::min(255.0, std::max(0.0, value + 0.5)));
}

// Full-range BT.601, as JPEG pictures carry their colours.
void FillSolid(AVFrame* frame, uint32_t rgb)
{
    const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    const uint8_t y = Clamp(0.299 * r + 0.587 * g + 0.114 * b);
    const uint8_t cb = Clamp(128.0 - 0.168736 * r - 0.331264 * g + 0.5 * b);
    const uint8_t cr = Clamp(128.0 + 0.5 * r - 0.418688 * g - 0.081312 * b);
    // Rows are stepped by linesize, which may be larger than the width because of padding.
    for (int row = 0; row < frame->height; ++row)
        std::fill(frame->data[0] + row * frame->linesize[0], frame->data[0] + row * frame->linesize[0] + frame->width,
                  y);
    // The 4:2:0 colour planes have half the size, rounded up: 49 rows of luma need 25 rows here.
    for (int row = 0; row < (frame->height + 1) / 2; ++row) {
        std::fill(frame->data[1] + row * frame->linesize[1],
                  frame->data[1] + row * frame->linesize[1] + (frame->width + 1) / 2, cb);
        std::fill(frame->data[2] + row * frame->linesize[2],
                  frame->data[2] + row * frame->linesize[2] + (frame->width + 1) / 2, cr);
    }
}

bool Drain(Encoding& e)
{
    for (;;) {
        const int error = avcodec_receive_packet(e.codec, e.packet);
        // EAGAIN means the encoder wants another frame, EOF that the flush is complete; both end a
        // good drain.
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF)
            return true;
        if (error < 0)
            return false;
        if (e.packets++ == e.damagedFrame && e.packet->size > 4) {
            // The start-of-image marker stays, so the decoder reads on into
            // bytes that make no picture.
            std::fill(e.packet->data + 2, e.packet->data + e.packet->size, 0x5A);
        }
        // Writing the header may change the stream's time base, so the encoder's ticks are
        // converted for each packet.
        av_packet_rescale_ts(e.packet, e.codec->time_base, e.stream->time_base);
        e.packet->stream_index = e.stream->index;
        if (av_interleaved_write_frame(e.format, e.packet) < 0)
            return false;
    }
}

}  // namespace

::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

std::vector<uint32_t> ColourRun(const std::vector<uint32_t>& colours, int framesEach)
{
    std::vector<uint32_t> out;
    for (uint32_t colour : colours)
        out.insert(out.end(), static_cast<size_t>(std::max(0, framesEach)), colour);
    return out;
}

bool WriteClip(const std::string& path, const ClipSpec& spec)
{
    av_log_set_level(AV_LOG_QUIET);
    Encoding e;
    e.damagedFrame = spec.damagedFrame;
    if (avformat_alloc_output_context2(&e.format, nullptr, "avi", path.c_str()) < 0 || !e.format)
        return false;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!encoder)
        return false;
    e.codec = avcodec_alloc_context3(encoder);
    if (!e.codec)
        return false;
    e.codec->width = spec.width;
    e.codec->height = spec.height;
    e.codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
    // One tick is one picture, so the index serves as the timestamp: at 10 a second, picture 25 is
    // shown at 2.5 seconds.
    e.codec->time_base = AVRational{1, spec.framesPerSecond};
    e.codec->framerate = AVRational{spec.framesPerSecond, 1};
    // Fine quantising: solid colours come back within a step or two.
    e.codec->flags |= AV_CODEC_FLAG_QSCALE;
    e.codec->global_quality = FF_QP2LAMBDA * 2;
    // The encoder reads its flags when it is opened, so this has to come before avcodec_open2.
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER)
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.codec, encoder, nullptr) < 0)
        return false;
    e.stream = avformat_new_stream(e.format, nullptr);
    if (!e.stream || avcodec_parameters_from_context(e.stream->codecpar, e.codec) < 0)
        return false;
    e.stream->time_base = e.codec->time_base;
    if (avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    if (avformat_write_header(e.format, nullptr) < 0)
        return false;
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.frame || !e.packet)
        return false;
    e.frame->format = e.codec->pix_fmt;
    e.frame->width = spec.width;
    e.frame->height = spec.height;
    if (av_frame_get_buffer(e.frame, 0) < 0)
        return false;
    for (size_t i = 0; i < spec.colours.size(); ++i) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame its own copy before it is repainted.
        if (av_frame_make_writable(e.frame) < 0)
            return false;
        FillSolid(e.frame, spec.colours[i]);
        e.frame->pts = static_cast<int64_t>(i);
        if (avcodec_send_frame(e.codec, e.frame) < 0 || !Drain(e))
            return false;
    }
    if (avcodec_send_frame(e.codec, nullptr) < 0 || !Drain(e))
        return false;
    return av_write_trailer(e.format) == 0;
}

}  // namespace support
