// The zyd command-line tool: info, encode, synth, import and dump.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "codec/format/frame_decoder.h"
#include "codec/format/sequence_decoder.h"
#include "codec/format/sequence_file.h"
#include "codec/format/sequence_writer.h"
#include "codec/format/trial_decode.h"
#include "codec/tools/import_sequence.h"
#include "codec/tools/mesh_io.h"
#include "codec/tools/progress_bar.h"
#include "codec/tools/synth_performer.h"
#include "codec/tools/texture_compressor.h"
#include "platform/atomic_file/atomic_file.h"

namespace {

using namespace zyd;

// Turns a command line into one of five jobs on sequence files and an exit status: 0 for success,
// 1 for a failure, 2 for a mistake in the command line. main names the command, ParseArgs fills
// one Args for whichever command it is, and main checks what that command requires before it calls
// the matching function. encode, synth and dump write through atomic_file::PendingFile: they fill
// a temporary path and call Commit last. With the stream profile, encode and synth run over their
// frames twice, first to measure the bounds and then to write.
constexpr const char* kInfoUsage =
    "  zyd info FILE [--frames]\n"
    "      the description and a check of every frame; --frames prints each frame's size and checksum\n";
constexpr const char* kEncodeUsage =
    "  zyd encode -o OUT --fps F --encoding E [--profile lossless|quantised|stream] FRAMES...\n"
    "      [--compact-indices | --narrow-indices]\n"
    "      [--max-error D] [--key-interval K] [--rebuild-normals] [--no-parallelogram] [--no-walk]\n"
    "      [--texture video|blocks] [--crf N] [--compact-video]\n"
    "      FRAMES: per frame one mesh (.obj, with UVs and normals) and one image (.png),\n"
    "      paired in the order given (a.obj a.png b.obj b.png ...)\n"
    "      lossless indices: recent indices by default (a version 4 file); --compact-indices: the\n"
    "      index codec (the smallest, slower to decode); --narrow-indices: 16-bit where they fit\n"
    "      (the largest, for readers before version 4)\n"
    "      stream: positions within D model units (default 1/4000 of the sequence's largest extent:\n"
    "      0.5 mm on a 2 m figure, in whatever units the model has) on one grid for the whole\n"
    "      sequence, a key frame at least every K frames (default 30, at most 300); the texture\n"
    "      as H.264 video (x264 quality N, default 18) delivered as E (yuv420, dxt1, etc1 or rgba32),\n"
    "      or stored as E's blocks with --texture blocks; key frames store their triangles as a\n"
    "      walk over the surface where the mesh allows (a version 5 file); --no-walk: through the\n"
    "      index codec (a file a version 4 reader takes); --no-parallelogram: key frames without\n"
    "      the prediction across triangles (with --no-walk, a file a version 3 reader takes);\n"
    "      --compact-video: the video with all of H.264's tools (about a fifth fewer bytes, twice\n"
    "      the decode time)\n";
constexpr const char* kSynthUsage =
    "  zyd synth -o OUT [--frames N] [--fps F] [--vertices V] [--texture-size S]\n"
    "      [--encoding E] [--profile lossless|quantised|stream] [--compact-indices | --narrow-indices]\n"
    "      [--max-error D] [--key-interval K] [--rebuild-normals] [--no-parallelogram] [--no-walk]\n"
    "      [--texture video|blocks] [--crf N] [--compact-video]\n"
    "      --compact-indices, --narrow-indices, --no-walk, --compact-video: as for encode\n";
constexpr const char* kImportUsage =
    "  zyd import -o OUT [--fps F] [--start S] [--end E] [--animation NAME|N] [--animation-from FILE]\n"
    "      [--scale K] [--up x|y|z|-x|-y|-z] [--keep-handedness] [--atlas-size N] [--texture-from SOURCE]\n"
    "      [--encoding E] [--profile lossless|quantised|stream] and encode's other options MODEL...\n"
    "      one MODEL (glTF 2.0, GLB, FBX, COLLADA, OBJ, PLY or another format assimp reads): its\n"
    "      animation (the first, or --animation's, by name or number; node and skeletal) baked\n"
    "      at F frames a second (default 30) from S to E seconds (default: all of it); a model\n"
    "      without animation is one frame; --animation-from: the animations of another file of\n"
    "      the same skeleton (its channels name the model's nodes). Several MODELs: a mesh\n"
    "      sequence, file i at i / F.\n"
    "      The file's units become metres where it says them (FBX, COLLADA), then --scale\n"
    "      multiplies positions; --up names the file's up axis (default: the file's own\n"
    "      statement, else y), turned to +y; the right-handed file is mirrored in x into the\n"
    "      sequence's left-handed coordinates (--keep-handedness: as it is). The texture: the\n"
    "      materials' pictures (PNG or JPEG, embedded or beside the file; plain colours) in one\n"
    "      N x N atlas (default 1024), or --texture-from: one picture (.png, .jpg), numbered\n"
    "      pictures (a name with %d or %04d: picture n from n / F seconds) or a video file.\n"
    "      Default encoding etc1, lossless; frames made on every core\n";
constexpr const char* kDumpUsage =
    "  zyd dump FILE --frame K -o OUT[.obj]\n"
    "      frame K as OUT (an OBJ), with OUT.png and the material OUT.mtl beside it\n";
// Shared by the usage text and the message for an unknown --encoding, so a new encoding's name is
// added here as well as where ParseEncodingName knows it.
constexpr const char* kEncodings =
    "etc1 dxt1 astc8x8 pvrtc2 pvrtc4 yuv420 rgba32 (yuv420, rgba32: stream texture video only)";

// An empty command prints every section; a name that matches none prints only the heading and the
// encodings, so callers pass a known command or an empty string.
void PrintUsage(std::FILE* to, const std::string& command) {
    std::fprintf(to, "usage:\n");
    if (command.empty() || command == "info") std::fputs(kInfoUsage, to);
    if (command.empty() || command == "encode") std::fputs(kEncodeUsage, to);
    if (command.empty() || command == "synth") std::fputs(kSynthUsage, to);
    if (command.empty() || command == "import") std::fputs(kImportUsage, to);
    if (command.empty() || command == "dump") std::fputs(kDumpUsage, to);
    std::fprintf(to, "encodings: %s\n", kEncodings);
}

// A mistake in the command line: what is wrong, then the command's usage; exit status 2.
int UsageError(const std::string& command, const std::string& message) {
    std::fprintf(stderr, "zyd: %s\n", message.c_str());
    PrintUsage(stderr, command);
    return 2;
}

// For failures of the work itself, as against UsageError: the message only, without the usage
// text, and exit status 1.
int Fail(const std::string& message) {
    std::fprintf(stderr, "zyd: %s\n", message.c_str());
    return 1;
}

// Every output is written under a temporary name and renamed into place at the end, so
// that a failure leaves no partial file (and an existing one untouched). False with
// `error` naming the destination.
bool Commit(atomic_file::PendingFile& output, std::string* error) {
    const atomic_file::Result result = output.Commit();
    if (!result) *error = "cannot write " + output.Destination() + ": " + std::strerror(result.error);
    return result.ok;
}

bool ParseProfile(const std::string& s, GeometryProfile* p) {
    if (s == "lossless")
        *p = GeometryProfile::Lossless;
    else if (s == "quantised" || s == "quantized")
        *p = GeometryProfile::Quantised;
    else if (s == "stream")
        *p = GeometryProfile::Stream;
    else
        return false;
    return true;
}

// One set of options for all commands, with the defaults in the initialisers. The flags ending in
// Given record that an option was typed, which the value alone cannot tell: --fps 30 equals the
// default, yet encode insists on seeing it. command and encodes must be set before ParseArgs runs,
// because they decide which options it accepts.
struct Args {
    std::string command;
    std::string out;
    float fps = 30;
    bool fpsGiven = false;
    Encoding encoding = Encoding::Etc1;
    bool encodingGiven = false;
    EncodeOptions options;
    uint32_t frames = 300, vertices = 30000, size = 1024;
    // Signed, with -1 outside the valid range; the parser keeps a given value within INT32_MAX so
    // that the conversion to int is exact.
    int frame = -1;
    bool frameGiven = false;
    bool listFrames = false;
    bool textureBlocks = false;  // stream profile: store blocks instead of the texture video
    bool maxErrorGiven = false;  // else the bound is a share of the sequence's box
    bool help = false;
    bool encodes = false;  // a command that writes a sequence (encode, synth, import)
    ImportRequest import;  // import's own options
    std::vector<std::string> positional;
};

// Parses the options after the command; an empty string when they are fine, else what is wrong.
std::string ParseArgs(int argc, char** argv, Args* a) {
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help only sets a flag, so the rest of the line is still parsed: a mistake elsewhere is
        // reported instead of the help.
        if (arg == "--help" || arg == "-h") {
            a->help = true;
            continue;
        }
        // Where no value is awaited, a leading dash makes an option, so a file named -a.obj has to
        // be given as ./-a.obj. An empty argument counts as positional.
        if (arg.empty() || arg[0] != '-') {
            a->positional.push_back(arg);
            continue;
        }
        // Lists the options that consume the next argument. An option added here also needs its
        // own branch below, or the final else would store its value as the texture side. The first
        // group is not tied to a command by this test; the group in brackets is accepted for
        // import alone.
        const bool takesValue = arg == "-o" || arg == "--fps" || arg == "--encoding" || arg == "--profile" ||
                                arg == "--frames" || arg == "--vertices" || arg == "--texture-size" ||
                                arg == "--frame" || arg == "--max-error" || arg == "--key-interval" ||
                                arg == "--texture" || arg == "--crf" ||
                                (a->command == "import" &&
                                 (arg == "--start" || arg == "--end" || arg == "--animation" || arg == "--scale" ||
                                  arg == "--up" || arg == "--atlas-size" || arg == "--texture-from" ||
                                  arg == "--animation-from"));
        if (arg == "--keep-handedness" && a->command == "import") {
            a->import.keepHandedness = true;
            continue;
        }
        if (arg == "--compact-indices" && a->encodes) {
            a->options.compactIndices = true;
            continue;
        }
        if (arg == "--narrow-indices" && a->encodes) {
            a->options.narrowIndices = true;
            continue;
        }
        if (arg == "--rebuild-normals" && a->encodes) {
            a->options.rebuildNormals = true;
            continue;
        }
        if (arg == "--no-parallelogram" && a->encodes) {
            a->options.predictAcrossTriangles = false;
            continue;
        }
        if (arg == "--no-walk" && a->encodes) {
            a->options.walkTriangles = false;
            continue;
        }
        if (arg == "--compact-video" && a->encodes) {
            a->options.videoCheapDecode = false;
            continue;
        }
        // For info, --frames is a plain switch. This test has to come before a value is taken, or
        // synth's meaning of --frames N would swallow the FILE.
        if (arg == "--frames" && a->command == "info") {
            a->listFrames = true;
            continue;
        }
        if (!takesValue) return "unknown option '" + arg + "' for " + a->command;
        if (i + 1 >= argc) return arg + " needs a value";
        // The next argument is taken as it stands, dash or not, which is what lets --up -z work.
        const std::string v = argv[++i];
        char* end = nullptr;
        // Reads a whole decimal number up to UINT32_MAX. strtoull alone would be too lenient: it
        // turns -1 into a huge number, stops quietly at the x of 12x, and marks overflow only
        // through errno, which must therefore be cleared first. 4294967296 parses but is refused
        // as one too many.
        auto whole = [&](uint32_t* out) {
            errno = 0;
            const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || v[0] == '-' || *end != '\0' || errno == ERANGE || n > UINT32_MAX) return false;
            *out = uint32_t(n);
            return true;
        };
        // Refuses inf and nan, which strtod would read without complaint, and negative times. The
        // target is written even when the text is refused, which does not matter as ParseArgs then
        // stops with an error.
        auto seconds = [&](double* out) {
            *out = std::strtod(v.c_str(), &end);
            return !v.empty() && *end == '\0' && std::isfinite(*out) && *out >= 0;
        };
        if (arg == "-o") {
            a->out = v;
        } else if (arg == "--start" || arg == "--end") {
            const bool isStart = arg == "--start";
            if (!seconds(isStart ? &a->import.start : &a->import.end))
                return arg + " needs seconds (a number, at least 0), not '" + v + "'";
            (isStart ? a->import.startGiven : a->import.endGiven) = true;
        } else if (arg == "--animation") {
            a->import.animation = v;
            a->import.animationGiven = true;
        } else if (arg == "--scale") {
            a->import.scale = std::strtof(v.c_str(), &end);
            // Zero would flatten the model and a negative factor would mirror it, so just positive
            // finite numbers pass.
            if (v.empty() || *end != '\0' || !std::isfinite(a->import.scale) || !(a->import.scale > 0))
                return "--scale needs a positive number, not '" + v + "'";
        } else if (arg == "--up") {
            if (v != "x" && v != "y" && v != "z" && v != "-x" && v != "-y" && v != "-z")
                return "--up is x, y, z, -x, -y or -z, not '" + v + "'";
            a->import.up = v;
        } else if (arg == "--atlas-size") {
            if (!whole(&a->import.atlasSize) || a->import.atlasSize < 16 || a->import.atlasSize > 4096)
                return "--atlas-size needs a whole number in 16..4096, not '" + v + "'";
        } else if (arg == "--texture-from") {
            a->import.textureFrom = v;
        } else if (arg == "--animation-from") {
            a->import.animationFrom = v;
        } else if (arg == "--fps") {
            a->fps = std::strtof(v.c_str(), &end);
            if (v.empty() || *end != '\0' || !std::isfinite(a->fps)) return "--fps needs a number, not '" + v + "'";
            a->fpsGiven = true;
        } else if (arg == "--encoding") {
            if (!ParseEncodingName(v, &a->encoding))
                return "unknown encoding '" + v + "' (one of " + kEncodings + ")";
            a->encodingGiven = true;
        } else if (arg == "--profile") {
            if (!ParseProfile(v, &a->options.profile))
                return "unknown geometry profile '" + v + "' (lossless, quantised or stream)";
        } else if (arg == "--max-error") {
            a->options.maxPositionError = std::strtof(v.c_str(), &end);
            if (v.empty() || *end != '\0' || !std::isfinite(a->options.maxPositionError) ||
                !(a->options.maxPositionError > 0))
                return "--max-error needs a positive number, not '" + v + "'";
            // Without this flag, encode and synth replace maxPositionError by DefaultPositionError
            // in the stream profile, once the bounds are known.
            a->maxErrorGiven = true;
        } else if (arg == "--texture") {
            if (v != "video" && v != "blocks") return "--texture is video or blocks, not '" + v + "'";
            a->textureBlocks = v == "blocks";
        } else if (arg == "--crf") {
            uint32_t n = 0;
            // 51 is the top of x264's quality scale for 8-bit video; n is a temporary because
            // videoCrf is signed.
            if (!whole(&n) || n > 51) return "--crf needs a whole number in 0..51, not '" + v + "'";
            a->options.videoCrf = int(n);
        } else if (arg == "--key-interval") {
            if (!whole(&a->options.keyInterval) || a->options.keyInterval == 0 ||
                a->options.keyInterval > kMaxKeyInterval)
                return "--key-interval needs a whole number in 1.." + std::to_string(kMaxKeyInterval) + ", not '" +
                       v + "'";
        } else if (arg == "--frame") {
            uint32_t n = 0;
            if (!whole(&n) || n > uint32_t(INT32_MAX)) return "--frame needs a frame number, not '" + v + "'";
            a->frame = int(n);
            a->frameGiven = true;
        } else {
            // Three options are left by now: --frames, --vertices and, as the remaining case,
            // --texture-size. Their ranges are checked in Synth, not here.
            uint32_t* target = arg == "--frames" ? &a->frames : arg == "--vertices" ? &a->vertices : &a->size;
            if (!whole(target)) return arg + " needs a whole number, not '" + v + "'";
        }
    }
    // Checked after the loop because the two switches may come in either order, with others
    // between them.
    if (a->options.compactIndices && a->options.narrowIndices)
        return "--compact-indices and --narrow-indices ask for two index codings; choose one";
    return {};
}

// Per stream over the good frames: stored bytes per frame, the share of the frame, the
// methods and wraps used, and the largest error the encoder measured (the texture is
// stored as its encoding's blocks were given).
void PrintStreams(SequenceFile& file) {
    const SequenceHeader& h = file.Header();
    std::vector<uint8_t> record;
    std::string error;
    uint64_t stored[kStreamCount] = {}, total = 0;
    uint32_t frames = 0, keyFrames = 0, freshPictures = 0;
    uint64_t keyBytes = 0;
    std::string methods[kStreamCount];
    for (uint32_t f = 0; f < h.frameCount; ++f) {
        record.resize(file.Index()[f].size);
        const size_t n = file.ReadRecord(f, record, &error);
        RecordHeader rh;
        // Records that cannot be read or whose header does not parse are skipped, so the averages
        // below are over `frames`, not over h.frameCount.
        if (n == 0 || !ParseRecordHeader({record.data(), n}, h, &rh, &error)) continue;
        ++frames;
        total += n;
        // The bools are added as 0 or 1. A key frame is one that is not predicted; freshPictures
        // goes by the separate test NeedsFrameBefore, so it can differ from the number of key
        // frames.
        keyFrames += !rh.predicted;
        freshPictures += !rh.NeedsFrameBefore();
        keyBytes += rh.predicted ? 0 : n;
        for (int s = 0; s < kStreamCount; ++s) {
            stored[s] += rh.streams[s].storedSize;
            // Indexed by the wrap's numeric value, so the order of these names must follow that
            // enum; a value past the end prints as +?.
            static const char* wraps[] = {"", "+lz4", "+zstd"};
            const std::string m = std::string(StreamMethodName(rh.streams[s].method)) +
                                  (uint8_t(rh.streams[s].wrap) < 3 ? wraps[uint8_t(rh.streams[s].wrap)] : "+?");
            if (methods[s].find(m) == std::string::npos) methods[s] += (methods[s].empty() ? "" : ", ") + m;
        }
    }
    // Nothing to average, and the divisions by `frames` below need at least one.
    if (frames == 0) return;
    // Chooses between a measured error and the word exact. Where the format is plain "exact",
    // snprintf ignores the number passed along with it.
    const bool q = h.profile != GeometryProfile::Lossless;
    char err[kStreamCount][96];
    if (h.profile == GeometryProfile::Stream)
        std::snprintf(err[0], 96, "position error <= %.6g (bound %.6g, %u/%u/%u bits)", double(h.maxPositionError),
                      double(h.positionErrorBound), h.positionBits[0], h.positionBits[1], h.positionBits[2]);
    else
        std::snprintf(err[0], 96, q ? "position error <= %.6g" : "exact", double(h.maxPositionError));
    std::snprintf(err[1], 96, q ? "uv error <= %.6g" : "exact", double(h.maxUvError));
    std::snprintf(err[2], 96, q ? "normal error <= %.4g deg" : "exact", double(h.maxNormalError));
    std::snprintf(err[3], 96, "exact triangles");
    // The header's PSNR doubles as the mark of a video texture: zero selects the text for stored
    // blocks.
    if (h.minTexturePsnr > 0)
        std::snprintf(err[4], 96, "video, PSNR >= %.2f dB against the input (as shown, delivered as %s)",
                      double(h.minTexturePsnr), EncodingName(h.encoding));
    else
        std::snprintf(err[4], 96, "blocks as given");
    static const char* names[] = {"positions", "uvs", "normals", "indices", "texture"};
    std::printf("streams (per frame, over %u good frames; a frame is %.0f bytes):\n", frames, double(total) / frames);
    for (int s = 0; s < kStreamCount; ++s)
        std::printf("  %-9s %10.0f bytes %5.1f %%  %s; %s\n", names[s], double(stored[s]) / frames,
                    total ? 100.0 * double(stored[s]) / double(total) : 0.0, methods[s].c_str(), err[s]);
    if (h.profile == GeometryProfile::Stream) {
        // Either kind may be absent, so each average has its own guard. With 1 key frame of 90000
        // bytes and 290000 bytes for 29 predicted ones, the line shows 90000 and 10000.
        const uint32_t predicted = frames - keyFrames;
        std::printf("key frames: %u of %u good frames (interval %u; %u of them decode alone); a key frame is %.0f "
                    "bytes, a predicted one %.0f\n",
                    keyFrames, frames, h.keyInterval, freshPictures, keyFrames ? double(keyBytes) / keyFrames : 0.0,
                    predicted ? double(total - keyBytes) / predicted : 0.0);
        // Mean bytes a frame times 8 bits times the frame rate: 30 frames of 50000 bytes at 30 fps
        // come to 12 Mbit/s.
        std::printf("bit rate: %.3f Mbit/s at %g fps\n", double(total) * 8.0 * double(h.frameRate) / frames / 1e6,
                    double(h.frameRate));
    }
}

int Info(const std::string& path, bool listFrames) {
    std::string error;
    auto file = SequenceFile::Open(path, &error);
    if (!file) return Fail(error.find(path) == std::string::npos ? path + ": " + error : error);
    const SequenceHeader& h = file->Header();
    std::printf("file: %s\n", path.c_str());
    std::printf("frames: %u\n", h.frameCount);
    std::printf("frame rate: %g\n", double(h.frameRate));
    std::printf("encoding: %s (%u)\n", EncodingName(h.encoding), uint32_t(h.encoding));
    std::printf("texture size: %u\n", h.textureSize);
    std::printf("max vertices: %u\n", h.maxVertices);
    std::printf("max triangles: %u\n", h.maxTriangles);
    std::printf("version: %u\n", h.versionMajor);
    if (h.profile == GeometryProfile::Quantised)
        std::printf("geometry: quantised; largest errors: position %.6g, uv %.6g, normal %.4g deg\n",
                    double(h.maxPositionError), double(h.maxUvError), double(h.maxNormalError));
    else if (h.profile == GeometryProfile::Stream)
        std::printf("geometry: stream, key frames at least every %u; normals %s; largest errors: position %.6g "
                    "(bound %.6g), uv %.6g, normal %.4g deg\n",
                    h.keyInterval, (h.flags & kFlagNormalsRebuilt) ? "rebuilt at decode" : "stored",
                    double(h.maxPositionError), double(h.positionErrorBound), double(h.maxUvError),
                    double(h.maxNormalError));
    else
        std::printf("geometry: lossless\n");
    std::printf("bytes: %llu\n", (unsigned long long)h.fileSize);
    // The callback prints as the check goes: with --frames it gives a line for good and damaged
    // frames alike, otherwise just for the damaged ones. An empty `why` means the frame is good.
    const CheckResult r = CheckFrames(*file, h.frameCount, [&](uint32_t f, const std::string& why) {
        const IndexEntry& e = file->Index()[f];
        if (listFrames)
            std::printf("frame %u: %u bytes, checksum %08x, %s\n", f, e.size, e.crc,
                        why.empty() ? "good" : ("damaged (" + why + ")").c_str());
        else if (!why.empty())
            std::printf("frame %u: damaged (%s)\n", f, why.c_str());
    });
    PrintStreams(*file);
    std::printf("checksums: %u of %u frames good\n", r.goodFrames, h.frameCount);
    // A single damaged frame makes the command fail, so scripts can use info as a test of the
    // file.
    return r.goodFrames == h.frameCount ? 0 : 1;
}

// The output must not be one of the inputs: encoding would destroy what it reads.
bool SameFile(const std::string& a, const std::string& b) {
    // equivalent() compares the files themselves and so sees through links, but it fails when the
    // output does not exist yet. Then the normalised paths are compared, which weakly_canonical
    // can build even if the last parts are missing.
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

int Encode(const Args& c) {
    const auto& inputs = c.positional;
    // Inputs are pairs in the order given, so an odd count cannot be right. Of a.obj a.png b.obj
    // b.png, frame 1 reads inputs[2] and inputs[3].
    if (inputs.empty() || inputs.size() % 2 != 0)
        return UsageError("encode", "encode needs one .obj and one .png per frame");
    // Every input is compared before anything is written, since the commit at the end would
    // replace it.
    for (const auto& in : inputs)
        if (SameFile(in, c.out)) return Fail("the output " + c.out + " is also an input; nothing written");
    const uint32_t frames = uint32_t(inputs.size() / 2);
    EncodeOptions options = c.options;
    std::string boxError;
    bool seen = false;
    if (options.profile == GeometryProfile::Stream) {
        // The stream profile's grid spans the whole sequence: its bounds come first.
        for (uint32_t f = 0; f < frames; ++f) {
            Model model;
            // The meshes are loaded here for their bounds and again in the main loop, which keeps
            // one model in memory at a time.
            if (!LoadObj(inputs[f * 2], &model, &boxError)) return Fail(boxError);
            GrowStreamBox(model, &options, &seen);
        }
        // Only now, with the box complete, can the default error be derived from it.
        if (!c.maxErrorGiven) options.maxPositionError = DefaultPositionError(options);
    }
    atomic_file::PendingFile output(c.out);
    // Declared after `output`, so it is destroyed first: an early return is done with the writer
    // before the temporary file's owner goes.
    SequenceWriter writer;
    TextureCompressor textures;
    std::string error;
    ProgressBar progress("encoding", frames);
    uint32_t size = 0;
    for (uint32_t f = 0; f < frames; ++f) {
        Model model;
        if (!LoadObj(inputs[f * 2], &model, &error)) return Fail(error);
        std::vector<uint8_t> rgba;
        uint32_t w = 0, h = 0;
        if (!LoadPng(inputs[f * 2 + 1], &rgba, &w, &h, &error)) return Fail(error);
        if (w != h) return Fail(inputs[f * 2 + 1] + ": the image must be square");
        // The texture side is known only once the first image is loaded, so the checks that depend
        // on it and the opening of the writer wait until here. Later images must match it, as the
        // writer is opened with one side for the whole sequence.
        if (f == 0) {
            size = w;
            if (!TextureSizeSupported(c.encoding, size, &error)) return Fail(inputs[1] + ": " + error);
            if (IsVideoDelivery(c.encoding) && !options.textureVideo)
                return Fail(std::string(EncodingName(c.encoding)) +
                            " is the delivery of a stream texture video (--profile stream)");
            if (!writer.Open(output.TempPath(), frames, c.fps, c.encoding, size, options, &error))
                return Fail(output.Explain(error));
        } else if (w != size) {
            return Fail(inputs[f * 2 + 1] + ": every image must have the first one's size");
        }
        // In model.texture the writer gets either raw RGBA or finished blocks; the textureVideo
        // option it was opened with tells which.
        if (options.textureVideo)
            model.texture = std::move(rgba);  // the video encoder takes the picture itself
        else if (!textures.Compress(rgba.data(), size, c.encoding, &model.texture, &error))
            return Fail(error);
        if (!writer.Add(model, &error)) return Fail(output.Explain(error));
        progress.Step(f + 1);
    }
    // Finish has to come before Commit, so that the file renamed into place is complete. The ||
    // keeps an unfinished file from being committed.
    if (!writer.Finish(&error) || !Commit(output, &error)) return Fail(output.Explain(error));
    progress.Finish(c.out, writer.Bytes());
    return 0;
}

int Synth(const Args& c) {
    std::string error;
    if (c.frames == 0 || c.vertices < 16 || c.vertices > kMaxVertices)
        return Fail("need --frames >= 1 and --vertices in 16.." + std::to_string(kMaxVertices));
    // `error` is empty here only when the format allows the side but it is below synth's own
    // minimum: a side of 8 that passes TextureSizeSupported gets the second message.
    if (!TextureSizeSupported(c.encoding, c.size, &error) || c.size < 16)
        return Fail(error.empty() ? "texture size must be at least 16" : error);
    if (IsVideoDelivery(c.encoding) && !c.options.textureVideo)
        return Fail(std::string(EncodingName(c.encoding)) + " is the delivery of a stream texture video (--profile stream)");
    SynthPerformer performer(c.vertices, c.size);
    EncodeOptions options = c.options;
    bool seen = false;
    if (options.profile == GeometryProfile::Stream) {
        std::vector<uint8_t> rgba;
        for (uint32_t f = 0; f < c.frames; ++f) {
            Model model;
            // Frame(f) is called again for the same f in the main loop and has to give the same
            // mesh, or positions could fall outside the box measured here.
            performer.Frame(f, &model, &rgba);
            GrowStreamBox(model, &options, &seen);
        }
        if (!c.maxErrorGiven) options.maxPositionError = DefaultPositionError(options);
    }
    atomic_file::PendingFile output(c.out);
    SequenceWriter writer;
    if (!writer.Open(output.TempPath(), c.frames, c.fps, c.encoding, c.size, options, &error))
        return Fail(output.Explain(error));
    // Texture compression dominates; frames are made in parallel batches and
    // written in order.
    const uint32_t threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    // Each worker slot has its own codec, model and message, so the threads need no lock for them.
    // The slot count is at least 1 even where hardware_concurrency reports 0, and it also caps how
    // many finished frames wait in memory.
    std::vector<TextureCompressor> codecs(threads);
    std::vector<Model> batch(threads);
    std::vector<std::string> errors(threads);
    ProgressBar progress("synthesising", c.frames);
    for (uint32_t base = 0; base < c.frames; base += threads) {
        // With 300 frames and 8 threads there are 37 full batches and a last one of 4.
        const uint32_t count = std::min(threads, c.frames - base);
        std::vector<std::thread> workers;
        // i is captured by value because the loop changes it while workers run; the rest is shared
        // by reference and stays put until the join. Several threads call performer.Frame at once,
        // so it must not change shared state without a lock.
        for (uint32_t i = 0; i < count; ++i)
            workers.emplace_back([&, i] {
                std::vector<uint8_t> rgba;
                performer.Frame(base + i, &batch[i], &rgba);
                if (options.textureVideo)
                    batch[i].texture = rgba;
                else if (!codecs[i].Compress(rgba.data(), c.size, c.encoding, &batch[i].texture, &errors[i]))
                    batch[i].texture.clear();
            });
        // All workers are joined before any error is looked at: destroying a std::thread that is
        // still joinable would end the program through std::terminate.
        for (auto& w : workers) w.join();
        // Results are added in slot order, so the file has its frames in sequence however the
        // threads finished.
        for (uint32_t i = 0; i < count; ++i) {
            if (!errors[i].empty()) return Fail(errors[i]);
            if (!writer.Add(batch[i], &error)) return Fail(output.Explain(error));
        }
        progress.Step(base + count);
    }
    if (!writer.Finish(&error) || !Commit(output, &error)) return Fail(output.Explain(error));
    progress.Finish(c.out, writer.Bytes());
    return 0;
}

int Import(const Args& a) {
    if (a.positional.empty()) return UsageError("import", "import needs a MODEL file (or one per frame)");
    ImportRequest r = a.import;
    r.inputs = a.positional;
    r.out = a.out;
    r.fps = a.fps;
    r.encoding = a.encoding;
    r.options = a.options;
    r.maxErrorGiven = a.maxErrorGiven;
    ImportReport report;
    std::string error;
    if (!ImportSequence(r, &report, &error)) return Fail(error);
    // The string built for the animation's name lives until the end of this full statement, so its
    // c_str() stays valid for printf. With several inputs the ending is left out.
    std::printf("%u vertices, %u triangles a frame at most%s\n", report.vertices, report.triangles,
                report.animation.empty() && r.inputs.size() == 1 ? ", no animation"
                : r.inputs.size() == 1 ? (", animation '" + report.animation + "'").c_str()
                                       : "");
    return 0;
}

// Writes the OBJ where asked and its image and material beside it, all or none.
int Dump(const std::string& path, int frame, const std::string& out) {
    std::string error;
    auto file = SequenceFile::Open(path, &error);
    if (!file) return Fail(error.find(path) == std::string::npos ? path + ": " + error : error);
    const SequenceHeader& h = file->Header();
    if (frame < 0 || uint32_t(frame) >= h.frameCount)
        return Fail("frame " + std::to_string(frame) + " is not in 0.." + std::to_string(h.frameCount - 1));
    std::vector<uint8_t> record;
    const size_t n = file->ReadRecord(uint32_t(frame), record, &error);
    if (n == 0) return Fail("frame " + std::to_string(frame) + ": " + error);
    // The decoder gets the file as well as the record, since a predicted frame cannot be rebuilt
    // from its own record alone.
    SequenceDecoder decoder(*file);
    Model model;
    if (!decoder.Decode(uint32_t(frame), {record.data(), n}, &model, nullptr, &error))
        return Fail("frame " + std::to_string(frame) + ": " + error);
    TextureCompressor textures;
    std::vector<uint8_t> rgba;
    if (!textures.Decompress(model.texture.data(), model.texture.size(), h.textureSize, h.encoding, &rgba, &error))
        return Fail(error);
    // OUT may be given with or without .obj: f.obj gives f.obj, f.png and f.mtl; f gives f, f.png
    // and f.mtl. A bare .obj is too short to count as a suffix and is taken as a name.
    const bool objSuffix = out.size() > 4 && out.compare(out.size() - 4, 4, ".obj") == 0;
    const std::string base = objSuffix ? out.substr(0, out.size() - 4) : out;
    atomic_file::PendingFile obj(out), png(base + ".png"), mtl(base + ".mtl");
    // The OBJ names the material and the material names the image by bare file name, so the three
    // can be moved together.
    const std::string pngName = std::filesystem::path(png.Destination()).filename().string();
    const std::string mtlName = std::filesystem::path(mtl.Destination()).filename().string();
    if (!SavePng(png.TempPath(), rgba.data(), h.textureSize, h.textureSize, &error)) return Fail(png.Explain(error));
    if (!SaveMaterial(mtl.TempPath(), pngName, &error)) return Fail(mtl.Explain(error));
    if (!SaveObj(obj.TempPath(), model, mtlName, &error)) return Fail(obj.Explain(error));
    // Renaming starts only after all three are written in full, and the OBJ comes last, when the
    // files it refers to are in place.
    for (atomic_file::PendingFile* f : {&png, &mtl, &obj})
        if (!Commit(*f, &error)) return Fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return UsageError("", "no command given");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        // An unknown topic falls back to the full usage, because PrintUsage given such a name
        // would print no command section.
        const std::string topic = argc > 2 ? argv[2] : "";
        PrintUsage(stdout, topic == "info" || topic == "encode" || topic == "synth" || topic == "import" ||
                                   topic == "dump"
                               ? topic
                               : "");
        return 0;
    }
    if (command != "info" && command != "encode" && command != "synth" && command != "import" && command != "dump")
        return UsageError("", "unknown command '" + command + "'");
    Args a;
    a.command = command;
    a.encodes = command == "encode" || command == "synth" || command == "import";
    if (const std::string wrong = ParseArgs(argc, argv, &a); !wrong.empty()) return UsageError(command, wrong);
    // Comes before the checks for required arguments, so that encode --help works without -o.
    if (a.help) {
        PrintUsage(stdout, command);
        return 0;
    }
    // Worked out after parsing because --profile and --texture may come in either order. Video is
    // the default for the stream profile and is off for the others, whatever --texture says.
    a.options.textureVideo = a.options.profile == GeometryProfile::Stream && !a.textureBlocks;
    if (command == "info") {
        if (a.positional.size() != 1) return UsageError(command, "info needs one FILE");
        return Info(a.positional[0], a.listFrames);
    }
    if (a.out.empty()) return UsageError(command, command + " needs -o OUT");
    if (command == "dump") {
        if (a.positional.size() != 1) return UsageError(command, "dump needs one FILE");
        if (!a.frameGiven) return UsageError(command, "dump needs --frame K (the frame to write)");
        return Dump(a.positional[0], a.frame, a.out);
    }
    if (command == "import") return Import(a);
    if (command == "encode") {
        if (!a.fpsGiven) return UsageError(command, "encode needs --fps F");
        if (!a.encodingGiven) return UsageError(command, "encode needs --encoding E");
        return Encode(a);
    }
    if (!a.positional.empty()) return UsageError(command, "synth takes no FILE, got '" + a.positional[0] + "'");
    return Synth(a);
}
