/*
 * Paints simple pictures, encodes them and returns the finished movie as bytes in a string. One
 * Muxer holds the libav objects of a run: each painted picture goes to the encoder, and
 * WritePackets moves whatever packets come out into the container, which writes to a buffer in
 * memory. The order is fixed: encoder opened, stream described from it, header, pictures, drain,
 * trailer, and only then the buffer is taken. A step that reports failure ends the run with an
 * empty string, and Muxer's destructor lets go of what was made so far.
 */
#include "SampleIntroClip.h"

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace samplecontent {

const char kSampleIntroClipFolder[] = "published/video";
const char kSampleIntroClipPath[] = "published/video/intro.mkv";

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kPicturesPerSecond = 10;
constexpr int kSeconds = 3;
constexpr int kBands = 4;

// Studio-range BT.601 values of the band colours: orange, teal, violet, sand.
struct Yuv {
    uint8_t y, u, v;
};
// Entry k is the colour of band k in the first second; PaintBands shifts the index afterwards.
const Yuv kBandColours[kBands] = {{150, 60, 190}, {130, 150, 60}, {70, 170, 150}, {190, 100, 140}};

// Everything one encoding holds, let go on every way out.
struct Muxer {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;

    // Runs after success and after an early return alike, so members may still be null. The stream
    // belongs to the format context and goes with it, hence no call of its own. The memory buffer
    // does not: it is closed and freed first, unless pb was already cleared.
    ~Muxer()
    {
        av_packet_free(&packet);
        av_frame_free(&picture);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb) {
                uint8_t* bytes = nullptr;
                avio_close_dyn_buf(format->pb, &bytes);
                av_free(bytes);
                format->pb = nullptr;
            }
            avformat_free_context(format);
        }
    }

    // Call after each send to the encoder. Returns true when the encoder wants another picture
    // (EAGAIN) or is fully drained (EOF), so no packet at all is also a success.
    bool WritePackets()
    {
        for (;;) {
            const int status = avcodec_receive_packet(codec, packet);
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                return true;
            if (status < 0)
                return false;
            // Packets count in the encoder's tenths of a second, but writing the header may have
            // changed the stream's time base. With a stream base of 1/1000, picture 5 goes from
            // time 5 to 500.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }
};

void PaintBands(AVFrame* picture, int second)
{
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // At x = 40 in second 1 the index is (40 * 4 / 160 + 1) % 4 = 2, the third colour.
            const Yuv& colour = kBandColours[(x * kBands / kWidth + second) % kBands];
            picture->data[0][y * picture->linesize[0] + x] = colour.y;
            // In YUV 4:2:0 one u and one v value serve a 2 x 2 block, so they are written at even
            // positions only. Rows step by linesize, which may be wider than the picture.
            if ((x % 2) == 0 && (y % 2) == 0) {
                picture->data[1][(y / 2) * picture->linesize[1] + x / 2] = colour.u;
                picture->data[2][(y / 2) * picture->linesize[2] + x / 2] = colour.v;
            }
        }
    }
}

}  // namespace

std::string MakeSampleIntroClip()
{
    av_log_set_level(AV_LOG_QUIET);
    Muxer m;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!encoder || avformat_alloc_output_context2(&m.format, nullptr, "matroska", nullptr) < 0 || !m.format)
        return std::string();
    // Without it the container carries a random segment id and the date:
    // two runs would write different files.
    m.format->flags |= AVFMT_FLAG_BITEXACT;
    m.codec = avcodec_alloc_context3(encoder);
    if (!m.codec)
        return std::string();
    m.codec->width = kWidth;
    m.codec->height = kHeight;
    m.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    m.codec->time_base = AVRational{1, kPicturesPerSecond};
    m.codec->framerate = AVRational{kPicturesPerSecond, 1};
    m.codec->gop_size = kPicturesPerSecond;
    // Without B-pictures the packets leave in the order of the pictures.
    m.codec->max_b_frames = 0;
    m.codec->flags |= AV_CODEC_FLAG_QSCALE;
    // Without these the container carries a random segment id and the
    // encoder's version, and two runs of the tool would differ.
    m.codec->flags |= AV_CODEC_FLAG_BITEXACT;
    m.format->flags |= AVFMT_FLAG_BITEXACT;
    m.codec->global_quality = FF_QP2LAMBDA * 3;
    // Has to be set before the encoder opens: its headers then land in the codec's extradata,
    // which is copied to the stream below.
    if (m.format->oformat->flags & AVFMT_GLOBALHEADER)
        m.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(m.codec, encoder, nullptr) < 0)
        return std::string();
    m.stream = avformat_new_stream(m.format, nullptr);
    if (!m.stream || avcodec_parameters_from_context(m.stream->codecpar, m.codec) < 0)
        return std::string();
    m.stream->time_base = m.codec->time_base;
    // The file is made in memory, so that the tool writes it whole or not at all.
    if (avio_open_dyn_buf(&m.format->pb) < 0 || avformat_write_header(m.format, nullptr) < 0)
        return std::string();
    m.picture = av_frame_alloc();
    m.packet = av_packet_alloc();
    if (!m.picture || !m.packet)
        return std::string();
    m.picture->format = m.codec->pix_fmt;
    m.picture->width = kWidth;
    m.picture->height = kHeight;
    if (av_frame_get_buffer(m.picture, 0) < 0)
        return std::string();
    for (int i = 0; i < kSeconds * kPicturesPerSecond; ++i) {
        // The encoder may still hold the last picture's buffer; painting into it unasked could
        // change a picture not yet encoded.
        if (av_frame_make_writable(m.picture) < 0)
            return std::string();
        PaintBands(m.picture, i / kPicturesPerSecond);
        m.picture->pts = i;
        if (avcodec_send_frame(m.codec, m.picture) < 0 || !m.WritePackets())
            return std::string();
    }
    // The null picture tells the encoder that no more follow, so WritePackets fetches the
    // held-back packets before the trailer closes the container.
    if (avcodec_send_frame(m.codec, nullptr) < 0 || !m.WritePackets() || av_write_trailer(m.format) < 0)
        return std::string();
    uint8_t* bytes = nullptr;
    const int size = avio_close_dyn_buf(m.format->pb, &bytes);
    // The buffer is now ours to free; clearing pb keeps the destructor from closing it again.
    m.format->pb = nullptr;
    std::string file;
    if (size > 0 && bytes)
        file.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    av_free(bytes);
    return file;
}

}  // namespace samplecontent
