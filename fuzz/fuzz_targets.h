// The bodies of the fuzz targets: each libFuzzer target calls one, and the ordinary tests
// replay the committed corpora through the same functions (tests/codec/fuzz_corpus_test).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zyd::fuzz {

// A zyd file (input starting with the magic) or one frame record, read and decoded.
void ZydParser(const uint8_t* data, size_t size);
// Every texture decoder over any side: format and sides from the first bytes, the blocks
// from the rest (at the exact size, and once as given).
void TextureDecoders(const uint8_t* data, size_t size);
// The input as a zyd file played through the entry points: open, play, poll, seek, speed,
// stop, destroy.
void Playback(const uint8_t* data, size_t size);
// The input as the answers of an HTTP server (split at "\n#next\n", one per request, in
// turn), served on loopback to the HTTP source opening and reading a sequence.
void HttpResponses(const uint8_t* data, size_t size);
// Packets (16-bit length, bytes) through one texture video decoder of side 64, delivered
// in the format byte 0 picks, with or without a Reset before each.
void TextureVideo(const uint8_t* data, size_t size);

}  // namespace zyd::fuzz

// Each target file defines LLVMFuzzerTestOneInput over its body unless built for replay.
#ifndef ZYD_FUZZ_REPLAY
#define ZYD_FUZZ_TARGET(body)                                                      \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {      \
        body(data, size);                                                          \
        return 0;                                                                  \
    }
#else
#define ZYD_FUZZ_TARGET(body)
#endif
