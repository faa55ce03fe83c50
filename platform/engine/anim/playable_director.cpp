// The director's transport, graph building and per-frame evaluation.
#include "platform/engine/anim/playable_director.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/component_pass.h"
#include "platform/engine/reflect/type_registry.h"
#include "platform/engine/core/world.h"

namespace engine {

namespace {

// The director pass: evaluates every director after the animators.
class DirectorPass : public ComponentPass<PlayableDirector, FramePhase::AfterUpdate, SystemOrder::Director> {
public:
    using ComponentPass::ComponentPass;

protected:
    // The frame number goes along with the delta because Evaluate compares it with the frame
    // stamped by Play or Resume to decide whether time may advance.
    void RunOne(PlayableDirector& d, World& world) override {
        d.Evaluate(world.GetTime().deltaTime, world.GetTime().frameCount);
    }
};

// The numbers follow the order of PlayableDirector::Call (Play 0, Process 1, Pause 2).
// CallBehaviour casts to int for this, since that enum is private to the class; reordering the
// enum would mislabel the error lines.
const char* CallName(int call) {
    switch (call) {
        case 0: return "OnBehaviourPlay";
        case 1: return "ProcessFrame";
        default: return "OnBehaviourPause";
    }
}

}  // namespace

// The transport members are left to their default initialisers, so the copy starts stopped at time
// 0 with no graph or nodes, even when the source is playing.
PlayableDirector::PlayableDirector(const PlayableDirector& other)
    : Component(other),
      playableAsset(other.playableAsset),
      extrapolationMode(other.extrapolationMode),
      bindings_(other.bindings_) {}

// Joining the pass is what gets Evaluate called each frame; without a world the director joins
// nothing.
void PlayableDirector::Awake() {
    if (World* w = GetWorld()) w->GetSystem<DirectorPass>().Join(*this);
}

void PlayableDirector::OnDisable() { Stop(); }
void PlayableDirector::OnDestroy() { Stop(); }

std::string PlayableDirector::Where() const {
    return "PlayableDirector on '" + (GetGameObject() ? GetGameObject()->Name() : std::string("?")) + "'";
}

// Without a world this gives -1, the same value startedFrame_ starts with.
std::int64_t PlayableDirector::FrameNow() const { return GetWorld() ? GetWorld()->GetTime().frameCount : -1; }

double PlayableDirector::Duration() const { return playableAsset ? playableAsset->Duration() : 0; }

void PlayableDirector::SetTime(double seconds) {
    // NaN needs its own test because NaN < 0 is false. There is no upper bound here: a time past
    // the end is stored, and the next Evaluate applies the wrap mode to it.
    if (std::isnan(seconds) || seconds < 0) {
        LogWarning(Where() + ": time " + std::to_string(seconds) + " is not a time on the timeline; 0 is used");
        seconds = 0;
    }
    time_ = seconds;
}

void PlayableDirector::SetGenericBinding(const std::shared_ptr<TrackAsset>& track, Object* object) {
    if (!track) {
        LogWarning(Where() + ": SetGenericBinding without a track");
        return;
    }
    // Removing the track's earlier entry keeps at most one binding per track, so GetGenericBinding
    // can return its first match. Entries of tracks that no longer exist are swept out in the same
    // go, as the list holds tracks weakly.
    std::erase_if(bindings_, [&](const auto& b) { return b.first.expired() || b.first.lock() == track; });
    Ref<Object> ref;
    // A null object still gets an entry with an empty Ref, which reads back as no binding.
    if (object) ref = Ref<Object>(object);
    bindings_.emplace_back(track, ref);
}

Object* PlayableDirector::GetGenericBinding(const std::shared_ptr<TrackAsset>& track) const {
    for (const auto& [t, ref] : bindings_)
        if (!t.expired() && t.lock() == track) return ref.Get();
    return nullptr;
}

Object* PlayableDirector::BoundObject(const TrackNode& node) const {
    Object* bound = GetGenericBinding(node.track);
    auto* go = dynamic_cast<GameObject*>(bound);
    // The bound object is passed on unchanged when it is null or not a GameObject, or when the
    // track names no type.
    if (!go || node.track->bindingType.empty() || !GetWorld()) return bound;
    // A scene object bound to a track of a component type stands for its component.
    for (const auto& c : go->Components()) {
        if (!c->IsAlive()) continue;
        const TypeInfo* info = GetWorld()->Types().FindFor(*c);
        // The first live component whose registered type name equals bindingType wins. If none
        // does, the GameObject itself is handed over.
        if (info && info->name == node.track->bindingType) return c.get();
    }
    return bound;
}

void PlayableDirector::CallBehaviour(PlayableBehaviour& b, Call call, const PlayableFrameInfo& info, Object* bound,
                                     const TrackNode& node, const ClipNode* clip) {
    // Exceptions stop here, so one failing behaviour does not keep the others from their calls,
    // and Evaluate gets to clear evaluating_ afterwards.
    try {
        switch (call) {
            case Call::Play: b.OnBehaviourPlay(info); break;
            case Call::Process: b.ProcessFrame(info, bound); break;
            case Call::Pause: b.OnBehaviourPause(info); break;
        }
    } catch (const std::exception& e) {
        LogError(Where() + ": " + CallName(static_cast<int>(call)) + " of " +
                 (clip ? "clip '" + clip->clip.displayName + "'" : std::string("the mixer")) + " on track '" +
                 node.track->Name() + "' threw: " + e.what());
    } catch (...) {
        LogError(Where() + ": " + CallName(static_cast<int>(call)) + " on track '" + node.track->Name() + "' threw");
    }
}

// Makes one TrackNode per non-null track and one ClipNode per clip. The clips are copied into the
// nodes, so later edits to the asset do not reach the current play.
bool PlayableDirector::Build() {
    if (!playableAsset || !playableAsset->IsAlive()) {
        LogWarning(Where() + ": Play without a timeline asset");
        return false;
    }
    GameObject* owner = GetGameObject();
    graph_ = std::make_unique<PlayableGraph>(owner);
    nodes_.clear();
    // The tracks list is copied: a mixer step may not add tracks to this play.
    const auto tracks = playableAsset->tracks;
    for (const auto& track : tracks) {
        if (!track) continue;
        TrackNode node;
        node.track = track;
        // If this throws, the node keeps a null mixer and its clips are still built; the
        // evaluation skips null mixers.
        try {
            node.mixer = graph_->Add(track->CreateTrackMixer(*graph_, owner, static_cast<int>(track->clips.size())));
        } catch (const std::exception& e) {
            LogError(Where() + ": CreateTrackMixer of track '" + track->Name() + "' threw: " + e.what());
        }
        // After the mixer step, which may have prepared the clip assets.
        for (const TimelineClip& clip : track->clips) {
            ClipNode cn;
            cn.clip = clip;
            // A clip without a live asset keeps its node with no behaviour: it gets no calls but
            // still counts towards the graph's duration.
            if (clip.asset && clip.asset->IsAlive()) {
                try {
                    cn.behaviour = graph_->Add(clip.asset->CreatePlayable(*graph_, owner));
                } catch (const std::exception& e) {
                    LogError(Where() + ": CreatePlayable of clip '" + clip.displayName + "' threw: " + e.what());
                }
            }
            node.clips.push_back(std::move(cn));
        }
        nodes_.push_back(std::move(node));
    }
    // The length is fixed for this play from the copied clips: clips ending at 2 and 5 seconds
    // give 5.
    graphDuration_ = 0;
    for (const auto& n : nodes_)
        for (const auto& c : n.clips) graphDuration_ = std::max(graphDuration_, c.clip.End());
    mixersPlaying_ = false;
    return true;
}

// No behaviour is played here; that happens in the next Evaluate. The time is not reset either, so
// a SetTime made while stopped decides where playback begins.
void PlayableDirector::Play() {
    if (state_ == PlayState::Playing) return;
    if (state_ == PlayState::Paused) {
        Resume();
        return;
    }
    if (!IsActiveAndEnabled()) {
        LogWarning(Where() + ": Play on a director that is not active");
        return;
    }
    if (!Build()) return;
    state_ = PlayState::Playing;
    startedFrame_ = FrameNow();
}

void PlayableDirector::Resume() {
    if (state_ != PlayState::Paused) return;
    state_ = PlayState::Playing;
    // A fresh stamp gives the resuming frame a step of 0, as in Play.
    startedFrame_ = FrameNow();
}

// Sends OnBehaviourPause to the clips inside, then to the mixers. Clearing the inside flags and
// mixersPlaying_ is what makes the next evaluation after Resume send OnBehaviourPlay again.
void PlayableDirector::LeaveAll(float dt) {
    for (auto& node : nodes_) {
        Object* bound = nullptr;
        for (auto& c : node.clips) {
            if (!c.inside) continue;
            c.inside = false;
            if (!c.behaviour) continue;
            // The clamp matters when SetTime has moved the time out of the clip since the last
            // evaluation: a clip starting at 2 with the time set to 0 reports 0, not -2.
            PlayableFrameInfo info{std::clamp(time_ - c.clip.start, 0.0, c.clip.duration), c.clip.duration, dt,
                                   &c.clip, this};
            CallBehaviour(*c.behaviour, Call::Pause, info, bound, node, &c);
        }
    }
    if (mixersPlaying_) {
        mixersPlaying_ = false;
        for (auto& node : nodes_)
            if (node.mixer)
                CallBehaviour(*node.mixer, Call::Pause, {time_, graphDuration_, dt, nullptr, this}, nullptr, node,
                              nullptr);
    }
}

void PlayableDirector::Pause() {
    if (state_ != PlayState::Playing) return;
    // During an evaluation the request is only noted and state_ stays Playing until it ends. A
    // stop already pending is not downgraded to a pause.
    if (evaluating_) {
        if (pending_ == Pending::None) pending_ = Pending::Pause;
        return;
    }
    LeaveAll(0);
    state_ = PlayState::Paused;
}

void PlayableDirector::Stop() {
    // Waiting for the evaluation to end keeps nodes_ from being cleared while EvaluateAt is
    // looping over it. A stop replaces a pending pause.
    if (evaluating_) {
        pending_ = Pending::Stop;
        return;
    }
    StopNow();
}

void PlayableDirector::StopNow() {
    if (state_ != PlayState::Stopped) LeaveAll(0);
    // Hooks in LeaveAll may have called Play again on a live director; the stop wins.
    nodes_.clear();
    graph_.reset();
    // Reset after LeaveAll, which works out the clips' local times from time_.
    time_ = 0;
    state_ = PlayState::Stopped;
}

void PlayableDirector::Evaluate(float dt, std::int64_t frame) {
    if (state_ != PlayState::Playing) return;
    float step = 0;
    // In the frame that started or resumed the director the step stays 0: started in frame 120, it
    // first advances in frame 121.
    if (startedFrame_ != frame) {
        step = dt;
        time_ += dt;
    }
    bool wrapped = false;
    // Kept for the clips a loop leaves. With a 4-second timeline at 4.1 the time wraps to 0.1, but
    // a clip from 3 to 4 must be paused at local time 1, its end, not at 0.
    const double unwrapped = time_;
    if (time_ >= graphDuration_) {
        switch (extrapolationMode) {
            case DirectorWrapMode::None:
                // evaluating_ is still false, so this stops at once, and no ProcessFrame is sent
                // for the end time.
                Stop();
                return;
            case DirectorWrapMode::Hold:
                time_ = graphDuration_;
                break;
            case DirectorWrapMode::Loop:
                // A timeline without length cannot loop; it holds at 0.
                time_ = graphDuration_ > 0 ? std::fmod(time_, graphDuration_) : 0;
                wrapped = graphDuration_ > 0;
                break;
        }
    }
    evaluating_ = true;
    EvaluateAt(time_, unwrapped, step, wrapped);
    evaluating_ = false;
    // Both flags are cleared before acting, otherwise Pause would only defer itself again.
    const Pending pending = std::exchange(pending_, Pending::None);
    if (pending == Pending::Stop) StopNow();
    else if (pending == Pending::Pause) Pause();
}

void PlayableDirector::EvaluateAt(double t, double leftAt, float dt, bool wrapped) {
    // leftAt: the time before a loop wrapped it, where the clips being left end.
    auto infoAt = [&](const ClipNode& c, double at) {
        return PlayableFrameInfo{std::clamp(at - c.clip.start, 0.0, c.clip.duration), c.clip.duration, dt, &c.clip,
                                 this};
    };
    auto clipInfo = [&](const ClipNode& c) { return infoAt(c, t); };
    // The end is exclusive: with clips 0 to 2 and 2 to 4, time 2 is inside the second alone. A
    // clip that one step jumps over entirely gets no calls.
    auto isInside = [&](const ClipNode& c) { return c.clip.start <= t && t < c.clip.End(); };

    if (!mixersPlaying_) {
        mixersPlaying_ = true;
        for (auto& node : nodes_)
            if (node.mixer)
                CallBehaviour(*node.mixer, Call::Play, {t, graphDuration_, dt, nullptr, this}, nullptr, node, nullptr);
    }
    // Leaving first, so that a clip that ends where the next begins is paused
    // before the next one plays.
    for (auto& node : nodes_)
        for (auto& c : node.clips) {
            // After a wrap even a clip that contains the new time is left, so a clip spanning the
            // whole timeline is paused and played again on each loop.
            if (!c.inside || (isInside(c) && !wrapped)) continue;
            c.inside = false;
            if (c.behaviour) CallBehaviour(*c.behaviour, Call::Pause, infoAt(c, leftAt), nullptr, node, &c);
        }
    for (auto& node : nodes_)
        for (auto& c : node.clips) {
            if (c.inside || !isInside(c)) continue;
            c.inside = true;
            if (c.behaviour) CallBehaviour(*c.behaviour, Call::Play, clipInfo(c), nullptr, node, &c);
        }
    // A pause or stop asked for by a behaviour ends the evaluation: nothing more
    // is processed before the clips are left.
    for (auto& node : nodes_) {
        Object* bound = BoundObject(node);
        for (auto& c : node.clips) {
            // Also catches a request made by the play and pause hooks above, in which case no
            // ProcessFrame is sent at all.
            if (pending_ != Pending::None) return;
            if (c.inside && c.behaviour) CallBehaviour(*c.behaviour, Call::Process, clipInfo(c), bound, node, &c);
        }
        if (pending_ != Pending::None) return;
        // The mixer is processed even when none of its clips is inside, for instance while holding
        // at the end.
        if (node.mixer)
            CallBehaviour(*node.mixer, Call::Process, {t, graphDuration_, dt, nullptr, this}, bound, node, nullptr);
    }
}

}  // namespace engine
