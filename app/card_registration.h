// How well the drawn card lies on the real one in a camera run of a video whose
// truth is known (film_visit writes it beside the video): for every drawn frame the
// card picture's corners, projected through the camera that draws the screen and
// carried back into the video's pixels through the background's crop, against the
// true corners of that video frame; and how far the smoothed camera's view of the
// card trails the drawing camera's, beside how far the card moves in one frame.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math/math.h"

namespace engine {
class Camera;
class World;
}  // namespace engine

namespace ardeno::app {

// Pixel distances over a run: every corner of every measured frame is one sample.
struct PixelFigures {
    long long frames = 0;  // frames measured
    double meanPx = 0;
    double p95Px = 0;  // nearest rank
    double maxPx = 0;
};

// Corners in a video frame's pixels (x right, y down, (0, 0) the top-left pixel's
// centre): the card picture's top-left, top-right, bottom-right, bottom-left.
using Corners = std::array<engine::Vector2, 4>;

// The corners of the card picture the world draws for the image target of
// imageName (the sprite of the first active ar::CardPicture under the target), as
// camera shows them on the world's screen (a camera drawing into a texture: that
// texture stretched over the screen), carried into the pixels of a videoWidth x
// videoHeight camera frame drawn behind it covering the screen (engine::CoverCropOf). Nullopt when no active target of that image draws a
// sprite, or a corner lies behind the camera.
std::optional<Corners> DrawnCardCorners(engine::World& world, const engine::Camera& camera,
                                        const std::string& imageName, int videoWidth, int videoHeight);

class CardRegistration {
public:
    // Reads the truth file (film_visit's OUT.truth.json); it is outside input: null,
    // with the reason in *error, when it does not read or is malformed.
    static std::unique_ptr<CardRegistration> Load(const std::filesystem::path& file, std::string* error);

    int VideoWidth() const { return width_; }
    int VideoHeight() const { return height_; }

    // After the world drew the frame whose background was video frame videoFrame
    // (0-based). drawing: the camera that drew the screen; smoothed: the camera that
    // follows it smoothly (null: none). A frame beyond the truth, or without a card
    // in it, is counted, not measured.
    void Measure(engine::World& world, const engine::Camera& drawing, const engine::Camera* smoothed,
                 long long videoFrame);

    // The drawn card's corners against the true ones.
    PixelFigures Drawn() const { return Figures(drawn_, drawnFrames_); }
    // The smoothed camera's view of the card against the drawing camera's.
    PixelFigures SmoothedLag() const { return Figures(lag_, lagFrames_); }
    // How far the true corners move from one video frame to the next, over the
    // measured frames: the motion a follower may lag by.
    PixelFigures FrameMotion() const { return Figures(motion_, motionFrames_); }
    // Frames showing a card whose target was not drawn (before it was found, or
    // while the recogniser had lost it), and frames without a card in the truth.
    long long FramesNotDrawn() const { return notDrawn_; }
    long long FramesWithoutCard() const { return withoutCard_; }

private:
    struct Frame {
        std::string card;  // empty: none in view
        Corners corners{};
    };
    static PixelFigures Figures(std::vector<double> samples, long long frames);

    int width_ = 0, height_ = 0;
    std::vector<Frame> frames_;
    std::vector<double> drawn_, lag_, motion_;
    long long drawnFrames_ = 0, lagFrames_ = 0, motionFrames_ = 0, notDrawn_ = 0, withoutCard_ = 0;
};

}  // namespace ardeno::app
