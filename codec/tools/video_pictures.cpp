// libavformat demuxes, libavcodec decodes, libswscale turns each picture into RGBA.
#include "codec/tools/video_pictures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <filesystem>

namespace zyd {

namespace {

// Reads a video forward once and answers which picture is showing at a given moment. Open builds
// the FFmpeg chain of container, stream, decoder, frame and packet into a State; PictureAt then
// pulls pictures through State::Next, which feeds packets to the decoder until a picture comes out
// and converts it to RGBA. Two pictures are held, the one on show and the one after it, because
// only the next one's time tells when the current one stops showing. Open must succeed before
// PictureAt is called.
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

struct VideoPictures::State {
    std::string path;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* sws = nullptr;
    int stream = -1;
    double timeBase = 0, startSeconds = 0;
    // The picture decoded last (`have`), its time, and the one after it when read ahead.
    Image current, ahead;
    double currentTime = 0, aheadTime = 0;
    bool have = false, haveAhead = false, ended = false;

    // Runs after a half-finished Open as well: these FFmpeg calls accept pointers that are still
    // null.
    ~State() {
        sws_freeContext(sws);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Decodes the next picture into `out`; false at the end (`ended`) or on a fault.
    bool Next(Image* out, double* time, std::string* error) {
        for (;;) {
            // The decoder is asked for a picture before it is fed, since one packet may yield
            // several pictures or none; EAGAIN means it wants more input.
            int status = avcodec_receive_frame(codec, frame);
            if (status == 0) {
                // Times are counted from the stream's own start: with a time base of 1/90000 and a
                // start_time of 9000, a stamp of 12000 gives 0.1333 - 0.1 = 0.0333 s. A picture
                // without a stamp takes the time of the current one.
                const int64_t pts =
                    frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
                *time = pts != AV_NOPTS_VALUE ? double(pts) * timeBase - startSeconds : currentTime;
                if (frame->width <= 0 || frame->height <= 0 || uint32_t(frame->width) > kMaxImageSide ||
                    uint32_t(frame->height) > kMaxImageSide) {
                    *error = path + ": a video picture of " + std::to_string(frame->width) + "x" +
                             std::to_string(frame->height);
                    return false;
                }
                // Reuses the converter while size and pixel format stay the same and replaces it
                // when they change in mid-stream, so the result must be stored back.
                sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                           frame->height, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
                if (!sws) {
                    *error = path + ": cannot convert its pictures to RGBA";
                    return false;
                }
                out->width = uint32_t(frame->width);
                out->height = uint32_t(frame->height);
                out->rgba.resize(size_t(out->width) * out->height * 4);
                uint8_t* dst[1] = {out->rgba.data()};
                const int stride[1] = {frame->width * 4};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
                av_frame_unref(frame);
                return true;
            }
            if (status == AVERROR_EOF) {
                ended = true;
                return false;
            }
            if (status != AVERROR(EAGAIN)) {
                *error = path + ": cannot decode the video: " + AvError(status);
                return false;
            }
            // More input: the next packet of our stream, or the end.
            for (;;) {
                status = av_read_frame(format, packet);
                if (status < 0) {
                    // A null packet starts draining: the decoder hands over the pictures it still
                    // holds back, then reports AVERROR_EOF above.
                    avcodec_send_packet(codec, nullptr);
                    break;
                }
                const bool ours = packet->stream_index == stream;
                if (ours) status = avcodec_send_packet(codec, packet);
                // Packets of other streams, such as sound, are released here too, and the inner
                // loop reads on.
                av_packet_unref(packet);
                if (ours) {
                    if (status < 0 && status != AVERROR(EAGAIN)) {
                        *error = path + ": damaged video: " + AvError(status);
                        return false;
                    }
                    break;
                }
            }
        }
    }
};

VideoPictures::VideoPictures() = default;
VideoPictures::~VideoPictures() = default;

bool VideoPictures::Open(const std::string& path, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        *error = std::filesystem::exists(path, ec) ? path + ": not a regular file" : "no such file: " + path;
        return false;
    }
    state = std::make_unique<State>();
    State& s = *state;
    s.path = path;
    int status = avformat_open_input(&s.format, path.c_str(), nullptr, nullptr);
    if (status < 0) {
        *error = path + ": not a video this tool reads (" + AvError(status) + ")";
        return false;
    }
    if ((status = avformat_find_stream_info(s.format, nullptr)) < 0) {
        *error = path + ": not a video this tool reads (" + AvError(status) + ")";
        return false;
    }
    const AVCodec* decoder = nullptr;
    s.stream = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (s.stream < 0 || !decoder) {
        *error = path + (s.stream == AVERROR_DECODER_NOT_FOUND ? ": no decoder for its video" : ": no video in it");
        return false;
    }
    const AVStream* st = s.format->streams[s.stream];
    s.codec = avcodec_alloc_context3(decoder);
    if (!s.codec || avcodec_parameters_to_context(s.codec, st->codecpar) < 0 ||
        (status = avcodec_open2(s.codec, decoder, nullptr)) < 0) {
        *error = path + ": cannot open its video decoder";
        return false;
    }
    s.timeBase = av_q2d(st->time_base);
    s.startSeconds = st->start_time != AV_NOPTS_VALUE ? double(st->start_time) * s.timeBase : 0;
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.frame || !s.packet) {
        *error = path + ": out of memory";
        return false;
    }
    return true;
}

bool VideoPictures::PictureAt(double seconds, Image* out, std::string* error) {
    State& s = *state;
    // The first picture is taken whatever its time, so a moment before it still shows it.
    if (!s.have) {
        if (!s.Next(&s.current, &s.currentTime, error)) {
            if (s.ended) *error = s.path + ": no picture in its video";
            return false;
        }
        s.have = true;
    }
    // Half a microsecond of slack: a picture stamped at the moment asked is on show.
    while (!s.ended) {
        if (!s.haveAhead) {
            if (!s.Next(&s.ahead, &s.aheadTime, error)) {
                // Next also returns false at the plain end of the video; then the current picture
                // remains the answer for all later times.
                if (!s.ended) return false;
                break;
            }
            s.haveAhead = true;
        }
        // With pictures at 0, 0.033 and 0.067 s, asking for 0.05 moves on to 0.033 and stops at
        // 0.067, which stays in `ahead` for the next call.
        if (s.aheadTime > seconds + 5e-7) break;
        // The swap hands the old picture's buffer to `ahead`, where the next decode can reuse its
        // memory.
        std::swap(s.current, s.ahead);
        s.currentTime = s.aheadTime;
        s.haveAhead = false;
    }
    *out = s.current;
    return true;
}

}  // namespace zyd
