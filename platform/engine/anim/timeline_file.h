// Timeline files: a timeline asset written as JSON, its tracks and their clips,
// read by the "timeline" asset kind of scene files (docs/scene-format.md). The
// track and clip types a file may name come from the folders that define them
// (the sequence track of playback/timeline, say): each adds its types to the
// world's TimelineTypes when it registers its types, so this reader knows none.
//
//   {"tracks": [{"name": "Performer", "type": "TrackZyd", "clips": [
//       {"name": "Refrain", "start": 0, "duration": 3, "type": "PlayableZyd",
//        "sequenceZyd": {"firstFrame": 120, "lastFrame": 210}}]}]}
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/anim/timeline.h"
#include "platform/engine/core/engine_system.h"
#include "platform/engine/reflect/type_registry.h"

namespace engine {

// A track type: how to make an empty track, and the clip types it holds (the
// first is the one a clip without "type" gets).
struct TimelineTrackType {
    std::string name;
    std::function<std::shared_ptr<TrackAsset>()> make;
    std::vector<std::string> clipTypes;
};

// A clip type: the keys a clip of it may carry beside name, start, duration and
// type, and a reader that makes its clip asset from the clip's JSON; the reader
// throws FieldError with what is wrong.
struct TimelineClipType {
    std::string name;
    std::vector<std::string> keys;
    std::function<std::shared_ptr<PlayableAsset>(const Json& clip, const FieldContext& ctx)> read;
};

class TimelineTypes : public EngineSystem {
public:
    explicit TimelineTypes(World&) {}
    // A type added again replaces the earlier one.
    void AddTrack(TimelineTrackType type) { tracks_[type.name] = std::move(type); }
    void AddClip(TimelineClipType type) { clips_[type.name] = std::move(type); }
    const TimelineTrackType* FindTrack(const std::string& name) const;
    const TimelineClipType* FindClip(const std::string& name) const;
    std::vector<std::string> TrackNames() const;
    std::vector<std::string> ClipNames() const;

private:
    std::map<std::string, TimelineTrackType> tracks_;
    std::map<std::string, TimelineClipType> clips_;
};

// The keys a timeline file may hold: at its top level, in a track, and in a clip
// beside the keys of its clip type (TimelineClipType::keys). The timeline part of
// docs/scene.schema.json lists the same keys; a test holds the two together.
struct TimelineKeys {
    std::vector<std::string> file;
    std::vector<std::string> track;
    std::vector<std::string> clip;
};
const TimelineKeys& TimelineFileKeys();

// Reads a timeline file (named displayName in messages) with the track and clip
// types of ctx's world. Throws FieldError naming the file, the JSON path inside it
// and the fault of the first problem found, and how many more there are: an
// unknown key or type, a track name given twice (tracks are bound by name), a
// clip of a type its track does not hold, a start below 0 or a duration that is
// not above 0 (a clip's length divides its frame range). Input may be untrusted:
// the file goes through JsonDocument's bounds, includes included.
std::shared_ptr<TimelineAsset> ReadTimelineFile(const std::filesystem::path& file, const std::string& displayName,
                                                const FieldContext& ctx);

}  // namespace engine
