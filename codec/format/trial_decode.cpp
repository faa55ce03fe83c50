// The trial decodes: CheckFrames, CheckSequenceBytes, CheckRecordBytes.
#include "codec/format/trial_decode.h"

#include <algorithm>

#include "codec/format/frame_decoder.h"
#include "codec/format/sequence_decoder.h"
#include "codec/io/memory_source.h"
#include "codec/format/sequence_file.h"

namespace zyd {

// Runs stored frames through the real decoders and reports which hold up. Whole sequences go from
// bytes through SequenceFile and then, frame by frame, through one shared SequenceDecoder, with
// the record buffer and model reused between frames; a bad frame is counted and the loop goes on.
// A lone record has no sequence round it, so it is tried against five made-up headers, with a new
// FrameDecoder for each.
CheckResult CheckFrames(SequenceFile& file, uint32_t maxFrames,
                        const std::function<void(uint32_t, const std::string&)>& onFrame) {
    CheckResult result;
    result.opened = true;
    const SequenceHeader& h = file.Header();
    std::vector<uint8_t> record;
    SequenceDecoder decoder(file);
    Model model;
    std::string error;
    result.frames = std::min(h.frameCount, maxFrames);
    for (uint32_t f = 0; f < result.frames; ++f) {
        const size_t n = file.ReadRecord(f, record, &error);
        // A size of 0 from ReadRecord makes the frame bad without calling the decoder.
        const bool good = n > 0 && decoder.Decode(f, {record.data(), n}, &model, nullptr, &error);
        result.goodFrames += good;
        // The error string is not cleared between frames, so after a good frame it may still hold
        // an earlier frame's text; an empty string is passed instead.
        if (onFrame) onFrame(f, good ? std::string() : error);
    }
    return result;
}

CheckResult CheckSequenceBytes(std::vector<uint8_t> bytes, uint32_t maxFrames) {
    CheckResult result;
    auto file = SequenceFile::Open(std::make_unique<MemorySource>(std::move(bytes)), &result.error);
    // Here opened stays false and the frame counts stay 0, with Open's reason in error.
    if (!file) return result;
    return CheckFrames(*file, maxFrames);
}

bool CheckRecordBytes(const uint8_t* bytes, size_t size) {
    bool any = false;
    struct Variant {
        GeometryProfile profile;
        uint32_t flags;
        uint16_t major;  // 0: the profile's own version
    };
    for (const Variant variant :
         {Variant{GeometryProfile::Lossless, 0, 0}, Variant{GeometryProfile::Lossless, 0, kRecentIndexVersionMajor},
          Variant{GeometryProfile::Quantised, 0, 0}, Variant{GeometryProfile::Stream, 0, kVersionMajor},
          Variant{GeometryProfile::Stream, kFlagNormalsRebuilt, kVersionMajor}}) {
        const GeometryProfile profile = variant.profile;
        SequenceHeader h;
        h.flags = variant.flags;
        h.versionMajor = variant.major                          ? variant.major
                         : profile == GeometryProfile::Stream ? kStreamVersionMajor
                                                              : kFrameVersionMajor;
        // ParseRecordHeader refuses a predicted frame when the interval is 0 or divides the frame
        // number. With 30, a stream record numbered 31 may be predicted and one numbered 60 may
        // not.
        h.keyInterval = profile == GeometryProfile::Stream ? 30 : 0;
        h.positionErrorBound = 0.001f;
        h.frameCount = kMaxFrames;  // any frame number
        h.frameRate = 30;
        h.textureSize = 16;
        h.maxVertices = 4096;
        h.maxTriangles = 8192;
        h.profile = profile;
        FrameDecoder decoder(h);
        Model model;
        std::string error;
        if (!decoder.Decode({bytes, size}, &model, nullptr, &error)) continue;
        any = true;
        for (size_t i = 0; i < size_t(model.triangleCount) * 3; ++i)
            if (model.indices[i] >= model.vertexCount) __builtin_trap();  // the decoder's promise
    }
    return any;
}

}  // namespace zyd
