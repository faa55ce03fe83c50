// Timeline files and the registry of their track and clip types.
#include "platform/engine/anim/timeline_file.h"

#include <algorithm>
#include <optional>

#include "platform/engine/reflect/field_readers.h"
#include "platform/engine/scene/json_document.h"
#include "platform/engine/core/world.h"

namespace engine {

const TimelineTrackType* TimelineTypes::FindTrack(const std::string& name) const {
    auto it = tracks_.find(name);
    return it == tracks_.end() ? nullptr : &it->second;
}

const TimelineClipType* TimelineTypes::FindClip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

std::vector<std::string> TimelineTypes::TrackNames() const {
    std::vector<std::string> out;
    for (const auto& [name, type] : tracks_) out.push_back(name);
    return out;
}

std::vector<std::string> TimelineTypes::ClipNames() const {
    std::vector<std::string> out;
    for (const auto& [name, type] : clips_) out.push_back(name);
    return out;
}

const TimelineKeys& TimelineFileKeys() {
    static const TimelineKeys keys{
        {"$schema", "description", "tracks"}, {"name", "type", "clips"}, {"name", "start", "duration", "type"}};
    return keys;
}

namespace {

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none registered" : out;
}

class TimelineReader {
public:
    TimelineReader(const JsonDocument& doc, const FieldContext& ctx)
        : doc_(doc), ctx_(ctx), types_(ctx.world.GetSystem<TimelineTypes>()) {}

    std::shared_ptr<TimelineAsset> Read() {
        auto timeline = std::make_shared<TimelineAsset>();
        const Json& root = doc_.Root();
        if (!Keys(root, "", TimelineFileKeys().file, "a timeline")) return timeline;
        if (!root.contains("tracks")) {
            Fail("", "a timeline needs \"tracks\" (an array)");
            return timeline;
        }
        const Json& tracks = root.at("tracks");
        if (!tracks.is_array()) {
            Fail("/tracks", std::string("expected an array of tracks, got ") + JsonKindName(tracks));
            return timeline;
        }
        for (size_t i = 0; i < tracks.size(); ++i) ReadTrack(*timeline, tracks[i], "/tracks/" + std::to_string(i));
        return timeline;
    }

    const std::vector<FileProblem>& Problems() const { return problems_; }

private:
    void Fail(const std::string& pointer, std::string message) {
        problems_.push_back(doc_.Problem(pointer.empty() ? "/" : pointer, std::move(message)));
    }

    bool Keys(const Json& node, const std::string& pointer, const std::vector<std::string>& allowed,
              const char* what) {
        if (!node.is_object()) {
            Fail(pointer, std::string("expected ") + what + " (an object), got " + JsonKindName(node));
            return false;
        }
        bool ok = true;
        for (auto it = node.begin(); it != node.end(); ++it)
            if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
                Fail(pointer + "/" + PointerSegment(it.key()), "unknown key '" + it.key() + "' in " + what);
                ok = false;
            }
        return ok;
    }

    std::optional<std::string> Name(const Json& node, const std::string& pointer, const char* what) {
        if (!node.contains("name")) return std::nullopt;
        const Json& n = node.at("name");
        if (!n.is_string() || n.get<std::string>().empty()) {
            Fail(pointer + "/name", std::string("a ") + what + " name is text, not empty");
            return std::nullopt;
        }
        return n.get<std::string>();
    }

    std::optional<double> Seconds(const Json& clip, const std::string& pointer, const char* key, bool zeroAllowed) {
        if (!clip.contains(key)) {
            Fail(pointer, std::string("a clip needs \"") + key + "\" (seconds)");
            return std::nullopt;
        }
        const Json& v = clip.at(key);
        if (!v.is_number()) {
            Fail(pointer + "/" + key, std::string("expected a number of seconds, got ") + JsonKindName(v));
            return std::nullopt;
        }
        const double s = v.get<double>();
        if (zeroAllowed ? !(s >= 0) : !(s > 0)) {
            Fail(pointer + "/" + key, std::string("a clip's ") + key + (zeroAllowed ? " is 0 or more" : " is above 0") +
                                          ", got " + v.dump());
            return std::nullopt;
        }
        return s;
    }

    void ReadTrack(TimelineAsset& timeline, const Json& track, const std::string& pointer) {
        if (!Keys(track, pointer, TimelineFileKeys().track, "a track")) return;
        const std::optional<std::string> name = Name(track, pointer, "track");
        if (!name) {
            if (!track.contains("name")) Fail(pointer, "a track needs a \"name\" (its bindings go by it)");
            return;
        }
        for (const auto& t : timeline.tracks)
            if (t->Name() == *name) return Fail(pointer + "/name", "a second track named '" + *name + "'");
        if (!track.contains("type") || !track.at("type").is_string())
            return Fail(pointer + (track.contains("type") ? "/type" : ""),
                        "a track needs a \"type\" (one of " + Joined(types_.TrackNames()) + ")");
        const std::string typeName = track.at("type").get<std::string>();
        const TimelineTrackType* type = types_.FindTrack(typeName);
        if (!type)
            return Fail(pointer + "/type",
                        "unknown track type '" + typeName + "' (one of " + Joined(types_.TrackNames()) + ")");
        std::shared_ptr<TrackAsset> made = type->make();
        made->SetName(*name);
        timeline.tracks.push_back(made);
        if (!track.contains("clips")) return;
        const Json& clips = track.at("clips");
        if (!clips.is_array())
            return Fail(pointer + "/clips", std::string("expected an array of clips, got ") + JsonKindName(clips));
        for (size_t i = 0; i < clips.size(); ++i)
            ReadClip(*made, *type, clips[i], pointer + "/clips/" + std::to_string(i), i);
    }

    void ReadClip(TrackAsset& track, const TimelineTrackType& trackType, const Json& clip, const std::string& pointer,
                  size_t index) {
        if (!clip.is_object())
            return Fail(pointer, std::string("expected a clip (an object), got ") + JsonKindName(clip));
        std::string typeName = trackType.clipTypes.empty() ? "" : trackType.clipTypes.front();
        if (clip.contains("type")) {
            if (!clip.at("type").is_string())
                return Fail(pointer + "/type", std::string("expected text, got ") + JsonKindName(clip.at("type")));
            typeName = clip.at("type").get<std::string>();
        }
        if (std::find(trackType.clipTypes.begin(), trackType.clipTypes.end(), typeName) == trackType.clipTypes.end())
            return Fail(pointer + (clip.contains("type") ? "/type" : ""),
                        "a " + trackType.name + " track holds clips of type " + Joined(trackType.clipTypes) +
                            (typeName.empty() ? "" : ", not '" + typeName + "'"));
        const TimelineClipType* type = types_.FindClip(typeName);
        if (!type) return Fail(pointer + "/type", "unknown clip type '" + typeName + "'");
        std::vector<std::string> allowed = TimelineFileKeys().clip;
        allowed.insert(allowed.end(), type->keys.begin(), type->keys.end());
        const bool keysOk = Keys(clip, pointer, allowed, "a clip");
        const std::optional<std::string> name = Name(clip, pointer, "clip");
        const std::optional<double> start = Seconds(clip, pointer, "start", true);
        const std::optional<double> duration = Seconds(clip, pointer, "duration", false);
        if (!keysOk || !start || !duration || (clip.contains("name") && !name)) return;
        std::shared_ptr<PlayableAsset> asset;
        try {
            asset = type->read(clip, ctx_);
        } catch (const std::exception& e) {
            return Fail(pointer, e.what());
        }
        if (!asset) return Fail(pointer, "the " + typeName + " reader made no clip");
        TimelineClip& made = track.CreateClip(asset, *start, *duration);
        made.displayName = name ? *name : "clip " + std::to_string(index);
        asset->SetName(made.displayName);
    }

    const JsonDocument& doc_;
    const FieldContext& ctx_;
    TimelineTypes& types_;
    std::vector<FileProblem> problems_;
};

}  // namespace

std::shared_ptr<TimelineAsset> ReadTimelineFile(const std::filesystem::path& file, const std::string& displayName,
                                                const FieldContext& ctx) {
    std::vector<FileProblem> problems;
    std::optional<JsonDocument> doc = JsonDocument::Read(file, displayName, problems);
    std::shared_ptr<TimelineAsset> timeline;
    if (doc) {
        TimelineReader reader(*doc, ctx);
        timeline = reader.Read();
        problems.insert(problems.end(), reader.Problems().begin(), reader.Problems().end());
    }
    if (!problems.empty()) {
        std::string text = problems.front().Text();
        if (problems.size() > 1)
            text += " (and " + std::to_string(problems.size() - 1) + " more problem" + (problems.size() > 2 ? "s" : "") +
                    " in the file)";
        throw FieldError(text);
    }
    return timeline;
}

}  // namespace engine
