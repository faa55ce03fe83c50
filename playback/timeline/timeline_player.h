// Starts a timeline director on request (wired by the scene, e.g. to a button).
#pragma once

#include <tuple>

#include "platform/engine/anim/playable_director.h"
#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"

namespace ardeno::playback {

class TimelinePlayer : public engine::Component {
public:
    engine::Ref<engine::PlayableDirector> _targetTimeline;

    static constexpr auto SavedFields() {
        return std::tuple{engine::Saved("_targetTimeline", &TimelinePlayer::_targetTimeline)};
    }
    TimelinePlayer() = default;
    TimelinePlayer(const TimelinePlayer& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    // Tells _targetTimeline to play (a paused one resumes, a playing one goes on).
    void StartTimeline();
};

}  // namespace ardeno::playback
