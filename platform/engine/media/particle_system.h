// Particle systems: emission that can be played, stopped and switched off.
#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/field_reader_fwd.h"

namespace engine {

// While playing with emission enabled, the system emits rateOverTime particles per
// second of game time (whole particles; the fraction carries over). Stopping ends
// emission; switching emission off pauses it without stopping. With playOnAwake it
// plays whenever it becomes enabled on an active object; becoming disabled stops
// it. The particles' motion and drawing are the renderer's.
class ParticleSystem : public Component {
public:
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;
    };
    EmissionModule emission;
    bool playOnAwake = true;

    // Starts playing; a stopped system starts its count afresh.
    void Play();
    void Stop() { playing_ = false; }
    bool IsPlaying() const { return playing_; }
    // Particles emitted since the last Play that started the system.
    int EmittedCount() const { return emitted_; }

    void OnEnable() override {
        if (playOnAwake) Play();
    }
    void OnDisable() override { Stop(); }
    void Update() override;

private:
    void LiveChanged(bool live) override;  // joins the render list (media/render_list.h)
    bool playing_ = false;
    int emitted_ = 0;
    double pending_ = 0;
};

// Scene files give the emission module as {"enabled", "rateOverTime"}, each optional.
template <> struct FieldReader<ParticleSystem::EmissionModule> {
    static ParticleSystem::EmissionModule Read(const Json& v, const FieldContext& ctx);
};

}  // namespace engine
