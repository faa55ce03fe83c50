// Audio sources: a component that plays a clip on a clock in samples that runs
// with game time and pitch, so a clip really ends.
#pragma once

#include <memory>

#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/core/component.h"

namespace engine {

class AudioMixer;

// The play clock advances in the audio mixer's pass at the start of each frame
// (see audio_mixer.h) by the frame's game time × pitch × the clip's frequency.
// A source started during frame N therefore has moved by exactly the game time
// that passed since then when frame N+1's components look at it. A non-looping
// source stops by itself on the first frame whose game time reaches the clip's
// end (IsPlaying false, position back to 0); a looping one wraps around.
//
// Play on a playing source restarts it from sample 0; on a paused source it
// resumes from its position; on a stopped source it starts from its position
// (0 unless set since the stop). playOnAwake plays the clip from its start each
// time the source is enabled (it or its object), not only the first time, so a
// sound shown again sounds again; a source without a clip then stays silent.
// Disabling the source (or its object) stops it.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;        // 0..1, handed to the mixer
    float pitch = 1;         // rate of the play clock; negative plays backwards
    float spatialBlend = 0;  // 0 plain 2D sound, 1 fully positioned in 3D
    bool loop = false;
    bool playOnAwake = true;

    AudioSource() = default;
    // A copy takes the designer values; it is stopped at sample 0.
    AudioSource(const AudioSource& other);

    void Play();
    void Pause();    // keeps the position
    void UnPause();  // resumes a paused source from its position
    void Stop();     // back to sample 0
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }

    // Position in sample frames of the clip. Setting it outside [0, Samples())
    // logs a warning and clamps; without a clip the position stays 0.
    int TimeSamples() const;
    void SetTimeSamples(int samples);
    // Position in seconds: TimeSamples() / frequency.
    float Time() const;
    void SetTime(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioMixer;
    double position_ = 0;  // fractional sample frames, so slow pitches add up exactly
    bool playing_ = false;
    bool paused_ = false;
};

}  // namespace engine
