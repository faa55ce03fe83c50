// H.264 texture video over libavcodec (libx264 to encode, FFmpeg's decoder to decode),
// libswscale for the colour conversion to YUV and texture::Yuv709ToRgb for the way back.
#include "codec/format/texture_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>

#include "platform/texture/fast_block_encoder.h"

namespace zyd {
namespace {

// Chroma sampling: area averaging down at encode (measured closest to the source after
// the round trip, above bicubic and bilinear). Decoding converts back in integers of its
// own (PlanesToRgba) rather than through libswscale, whose fast path is a different
// vector routine on each processor and gave other pixels on arm64 than on x86-64.
constexpr int kEncodeScaleFlags = SWS_AREA | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Checked by both Open functions. The side must be even because 4:2:0 chroma planes hold half the
// side in each direction; the multiple of 4 that block formats need is checked separately in
// DecodeTo.
bool SideAllowed(int side, std::string* error) {
    if (side < kMinVideoSide || side > kMaxVideoSide || side % 2 != 0) {
        *error = "texture video side " + std::to_string(side) + " is not allowed: it must be even, " +
                 std::to_string(kMinVideoSide) + " to " + std::to_string(kMaxVideoSide);
        return false;
    }
    return true;
}

// Both directions use the same matrix and range (see the header).
bool SetColourDetails(SwsContext* sws) {
    // The table belongs to libswscale and is not freed here. In the call below, brightness 0 with
    // contrast and saturation of 1 << 16 (1.0 in 16.16 fixed point) leaves the colours unadjusted.
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
    // The YUV side's matrix both ways; full range on both sides (RGB always is).
    return sws_setColorspaceDetails(sws, coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16) >= 0;
}

// These deleters let unique_ptr own libav objects. The libav free functions that take a pointer's
// address also null it; here that clears just the deleter's own parameter, which is enough because
// unique_ptr has already let go of its copy.
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct AvFree {
    void operator()(uint8_t* p) const { av_free(p); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using ScalePtr = std::unique_ptr<SwsContext, ScaleFree>;
using AvBuffer = std::unique_ptr<uint8_t, AvFree>;

}  // namespace

// ---- key packets ----

bool IsKeyPacket(std::span<const uint8_t> packet) {
    // A decoder can start at an IDR slice once it has a sequence and a picture parameter
    // set, so all three must be here, the parameter sets first.
    bool sps = false, pps = false;
    const size_t n = packet.size();
    // Written as i + 3 < n rather than i < n - 3, since n is unsigned and a packet shorter than 3
    // bytes would wrap round. A four-byte start code is found too, by its last three bytes.
    for (size_t i = 0; i + 3 < n; ++i) {
        if (packet[i] != 0 || packet[i + 1] != 0 || packet[i + 2] != 1) continue;
        // The low five bits of the byte after the start code are the NAL unit type: 0x67 gives 7
        // (sequence parameter set), 0x68 gives 8 (picture parameter set) and 0x65 gives 5 (IDR
        // slice).
        const int type = packet[i + 3] & 0x1F;
        if (type == 7) sps = true;
        if (type == 8) pps = true;
        // The first IDR slice settles the answer, so parameter sets that come after it do not
        // count. A packet with parameter sets but no IDR slice falls through to false.
        if (type == 5) return sps && pps;
        i += 2;
    }
    return false;
}

// ---- encoder ----

struct TextureVideoEncoder::State {
    int side = 0;
    int keyInterval = 0;
    // Pictures encoded since Open. It serves as the next picture's timestamp and as its position
    // in the key interval.
    int64_t pictures = 0;
    CodecContextPtr context;
    FramePtr frame;
    PacketPtr packet;
    ScalePtr scale;
};

TextureVideoEncoder::TextureVideoEncoder() = default;
// Defined here, where State is a complete type, because destroying it needs the full definition.
TextureVideoEncoder::~TextureVideoEncoder() = default;

// Gives 0 while the encoder is closed, which includes the time after an Encode that failed inside
// the codec.
int TextureVideoEncoder::Side() const { return state_ ? state_->side : 0; }

// Closes any earlier encoder first, then builds the new one in a local State that is moved into
// state_ after the last step has succeeded. A failure at any point therefore leaves the encoder
// closed, and the smart pointers release what had been allocated.
bool TextureVideoEncoder::Open(int side, double frameRate, const TextureVideoOptions& options, std::string* error) {
    state_.reset();
    if (!SideAllowed(side, error)) return false;
    // The isfinite test is needed for NaN, which would pass both range comparisons because each of
    // them is false for it.
    if (!std::isfinite(frameRate) || frameRate <= 0 || frameRate > 1000) {
        *error = "texture video frame rate " + std::to_string(frameRate) + " is not allowed (above 0, up to 1000)";
        return false;
    }
    if (options.crf < 0 || options.crf > 51) {
        *error = "texture video crf " + std::to_string(options.crf) + " is not allowed (0 to 51)";
        return false;
    }
    if (options.keyInterval < 0) {
        *error = "texture video key interval " + std::to_string(options.keyInterval) + " is negative";
        return false;
    }
    if (options.threads < 1 || options.threads > 64) {
        *error = "texture video threads " + std::to_string(options.threads) + " is not allowed (1 to 64)";
        return false;
    }
    // Asked for by name, not by codec id, because the private options set below (preset, tune,
    // x264-params) are libx264's own.
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) {
        *error = "this libavcodec has no libx264 encoder";
        return false;
    }
    auto state = std::make_unique<State>();
    state->side = side;
    state->keyInterval = options.keyInterval;
    state->context.reset(avcodec_alloc_context3(codec));
    state->frame.reset(av_frame_alloc());
    state->packet.reset(av_packet_alloc());
    if (!state->context || !state->frame || !state->packet) {
        *error = "not enough memory for the texture video encoder";
        return false;
    }
    AVCodecContext* c = state->context.get();
    c->width = side;
    c->height = side;
    const AVPixelFormat layout = options.fullChroma ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
    c->pix_fmt = layout;
    c->color_range = AVCOL_RANGE_JPEG;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    // The rate becomes a fraction with terms up to 1 << 20, and the time base is its inverse. A
    // rate of 25 gives 25/1 and a time base of 1/25, so a timestamp that goes up by one per
    // picture advances exactly one frame.
    const AVRational rate = av_d2q(frameRate, 1 << 20);
    c->framerate = rate;
    c->time_base = av_inv_q(rate);
    c->max_b_frames = 0;
    // Keys only where the caller or the interval puts them (scene cuts are off below).
    c->gop_size = options.keyInterval > 0 ? options.keyInterval : (1 << 30);
    c->keyint_min = options.keyInterval > 0 ? options.keyInterval : 1;
    c->thread_count = options.threads;
    // Zero latency: no B-frames and no lookahead of any kind, so the encoder answers
    // every picture with its packet; slice threads only (frame threads would delay). The
    // zero-latency tune is needed on top of the parameters below: without it libx264
    // still held pictures back (it also drops the macroblock tree, which needs lookahead).
    int status = av_opt_set(c->priv_data, "preset", options.preset.c_str(), 0);
    // Each option is set only if the ones before it were accepted, so status keeps the first
    // failure and one check after the chain is enough. An unknown preset name is not caught here
    // but when the codec opens, which is why that error message quotes the preset.
    if (status >= 0) status = av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    if (status >= 0) status = av_opt_set_double(c->priv_data, "crf", options.crf, 0);
    if (status >= 0) status = av_opt_set_int(c->priv_data, "forced-idr", 1, 0);
    // IsKeyPacket depends on two of these: repeat-headers=1 puts the parameter sets in front of
    // every key picture, so that a decoder can start there, and annexb=1 writes the start codes it
    // scans for.
    std::string params = "bframes=0:rc-lookahead=0:sync-lookahead=0:scenecut=0:repeat-headers=1:annexb=1";
    if (options.threads > 1) params += ":sliced-threads=1";
    // Bitstream tools that make the decoder's work cheaper (see cheapDecode).
    if (options.cheapDecode) params += ":cabac=0:no-deblock=1:8x8dct=0:partitions=none:weightp=0";
    if (status >= 0) status = av_opt_set(c->priv_data, "x264-params", params.c_str(), 0);
    if (status < 0) {
        *error = "texture video encoder options refused: " + AvError(status);
        return false;
    }
    status = avcodec_open2(c, codec, nullptr);
    if (status < 0) {
        *error = "texture video encoder did not open (preset \"" + options.preset + "\"?): " + AvError(status);
        return false;
    }
    AVFrame* f = state->frame.get();
    f->format = layout;
    f->width = side;
    f->height = side;
    f->color_range = AVCOL_RANGE_JPEG;
    f->colorspace = AVCOL_SPC_BT709;
    // Format, width and height must be set before this call, as the plane sizes are worked out
    // from them. The 0 lets libavutil choose the alignment, so a row may be longer than the side.
    if ((status = av_frame_get_buffer(f, 0)) < 0) {
        *error = "not enough memory for the texture video encoder: " + AvError(status);
        return false;
    }
    state->scale.reset(
        sws_getContext(side, side, AV_PIX_FMT_RGBA, side, side, layout, kEncodeScaleFlags, nullptr, nullptr, nullptr));
    if (!state->scale || !SetColourDetails(state->scale.get())) {
        *error = "texture video encoder: no colour conversion from RGBA";
        return false;
    }
    state_ = std::move(state);
    return true;
}

// Converts one RGBA picture, sends it and takes its packet back in the same call. A null picture
// is refused with the encoder still open; any failure after that closes it, and Open must be
// called again before more pictures can be encoded.
bool TextureVideoEncoder::Encode(const uint8_t* rgba, bool keyFrame, std::vector<uint8_t>* packet, std::string* error) {
    if (!state_) {
        *error = "texture video encoder is not open";
        return false;
    }
    if (rgba == nullptr) {
        *error = "texture video encoder: no picture";
        return false;
    }
    State& s = *state_;
    AVFrame* f = s.frame.get();
    // The codec may still hold a reference to the planes of the picture sent last. This gives the
    // frame fresh buffers in that case, so that the conversion below does not overwrite pixels
    // still in use.
    int status = av_frame_make_writable(f);
    if (status < 0) {
        *error = "texture video encoder: " + AvError(status);
        state_.reset();
        return false;
    }
    const uint8_t* source[1] = {rgba};
    const int sourceStride[1] = {s.side * 4};
    sws_scale(s.scale.get(), source, sourceStride, 0, s.side, f->data, f->linesize);
    // The interval counts from Open, not from the last key: with an interval of 30 the keys fall
    // on pictures 0, 30 and 60, and an extra one asked for at picture 10 does not shift them. The
    // first picture is a key whatever the caller says.
    const bool key = keyFrame || s.pictures == 0 || (s.keyInterval > 0 && s.pictures % s.keyInterval == 0);
    f->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    f->pts = s.pictures;
    status = avcodec_send_frame(s.context.get(), f);
    // One packet is expected for each picture sent. EAGAIN means the encoder wants more input
    // first, which would put packets out of step with their pictures, so it is treated as an
    // error.
    if (status >= 0) status = avcodec_receive_packet(s.context.get(), s.packet.get());
    if (status < 0) {
        *error = status == AVERROR(EAGAIN) ? std::string("texture video encoder held a picture back")
                                           : "texture video encode failed: " + AvError(status);
        state_.reset();
        return false;
    }
    AVPacket* p = s.packet.get();
    // The bytes are copied and the key flag is read before av_packet_unref, which releases the
    // data and resets the fields.
    packet->assign(p->data, p->data + p->size);
    const bool gotKey = (p->flags & AV_PKT_FLAG_KEY) != 0;
    av_packet_unref(p);
    // The caller may record this picture as a place where decoding can start, so a missing key is
    // an error and not something to pass on quietly.
    if (key && !gotKey) {
        *error = "texture video encoder made no key frame where one was asked for";
        state_.reset();
        return false;
    }
    ++s.pictures;
    return true;
}

// ---- decoder ----

struct TextureVideoDecoder::State {
    int side = 0;
    bool needKey = true;
    CodecContextPtr context;
    FramePtr frame;
    FramePtr extra;  // a second picture out of one packet (refused)
    PacketPtr packet;
    AvBuffer picture;             // RGBA for the block encoders (4:4:4 pictures)
    std::vector<uint8_t> padded;  // the packet with libavcodec's zeroed read-ahead padding
};

TextureVideoDecoder::TextureVideoDecoder() = default;
TextureVideoDecoder::~TextureVideoDecoder() = default;

int TextureVideoDecoder::Side() const { return state_ ? state_->side : 0; }

bool TextureVideoDecoder::Open(int side, std::string* error) {
    state_.reset();
    if (!SideAllowed(side, error)) return false;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (codec == nullptr) {
        *error = "this libavcodec has no H.264 decoder";
        return false;
    }
    auto state = std::make_unique<State>();
    state->side = side;
    state->context.reset(avcodec_alloc_context3(codec));
    state->frame.reset(av_frame_alloc());
    state->extra.reset(av_frame_alloc());
    state->packet.reset(av_packet_alloc());
    const size_t pictureBytes = size_t(side) * size_t(side) * 4;
    state->picture.reset(static_cast<uint8_t*>(av_malloc(pictureBytes)));
    if (!state->context || !state->frame || !state->extra || !state->packet || !state->picture) {
        *error = "not enough memory for the texture video decoder";
        return false;
    }
    AVCodecContext* c = state->context.get();
    c->width = side;
    c->height = side;
    // Each packet's own picture at once: no frame threads, no reordering delay.
    c->flags |= AV_CODEC_FLAG_LOW_DELAY;
    c->thread_count = 1;
    // Damage is an error, not a concealed picture; no picture larger than ours is made.
    c->err_recognition = AV_EF_EXPLODE | AV_EF_BITSTREAM | AV_EF_BUFFER | AV_EF_CRCCHECK;
    // (with room for the decoder's own alignment of its picture buffers).
    c->max_pixels = int64_t(side + 128) * (side + 128);
    int status = avcodec_open2(c, codec, nullptr);
    if (status < 0) {
        *error = "texture video decoder did not open: " + AvError(status);
        return false;
    }
    state_ = std::move(state);
    return true;
}

// For a seek: flushing drops the reference pictures, so the next packet has to be a key packet.
// Does nothing while the decoder is closed.
void TextureVideoDecoder::Reset() {
    if (!state_) return;
    avcodec_flush_buffers(state_->context.get());
    state_->needKey = true;
}

// The common step of Decode, DecodeReference and DecodeTo, which check state_ before calling it.
// On success the picture is left in state_->frame and the caller must unref it; on failure no
// picture is left there.
bool TextureVideoDecoder::DecodePicture(std::span<const uint8_t> packet, std::string* error) {
    State& s = *state_;
    // The upper limit keeps the size within the int that AVPacket uses, with the padding added as
    // well.
    if (packet.empty() || packet.size() > size_t(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE) {
        *error = "texture video packet of " + std::to_string(packet.size()) + " bytes";
        return false;
    }
    // This refusal and the size check above come before the codec has seen anything, so they leave
    // its state as it was: no flush is needed.
    if (s.needKey && !IsKeyPacket(packet)) {
        *error = "texture video packet is not a key frame, and the decoder needs one (after open, a seek or damage)";
        return false;
    }
    // From here on a failure leaves the decoder waiting for the next key frame: the
    // pictures after a damaged one would show the damage.
    AVFrame* f = s.frame.get();
    auto fail = [&](std::string text) {
        *error = std::move(text);
        av_frame_unref(f);
        avcodec_flush_buffers(s.context.get());
        s.needKey = true;
        return false;
    };
    s.padded.resize(packet.size() + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(s.padded.data(), packet.data(), packet.size());
    // The padding has to be cleared each time, because resize zeroes only bytes it adds: after a
    // longer packet, the bytes behind a shorter one would still be the old packet's.
    std::memset(s.padded.data() + packet.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
    AVPacket* p = s.packet.get();
    p->data = s.padded.data();
    p->size = int(packet.size());
    int status = avcodec_send_packet(s.context.get(), p);
    // The data belongs to s.padded and the packet carries no buffer reference, so this just resets
    // the packet's fields for the next call and frees nothing.
    av_packet_unref(p);
    if (status < 0) return fail("texture video packet damaged: " + AvError(status));
    status = avcodec_receive_frame(s.context.get(), f);
    if (status == AVERROR(EAGAIN)) return fail("texture video packet holds no picture");
    if (status < 0) return fail("texture video packet damaged: " + AvError(status));
    // A second receive is expected to fail, since one packet must give one picture. If it does
    // give a picture, that one holds buffers of its own and is released before the refusal.
    if (avcodec_receive_frame(s.context.get(), s.extra.get()) >= 0) {
        av_frame_unref(s.extra.get());
        return fail("texture video packet holds more than one picture");
    }
    // The decoder can hand over a picture and report damage only in its flags, so a successful
    // receive is not enough.
    if (f->decode_error_flags != 0 || (f->flags & AV_FRAME_FLAG_CORRUPT) != 0)
        return fail("texture video packet damaged: the picture is incomplete");
    // The scalers and the block encoders are set up for s.side and read that many rows, so a
    // smaller picture would be read past its end. max_pixels limits only the area and does not
    // rule out other shapes.
    if (f->width != s.side || f->height != s.side)
        return fail("texture video picture is " + std::to_string(f->width) + "x" + std::to_string(f->height) +
                    ", the sequence's is " + std::to_string(s.side) + "x" + std::to_string(s.side));
    // Our streams are full range BT.709 whatever their VUI says (see the header); the
    // J layouts hold the same planes.
    if (f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P && f->format != AV_PIX_FMT_YUV444P &&
        f->format != AV_PIX_FMT_YUVJ444P) {
        // The name is null for a format libavutil does not know, hence the fallback text.
        const char* name = av_get_pix_fmt_name(AVPixelFormat(f->format));
        return fail(std::string("texture video picture has pixel layout ") + (name ? name : "unknown") +
                    ", not 8-bit YUV 4:2:0 or 4:4:4");
    }
    s.needKey = false;
    return true;
}

namespace {

bool Is420(const AVFrame* f) { return f->format == AV_PIX_FMT_YUV420P || f->format == AV_PIX_FMT_YUVJ420P; }

// The decoded picture as side x side RGBA (alpha 255), each pixel as texture::Yuv709ToRgb
// converts it from its luma and its chroma sample (shared by 2 x 2 pixels in 4:2:0): the
// colours the block delivery encodes, in integers, so every processor gives the same
// bytes. False when a plane's rows are negative or shorter than the picture's.
bool PlanesToRgba(const AVFrame* f, int side, uint8_t* rgba) {
    const int shift = Is420(f) ? 1 : 0;
    const int chromaSide = (side + shift) >> shift;
    if (f->linesize[0] < side || f->linesize[1] < chromaSide || f->linesize[2] < chromaSide) return false;
    for (int y = 0; y < side; ++y) {
        const uint8_t* luma = f->data[0] + size_t(y) * size_t(f->linesize[0]);
        const uint8_t* u = f->data[1] + size_t(y >> shift) * size_t(f->linesize[1]);
        const uint8_t* v = f->data[2] + size_t(y >> shift) * size_t(f->linesize[2]);
        uint8_t* out = rgba + size_t(y) * size_t(side) * 4;
        for (int x = 0; x < side; ++x) {
            const texture::Rgb8 c = texture::Yuv709ToRgb(luma[x], u[x >> shift], v[x >> shift]);
            out[x * 4 + 0] = c.r;
            out[x * 4 + 1] = c.g;
            out[x * 4 + 2] = c.b;
            out[x * 4 + 3] = 255;
        }
    }
    return true;
}

// Releases the decoded picture's buffers when the delivery is done with them.
struct PictureRelease {
    // Not owned. The destructor empties the frame on every way out of the function, early error
    // returns included, while the AVFrame itself stays in State for the next picture.
    AVFrame* f;
    ~PictureRelease() { av_frame_unref(f); }
};

}  // namespace

bool TextureVideoDecoder::Decode(std::span<const uint8_t> packet, std::span<uint8_t> rgba, std::string* error) {
    if (!state_) {
        *error = "texture video decoder is not open";
        return false;
    }
    State& s = *state_;
    const size_t pictureBytes = size_t(s.side) * size_t(s.side) * 4;
    if (rgba.size() != pictureBytes) {
        *error = "texture video picture " + std::to_string(s.side) + "x" + std::to_string(s.side) + " takes " +
                 std::to_string(pictureBytes) + " bytes, output holds " + std::to_string(rgba.size());
        return false;
    }
    if (!DecodePicture(packet, error)) return false;
    AVFrame* f = s.frame.get();
    const PictureRelease release{f};
    if (!PlanesToRgba(f, s.side, rgba.data())) {
        *error = "texture video picture has rows of negative or short stride";
        return false;
    }
    return true;
}

// Decodes a packet for its effect on the decoder's reference pictures and drops the result without
// any colour conversion. This suits the pictures between a key frame and the one a seek is after,
// which must be decoded in order but are not shown.
bool TextureVideoDecoder::DecodeReference(std::span<const uint8_t> packet, std::string* error) {
    if (!state_) {
        *error = "texture video decoder is not open";
        return false;
    }
    if (!DecodePicture(packet, error)) return false;
    av_frame_unref(state_->frame.get());
    return true;
}

bool TextureVideoDecoder::DecodePlanes(std::span<const uint8_t> packet, std::span<uint8_t> out, std::string* error) {
    State& s = *state_;
    const size_t side = size_t(s.side), chroma = side / 2;  // sides are even
    const size_t bytes = side * side + 2 * chroma * chroma;
    if (out.size() != bytes) {
        *error = "YUV420 " + std::to_string(side) + "x" + std::to_string(side) + " takes " + std::to_string(bytes) +
                 " bytes, output holds " + std::to_string(out.size());
        return false;
    }
    if (!DecodePicture(packet, error)) return false;
    AVFrame* f = s.frame.get();
    const PictureRelease release{f};
    if (!Is420(f)) {
        *error = "texture video picture is 4:4:4; planes are delivered from 4:2:0 pictures only";
        return false;
    }
    if (f->linesize[0] < int(side) || f->linesize[1] < int(chroma) || f->linesize[2] < int(chroma)) {
        *error = "texture video picture has rows of negative or short stride";
        return false;
    }
    // The one copy: the decoder's rows, padded to its alignment, packed into the caller's buffer.
    uint8_t* to = out.data();
    const size_t rows[3] = {side, chroma, chroma};
    for (int plane = 0; plane < 3; ++plane)
        for (size_t y = 0; y < rows[plane]; ++y, to += rows[plane])
            std::memcpy(to, f->data[plane] + y * size_t(f->linesize[plane]), rows[plane]);
    return true;
}

bool TextureVideoDecoder::DecodeTo(std::span<const uint8_t> packet, texture::Format format, std::span<uint8_t> out,
                                   std::string* error) {
    if (!state_) {
        *error = "texture video decoder is not open";
        return false;
    }
    if (format == texture::Format::RGBA32) return Decode(packet, out, error);
    if (format == texture::Format::YUV420) return DecodePlanes(packet, out, error);
    if (format != texture::Format::DXT1 && format != texture::Format::ETC_RGB4) {
        *error = std::string("texture video is not delivered as ") + texture::FormatName(format) +
                 " (RGBA32, YUV420, DXT1 or ETC_RGB4 only)";
        return false;
    }
    State& s = *state_;
    const int side = s.side;
    if (side % 4 != 0) {
        *error = "texture video side " + std::to_string(side) + " is not a multiple of 4, as " +
                 texture::FormatName(format) + " needs";
        return false;
    }
    const size_t blockBytes = size_t(side) * size_t(side) / 2;
    if (out.size() != blockBytes) {
        *error = std::string(texture::FormatName(format)) + " " + std::to_string(side) + "x" + std::to_string(side) +
                 " takes " + std::to_string(blockBytes) + " bytes, output holds " + std::to_string(out.size());
        return false;
    }
    if (!DecodePicture(packet, error)) return false;
    AVFrame* f = s.frame.get();
    const PictureRelease release{f};
    const bool dxt1 = format == texture::Format::DXT1;
    texture::Result result;
    if (Is420(f)) {
        // 4:2:0 (every stream we write): the blocks straight from the decoder's planes,
        // no RGBA picture in between.
        const size_t chromaRows = size_t(side / 2);
        texture::Yuv420Planes planes;
        planes.yStride = f->linesize[0];
        planes.uStride = f->linesize[1];
        planes.vStride = f->linesize[2];
        if (planes.yStride < side || planes.uStride < side / 2 || planes.vStride < side / 2) {
            *error = "texture video picture has rows of negative or short stride";
            return false;
        }
        planes.y = {f->data[0], size_t(planes.yStride) * size_t(side)};
        planes.u = {f->data[1], size_t(planes.uStride) * chromaRows};
        planes.v = {f->data[2], size_t(planes.vStride) * chromaRows};
        result = dxt1 ? texture::EncodeDxt1FastFromYuv420(side, side, planes, out)
                      : texture::EncodeEtc1FastFromYuv420(side, side, planes, out);
    } else {
        const std::span<uint8_t> picture(s.picture.get(), size_t(side) * size_t(side) * 4);
        if (!PlanesToRgba(f, side, picture.data())) {
            *error = "texture video picture has rows of negative or short stride";
            return false;
        }
        result = dxt1 ? texture::EncodeDxt1Fast(side, side, picture, out)
                      : texture::EncodeEtc1Fast(side, side, picture, out);
    }
    if (!result) {
        *error = "texture video block encode: " + result.message;
        return false;
    }
    return true;
}

}  // namespace zyd
