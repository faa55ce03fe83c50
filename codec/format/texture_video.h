// The texture of the stream profile as H.264 video: one square RGBA picture per frame in,
// one Annex B packet per frame out (libx264 through libavcodec), and back (libavcodec,
// then RGBA in integers, the same bytes on every processor, or a real-time block encoder
// for DXT1 or ETC1 straight from the decoded planes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/texture/texture_format.h"

namespace zyd {

// Sides a texture video takes: even (for 4:2:0 chroma), from kMinVideoSide to kMaxVideoSide.
// A block delivery (DXT1, ETC1) further needs a multiple of 4.
inline constexpr int kMinVideoSide = 16;
inline constexpr int kMaxVideoSide = 4096;

// Colour convention of every texture video (written into the stream's VUI as well):
// BT.709 matrix, full range (0..255 luma and chroma), 4:2:0 chroma unless the encoder was
// asked for full chroma. Full range keeps the round trip closest to the RGBA it came
// from; the decoder uses it whatever a stream says, and takes either chroma layout.

struct TextureVideoOptions {
    // x264 constant rate factor, 0 (best) .. 51. At 18, on a photograph-like 1024 x 1024
    // sequence: 38.5 dB for a key frame, 36.5 dB for the worst frame, 20 KB a frame with
    // x264's own tools, 36.4 dB and 25 KB with cheapDecode (4:2:0 itself caps that
    // picture near 39 dB; see fullChroma).
    int crf = 18;
    // Every keyInterval-th picture (counting from the first) is made a key frame, besides
    // those the caller asks for in Encode; 0: key frames only where asked (and the first).
    int keyInterval = 0;
    // x264 preset, "ultrafast" .. "placebo". Offline encoding: quality over speed.
    std::string preset = "slow";
    // x264 threads. Above 1 they are slice threads (one slice per thread), never frame
    // threads, so the encoder still gives one packet per picture; 1 keeps the bitstream
    // identical on every machine.
    int threads = 1;
    // Chroma at full resolution (4:4:4, the High 4:4:4 Predictive profile) instead of
    // 4:2:0. Measured on a photograph-like 1024 x 1024 sequence at CRF 18: about the same
    // bytes, 45.7 instead of 36.7 dB for the worst frame (4:2:0 loses saturated edges),
    // but twice the decode time, and phones' hardware decoders do not take the profile.
    bool fullChroma = false;
    // Bitstream tools chosen for a cheap decode on one core rather than for the fewest
    // bytes: CAVLC instead of CABAC, no deblocking filter, no 8x8 transform, 16x16
    // partitions only, no weighted prediction. Measured on a scanned figure's 1024 x 1024
    // photograph atlas at CRF 15 (one core, to RGBA): 2.46 instead of 4.78 ms a picture,
    // 44.9 instead of 36.6 KB, worst frame 38.14 instead of 38.25 dB (CAVLC and the
    // missing 8x8 transform cost the bytes; deblocking off measured no loss at this rate).
    bool cheapDecode = true;
};

// Encodes a sequence's texture, one picture at a time. Not thread-safe; one per sequence.
// Zero latency: no B-frames, no lookahead, so every picture gives its own packet at once.
// Key frames are IDR pictures, each carrying SPS and PPS in front (Annex B, repeated
// headers), so a decoder can start at any key frame with no out-of-band set-up bytes.
// Scene-cut detection is off: key frames fall exactly where asked (the geometry's keys).
class TextureVideoEncoder {
public:
    TextureVideoEncoder();
    ~TextureVideoEncoder();
    TextureVideoEncoder(const TextureVideoEncoder&) = delete;
    TextureVideoEncoder& operator=(const TextureVideoEncoder&) = delete;

    // Opens an encoder for side x side pictures at frameRate pictures per second (finite,
    // > 0, <= 1000; it only scales the rate control). False with *error on a side outside
    // the rule above, a bad rate or option, or when libavcodec has no libx264 encoder.
    // Opening again starts a new stream.
    bool Open(int side, double frameRate, const TextureVideoOptions& options, std::string* error);

    // Encodes one picture (rgba: side * side * 4 bytes, row 0 first; alpha is ignored) and
    // replaces *packet with exactly its packet. keyFrame forces an IDR picture; the first
    // picture after Open is always one. False with *error when not open or libx264 fails
    // (the encoder is then closed).
    bool Encode(const uint8_t* rgba, bool keyFrame, std::vector<uint8_t>* packet, std::string* error);

    int Side() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// True when the packet (Annex B) holds an IDR slice, i.e. a decoder can start there.
// Any bytes: it only scans start codes and NAL headers.
bool IsKeyPacket(std::span<const uint8_t> packet);

// Decodes a texture video packet by packet. One per decode thread (libavcodec runs on
// the calling thread only: no frame threads, so no picture is ever held back).
// Packets are untrusted: any bytes give a picture or an error string, never a crash, and
// nothing is written beyond the output.
class TextureVideoDecoder {
public:
    TextureVideoDecoder();
    ~TextureVideoDecoder();
    TextureVideoDecoder(const TextureVideoDecoder&) = delete;
    TextureVideoDecoder& operator=(const TextureVideoDecoder&) = delete;

    // Opens a decoder for side x side pictures (the rule above), allocating everything
    // decoding needs. False with *error on a bad side or when libavcodec has no H.264
    // decoder. The first packet must be a key packet.
    bool Open(int side, std::string* error);

    // Decodes one packet into rgba (exactly side * side * 4 bytes, alpha 255) — the
    // picture of exactly this packet. Errors (false, *error set, rgba unspecified): not
    // open, wrong output size, a non-key packet while a key is needed, damaged or
    // truncated bytes, a picture of another size or layout, or a packet with no picture.
    // A key is needed after Open, after Reset and after any failed packet (its
    // successors would show the damage), so the caller goes on at the next key frame.
    bool Decode(std::span<const uint8_t> packet, std::span<uint8_t> rgba, std::string* error);

    // Decode, then deliver in `format`: RGBA32 (as Decode), YUV420 (the 4:2:0 picture's
    // planes copied once into out, luma then U then V, rows back to back; a 4:4:4 picture
    // is refused), DXT1 or ETC_RGB4 through the real-time block encoders (out exactly
    // texture::ByteSize(format, side, side) bytes; for blocks the side a multiple of 4).
    // Other formats are refused. A 4:2:0 picture goes to the
    // blocks straight from its planes, a 4:4:4 one through an RGBA picture buffer made at
    // Open; either way each pixel is what texture::Yuv709ToRgb makes of it, as in Decode's
    // RGBA, so the blocks are those of the RGBA encoders on Decode's picture. Allocates
    // nothing per frame.
    bool DecodeTo(std::span<const uint8_t> packet, texture::Format format, std::span<uint8_t> out, std::string* error);

    // Decodes one packet only for the pictures after it to build on: no output, no colour
    // conversion, no block encoding (a seek's way to its frame, or a frame too late to
    // show). The same errors and key rules as Decode.
    bool DecodeReference(std::span<const uint8_t> packet, std::string* error);

    // Forgets the pictures decoded so far (call before a seek): the next packet must be a
    // key packet, else Decode fails.
    void Reset();

    int Side() const;

private:
    // Decodes one packet into state_->frame, checked as Decode says (the caller releases
    // the frame); on failure the frame is empty and a key is needed.
    bool DecodePicture(std::span<const uint8_t> packet, std::string* error);
    // DecodeTo's YUV420 delivery.
    bool DecodePlanes(std::span<const uint8_t> packet, std::span<uint8_t> out, std::string* error);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zyd
