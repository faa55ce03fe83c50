// SequenceDecoder: reference chains of the stream profile.
#include "codec/format/sequence_decoder.h"

#include <algorithm>

namespace zyd {

SequenceDecoder::SequenceDecoder(SequenceFile& f) : file(f), decoder(f.Header()) {}

bool SequenceDecoder::Decode(uint32_t frame, std::span<const uint8_t> record, Model* out, StreamHelper* helper,
                             std::string* error) {
    inherited = false;
    readFault = SequenceFile::Fault::None;
    const SequenceHeader& h = file.Header();
    // Played backwards: from a run decoded before (see the chain below).
    const int64_t before = lastAsked;
    lastAsked = frame;
    for (size_t k = 0; k < keptFrame.size() && !referenceOnly; ++k)
        if (keptFrame[k] == int64_t(frame)) {
            std::swap(*out, kept[k]);
            keptFrame[k] = -1;
            return true;
        }
    if (h.profile != GeometryProfile::Stream || !decoder.IsPredicted(record) ||
        decoder.ReferenceFrame() + 1 == int64_t(frame)) {
        if (referenceOnly ? decoder.DecodeReference(record, out, error) : decoder.Decode(record, out, helper, error))
            return true;
        damagedFrame = frame;
        damagedWhy = *error;
        return false;
    }
    // The run this frame belongs to starts at the key frame on the interval before it
    // (ParseRecordHeader holds every frame on the interval to be one).
    const uint32_t key = frame - frame % h.keyInterval;
    if (damagedFrame >= int64_t(key) && damagedFrame < int64_t(frame)) {
        inherited = true;
        *error = "frame " + std::to_string(damagedFrame) + " before it is damaged; waiting for the next key frame";
        out->vertexCount = out->triangleCount = 0;
        return false;
    }
    // Go on from a reference already in this run, else from its key frame.
    const int64_t held = decoder.ReferenceFrame();
    uint32_t from = held >= int64_t(key) && held < int64_t(frame) ? uint32_t(held + 1) : key;
    // Stepping back (the frame before the last asked, or one of the few before it, as a
    // player that fell behind asks): the chain's last frames, as many as the budget holds
    // at this frame's size, are delivered and kept for the steps back that follow.
    uint32_t keepFrom = frame;
    RecordHeader asked;
    std::string ignored;
    if (!referenceOnly && before > int64_t(frame) && before - int64_t(frame) <= 3 &&
        ParseRecordHeader(record, h, &asked, &ignored)) {
        std::fill(keptFrame.begin(), keptFrame.end(), -1);
        // The run's frames share this one's counts (a new topology inside the run is rare).
        const size_t bytes = size_t(asked.vertexCount) * 32 + size_t(asked.triangleCount) * 12 +
                             TextureBytes(h.encoding, h.textureSize) + 4096;
        const size_t room = std::min<size_t>(kBackwardBudgetBytes / bytes, frame - from);
        keepFrom = frame - uint32_t(room);
        if (kept.size() < room) {
            kept.resize(room);
            keptFrame.resize(room, -1);
        }
    }
    for (uint32_t g = from; g < frame; ++g) {
        SequenceFile::Fault fault = SequenceFile::Fault::None;
        const size_t n = file.ReadRecord(g, chainRecord, error, &fault);
        if (n == 0 && fault == SequenceFile::Fault::Unreadable) {
            readFault = fault;
            *error = "cannot read frame " + std::to_string(g) + " that it builds on (" + *error + ")";
            out->vertexCount = out->triangleCount = 0;
            return false;
        }
        ++chainDecodes;
        // Frames on the way are references only (their pictures are not delivered), but for
        // those kept for backward play.
        const size_t slot = g - keepFrom;
        const bool keep = g >= keepFrom;
        const bool decoded = n > 0 && (keep ? decoder.Decode({chainRecord.data(), n}, &kept[slot], helper, error)
                                            : decoder.DecodeReference({chainRecord.data(), n}, &chainModel, error));
        if (keep && decoded) keptFrame[slot] = g;
        if (!decoded) {
            std::fill(keptFrame.begin(), keptFrame.end(), -1);
            damagedFrame = g;
            damagedWhy = *error;
            *error = "frame " + std::to_string(g) + " that it builds on is damaged (" + *error + ")";
            out->vertexCount = out->triangleCount = 0;
            return false;
        }
    }
    if (referenceOnly ? decoder.DecodeReference(record, out, error) : decoder.Decode(record, out, helper, error))
        return true;
    damagedFrame = frame;
    damagedWhy = *error;
    return false;
}

bool SequenceDecoder::Advance(uint32_t frame, std::span<const uint8_t> record, std::string* error) {
    if (file.Header().profile != GeometryProfile::Stream) return false;
    if (decoder.IsPredicted(record) && decoder.ReferenceFrame() + 1 != int64_t(frame)) return false;
    referenceOnly = true;
    const bool decoded = Decode(frame, record, &chainModel, nullptr, error);
    referenceOnly = false;
    return decoded;
}

}  // namespace zyd
