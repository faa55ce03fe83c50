// The timeline director: plays a timeline asset on its own clock by building a
// graph of the tracks' mixers and the clips' behaviours and calling them.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/anim/playable.h"
#include "platform/engine/anim/timeline.h"

namespace engine {

enum class PlayState { Stopped, Paused, Playing };

// What happens when the director's time reaches the timeline's duration.
enum class DirectorWrapMode {
    Hold,  // time stays at the end (clips that end there are left); it keeps playing until stopped
    Loop,  // time wraps to the start; the clips it wraps through are left and re-entered
    None,  // the director stops: clips are left, the graph goes, time returns to 0
};

// Where it runs: the director pass is an engine system at OnAfterUpdate (after
// the Updates and routines, before LateUpdate). Each frame a playing director's
// time advances by the frame's game time and is then evaluated; a director
// started or resumed earlier in the same frame (in an Update, say) does not
// advance in that frame and evaluates the time it was started at. A clip is
// inside the time t while start <= t < end. Evaluation: clips no longer inside
// get OnBehaviourPause; clips newly inside get OnBehaviourPlay; then, track by
// track, every clip inside gets ProcessFrame and after them the track's mixer,
// each with the track's bound object. Setting the time to another point inside
// the clip that is playing calls nothing but ProcessFrame.
//
// Play on a stopped director builds the graph at once: for each track
// CreateTrackMixer first, then one behaviour per clip from its clip asset. Pause
// and Stop send OnBehaviourPause to the clips inside (and the mixers); Play (or
// Resume) after Pause sends OnBehaviourPlay again on the next evaluation. Stop
// drops the graph and returns the time to 0. A stop or pause asked for by a
// behaviour during an evaluation ends that evaluation: the ProcessFrame calls
// still due are skipped, then the clips are left. Disabling the director stops
// it. A behaviour that throws is logged at error level and the evaluation goes on.
class PlayableDirector : public Component {
public:
    std::shared_ptr<TimelineAsset> playableAsset;  // read when Play builds the graph
    DirectorWrapMode extrapolationMode = DirectorWrapMode::Hold;

    PlayableDirector() = default;
    // A copy takes the asset, wrap mode and bindings; it is stopped.
    PlayableDirector(const PlayableDirector& other);

    void Play();    // stopped: builds and plays from Time(); paused: resumes; playing: nothing
    void Pause();
    void Resume();  // Play on a paused director
    void Stop();

    double Time() const { return time_; }
    // Moves the director's time (negative or not-a-number times become 0, with a warning).
    void SetTime(double seconds);
    // The asset's duration (0 without one).
    double Duration() const;
    PlayState State() const { return state_; }

    // The object a track's behaviours get in ProcessFrame: a component, a scene
    // object, or another engine object. A destroyed binding reads as none.
    void SetGenericBinding(const std::shared_ptr<TrackAsset>& track, Object* object);
    Object* GetGenericBinding(const std::shared_ptr<TrackAsset>& track) const;

    // The graph of the current play; null while stopped.
    const PlayableGraph* Graph() const { return graph_.get(); }

    void OnDisable() override;
    void OnDestroy() override;
    void Awake() override;

    // Called by the director pass.
    void Evaluate(float dt, std::int64_t frame);

private:
    struct ClipNode {
        TimelineClip clip;
        std::shared_ptr<PlayableBehaviour> behaviour;
        bool inside = false;
    };
    struct TrackNode {
        std::shared_ptr<TrackAsset> track;
        std::shared_ptr<PlayableBehaviour> mixer;
        std::vector<ClipNode> clips;
    };
    enum class Pending { None, Pause, Stop };
    enum class Call { Play, Process, Pause };

    bool Build();
    void EvaluateAt(double t, double leftAt, float dt, bool wrapped);
    void LeaveAll(float dt);
    void StopNow();
    Object* BoundObject(const TrackNode& node) const;
    void CallBehaviour(PlayableBehaviour& b, Call call, const PlayableFrameInfo& info, Object* bound,
                       const TrackNode& node, const ClipNode* clip);
    std::int64_t FrameNow() const;
    std::string Where() const;

    std::vector<std::pair<std::weak_ptr<TrackAsset>, Ref<Object>>> bindings_;
    std::unique_ptr<PlayableGraph> graph_;
    std::vector<TrackNode> nodes_;
    double graphDuration_ = 0;
    double time_ = 0;
    PlayState state_ = PlayState::Stopped;
    bool mixersPlaying_ = false;
    std::int64_t startedFrame_ = -1;
    bool evaluating_ = false;
    Pending pending_ = Pending::None;
};

}  // namespace engine
