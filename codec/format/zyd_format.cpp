// Serialising and validating the zyd header, frame index and record prefix.
#include "codec/format/zyd_format.h"

#include "codec/format/crc32c.h"
#include "codec/format/stream_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zyd {

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

namespace {

void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
void PutF(uint8_t* p, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(p, v);
}
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint64_t Get64(const uint8_t* p) { return uint64_t(Get32(p)) | (uint64_t(Get32(p + 4)) << 32); }
float GetF(const uint8_t* p) {
    uint32_t v = Get32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

size_t TextureBytes(Encoding encoding, uint32_t size) {
    const size_t s = size;
    switch (encoding) {
        case Encoding::Astc8x8:
            return ((s + 7) / 8) * ((s + 7) / 8) * 16;
        case Encoding::Pvrtc2:
            return s * s / 4;
        case Encoding::Dxt1:
        case Encoding::Etc1:
        case Encoding::Pvrtc4:
            return s * s / 2;
        case Encoding::Rgba32:
            return s * s * 4;
        case Encoding::Yuv420:
            return s * s + 2 * ((s + 1) / 2) * ((s + 1) / 2);
    }
    return 0;
}

bool TextureSideAllowed(Encoding encoding, uint32_t size, std::string* rule) {
    const std::string side = "texture side " + std::to_string(size) + " is not allowed: ";
    switch (encoding) {
        case Encoding::Dxt1:
        case Encoding::Etc1:
            if (size >= 4 && size % 4 == 0) return true;
            return Fail(rule, side + EncodingName(encoding) + " needs a multiple of 4");
        case Encoding::Pvrtc2:
        case Encoding::Pvrtc4:
            if (size >= 16 && (size & (size - 1)) == 0) return true;
            return Fail(rule, side + EncodingName(encoding) + " needs a power-of-two side of at least 16");
        case Encoding::Astc8x8:
            if (size >= 8) return true;
            return Fail(rule, side + "astc8x8 needs at least one whole 8x8 block (a side of 8 or more)");
        case Encoding::Rgba32:
            if (size >= 1) return true;
            return Fail(rule, side + "rgba32 needs a side of 1 or more");
        case Encoding::Yuv420:
            if (size >= 2 && size % 2 == 0) return true;
            return Fail(rule, side + "yuv420 needs an even side (its chroma is half the size)");
    }
    return Fail(rule, side + "unknown encoding");
}

bool IsKnownEncoding(uint32_t value) {
    return value == 1 || value == 2 || value == 4 || value == 6 || value == 8 || value == 12 || value == 32;
}

const char* StreamMethodName(StreamMethod m) {
    switch (m) {
        case StreamMethod::Raw: return "raw";
        case StreamMethod::MeshoptVertex: return "vertex codec";
        case StreamMethod::MeshoptIndex: return "index codec";
        case StreamMethod::MeshoptSequence: return "index sequence";
        case StreamMethod::QuantisedVertex: return "quantised";
        case StreamMethod::NarrowIndex: return "narrow indices";
        case StreamMethod::PredictedDelta: return "delta";
        case StreamMethod::Kept: return "kept";
        case StreamMethod::Rebuilt: return "rebuilt";
        case StreamMethod::Video: return "h264";
        case StreamMethod::RecentIndex: return "recent indices";
        case StreamMethod::Parallelogram: return "parallelogram";
        case StreamMethod::Traversal: return "walk";
    }
    return "?";
}

const char* EncodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Dxt1:
            return "dxt1";
        case Encoding::Etc1:
            return "etc1";
        case Encoding::Pvrtc2:
            return "pvrtc2";
        case Encoding::Pvrtc4:
            return "pvrtc4";
        case Encoding::Astc8x8:
            return "astc8x8";
        case Encoding::Rgba32:
            return "rgba32";
        case Encoding::Yuv420:
            return "yuv420";
    }
    return "unknown";
}

bool ParseEncodingName(const std::string& name, Encoding* out) {
    for (Encoding e :
         {Encoding::Dxt1, Encoding::Etc1, Encoding::Pvrtc2, Encoding::Pvrtc4, Encoding::Astc8x8, Encoding::Yuv420,
          Encoding::Rgba32}) {
        if (name == EncodingName(e)) {
            *out = e;
            return true;
        }
    }
    return false;
}

uint32_t Crc32(const void* data, size_t size) { return Crc32c(data, size); }

void WriteHeader(const SequenceHeader& h, uint8_t out[kHeaderSize]) {
    std::memset(out, 0, kHeaderSize);
    std::memcpy(out, kMagic, 8);
    const uint16_t profileMajor = h.profile == GeometryProfile::Stream ? kStreamVersionMajor : kFrameVersionMajor;
    const uint16_t encodingMajor = h.encoding == Encoding::Yuv420 ? kPlanarVersionMajor : 0;
    Put16(out + 8, std::max({profileMajor, h.storedMethodsMajor, encodingMajor}));
    Put16(out + 10, kVersionMinor);
    Put32(out + 12, uint32_t(kHeaderSize));
    Put32(out + 16, h.frameCount);
    PutF(out + 20, h.frameRate);
    Put32(out + 24, uint32_t(h.encoding));
    Put32(out + 28, h.textureSize);
    Put32(out + 32, h.maxVertices);
    Put32(out + 36, h.maxTriangles);
    Put32(out + 40, uint32_t(h.profile));
    Put32(out + 44, h.maxRecordSize);
    Put64(out + 48, h.indexOffset);
    Put64(out + 56, h.fileSize);
    PutF(out + 64, h.maxPositionError);
    PutF(out + 68, h.maxUvError);
    PutF(out + 72, h.maxNormalError);
    Put32(out + 76, h.indexCrc);
    if (h.profile == GeometryProfile::Stream) {
        Put16(out + 80, uint16_t(h.keyInterval));
        out[82] = uint8_t(h.flags);
        for (int i = 0; i < 3; ++i) out[83 + i] = h.positionBits[i];
        const float centi = std::clamp(std::round(h.minTexturePsnr * 100.0f), 0.0f, 65535.0f);
        Put16(out + 86, uint16_t(centi));
        PutF(out + 88, h.positionErrorBound);
    }
    Put32(out + 92, Crc32(out, 92));
}

bool ParseHeader(std::span<const uint8_t> b, uint64_t fileSize, SequenceHeader* h, std::string* error) {
    if (b.size() < 8 || std::memcmp(b.data(), kMagic, 8) != 0) return Fail(error, "not a zyd file");
    if (b.size() < kHeaderSize) return Fail(error, "damaged header: file too short");
    const uint8_t* p = b.data();
    const uint16_t major = Get16(p + 8);
    if (major < kOldestVersionMajor || major > kVersionMajor)
        return Fail(error, "unsupported version " + std::to_string(major) + "." + std::to_string(Get16(p + 10)));
    if (Get32(p + 92) != Crc32(p, 92)) return Fail(error, "damaged header: checksum mismatch");
    if (Get32(p + 12) != kHeaderSize) return Fail(error, "damaged header: bad header size");
    SequenceHeader r;
    r.versionMajor = major;
    r.storedMethodsMajor = major;  // written back as read
    r.frameCount = Get32(p + 16);
    r.frameRate = GetF(p + 20);
    const uint32_t encoding = Get32(p + 24);
    r.textureSize = Get32(p + 28);
    r.maxVertices = Get32(p + 32);
    r.maxTriangles = Get32(p + 36);
    const uint32_t profile = Get32(p + 40);
    r.maxRecordSize = Get32(p + 44);
    r.indexOffset = Get64(p + 48);
    r.fileSize = Get64(p + 56);
    r.maxPositionError = GetF(p + 64);
    r.maxUvError = GetF(p + 68);
    r.maxNormalError = GetF(p + 72);
    r.indexCrc = Get32(p + 76);
    if (r.frameCount == 0 || r.frameCount > kMaxFrames)
        return Fail(error, "damaged header: frame count " + std::to_string(r.frameCount));
    if (!std::isfinite(r.frameRate) || r.frameRate <= 0 || r.frameRate > kMaxFrameRate)
        return Fail(error, "damaged header: frame rate out of range");
    // The deliveries of a texture video exist in the stream profile only, planes from version 6.
    if (!IsKnownEncoding(encoding) || (encoding == uint32_t(Encoding::Rgba32) && Get32(p + 40) != 2) ||
        (encoding == uint32_t(Encoding::Yuv420) && (Get32(p + 40) != 2 || major < kPlanarVersionMajor)))
        return Fail(error, "damaged header: unknown texture encoding " + std::to_string(encoding));
    r.encoding = Encoding(encoding);
    if (r.textureSize == 0 || r.textureSize > kMaxTextureSize)
        return Fail(error, "damaged header: texture size " + std::to_string(r.textureSize));
    if (std::string rule; !TextureSideAllowed(r.encoding, r.textureSize, &rule)) return Fail(error, rule);
    if (r.maxVertices > kMaxVertices || r.maxTriangles > kMaxTriangles)
        return Fail(error, "damaged header: vertex or triangle maximum too large");
    if (profile > 2 || (profile == 2 && major < kStreamVersionMajor))
        return Fail(error, "damaged header: unknown geometry profile");
    r.profile = GeometryProfile(profile);
    if (r.profile == GeometryProfile::Stream) {
        r.keyInterval = Get16(p + 80);
        r.flags = p[82];
        for (int i = 0; i < 3; ++i) r.positionBits[i] = p[83 + i];
        r.minTexturePsnr = float(Get16(p + 86)) / 100.0f;
        r.positionErrorBound = GetF(p + 88);
        if (r.keyInterval == 0 || r.keyInterval > kMaxKeyInterval)
            return Fail(error, "damaged header: key-frame interval " + std::to_string(r.keyInterval));
        if (!std::isfinite(r.positionErrorBound) || r.positionErrorBound <= 0)
            return Fail(error, "damaged header: position error bound out of range");
        if (r.flags & ~kFlagNormalsRebuilt) return Fail(error, "damaged header: unknown flags");
    }
    if (r.fileSize != fileSize)
        return Fail(error, "damaged header: file is " + std::to_string(fileSize) + " bytes, header says " +
                               std::to_string(r.fileSize));
    if (r.indexOffset < kHeaderSize || r.indexOffset > fileSize ||
        uint64_t(r.frameCount) * kIndexEntrySize > fileSize - r.indexOffset)
        return Fail(error, "damaged header: frame index outside the file");
    if (r.maxRecordSize < kRecordPrefixSize || r.maxRecordSize > kMaxRecordBytes || r.maxRecordSize > fileSize)
        return Fail(error, "damaged header: record size limit out of range");
    *h = r;
    return true;
}

void WriteIndexEntry(const IndexEntry& e, uint8_t out[kIndexEntrySize]) {
    Put64(out, e.offset);
    Put32(out + 8, e.size);
    Put32(out + 12, e.crc);
}

bool ParseIndex(std::span<const uint8_t> b, const SequenceHeader& h, std::vector<IndexEntry>* index,
                std::string* error) {
    const size_t need = size_t(h.frameCount) * kIndexEntrySize;
    if (b.size() < need) return Fail(error, "damaged index: too short");
    if (Crc32(b.data(), need) != h.indexCrc) return Fail(error, "damaged index: checksum mismatch");
    const uint64_t dataStart = h.indexOffset + need;
    const uint64_t largest = std::min<uint64_t>(h.maxRecordSize, RecordBound(h));
    index->assign(h.frameCount, IndexEntry{});
    for (uint32_t i = 0; i < h.frameCount; ++i) {
        const uint8_t* p = b.data() + size_t(i) * kIndexEntrySize;
        IndexEntry e{Get64(p), Get32(p + 8), Get32(p + 12)};
        if (e.size < kRecordPrefixSize || e.offset < dataStart || e.offset > h.fileSize ||
            e.size > h.fileSize - e.offset) {
            index->clear();
            return Fail(error, "damaged index: frame " + std::to_string(i) + " lies outside the file");
        }
        if (e.size > largest) {
            index->clear();
            return Fail(error, "damaged index: frame " + std::to_string(i) + " claims " + std::to_string(e.size) +
                                   " bytes, more than a frame of this sequence can hold (" +
                                   std::to_string(largest) + ")");
        }
        (*index)[i] = e;
    }
    return true;
}

void WriteRecordHeader(const RecordHeader& r, uint8_t out[kRecordPrefixSize]) {
    std::memset(out, 0, kRecordPrefixSize);
    Put32(out, kRecordMagic);
    Put32(out + 4, r.frameNumber);
    Put32(out + 8, r.vertexCount);
    Put32(out + 12, r.triangleCount);
    Put32(out + 16, kStreamCount);
    Put32(out + 20, r.predicted ? 1 : r.texturePredicted ? 2 : 0);
    for (int i = 0; i < 3; ++i) PutF(out + 24 + 4 * i, r.quant.positionMin[i]);
    for (int i = 0; i < 3; ++i) PutF(out + 36 + 4 * i, r.quant.positionScale[i]);
    for (int i = 0; i < 2; ++i) PutF(out + 48 + 4 * i, r.quant.uvMin[i]);
    for (int i = 0; i < 2; ++i) PutF(out + 56 + 4 * i, r.quant.uvScale[i]);
    for (int s = 0; s < kStreamCount; ++s) {
        uint8_t* e = out + kRecordHeaderSize + s * kStreamEntrySize;
        e[0] = uint8_t(r.streams[s].kind);
        e[1] = uint8_t(r.streams[s].method);
        e[2] = uint8_t(r.streams[s].wrap);
        Put32(e + 4, r.streams[s].storedSize);
        Put32(e + 8, r.streams[s].unwrappedSize);
    }
}

bool ParseRecordHeader(std::span<const uint8_t> b, const SequenceHeader& h, RecordHeader* out, std::string* error) {
    if (b.size() < kRecordPrefixSize) return Fail(error, "record too short");
    const uint8_t* p = b.data();
    if (Get32(p) != kRecordMagic) return Fail(error, "bad record magic");
    RecordHeader r;
    r.frameNumber = Get32(p + 4);
    r.vertexCount = Get32(p + 8);
    r.triangleCount = Get32(p + 12);
    if (Get32(p + 16) != kStreamCount) return Fail(error, "bad stream count");
    if (r.frameNumber >= h.frameCount) return Fail(error, "frame number out of range");
    if (r.vertexCount > h.maxVertices || r.triangleCount > h.maxTriangles)
        return Fail(error, "counts above the sequence maxima");
    // Older versions left these bytes reserved (written zero, ignored on reading).
    const uint32_t frameKind = h.versionMajor >= kStreamVersionMajor ? Get32(p + 20) : 0;
    if (frameKind > 2 || (frameKind != 0 && h.profile != GeometryProfile::Stream))
        return Fail(error, "unknown frame kind");
    r.predicted = frameKind == 1;
    r.texturePredicted = frameKind == 2;
    if (r.NeedsFrameBefore() && (h.keyInterval == 0 || r.frameNumber % h.keyInterval == 0))
        return Fail(error, "predicted frame where a key frame is due");
    for (int i = 0; i < 3; ++i) r.quant.positionMin[i] = GetF(p + 24 + 4 * i);
    for (int i = 0; i < 3; ++i) r.quant.positionScale[i] = GetF(p + 36 + 4 * i);
    for (int i = 0; i < 2; ++i) r.quant.uvMin[i] = GetF(p + 48 + 4 * i);
    for (int i = 0; i < 2; ++i) r.quant.uvScale[i] = GetF(p + 56 + 4 * i);
    uint64_t total = kRecordPrefixSize;
    for (int s = 0; s < kStreamCount; ++s) {
        const uint8_t* e = p + kRecordHeaderSize + s * kStreamEntrySize;
        StreamEntry& st = r.streams[s];
        if (e[0] != s + 1) return Fail(error, "stream table out of order");
        const uint8_t lastMethod = uint8_t(h.versionMajor >= kTraversalVersionMajor       ? StreamMethod::Traversal
                                           : h.versionMajor >= kParallelogramVersionMajor ? StreamMethod::Parallelogram
                                           : h.versionMajor >= kStreamVersionMajor ? StreamMethod::Video
                                           : h.versionMajor >= 2           ? StreamMethod::NarrowIndex
                                                                           : StreamMethod::QuantisedVertex);
        if (e[1] > lastMethod) return Fail(error, "unknown stream method");
        if (e[2] > uint8_t(StreamWrap::Zstd)) return Fail(error, "unknown stream wrap");
        st.kind = StreamKind(e[0]);
        st.method = StreamMethod(e[1]);
        st.wrap = StreamWrap(e[2]);
        st.storedSize = Get32(e + 4);
        st.unwrappedSize = Get32(e + 8);
        if (st.wrap == StreamWrap::None && st.unwrappedSize != st.storedSize)
            return Fail(error, "unwrapped stream with two sizes");
        total += st.storedSize;
    }
    if (total != b.size()) return Fail(error, "stream sizes do not add up to the record size");
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(r.quant.positionMin[i]) || !std::isfinite(r.quant.positionScale[i]))
            return Fail(error, "bad quantisation");
    for (int i = 0; i < 2; ++i)
        if (!std::isfinite(r.quant.uvMin[i]) || !std::isfinite(r.quant.uvScale[i]))
            return Fail(error, "bad quantisation");
    *out = r;
    return true;
}

}  // namespace zyd
