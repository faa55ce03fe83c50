// How many screen pixels one unit of a root canvas makes, so that the UI keeps its
// share of the screen, or its size under the finger, on every screen.
#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/math/math.h"

namespace engine {

// Placed on a root canvas (canvas.h), it sets the canvas's scale factor: the
// canvas's rectangle is the screen divided by it, and every unit below the canvas
// is that many pixels. Without a scaler, or with a disabled one, a unit is a pixel.
//
// - ConstantPixelSize: scaleFactor as given.
// - ScaleWithScreenSize: the UI is laid out for referenceResolution; on another
//   screen the factor is the width ratio, the height ratio, or between the two by
//   matchWidthOrHeight (0: width, 1: height), taken on a log scale so that a screen
//   twice as wide and half as high keeps the factor 1 at 0.5.
// - ConstantPhysicalSize: a unit is 1/referencePixelsPerInch of an inch on the
//   screen, from the screen's DPI (Settings::screenDpi), or fallbackScreenDpi when
//   the platform does not say.
// A factor that cannot be made (a side of the reference or a DPI of 0 or below, a
// scaleFactor that is not above 0) is 1, with one warning naming the canvas.
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vector2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0;
    float referencePixelsPerInch = 96;
    float fallbackScreenDpi = 96;

    // The factor for a screen of that size and DPI (0: unknown).
    float ScaleFactorFor(const Vector2& screen, float screenDpi) const;
    // The factor for the world's screen now.
    float CurrentScaleFactor() const;

private:
    mutable bool warned_ = false;
};

// The scale factor of the root canvas on go: its enabled scaler's, else 1.
float CanvasScaleOf(const GameObject& go);

}  // namespace engine
