// Decodes one zyd frame record into a model slot, checking everything it reads.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/format/model.h"
#include "codec/format/stream_helper.h"
#include "codec/format/zyd_format.h"

namespace zyd {

// One decoder per decoding thread: it owns scratch space sized once, at
// construction, for the sequence's maxima, so decoding allocates nothing.
class FrameDecoder {
 public:
  explicit FrameDecoder(const SequenceHeader& header);

  // Decodes `record` into `out`, whose arrays must be sized for the header's
  // maxima (Model::Reserve). With a helper, normals, indices and texture are
  // decoded on the helper's thread while this one does positions and UVs.
  // Returns false with `error` on any damage (bad table, codec failure, index
  // out of range, sizes that disagree); `out`'s counts are then 0. The record
  // may be untrusted.
  bool Decode(std::span<const uint8_t> record, Model* out, StreamHelper* helper,
              std::string* error);

 private:
  struct Job;
  static void RunJob(void* job);
  bool DecodeStream(int stream, const uint8_t* payload, Model* out, std::string* error);

  SequenceHeader header;
  RecordHeader record;
  size_t textureBytes;
  std::vector<uint8_t> scratch[kStreamCount];   // unwrapped stream bytes
  std::vector<uint8_t> quantised[3];            // integer vertex data before dequantisation
};

}  // namespace zyd
