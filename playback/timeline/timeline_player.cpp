// Starting the designer's timeline.
#include "playback/timeline/timeline_player.h"

#include "platform/engine/core/require.h"

namespace ardeno::playback {

void TimelinePlayer::StartTimeline() {
    engine::Require(_targetTimeline.Get(), "TimelinePlayer's _targetTimeline").Play();
}

}  // namespace ardeno::playback
