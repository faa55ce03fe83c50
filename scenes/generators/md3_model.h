// A player model kept as per-frame vertex animation (MD3 files: one file a body part,
// the parts hung on each other's tags), read from bytes and posed at any time.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace figures {

using Vec3 = std::array<float, 3>;

// A tag: a frame of reference a part carries for the part hung on it.
struct Md3Tag {
    Vec3 origin{};
    std::array<Vec3, 3> axis{};  // the tag's x, y and z axes in the part's coordinates
};

struct Md3Surface {
    std::string name;
    std::vector<std::array<uint32_t, 3>> triangles;
    std::vector<std::array<float, 2>> uvs;  // s, t with t counted from the picture's top
    std::vector<std::vector<Vec3>> frames;  // positions, frame by frame
};

struct Md3Part {
    uint32_t frameCount = 0;
    std::vector<Md3Surface> surfaces;
    std::map<std::string, std::vector<Md3Tag>> tags;  // by name, frame by frame
};

// Reads one MD3 file. Refuses (with the reason in *error) a file that is not one, and any
// count or offset that points outside the bytes: the files come from a package, but a
// truncated one must not read past its end.
std::optional<Md3Part> ReadMd3(const std::vector<uint8_t>& bytes, std::string* error);

// One animation of a player's configuration: its first frame, its length, how many of its
// last frames loop (0: it holds its last frame) and its frames a second.
struct Md3Animation {
    uint32_t first = 0, count = 1, looping = 0;
    float fps = 10;
};

// A moment of an animation: between frames a and b, t of the way (0..1).
struct Md3Moment {
    uint32_t a = 0, b = 0;
    float t = 0;
};

// The moment `seconds` after the animation's start: through its frames once, then round its
// looping frames (the last back to the first of them), or held on its last.
Md3Moment MomentAt(const Md3Animation& animation, double seconds);

// The animations of a player's animation.cfg by name (TORSO_GESTURE, LEGS_IDLE, ...), the
// legs' first frames already counted in the lower part's own numbering.
std::optional<std::map<std::string, Md3Animation>> ReadAnimationConfig(const std::string& text, std::string* error);

// A tag at a moment (linear between its two frames, each clamped to the part's frames);
// a tag the part does not have is the identity.
Md3Tag TagAt(const Md3Part& part, const std::string& tag, const Md3Moment& at);
// A surface's positions at a moment, the same way.
std::vector<Vec3> PositionsAt(const Md3Surface& surface, const Md3Moment& at);
// A point of the hung part in the coordinates of the part it hangs on.
Vec3 Place(const Md3Tag& place, const Vec3& p);
Md3Tag Combine(const Md3Tag& outer, const Md3Tag& inner);  // inner's frame seen through outer

}  // namespace figures
