// SequenceDecoder: reference chains of the stream profile.
#include "codec/format/sequence_decoder.h"

#include <algorithm>

namespace zyd {

SequenceDecoder::SequenceDecoder(SequenceFile& f) : file(f), decoder(f.Header()) {}

bool SequenceDecoder::Decode(uint32_t frame, std::span<const uint8_t> record, Model* out, JobThread* helper,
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
    size_t room = 0;
    RecordHeader asked;
    std::string ignored;
    if (!referenceOnly && before > int64_t(frame) && before - int64_t(frame) <= 3 &&
        ParseRecordHeader(record, h, &asked, &ignored)) {
        // The run's frames share this one's counts (a new topology inside the run is rare).
        room = Room(asked.vertexCount, asked.triangleCount, TextureBytes(h.encoding, h.textureSize));
        keepFrom = frame - uint32_t(std::min<size_t>(room, frame - from));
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
        const size_t slot = g >= keepFrom ? KeepSlot(g, frame, room) : kNoSlot;
        const bool decoded =
            n > 0 && (slot != kNoSlot ? decoder.Decode({chainRecord.data(), n}, &kept[slot], helper, error)
                                      : decoder.DecodeReference({chainRecord.data(), n}, &chainModel, error));
        if (slot != kNoSlot) keptFrame[slot] = decoded ? int64_t(g) : -1;
        if (!decoded) {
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

size_t SequenceDecoder::Room(uint32_t vertices, uint32_t triangles, size_t textureBytes) {
    return kBackwardBudgetBytes / (size_t(vertices) * 32 + size_t(triangles) * 12 + textureBytes + 4096);
}

size_t SequenceDecoder::KeepSlot(uint32_t frame, uint32_t near, size_t room) {
    auto distance = [near](int64_t f) { return f > int64_t(near) ? f - int64_t(near) : int64_t(near) - f; };
    size_t free = kNoSlot, farthest = kNoSlot;
    for (size_t k = 0; k < keptFrame.size(); ++k) {
        if (keptFrame[k] == int64_t(frame)) {
            keptFrame[k] = -1;  // kept before: made again
            return k;
        }
        if (keptFrame[k] < 0) {
            if (free == kNoSlot) free = k;
        } else if (farthest == kNoSlot || distance(keptFrame[k]) > distance(keptFrame[farthest])) {
            farthest = k;
        }
    }
    if (free != kNoSlot) return free;
    if (keptFrame.size() < room) {
        kept.emplace_back();
        keptFrame.push_back(-1);
        return kept.size() - 1;
    }
    // Full: the frame farthest from where the player is makes room, when it is farther
    // than this one.
    if (farthest == kNoSlot || distance(keptFrame[farthest]) <= distance(frame)) return kNoSlot;
    keptFrame[farthest] = -1;
    return farthest;
}

void SequenceDecoder::Keep(uint32_t frame, const Model& m) {
    if (file.Header().profile != GeometryProfile::Stream) return;
    for (int64_t f : keptFrame)
        if (f == int64_t(frame)) return;
    const size_t slot = KeepSlot(frame, frame, Room(m.vertexCount, m.triangleCount, m.texture.size()));
    if (slot == kNoSlot) return;
    Model& copy = kept[slot];
    copy.Fit(m.vertexCount, m.triangleCount, m.texture.size());
    std::copy_n(m.positions.begin(), size_t(m.vertexCount) * 3, copy.positions.begin());
    std::copy_n(m.uvs.begin(), size_t(m.vertexCount) * 2, copy.uvs.begin());
    std::copy_n(m.normals.begin(), size_t(m.vertexCount) * 3, copy.normals.begin());
    std::copy_n(m.indices.begin(), size_t(m.triangleCount) * 3, copy.indices.begin());
    std::copy(m.texture.begin(), m.texture.end(), copy.texture.begin());
    copy.vertexCount = m.vertexCount;
    copy.triangleCount = m.triangleCount;
    keptFrame[slot] = frame;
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
