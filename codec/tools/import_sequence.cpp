// The import's two passes (the stream profile's box, then the frames) run their frames on
// every core through OrderedParallel; the writer takes them in order.
#include "codec/tools/import_sequence.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "codec/format/self_contained_encoder.h"
#include "codec/format/sequence_writer.h"
#include "codec/format/stream_encoder.h"
#include "codec/tools/image_files.h"
#include "codec/tools/ordered_parallel.h"
#include "codec/tools/progress_bar.h"
#include "codec/tools/scene_import.h"
#include "codec/tools/texture_atlas.h"
#include "codec/tools/texture_compressor.h"
#include "codec/tools/video_pictures.h"
#include "platform/atomic_file/atomic_file.h"

namespace zyd {

namespace {

// The most frames an import makes (over nine hours at 30 fps): a longer range is more
// likely a mistake in --fps or --end than a wish, and would take days to encode.
constexpr double kMaxImportFrames = 1e6;

// A numbered picture name: what comes before and after its one %d or %0Nd.
struct NumberedName {
    std::string before, after;
    int digits = 0;
    std::string For(long n) const {
        std::string number = std::to_string(n);
        if (int(number.size()) < digits) number.insert(0, size_t(digits) - number.size(), '0');
        return before + number + after;
    }
};

// Built by hand rather than handed to printf: the name is the user's, and only a number
// may go into it.
bool ParseNumbered(const std::string& name, NumberedName* out) {
    const size_t at = name.find('%');
    if (at == std::string::npos) return false;
    size_t i = at + 1;
    int digits = 0;
    if (i < name.size() && name[i] == '0') ++i;
    const size_t digitsFrom = i;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && i - digitsFrom < 2)
        digits = digits * 10 + (name[i++] - '0');
    if (i >= name.size() || name[i] != 'd' || name.find('%', i) != std::string::npos) return false;
    out->before = name.substr(0, at);
    out->after = name.substr(i + 1);
    out->digits = digits;
    return true;
}

// Lets frames take a turn in order: a video is read forward once, while the frames that
// ask for its pictures run on several threads.
class Turns {
public:
    void Wait(uint32_t i) {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return next == i || broken; });
    }
    void Done(uint32_t i) {
        std::lock_guard lock(m);
        next = i + 1;
        cv.notify_all();
    }
    void Break() {
        std::lock_guard lock(m);
        broken = true;
        cv.notify_all();
    }
    bool Broken() {
        std::lock_guard lock(m);
        return broken;
    }

private:
    std::mutex m;
    std::condition_variable cv;
    uint32_t next = 0;
    bool broken = false;
};

// The texture given instead of the materials' pictures.
class TextureFrom {
public:
    bool Open(const std::string& source, std::string* error) {
        name = source;
        if (ParseNumbered(source, &numbered)) {
            kind = Kind::Numbered;
            return true;
        }
        if (source.find('%') != std::string::npos) {
            *error = "--texture-from: a numbered picture name holds one %d or %0Nd (N up to 99), not '" + source + "'";
            return false;
        }
        if (HasImageSuffix(source)) {
            kind = Kind::Still;
            return LoadImageFile(source, &still, error);
        }
        kind = Kind::Video;
        return video.Open(source, error);
    }
    bool Still() const { return kind == Kind::Still; }
    const Image& StillPicture() const { return still; }
    // The picture on show at `seconds` of the time line, for frame `i` (frames ask in any
    // order across threads; the video is read in frame order).
    bool PictureAt(uint32_t i, double seconds, float fps, Image* out, std::string* error) {
        if (kind == Kind::Still) {
            *out = still;
            return true;
        }
        if (kind == Kind::Numbered) {
            const long n = std::lround(seconds * double(fps));
            return LoadImageFile(numbered.For(n), out, error);
        }
        turns.Wait(i);
        if (turns.Broken()) {
            error->clear();  // another frame failed and says why
            return false;
        }
        const bool ok = video.PictureAt(seconds, out, error);
        if (ok)
            turns.Done(i);
        else
            turns.Break();
        return ok;
    }
    void Stop() {
        if (kind == Kind::Video) turns.Break();
    }

private:
    enum class Kind { Still, Numbered, Video } kind = Kind::Still;
    std::string name;
    Image still;
    NumberedName numbered;
    VideoPictures video;
    Turns turns;
};

// The atlas of a scene's material pictures; the scene's UVs then point into it.
bool MaterialAtlas(ImportedScene& scene, uint32_t side, std::vector<uint8_t>* rgba, std::string* error) {
    std::vector<Image> pictures(scene.Materials().size());
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    for (size_t m = 0; m < pictures.size(); ++m) {
        if (!scene.LoadPicture(m, &pictures[m], error)) return false;
        sizes.emplace_back(pictures[m].width, pictures[m].height);
    }
    std::vector<AtlasCell> cells;
    if (!PackAtlas(sizes, side, &cells, error)) return false;
    rgba->assign(size_t(side) * side * 4, 0);
    for (size_t m = 0; m < pictures.size(); ++m)
        if (!DrawCell(pictures[m], cells[m], side, rgba, error)) return false;
    scene.SetAtlas(cells, side);
    return true;
}

bool WholePicture(const Image& picture, uint32_t side, std::vector<uint8_t>* rgba, std::string* error) {
    rgba->assign(size_t(side) * side * 4, 0);
    return DrawCell(picture, AtlasCell{0, 0, side, side}, side, rgba, error);
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

struct Slot {
    Model model;
    std::vector<uint8_t> record;  // the self-contained profiles' frame, encoded here
    EncodeStats stats;
    TextureCompressor codec;
    std::vector<uint8_t> rgba;
    Image picture;
};

}  // namespace

bool ImportSequence(const ImportRequest& r, ImportReport* report, std::string* error) {
    *report = ImportReport{};
    if (r.inputs.empty()) {
        *error = "import needs a model file (or one per frame)";
        return false;
    }
    for (const auto& in : r.inputs)
        if (SameFile(in, r.out)) {
            *error = "the output " + r.out + " is also an input; nothing written";
            return false;
        }
    if (!std::isfinite(r.fps) || !(r.fps > 0) || r.fps > 1000) {
        *error = "the frame rate must be a number in (0, 1000]";
        return false;
    }
    if (!std::isfinite(r.scale) || !(r.scale > 0)) {
        *error = "the scale must be a positive number";
        return false;
    }
    if ((r.startGiven && !(std::isfinite(r.start) && r.start >= 0)) || (r.endGiven && !std::isfinite(r.end)) ||
        (r.startGiven && r.endGiven && r.end < r.start)) {
        *error = "the time range needs 0 <= --start <= --end";
        return false;
    }
    const uint32_t side = r.atlasSize;
    if (!TextureSizeSupported(r.encoding, side, error)) {
        *error = "--atlas-size " + std::to_string(side) + ": " + *error;
        return false;
    }
    if (IsVideoDelivery(r.encoding) && !r.options.textureVideo) {
        *error = std::string(EncodingName(r.encoding)) + " is the delivery of a stream texture video (--profile stream)";
        return false;
    }
    Placement placement;
    placement.scale = r.scale;
    placement.up = r.up;
    placement.keepHandedness = r.keepHandedness;

    // What the frames are: times on one file's animation, or the files of a sequence.
    const bool sequence = r.inputs.size() > 1;
    auto first = std::make_unique<ImportedScene>();
    if (!first->Load(r.inputs[0], placement, error)) return false;
    if (!r.animationFrom.empty()) {
        if (sequence) {
            *error = "--animation-from animates one model file, not a mesh sequence";
            return false;
        }
        if (!first->UseAnimationsFrom(r.animationFrom, error)) return false;
    }
    int animation = -1;
    uint32_t frames = 1, firstFile = 0;
    double start = 0;
    if (!sequence) {
        if (r.animationGiven) {
            animation = first->FindAnimation(r.animation);
            if (animation < 0) {
                if (first->AnimationCount() == 0) {
                    *error = r.inputs[0] + ": no animation in it (asked for '" + r.animation + "')";
                } else {
                    *error = r.inputs[0] + ": no animation '" + r.animation + "'; it has";
                    for (size_t a = 0; a < first->AnimationCount(); ++a)
                        *error += (a ? ", " : " ") + std::to_string(a) + " '" + first->AnimationName(a) + "'";
                }
                return false;
            }
        } else if (first->AnimationCount() > 0) {
            animation = 0;
        } else if (r.startGiven || r.endGiven) {
            *error = r.inputs[0] + ": no animation in it, so no time range (--start, --end) to take";
            return false;
        }
        if (animation >= 0) {
            const double length = first->AnimationSeconds(size_t(animation));
            start = r.startGiven ? r.start : 0;
            const double end = r.endGiven ? r.end : length;
            if (start > length + 1e-9) {
                *error = r.inputs[0] + ": the time range starts at " + std::to_string(start) +
                         " s, after the animation's end (" + std::to_string(length) + " s)";
                return false;
            }
            const double count = std::floor((std::min(end, length) - start) * double(r.fps) + 1e-6) + 1;
            if (!(count <= double(kMaxImportFrames))) {
                *error = "the time range holds " + std::to_string(count) + " frames at " + std::to_string(r.fps) +
                         " fps; a sequence takes at most " + std::to_string(kMaxImportFrames);
                return false;
            }
            frames = uint32_t(std::max(count, 1.0));
            report->animation = first->AnimationName(size_t(animation));
        }
    } else {
        if (r.animationGiven) {
            *error = "a mesh sequence has no animation to choose (--animation takes one file)";
            return false;
        }
        const uint32_t n = uint32_t(r.inputs.size());
        // In doubles until known to be within the files: a start of 1e30 s is no file.
        const double from = r.startGiven ? std::ceil(r.start * double(r.fps) - 1e-6) : 0;
        const double last = r.endGiven ? std::floor(r.end * double(r.fps) + 1e-6) : double(n - 1);
        if (!(from < double(n)) || last < from) {
            *error = "the time range holds none of the " + std::to_string(n) + " files (file i is at i / fps)";
            return false;
        }
        firstFile = uint32_t(from);
        frames = uint32_t(std::min(last, double(n - 1))) - firstFile + 1;
    }
    auto timeOf = [&](uint32_t i) {
        return sequence ? double(firstFile + i) / double(r.fps) : start + double(i) / double(r.fps);
    };

    // The texture: the materials' pictures, once for an animation; or the given one.
    TextureFrom given;
    const bool textureGiven = !r.textureFrom.empty();
    if (textureGiven && !given.Open(r.textureFrom, error)) return false;
    std::vector<uint8_t> sharedTexture;  // the same for every frame (empty: made per frame)
    const bool shared = textureGiven ? given.Still() : !sequence;
    if (shared) {
        std::vector<uint8_t> rgba;
        if (textureGiven) {
            if (!WholePicture(given.StillPicture(), side, &rgba, error)) return false;
        } else if (!MaterialAtlas(*first, side, &rgba, error)) {
            return false;
        }
        if (r.options.textureVideo) {
            sharedTexture = std::move(rgba);
        } else {
            TextureCompressor codec;
            if (!codec.Compress(rgba.data(), side, r.encoding, &sharedTexture, error)) return false;
        }
    }
    if (textureGiven) {
        // The given picture covers each material's UVs whole.
        first->SetAtlas(std::vector<AtlasCell>(first->Materials().size(), AtlasCell{0, 0, side, side}), side);
    }

    const uint32_t threads = std::clamp(r.threads ? r.threads : std::thread::hardware_concurrency(), 1u, 16u);
    std::vector<Slot> slots(OrderedSlots(threads));
    // The mesh of frame i into the slot: the animation at its time, or its own file.
    // With `atlas`, a sequence file's own pictures go into the slot's atlas first.
    auto geometry = [&](uint32_t i, Slot& slot, bool atlas, std::string* why) {
        if (!sequence) {
            first->Evaluate(animation, timeOf(i), &slot.model);
            return true;
        }
        const std::string& file = r.inputs[firstFile + i];
        ImportedScene own;
        if (!own.Load(file, placement, why)) return false;
        if (textureGiven) {
            own.SetAtlas(std::vector<AtlasCell>(own.Materials().size(), AtlasCell{0, 0, side, side}), side);
        } else if (atlas && !MaterialAtlas(own, side, &slot.rgba, why)) {
            *why = file + ": " + *why;
            return false;
        }
        own.Evaluate(-1, 0, &slot.model);
        return true;
    };

    EncodeOptions options = r.options;
    if (options.profile == GeometryProfile::Stream) {
        // The grid spans the whole sequence: its box first.
        bool seen = false;
        ProgressBar measuring("measuring", frames);
        const bool ok = OrderedParallel(
            frames, threads,
            [&](uint32_t i, uint32_t s, std::string* why) { return geometry(i, slots[s], false, why); },
            [&](uint32_t i, uint32_t s, std::string*) {
                GrowStreamBox(slots[s].model, &options, &seen);
                measuring.Step(i + 1);
                return true;
            },
            error);
        if (!ok) return false;
        if (!r.maxErrorGiven) options.maxPositionError = DefaultPositionError(options);
    }

    atomic_file::PendingFile output(r.out);
    SequenceWriter writer;
    if (!writer.Open(output.TempPath(), frames, r.fps, r.encoding, side, options, error)) {
        *error = output.Explain(*error);
        return false;
    }
    // Self-contained frames are encoded on the workers too; a stream frame builds on the one
    // before it, so the writer encodes it in order.
    const bool encodeHere = options.profile != GeometryProfile::Stream;
    auto encode = [&](uint32_t i, Slot& slot, std::string* why) {
        return !encodeHere || EncodeFrame(slot.model, i, r.encoding, side, options, &slot.record, &slot.stats, why);
    };
    ProgressBar progress("importing", frames);
    const bool ok = OrderedParallel(
        frames, threads,
        [&](uint32_t i, uint32_t s, std::string* why) {
            Slot& slot = slots[s];
            if (!geometry(i, slot, !shared && !textureGiven, why)) {
                given.Stop();
                return false;
            }
            if (shared) {
                slot.model.texture = sharedTexture;
                return encode(i, slot, why);
            }
            if (textureGiven && !(given.PictureAt(i, timeOf(i), r.fps, &slot.picture, why) &&
                                  WholePicture(slot.picture, side, &slot.rgba, why))) {
                given.Stop();
                return false;
            }
            if (r.options.textureVideo)
                slot.model.texture = slot.rgba;
            else if (!slot.codec.Compress(slot.rgba.data(), side, r.encoding, &slot.model.texture, why))
                return false;
            return encode(i, slot, why);
        },
        [&](uint32_t i, uint32_t s, std::string* why) {
            const Model& m = slots[s].model;
            report->vertices = std::max(report->vertices, m.vertexCount);
            report->triangles = std::max(report->triangles, m.triangleCount);
            const bool added =
                encodeHere ? writer.AddEncoded(slots[s].record, slots[s].stats, m.vertexCount, m.triangleCount, why)
                           : writer.Add(m, why);
            if (!added) {
                *why = output.Explain(*why);
                given.Stop();
                return false;
            }
            progress.Step(i + 1);
            return true;
        },
        error);
    if (!ok) return false;
    if (!writer.Finish(error)) {
        *error = output.Explain(*error);
        return false;
    }
    if (const atomic_file::Result done = output.Commit(); !done) {
        *error = "cannot write " + output.Destination() + ": " + std::strerror(done.error);
        return false;
    }
    report->frames = frames;
    report->bytes = writer.Bytes();
    progress.Finish(r.out, writer.Bytes());
    return true;
}

}  // namespace zyd
