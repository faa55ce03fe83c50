// Bakes a game's player model (three MD3 parts in a PK3 archive: legs, torso and head hung
// on each other's tags) into what a capture would give: a mesh of tens of thousands of
// triangles for every frame (binary PLY files) and one atlas picture, for `zyd import`.
#include <zip.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "scenes/generators/figure_mesh.h"
#include "scenes/generators/md3_model.h"
#include "scenes/generators/skin_atlas.h"

namespace fs = std::filesystem;
using namespace figures;

namespace {

// Holds one zip handle for as long as it lives, and the destructor closes it. Copying is deleted
// because two copies would close the same handle twice. Read works on the handle without testing
// it, so Open() must have returned true first, as main sees to.
class Archive {
public:
    explicit Archive(const std::string& path) {
        int err = 0;
        zip_ = zip_open(path.c_str(), ZIP_RDONLY, &err);
    }
    ~Archive() {
        if (zip_) zip_close(zip_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    bool Open() const { return zip_ != nullptr; }
    // The file's bytes; names are matched without regard to case, as the game does.
    bool Read(const std::string& name, std::vector<uint8_t>* out) const {
        const zip_int64_t index = zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE);
        if (index < 0) return false;
        zip_stat_t st;
        // The valid bits tell which fields of the stat were filled in; without ZIP_STAT_SIZE the
        // size would be meaningless, and it sets the buffer's length below.
        if (zip_stat_index(zip_, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
        zip_file_t* f = zip_fopen_index(zip_, zip_uint64_t(index), 0);
        if (!f) return false;
        out->resize(size_t(st.size));
        const zip_int64_t n = zip_fread(f, out->data(), st.size);
        zip_fclose(f);
        // zip_fread gives -1 on an error and a smaller count on a short read, and both come out as
        // false. By then *out has already been resized, so its content counts only when the result
        // is true.
        return n == zip_int64_t(st.size);
    }

private:
    zip_t* zip_ = nullptr;
};

// The result is the process's exit code, so that main can report and leave in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "pose_figure: %s\n", message.c_str());
    return 1;
}

// Empty words are dropped: "A,,B," gives A and B, and an empty string gives no words at all, which
// main's playlist lambda then refuses.
std::vector<std::string> Split(const std::string& s, char by) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string word;
    while (std::getline(in, word, by))
        if (!word.empty()) out.push_back(word);
    return out;
}

// The casts are needed because isspace is undefined for a negative char. A string of nothing but
// spaces is emptied by the first loop, so i stays 0 and the result is empty.
std::string Trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// A part's skin: surface name -> picture path ("tag_" lines name tags, not surfaces).
std::map<std::string, std::string> ReadSkin(const std::string& text) {
    std::map<std::string, std::string> skin;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Also takes off the carriage return that getline leaves on lines ended the Windows way;
        // otherwise it would end up in the picture's path and the archive lookup would miss.
        line = Trim(line);
        const size_t comma = line.find(',');
        if (comma == std::string::npos || line.rfind("tag_", 0) == 0) continue;
        std::string picture = Trim(line.substr(comma + 1));
        std::replace(picture.begin(), picture.end(), '\\', '/');
        // A surface with nothing after its comma gets no entry, the same as one the skin doesn't
        // list. If a surface is listed twice, the later line wins.
        if (!picture.empty()) skin[Trim(line.substr(0, comma))] = picture;
    }
    return skin;
}

// A part's animations played one after the other, each to its end; the last goes on.
struct Playlist {
    // Must hold at least one animation before At is called, since At ends with back(); the
    // playlist lambda in main returns false for an empty list.
    std::vector<Md3Animation> animations;
    Md3Moment At(double seconds) const {
        // Walks the list, taking each finished animation's length off the time. With 45 frames at
        // 15 a second first, that one lasts 3 s, so second 4 is 1 s into the next. The last is
        // left out of the loop because it has no end here: MomentAt loops or holds it.
        for (size_t i = 0; i + 1 < animations.size(); ++i) {
            const double length = double(animations[i].count) / double(animations[i].fps);
            if (seconds < length) return MomentAt(animations[i], seconds);
            seconds -= length;
        }
        return MomentAt(animations.back(), seconds);
    }
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"pose_figure: a player model of a PK3 archive as a capture's mesh frames and atlas"};
    std::string pk3, player, legs = "LEGS_IDLE", torso = "TORSO_GESTURE,TORSO_STAND", out;
    uint32_t frames = 150, atlasSide = 1024, levels = 2;
    float fps = 30, height = 1.8f, turn = 0, startSeconds = 0;
    bool remesh = false;
    cli.add_option("pk3", pk3, "the archive")->required();
    cli.add_option("player", player, "the player's folder name under models/players")->required();
    cli.add_option("out", out, "the folder of the frames and the atlas")->required();
    cli.add_option("--legs", legs, "the legs' animations, comma-separated, played in turn");
    cli.add_option("--torso", torso, "the torso's animations, the same way");
    cli.add_option("--frames", frames, "frames to make")->check(CLI::Range(1u, 3000u));
    // The lower bound also keeps the division by fps in the frame loop away from zero.
    cli.add_option("--fps", fps, "frames a second")->check(CLI::Range(1.0f, 120.0f));
    cli.add_option("--start", startSeconds, "seconds into the animations of the first frame")->check(CLI::Range(0.0f, 600.0f));
    cli.add_option("--height", height, "the standing figure's height in metres")->check(CLI::Range(0.01f, 100.0f));
    cli.add_option("--turn", turn, "degrees the figure is turned about the vertical");
    cli.add_option("--levels", levels, "subdivisions (each: four triangles for one)")->check(CLI::Range(0u, 4u));
    cli.add_option("--atlas-size", atlasSide, "the atlas's side in texels")->check(CLI::Range(64u, 4096u));
    cli.add_flag("--remesh", remesh, "every frame meshed anew");
    CLI11_PARSE(cli, argc, argv);

    const Archive archive(pk3);
    if (!archive.Open()) return Fail(pk3 + ": not a readable archive");
    const std::string folder = "models/players/" + player + "/";
    std::string error;
    std::vector<uint8_t> bytes;
    if (!archive.Read(folder + "animation.cfg", &bytes)) return Fail(folder + "animation.cfg is not in " + pk3);
    const auto animations = ReadAnimationConfig(std::string(bytes.begin(), bytes.end()), &error);
    if (!animations) return Fail(folder + error);
    // Looks the names up in the order given, so a name written twice plays twice. The first
    // unknown name stops it with the list half filled, which is harmless as main then exits.
    auto playlist = [&](const std::string& names, Playlist* list) {
        for (const std::string& name : Split(names, ',')) {
            const auto it = animations->find(name);
            if (it == animations->end()) return false;
            list->animations.push_back(it->second);
        }
        return !list->animations.empty();
    };
    Playlist legsPlay, torsoPlay;
    if (!playlist(legs, &legsPlay)) return Fail("--legs " + legs + ": no such animation");
    if (!playlist(torso, &torsoPlay)) return Fail("--torso " + torso + ": no such animation");

    // The parts, their skins and the pictures the skins name (each picture once).
    const char* kParts[] = {"lower", "upper", "head"};
    // The index is used throughout: 0 is the legs, 1 the torso, 2 the head. The place and at
    // arrays in pose follow the same order.
    Md3Part parts[3];
    std::vector<std::string> pictureNames;
    std::vector<Picture> pictures;
    std::vector<std::vector<int>> surfacePicture(3);  // per part, per surface: picture or -1
    for (int p = 0; p < 3; ++p) {
        if (!archive.Read(folder + kParts[p] + ".md3", &bytes)) return Fail(folder + kParts[p] + ".md3 is not in " + pk3);
        auto part = ReadMd3(bytes, &error);
        if (!part) return Fail(folder + kParts[p] + ".md3: " + error);
        parts[p] = std::move(*part);
        if (!archive.Read(folder + kParts[p] + "_default.skin", &bytes)) return Fail(folder + kParts[p] + "_default.skin is missing");
        const auto skin = ReadSkin(std::string(bytes.begin(), bytes.end()));
        for (const Md3Surface& s : parts[p].surfaces) {
            const auto it = skin.find(s.name);
            // Stays -1 for a surface the skin gives no picture. It's still pushed below, so that
            // surfacePicture[p][k] keeps matching surfaces[k]; pose leaves such a surface out of
            // the mesh.
            int index = -1;
            if (it != skin.end()) {
                // Surfaces that name the same path share one picture and so one atlas cell. The
                // paths are compared exactly, case included, unlike the archive's lookup.
                const auto known = std::find(pictureNames.begin(), pictureNames.end(), it->second);
                if (known != pictureNames.end()) {
                    index = int(known - pictureNames.begin());
                } else {
                    if (!archive.Read(it->second, &bytes)) return Fail(it->second + " (the skin's picture) is not in " + pk3);
                    auto picture = ReadTga(bytes, &error);
                    if (!picture) return Fail(it->second + ": " + error);
                    FillTransparent(16, &*picture);
                    pictureNames.push_back(it->second);
                    pictures.push_back(std::move(*picture));
                    index = int(pictures.size() - 1);
                }
            }
            surfacePicture[size_t(p)].push_back(index);
        }
    }
    if (pictures.empty()) return Fail(player + ": no surface has a picture");
    Picture atlas;
    const std::vector<AtlasCell> cells = PackAtlas(pictures, atlasSide, 8, &atlas);

    // One moment of the figure, in the sequence's frame before placing: the game's z up,
    // x forward and y to the left become y up, z forward and x to the left.
    const float c = std::cos(turn * float(M_PI) / 180), s = std::sin(turn * float(M_PI) / 180);
    auto pose = [&](double seconds) {
        // Legs and torso run through separate playlists on the same clock, so their animations may
        // differ in length.
        const Md3Moment lower = legsPlay.At(seconds), upper = torsoPlay.At(seconds);
        const Md3Tag torsoTag = TagAt(parts[0], "tag_torso", lower);
        // The head's tag is given in the torso's coordinates; combining it with the torso's tag
        // brings it into those of the legs, which stand at the identity.
        const Md3Tag headTag = Combine(torsoTag, TagAt(parts[1], "tag_head", upper));
        const Md3Tag identity{{0, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
        const Md3Tag* place[3] = {&identity, &torsoTag, &headTag};
        const Md3Moment* at[3] = {&lower, &upper, &upper};
        FigureMesh mesh;
        for (int p = 0; p < 3; ++p)
            for (size_t k = 0; k < parts[p].surfaces.size(); ++k) {
                const int picture = surfacePicture[size_t(p)][k];
                if (picture < 0) continue;
                const Md3Surface& surface = parts[p].surfaces[k];
                // The head is always taken at its frame 0 and moves only through its tag.
                const auto positions = PositionsAt(surface, p == 2 ? Md3Moment{} : *at[p]);
                // Triangles count vertices from 0 within their own surface, so base must be read
                // before this surface's vertices are added. After a surface of 100 vertices, the
                // next one's triangle 0, 1, 2 becomes 100, 101, 102.
                const uint32_t base = uint32_t(mesh.positions.size());
                for (size_t v = 0; v < positions.size(); ++v) {
                    const Vec3 q = Place(*place[p], positions[v]);
                    mesh.positions.push_back({q[1] * c + q[0] * s, q[2], q[0] * c - q[1] * s});
                    // Pictures repeat past 0..1 in the game; here each corner folds into it.
                    std::array<float, 2> uv = surface.uvs[v];
                    // 1.25 becomes 0.25 and -0.25 becomes 0.75. Exactly 1 is left alone, since
                    // folding it to 0 would move a corner from the picture's far edge to its near
                    // one.
                    for (float& x : uv)
                        if (x < 0 || x > 1) x -= std::floor(x);
                    mesh.uvs.push_back(cells[size_t(picture)].Map(uv));
                }
                for (const auto& t : surface.triangles) mesh.triangles.push_back({base + t[0], base + t[1], base + t[2]});
            }
        return mesh;
    };

    // Placed from the first frame: feet on the ground at the origin, `height` tall.
    const FigureMesh first = pose(startSeconds);
    // Starts inside out, so that the first vertex replaces both ends. With no vertices hi stays
    // below lo, and the height test below refuses the figure along with a flat one, before the
    // division.
    std::array<float, 3> lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const auto& p : first.positions)
        for (size_t k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    if (!(hi[1] > lo[1])) return Fail(player + ": the figure has no height");
    const float scale = height / (hi[1] - lo[1]);
    // Middle of the box across and in depth, its lowest point in height. Scale and origin come
    // from the first frame alone and serve all the others, so a crouch or a jump keeps its
    // movement instead of being stretched back to full height.
    const std::array<float, 3> origin{(lo[0] + hi[0]) / 2, lo[1], (lo[2] + hi[2]) / 2};

    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) return Fail(out + ": " + ec.message());
    size_t triangles = 0;
    for (uint32_t f = 0; f < frames; ++f) {
        // The time is worked out from the frame number rather than added up, so rounding doesn't
        // build up: at 30 frames a second, frame 45 is 1.5 s after the start.
        FigureMesh mesh = pose(startSeconds + double(f) / double(fps));
        for (auto& p : mesh.positions)
            for (size_t k = 0; k < 3; ++k) p[k] = (p[k] - origin[k]) * scale;
        mesh = Subdivide(mesh, int(levels));
        if (remesh) mesh = Remesh(mesh, f + 1);
        if (f == 0) {
            // Colour carried past the islands' edges, from the UVs all frames share.
            DilateIslands(mesh.uvs, mesh.triangles, 16, &atlas);
            // The count printed at the end is the first frame's, after subdivision and any
            // remeshing.
            triangles = mesh.triangles.size();
        }
        char name[32];
        // --frames stops at 3000, so four digits are enough and the names sort in playing order,
        // up to frame_2999.ply.
        std::snprintf(name, sizeof name, "frame_%04u.ply", f);
        if (!WritePly((fs::path(out) / name).string(), mesh, &error)) return Fail(error);
    }
    // Written after the loop because the first frame's pass still changes the atlas.
    if (!WritePng((fs::path(out) / "skin.png").string(), atlas, &error)) return Fail(error);
    std::printf("%s: %u frames of %zu triangles, %zu pictures in a %u atlas\n", player.c_str(), frames, triangles,
                pictures.size(), atlasSide);
    return 0;
}
