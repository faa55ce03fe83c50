// H.264 + AAC in MP4 through libavformat, libavcodec and libswscale.
#include "platform/engine/capture/mp4_file_sink.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

#include "platform/atomic_file/atomic_file.h"
#include "platform/engine/core/log.h"

namespace engine {

// Encodes pictures and sound into one MP4 under a temporary path and renames it into place at the
// end. The first picture makes Open build the encoders, streams and reused frames held here; until
// then sound only piles up in pendingAudio_. After that OnFrame converts and sends each picture,
// EncodeAudio cuts the pending sound into encoder-sized frames, and both go through Send to the
// muxer. Close must flush the sound, drain both encoders, destroy this object and commit, in that
// order. Any failure goes through Fail, which destroys this object at once.
struct Mp4FileSink::Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scale = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    int sourceWidth = 0, sourceHeight = 0;
    bool headerWritten = false;

    // The trailer is written through pb, so it comes before the file is closed, and the format
    // context goes after both. libavformat allows a trailer only after a header was written, hence
    // the flag. The free calls accept null, so an Open that failed halfway is cleaned up here as
    // well.
    ~Encoder() {
        if (format && headerWritten) av_write_trailer(format);
        if (format && format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        sws_freeContext(scale);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
    }

    // Hands a frame (or the end, for null) to an encoder and writes what comes out.
    int Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        // One frame in may give no packet or several, since the encoder holds frames back, so the
        // loop below takes packets until it has no more.
        int r = avcodec_send_frame(codec, frame);
        if (r < 0) return r;
        while ((r = avcodec_receive_packet(codec, packet)) >= 0) {
            // Each picture lasts one frame; without it the last one has no length.
            if (codec == video && packet->duration == 0) packet->duration = 1;
            // Encoder times count in 1/fps or 1/48000 s, but the muxer may choose another unit for
            // the stream when the header is written. With a stream unit of 1/15360 s at 30 fps,
            // picture 3 becomes 1536.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            r = av_interleaved_write_frame(format, packet);
            if (r < 0) return r;
        }
        // EAGAIN (the encoder wants more input) and EOF (fully drained) are the normal ways out of
        // the loop, so they count as success.
        return r == AVERROR(EAGAIN) || r == AVERROR_EOF ? 0 : r;
    }
};

Mp4FileSink::Mp4FileSink(std::string path, int framesPerSecond)
    : path_(std::move(path)),
      // "<file>.tmp": a killed run's leftover is written over by the next one.
      pending_(std::make_unique<atomic_file::PendingFile>(path_, atomic_file::TempName::Fixed)),
      fps_(std::clamp(framesPerSecond, 1, 1000)) {}

Mp4FileSink::~Mp4FileSink() { Close(); }

// Destroys the encoder, so a caller's reference to it is dangling afterwards: every caller returns
// straight away, and Close checks enc_ again after EncodeAudio. A code of 0 means FFmpeg gave no
// reason to add.
void Mp4FileSink::Fail(const std::string& what, int code) {
    std::string text = "Video '" + path_ + "': " + what;
    if (code < 0) {
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, reason, sizeof reason);
        text += std::string(" (") + reason + ")";
    }
    LogError(text + "; the video stops here");
    failed_ = true;
    enc_.reset();
}

bool Mp4FileSink::Open(int width, int height) {
    enc_ = std::make_unique<Encoder>();
    Encoder& e = *enc_;
    int r = avformat_alloc_output_context2(&e.format, nullptr, "mp4", pending_->TempPath().c_str());
    if (r < 0 || !e.format) return Fail("no MP4 muxer", r), false;
    const AVCodec* h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!h264 || !aac) return Fail("the FFmpeg libraries have no H.264 or AAC encoder"), false;

    e.video = avcodec_alloc_context3(h264);
    // Rounds up to even, as 4:2:0 colour has one sample for two pixels each way: 641 becomes 642
    // and 640 stays.
    e.video->width = (width + 1) & ~1;
    e.video->height = (height + 1) & ~1;
    e.video->time_base = {1, fps_};
    e.video->framerate = {fps_, 1};
    e.video->pix_fmt = AV_PIX_FMT_YUV420P;
    // Allows at most one second between key frames, which keeps seeking quick.
    e.video->gop_size = fps_;
    // MP4 keeps the codec's setup data in its header instead of in the packets; the flag has to be
    // set before the encoder opens.
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(e.video->priv_data, "preset", "veryfast", 0);
    av_opt_set(e.video->priv_data, "crf", "20", 0);
    if ((r = avcodec_open2(e.video, h264, nullptr)) < 0) return Fail("the H.264 encoder does not open", r), false;
    e.videoStream = avformat_new_stream(e.format, nullptr);
    // Copied only after opening, because the encoder fills in its setup data then.
    avcodec_parameters_from_context(e.videoStream->codecpar, e.video);
    e.videoStream->time_base = e.video->time_base;

    e.audio = avcodec_alloc_context3(aac);
    e.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    e.audio->sample_rate = kMixSampleRate;
    av_channel_layout_default(&e.audio->ch_layout, kMixChannels);
    e.audio->bit_rate = 160000;
    e.audio->time_base = {1, kMixSampleRate};
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((r = avcodec_open2(e.audio, aac, nullptr)) < 0) return Fail("the AAC encoder does not open", r), false;
    e.audioStream = avformat_new_stream(e.format, nullptr);
    avcodec_parameters_from_context(e.audioStream->codecpar, e.audio);
    e.audioStream->time_base = e.audio->time_base;

    e.picture = av_frame_alloc();
    e.picture->format = e.video->pix_fmt;
    e.picture->width = e.video->width;
    e.picture->height = e.video->height;
    e.sound = av_frame_alloc();
    e.sound->format = e.audio->sample_fmt;
    e.sound->sample_rate = kMixSampleRate;
    av_channel_layout_copy(&e.sound->ch_layout, &e.audio->ch_layout);
    // The encoder fixes how many samples a frame holds; 1024 stands in when it names no size.
    e.sound->nb_samples = e.audio->frame_size > 0 ? e.audio->frame_size : 1024;
    e.packet = av_packet_alloc();
    if (av_frame_get_buffer(e.picture, 0) < 0 || av_frame_get_buffer(e.sound, 0) < 0)
        return Fail("no memory for the frames"), false;
    e.sourceWidth = width;
    e.sourceHeight = height;
    e.scale = sws_getContext(width, height, AV_PIX_FMT_RGBA, e.video->width, e.video->height, AV_PIX_FMT_YUV420P,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!e.scale) return Fail("no colour conversion for this size"), false;

    if ((r = avio_open(&e.format->pb, pending_->TempPath().c_str(), AVIO_FLAG_WRITE)) < 0)
        return Fail("the file cannot be opened", r), false;
    // Needs both streams described and the file open, so it comes last.
    if ((r = avformat_write_header(e.format, nullptr)) < 0) return Fail("the MP4 header cannot be written", r), false;
    e.headerWritten = true;
    return true;
}

void Mp4FileSink::OnFrame(const RgbaImage& image, std::int64_t, double) {
    if (failed_ || closed_ || image.width <= 0 || image.height <= 0) return;
    if (!enc_ && !Open(image.width, image.height)) return;
    Encoder& e = *enc_;
    if (image.width != e.sourceWidth || image.height != e.sourceHeight) {
        // The size of a video is fixed; later frames of another size are scaled to it.
        sws_freeContext(e.scale);
        e.sourceWidth = image.width;
        e.sourceHeight = image.height;
        e.scale = sws_getContext(image.width, image.height, AV_PIX_FMT_RGBA, e.video->width, e.video->height,
                                 AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!e.scale) return Fail("no colour conversion for a frame of another size");
    }
    // The encoder may still hold a reference to the previous picture's buffer; this gives the
    // frame a buffer of its own before it is overwritten.
    if (int r = av_frame_make_writable(e.picture); r < 0) return Fail("the picture buffer is busy", r);
    const std::uint8_t* src[1] = {image.pixels.data()};
    const int stride[1] = {image.width * 4};
    sws_scale(e.scale, src, stride, 0, image.height, e.picture->data, e.picture->linesize);
    // Times are picture numbers in units of 1/fps: number 90 at 30 fps shows at 3 s.
    e.picture->pts = videoFrames_++;
    if (int r = e.Send(e.video, e.videoStream, e.picture); r < 0) return Fail("a video frame cannot be encoded", r);
    EncodeAudio(false);
}

void Mp4FileSink::OnAudio(std::span<const float> interleavedStereo) {
    if (failed_ || closed_) return;
    pendingAudio_.insert(pendingAudio_.end(), interleavedStereo.begin(), interleavedStereo.end());
    if (enc_) EncodeAudio(false);
}

// Encodes whole frames and keeps the remainder for the next call, unless flush is set. With frames
// of 1024, 1600 pending stereo samples give one frame and leave 576; a flush sends those 576 with
// the rest of the buffer zeroed. Needs enc_ to be set.
void Mp4FileSink::EncodeAudio(bool flush) {
    Encoder& e = *enc_;
    const int size = e.sound->nb_samples;
    const bool smallLast = e.audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
    std::size_t used = 0;
    while (!failed_) {
        const std::size_t left = (pendingAudio_.size() - used) / kMixChannels;
        if (left == 0 || (left < static_cast<std::size_t>(size) && !flush)) break;
        const int n = static_cast<int>(std::min<std::size_t>(left, static_cast<std::size_t>(size)));
        if (int r = av_frame_make_writable(e.sound); r < 0) return Fail("the sound buffer is busy", r);
        auto* l = reinterpret_cast<float*>(e.sound->data[0]);
        auto* rgt = reinterpret_cast<float*>(e.sound->data[1]);
        for (int i = 0; i < size; ++i) {
            const bool have = i < n;
            l[i] = have ? pendingAudio_[used + 2 * static_cast<std::size_t>(i)] : 0.0f;
            rgt[i] = have ? pendingAudio_[used + 2 * static_cast<std::size_t>(i) + 1] : 0.0f;
        }
        // A short last frame keeps the track's exact length where the encoder allows.
        e.sound->nb_samples = smallLast ? n : size;
        e.sound->pts = audioSamples_;
        // Counts real samples only, without the zeros that fill up a short last frame.
        audioSamples_ += n;
        used += static_cast<std::size_t>(n) * kMixChannels;
        const int r = e.Send(e.audio, e.audioStream, e.sound);
        // Restored before anything else, since the next call reads the frame size from here and
        // Fail would destroy the frame.
        e.sound->nb_samples = size;
        if (r < 0) return Fail("sound cannot be encoded", r);
    }
    pendingAudio_.erase(pendingAudio_.begin(), pendingAudio_.begin() + static_cast<std::ptrdiff_t>(used));
}

void Mp4FileSink::Close() {
    if (closed_) return;
    // Set first, so the destructor's call after an explicit Close does nothing. Without a single
    // picture there is no encoder, and no file is put in place.
    closed_ = true;
    if (!enc_ || failed_) return;
    EncodeAudio(true);
    if (!enc_) return;
    Encoder& e = *enc_;
    // A null frame tells the encoder that the input has ended, and it then gives out the packets
    // it held back.
    if (int r = e.Send(e.video, e.videoStream, nullptr); r < 0) return Fail("the video cannot be completed", r);
    if (int r = e.Send(e.audio, e.audioStream, nullptr); r < 0) return Fail("the sound cannot be completed", r);
    enc_.reset();  // writes the trailer
    if (const atomic_file::Result r = pending_->Commit(); !r) {
        LogError("Video '" + path_ + "' cannot be put in place: " + r.reason);
        failed_ = true;
    }
}

}  // namespace engine
