// Particle systems: emission that can be played, stopped and switched off.
#pragma once

#include <memory>

#include "platform/engine/core/component.h"
#include "platform/engine/math/math.h"
#include "platform/engine/reflect/field_reader_fwd.h"

namespace engine {

class Sprite;

// While playing with emission enabled, the system emits rateOverTime particles per
// second of game time (whole particles; the fraction carries over). Stopping ends
// emission; switching emission off pauses it without stopping. With playOnAwake it
// plays whenever it becomes enabled on an active object; becoming disabled stops
// it. A burst of burstCount particles leaves at once whenever Play starts the system
// (a star that bursts as it appears). The particles' motion and drawing are the
// renderer's, after the main module.
class ParticleSystem : public Component {
public:
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;
        int burstCount = 0;
    };
    // How each particle looks and moves. Lengths and speeds are the system's own
    // units: the renderer scales them by the transform's lossy scale, so content
    // scaled to a card keeps its particles' proportions. A particle leaves the
    // system's position in a cone around its +z (coneDegrees up to 180, a sphere),
    // falls with gravity (units per second squared, down the world's -y), fades
    // out over its lifetime and grows from startSize to startSize x endSizeScale.
    struct MainModule {
        float lifetime = 5;  // seconds of game time
        float speed = 1;
        float startSize = 0.2f;  // billboard side
        float endSizeScale = 1;
        float coneDegrees = 25;
        float gravity = 0;
        Color color = Color::White();
        bool additive = false;  // added to what lies behind (glows) instead of laid over it
    };
    EmissionModule emission;
    MainModule main;
    std::shared_ptr<Sprite> sprite;  // each particle's picture; none: a plain square
    bool playOnAwake = true;

    // Starts playing; a stopped system starts its count afresh.
    void Play();
    void Stop() { playing_ = false; }
    bool IsPlaying() const { return playing_; }
    // Particles emitted since the last Play that started the system.
    int EmittedCount() const { return emitted_; }
    // How many times Play started the system: a new count of EmittedCount.
    int Plays() const { return plays_; }

    void OnEnable() override {
        if (playOnAwake) Play();
    }
    void OnDisable() override { Stop(); }
    void Update() override;

private:
    void LiveChanged(bool live) override;  // joins the render list (media/render_list.h)
    bool playing_ = false;
    int emitted_ = 0;
    int plays_ = 0;
    double pending_ = 0;
};

// Scene files give the emission module as {"enabled", "rateOverTime", "burstCount"}
// and the main module as {"lifetime", "speed", "startSize", "endSizeScale",
// "coneDegrees", "gravity", "color", "additive"}, each key optional.
template <> struct FieldReader<ParticleSystem::EmissionModule> {
    static ParticleSystem::EmissionModule Read(const Json& v, const FieldContext& ctx);
};
template <> struct FieldReader<ParticleSystem::MainModule> {
    static ParticleSystem::MainModule Read(const Json& v, const FieldContext& ctx);
};

}  // namespace engine
