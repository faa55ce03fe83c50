// The MD3 reader and the posing of its parts (md3_model.h).
#include "scenes/generators/md3_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace figures {
namespace {

// Little-endian fields at checked offsets: every read says whether it stayed inside.
class Bytes {
public:
    // Holds a reference, not a copy: the vector must outlive this reader.
    explicit Bytes(const std::vector<uint8_t>& b) : b_(b) {}
    // Written as a subtraction because at + n could wrap around. With 100 bytes, at 90 and n 20
    // fail, since only 10 are left.
    bool Has(uint64_t at, uint64_t n) const { return at <= b_.size() && n <= b_.size() - at; }
    // Does no check of its own: the caller must have passed the range through Has, as for the
    // other readers here. memcpy allows any alignment.
    int32_t I32(uint64_t at) const {
        uint32_t v = 0;
        std::memcpy(&v, b_.data() + at, 4);
        return int32_t(v);
    }
    int16_t I16(uint64_t at) const {
        uint16_t v = 0;
        std::memcpy(&v, b_.data() + at, 2);
        return int16_t(v);
    }
    float F32(uint64_t at) const {
        float v = 0;
        std::memcpy(&v, b_.data() + at, 4);
        return v;
    }
    // A name that fills its field may have no terminating zero, so the search stops after n bytes.
    std::string Name(uint64_t at, size_t n) const {
        const char* s = reinterpret_cast<const char*>(b_.data() + at);
        return std::string(s, strnlen(s, n));
    }

private:
    const std::vector<uint8_t>& b_;
};

// Also keeps the size products below within 64 bits: two such counts times 112 stay under 2^47.
constexpr int32_t kMaxCount = 1 << 20;

// Zero passes; a negative count does not, which makes the later casts to unsigned types harmless.
bool Count(int32_t n, const char* what, std::string* error) {
    if (n >= 0 && n <= kMaxCount) return true;
    *error = std::string("MD3: ") + what + " count " + std::to_string(n) + " is out of range";
    return false;
}

// Offsets inside a surface count from its own start, at. On success end receives the start of the
// next surface; on failure it is left alone, while s may be partly filled.
bool ReadSurface(const Bytes& b, uint64_t at, uint32_t partFrames, Md3Surface* s, uint64_t* end, std::string* error) {
    if (!b.Has(at, 108) || b.Name(at, 4) != "IDP3") {
        *error = "MD3: surface at byte " + std::to_string(at) + " is cut short or not a surface";
        return false;
    }
    s->name = b.Name(at + 4, 64);
    const int32_t frames = b.I32(at + 72), verts = b.I32(at + 80), tris = b.I32(at + 84);
    if (!Count(frames, "surface frame", error) || !Count(verts, "vertex", error) || !Count(tris, "triangle", error))
        return false;
    // One Md3Moment picks frames for all surfaces and tags of a part, so their frame counts have
    // to agree.
    if (uint32_t(frames) != partFrames) {
        *error = "MD3: surface '" + s->name + "' has " + std::to_string(frames) + " frames, its model " +
                 std::to_string(partFrames);
        return false;
    }
    // Going through uint32_t turns a negative offset into a huge one, -1 into 4294967295, which
    // the range check can then refuse without a test for signs.
    const uint64_t ofsTris = uint32_t(b.I32(at + 88)), ofsSt = uint32_t(b.I32(at + 96)),
                   ofsXyz = uint32_t(b.I32(at + 100)), ofsEnd = uint32_t(b.I32(at + 104));
    // These checks cover the whole arrays, so the loops below read without further ones. An end
    // under 108 is refused because it would lie inside the surface's own header; with 0 the next
    // surface would be this one again.
    if (!b.Has(at + ofsTris, uint64_t(tris) * 12) || !b.Has(at + ofsSt, uint64_t(verts) * 8) ||
        !b.Has(at + ofsXyz, uint64_t(verts) * frames * 8) || !b.Has(at, ofsEnd) || ofsEnd < 108) {
        *error = "MD3: surface '" + s->name + "' points outside the file";
        return false;
    }
    s->triangles.resize(size_t(tris));
    for (int32_t t = 0; t < tris; ++t)
        for (int k = 0; k < 3; ++k) {
            const int32_t i = b.I32(at + ofsTris + uint64_t(t) * 12 + uint64_t(k) * 4);
            // Checked once here, so later code can use the indices on uvs and on each frame's
            // positions directly.
            if (i < 0 || i >= verts) {
                *error = "MD3: surface '" + s->name + "' triangle " + std::to_string(t) + " names vertex " +
                         std::to_string(i) + " of " + std::to_string(verts);
                return false;
            }
            s->triangles[size_t(t)][size_t(k)] = uint32_t(i);
        }
    s->uvs.resize(size_t(verts));
    for (int32_t v = 0; v < verts; ++v)
        s->uvs[size_t(v)] = {b.F32(at + ofsSt + uint64_t(v) * 8), b.F32(at + ofsSt + uint64_t(v) * 8 + 4)};
    s->frames.assign(size_t(frames), std::vector<Vec3>(size_t(verts)));
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t v = 0; v < verts; ++v) {
            // Frames lie one after another with 8 bytes a vertex: with 10 vertices, vertex 3 of
            // frame 1 is at 13 * 8 = 104. Three 16-bit coordinates are read and the last two bytes
            // skipped; a raw 96 becomes 1.5.
            const uint64_t p = at + ofsXyz + (uint64_t(f) * uint64_t(verts) + uint64_t(v)) * 8;
            // Positions are fixed point, 1/64 of a unit.
            s->frames[size_t(f)][size_t(v)] = {b.I16(p) / 64.0f, b.I16(p + 2) / 64.0f, b.I16(p + 4) / 64.0f};
        }
    *end = at + ofsEnd;
    return true;
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

Vec3 Normalised(const Vec3& v) {
    const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n <= 0) return v;
    return {v[0] / n, v[1] / n, v[2] / n};
}

}  // namespace

// Checks the header, then reads the tags and then the chain of surfaces. The first failure ends it
// with the reason in error, and no partial model is returned.
std::optional<Md3Part> ReadMd3(const std::vector<uint8_t>& bytes, std::string* error) {
    const Bytes b(bytes);
    if (!b.Has(0, 108) || b.Name(0, 4) != "IDP3") {
        *error = "MD3: not an MD3 file (no IDP3 header)";
        return std::nullopt;
    }
    if (b.I32(4) != 15) {
        *error = "MD3: version " + std::to_string(b.I32(4)) + ", not 15";
        return std::nullopt;
    }
    const int32_t frames = b.I32(76), tags = b.I32(80), surfaces = b.I32(84);
    if (!Count(frames, "frame", error) || !Count(tags, "tag", error) || !Count(surfaces, "surface", error))
        return std::nullopt;
    // Count lets zero through, but a part needs at least one frame to be posed.
    if (frames == 0) {
        *error = "MD3: the model has no frame";
        return std::nullopt;
    }
    Md3Part part;
    part.frameCount = uint32_t(frames);
    const uint64_t ofsTags = uint32_t(b.I32(96)), ofsSurfaces = uint32_t(b.I32(100));
    if (!b.Has(ofsTags, uint64_t(frames) * uint64_t(tags) * 112)) {
        *error = "MD3: the tags point outside the file";
        return std::nullopt;
    }
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t t = 0; t < tags; ++t) {
            // A tag record is 112 bytes: 64 of name, 12 of origin and 36 for three axes.
            const uint64_t at = ofsTags + (uint64_t(f) * uint64_t(tags) + uint64_t(t)) * 112;
            Md3Tag tag;
            for (int k = 0; k < 3; ++k) tag.origin[size_t(k)] = b.F32(at + 64 + uint64_t(k) * 4);
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k) tag.axis[size_t(r)][size_t(k)] = b.F32(at + 76 + uint64_t(r * 3 + k) * 4);
            // Frames are the outer loop, so a tag's place in its list is its frame number,
            // provided each frame names the same tags once. TagAt relies on that.
            part.tags[b.Name(at, 64)].push_back(tag);
        }
    uint64_t at = ofsSurfaces;
    for (int32_t s = 0; s < surfaces; ++s) {
        Md3Surface surface;
        // at is passed by value as the start and by pointer as the end, so each surface moves it
        // on to the next.
        if (!ReadSurface(b, at, part.frameCount, &surface, &at, error)) return std::nullopt;
        part.surfaces.push_back(std::move(surface));
    }
    return part;
}

Md3Moment MomentAt(const Md3Animation& an, double seconds) {
    // Time in frames, fraction included; a moment before the start counts as the start.
    const double played = std::max(0.0, seconds) * an.fps;
    if (an.count <= 1) return {an.first, an.first, 0};
    // The first pass, or an animation that does not loop. With 5 frames at 10 fps, 0.25 s is 2.5
    // frames: frames 2 and 3, half and half. Without a loop, the time is capped at the last frame,
    // which then holds.
    if (played < an.count - 1 || an.looping == 0) {
        const double p = std::min(played, double(an.count - 1));
        const uint32_t i = uint32_t(p);
        return {an.first + i, an.first + std::min(i + 1, an.count - 1), float(p - i)};
    }
    // The loop is made of the last frames only; those before it play once. It has at least one
    // frame here, since looping 0 was handled above.
    const uint32_t loop = std::min(an.looping, an.count), loopStart = an.count - loop;
    const double q = std::fmod(played - (an.count - 1), double(loop));
    // The count starts from the last frame, where the first pass ended, so the motion joins up.
    // With 5 frames, 3 looping and 5.5 played, q is 1.5 and c is 0: frames 2 and 3, half and half.
    // At exactly 4, c is 2, still the last frame, with the loop's first frame next.
    const uint32_t c = (loop - 1 + uint32_t(q)) % loop, next = (c + 1) % loop;
    return {an.first + loopStart + c, an.first + loopStart + next, float(q - std::floor(q))};
}

std::optional<std::map<std::string, Md3Animation>> ReadAnimationConfig(const std::string& text, std::string* error) {
    // The order carries the meaning: the n-th line of numbers in the text gets the n-th name.
    // Indices 6 and 13 below are TORSO_GESTURE and LEGS_WALKCR, so a change here must keep them in
    // step.
    static const char* kNames[] = {"BOTH_DEATH1", "BOTH_DEAD1",  "BOTH_DEATH2",  "BOTH_DEAD2",   "BOTH_DEATH3",
                                   "BOTH_DEAD3",  "TORSO_GESTURE", "TORSO_ATTACK", "TORSO_ATTACK2", "TORSO_DROP",
                                   "TORSO_RAISE", "TORSO_STAND", "TORSO_STAND2", "LEGS_WALKCR",  "LEGS_WALK",
                                   "LEGS_RUN",    "LEGS_BACK",   "LEGS_SWIM",    "LEGS_JUMP",    "LEGS_LAND",
                                   "LEGS_JUMPB",  "LEGS_LANDB",  "LEGS_IDLE",    "LEGS_IDLECR",  "LEGS_TURN"};
    constexpr size_t kCount = sizeof(kNames) / sizeof(kNames[0]);
    std::vector<Md3Animation> found;
    std::istringstream lines(text);
    std::string line;
    // Reading stops once every name has its line; whatever follows is ignored.
    while (std::getline(lines, line) && found.size() < kCount) {
        const size_t comment = line.find("//");
        if (comment != std::string::npos) line.resize(comment);
        std::istringstream words(line);
        Md3Animation a;
        long first = 0, count = 0, looping = 0;
        // Lines of settings (sex, headoffset, footsteps) start with a word, not a number.
        if (!(words >> first >> count >> looping >> a.fps)) continue;
        // Asking for !(fps > 0) instead of fps <= 0 also refuses a NaN.
        if (first < 0 || count < 0 || looping < 0 || count > kMaxCount || first > kMaxCount || !(a.fps > 0)) {
            *error = "animation.cfg: the line '" + line + "' is out of range";
            return std::nullopt;
        }
        a.first = uint32_t(first);
        // A count of 0 is kept as one still frame. looping is held to the count as read, so such a
        // line does not loop.
        a.count = uint32_t(std::max(1L, count));
        a.looping = uint32_t(std::min(looping, count));
        found.push_back(a);
    }
    if (found.size() < kCount) {
        *error = "animation.cfg: " + std::to_string(found.size()) + " animations, not " + std::to_string(kCount);
        return std::nullopt;
    }
    // The lower part's file holds no torso frames: its legs' frames follow the deaths.
    const uint32_t skip = found[13].first - std::min(found[13].first, found[6].first);
    std::map<std::string, Md3Animation> byName;
    for (size_t i = 0; i < kCount; ++i) {
        // With the torso starting at 90 and the legs at 150, skip is 60 and the first legs
        // animation moves to 90. Both min calls keep the unsigned subtraction from wrapping; legs
        // that start before the torso are not moved.
        if (i >= 13) found[i].first -= std::min(found[i].first, skip);
        byName[kNames[i]] = found[i];
    }
    return byName;
}

// A tag the part lacks gives the identity at the origin, so what is attached there stays where it
// was. Frame numbers past the end use the last frame.
Md3Tag TagAt(const Md3Part& part, const std::string& name, const Md3Moment& at) {
    const auto it = part.tags.find(name);
    if (it == part.tags.end() || it->second.empty()) return Md3Tag{{0, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
    const auto& tags = it->second;
    const size_t a = std::min<size_t>(at.a, tags.size() - 1), b = std::min<size_t>(at.b, tags.size() - 1);
    Md3Tag out;
    out.origin = Lerp(tags[a].origin, tags[b].origin, at.t);
    // Blending shortens an axis: halfway between two perpendicular ones its length is about 0.71.
    // Scaling back to 1 keeps the attached part's size, though the axes are not made square to
    // each other again.
    for (size_t k = 0; k < 3; ++k) out.axis[k] = Normalised(Lerp(tags[a].axis[k], tags[b].axis[k], at.t));
    return out;
}

// The result keeps the surface's vertex order, so its triangles and uvs fit it unchanged. A
// surface without frames gives an empty list.
std::vector<Vec3> PositionsAt(const Md3Surface& s, const Md3Moment& at) {
    if (s.frames.empty()) return {};
    const size_t a = std::min<size_t>(at.a, s.frames.size() - 1), b = std::min<size_t>(at.b, s.frames.size() - 1);
    std::vector<Vec3> out(s.frames[a].size());
    for (size_t v = 0; v < out.size(); ++v) out[v] = Lerp(s.frames[a][v], s.frames[b][v], at.t);
    return out;
}

// Each coordinate of p goes along its own axis, then the origin is added. With origin (10,0,0) and
// first axis (0,1,0), the point (2,0,0) lands on (10,2,0).
Vec3 Place(const Md3Tag& place, const Vec3& p) {
    Vec3 out = place.origin;
    for (size_t k = 0; k < 3; ++k)
        for (size_t j = 0; j < 3; ++j) out[j] += place.axis[k][j] * p[k];
    return out;
}

// Placing a point with the result equals placing it with inner first and then with outer, so a
// chain of parts becomes one tag. The two cannot be swapped.
Md3Tag Combine(const Md3Tag& outer, const Md3Tag& inner) {
    Md3Tag out;
    out.origin = Place(outer, inner.origin);
    for (size_t k = 0; k < 3; ++k) {
        const Vec3 tip = Place(outer, inner.axis[k]);
        // An axis is a direction, so the origin that Place added is taken off again.
        out.axis[k] = {tip[0] - outer.origin[0], tip[1] - outer.origin[1], tip[2] - outer.origin[2]};
    }
    return out;
}

}  // namespace figures
