// Canvas scale factors by mode.
#include "platform/engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/world.h"

namespace engine {

namespace {

// Turns a canvas's scaling mode and the screen's size or DPI into pixels per canvas unit.
// CurrentScaleFactor feeds the world's settings to ScaleFactorFor, and CanvasScaleOf is the entry
// for an object that may have no scaler. Whatever the inputs, the result is finite and above 0, so
// callers can divide by it.
bool Positive(float v) { return std::isfinite(v) && v > 0; }

}  // namespace

float CanvasScaler::ScaleFactorFor(const Vector2& screen, float screenDpi) const {
    // Zero stands for "no factor": a mode whose inputs fail leaves it, and the check after the
    // switch turns it into the fallback.
    float factor = 0;
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: factor = scaleFactor; break;
        case ScaleMode::ScaleWithScreenSize:
            if (Positive(referenceResolution.x) && Positive(referenceResolution.y) && Positive(screen.x) &&
                Positive(screen.y)) {
                const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
                // With a reference of 800 by 600, a screen of 1600 by 600 and a match of 0.5, the
                // logs are 1 and 0, the blend is 0.5 and the factor about 1.41.
                const float logWidth = std::log2(screen.x / referenceResolution.x);
                const float logHeight = std::log2(screen.y / referenceResolution.y);
                factor = std::exp2(logWidth + (logHeight - logWidth) * match);
            }
            break;
        case ScaleMode::ConstantPhysicalSize: {
            const float dpi = Positive(screenDpi) ? screenDpi : fallbackScreenDpi;
            if (Positive(dpi) && Positive(referencePixelsPerInch)) factor = dpi / referencePixelsPerInch;
            break;
        }
    }
    if (Positive(factor)) return factor;
    if (!warned_) {
        warned_ = true;
        if (World* w = GetWorld())
            w->GetLog().Warning("CanvasScaler on " + GetGameObject()->Name() +
                                ": no scale factor can be made from its values; the canvas keeps one unit a pixel");
    }
    return 1;
}

float CanvasScaler::CurrentScaleFactor() const {
    const World* w = GetWorld();
    if (!w) return 1;
    const Settings& s = w->GetSettings();
    return ScaleFactorFor(Vector2(s.screenWidth, s.screenHeight), s.screenDpi);
}

float CanvasScaleOf(const GameObject& go) {
    const CanvasScaler* scaler = go.GetComponent<CanvasScaler>();
    return scaler && scaler->Enabled() ? scaler->CurrentScaleFactor() : 1.0f;
}

}  // namespace engine
