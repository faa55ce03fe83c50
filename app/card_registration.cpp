// The drawn card against the true one: projection, the crop back into video pixels, figures.
#include "app/card_registration.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/ar/card_picture.h"
#include "platform/ar/image_target.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/render/scene_pass.h"

namespace ardeno::app {

namespace {

// The card's picture: the sprite of the first CardPicture under the target.
const engine::SpriteRenderer* CardSprite(const engine::GameObject& target) {
    // The first picture whose renderer is present, enabled and holds a sprite wins; others are
    // passed over, so a target with one hidden picture can still be measured by a later one.
    for (const auto* picture : target.GetComponentsInChildren<ar::CardPicture>()) {
        const auto* sr = picture->GetGameObject()->GetComponent<engine::SpriteRenderer>();
        if (sr && sr->Enabled() && sr->sprite) return sr;
    }
    return nullptr;
}

double Distance(const engine::Vector2& a, const engine::Vector2& b) {
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

}  // namespace

// Each corner goes from the sprite's local plane to the world, then to the camera's pixels, to a
// fraction of its picture, through the crop to a fraction of the video frame, and last to video
// pixels. It is all or nothing: four corners or nullopt.
std::optional<Corners> DrawnCardCorners(engine::World& world, const engine::Camera& camera,
                                        const std::string& imageName, int videoWidth, int videoHeight) {
    const engine::SpriteRenderer* sprite = nullptr;
    world.ForEachObject([&](engine::GameObject& go) {
        // The captured sprite doubles as the stop flag: once it is set, the remaining calls return
        // at once, so the first match wins. A matching target without a usable sprite leaves it
        // null and the search goes on.
        if (sprite || !go.ActiveInHierarchy()) return;
        for (const ar::ImageTarget* t : go.GetComponents<ar::ImageTarget>())
            if (t->imageName == imageName && (sprite = CardSprite(go))) return;
    });
    const int pw = camera.PixelWidth(), ph = camera.PixelHeight();
    // The camera's pixel sizes are divisors further down, so zero has to be turned away here.
    if (!sprite || pw <= 0 || ph <= 0 || videoWidth <= 0 || videoHeight <= 0) return std::nullopt;
    // The quad the scene pass draws for a sprite: its rectangle in world units,
    // placed by its pivot, in the object's local x-y plane.
    const engine::Sprite& s = *sprite->sprite;
    // A pixelsPerUnit of zero or less falls back to 100, which also keeps the division defined. A
    // rectangle 200 pixels wide at 100 per unit is 2 units wide; with pivot.x 0.5 it runs from -1
    // to 1.
    const float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100.0f;
    const float w = s.rect.width / ppu, h = s.rect.height / ppu;
    const float left = -s.pivot.x * w, bottom = -s.pivot.y * h;
    // Texture rows run bottom up, so the picture's top is the quad's +y edge.
    const engine::Vector3 local[4] = {
        {left, bottom + h, 0}, {left + w, bottom + h, 0}, {left + w, bottom, 0}, {left, bottom, 0}};
    const glm::mat4 model = sprite->GetGameObject()->GetTransform().LocalToWorldMatrix();
    // A camera drawing into a texture (the smoothed one) is shown stretched over
    // the screen: its picture lies where the screen's would, so the screen's crop.
    const engine::Settings& screen = world.GetSettings();
    const engine::CoverCrop crop = engine::CoverCropOf(videoWidth, videoHeight, screen.screenWidth, screen.screenHeight);
    Corners out{};
    for (int i = 0; i < 4; ++i) {
        // The z of the screen point is the depth in front of the camera. Written as a negation,
        // the test below also turns away a NaN, and one corner at or behind the camera drops the
        // whole card.
        const engine::Vector3 p = camera.WorldToScreenPoint(engine::Vector3(model * glm::vec4(local[i], 1)));
        if (!(p.z > 0)) return std::nullopt;
        // Screen pixels (bottom-left origin) -> the background's texture coordinates
        // (row 0 its bottom) -> the camera frame's pixels, top down, centre origin.
        const double u = crop.u0 + (crop.u1 - crop.u0) * (static_cast<double>(p.x) / pw);
        const double v = crop.v0 + (crop.v1 - crop.v0) * (static_cast<double>(p.y) / ph);
        // Pixel centres lie on whole numbers, hence the half pixel. With an uncropped height of
        // 480, the screen's top edge has v = 1 and lands at y = -0.5, the bottom edge has v = 0
        // and lands at 479.5.
        out[static_cast<std::size_t>(i)] = engine::Vector2(static_cast<float>(u * videoWidth - 0.5),
                                                           static_cast<float>((1 - v) * videoHeight - 0.5));
    }
    return out;
}

std::unique_ptr<CardRegistration> CardRegistration::Load(const std::filesystem::path& file, std::string* error) {
    // Returns nullptr, which converts to the empty unique_ptr, so each rejection is a single
    // return and the half-filled object is freed with it.
    auto fail = [&](const std::string& why) {
        if (error) *error = file.string() + ": " + why;
        return nullptr;
    };
    std::ifstream in(file);
    if (!in) return fail("cannot be read");
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // line tests.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("is not JSON");
    auto r = std::unique_ptr<CardRegistration>(new CardRegistration);
    // The value is read as long long and checked against the range before it is narrowed to int. A
    // fraction such as 640.5 is no integer and is refused.
    const auto side = [&](const char* key, int& out) {
        if (!j.contains(key) || !j[key].is_number_integer()) return false;
        const auto v = j[key].get<long long>();
        if (v <= 0 || v > 16384) return false;
        out = static_cast<int>(v);
        return true;
    };
    if (!side("width", r->width_) || !side("height", r->height_)) return fail("needs width and height from 1 to 16384");
    if (!j.contains("frames") || !j["frames"].is_array()) return fail("has no frames array");
    for (const auto& f : j["frames"]) {
        Frame frame;
        if (!f.is_object() || !f.contains("card")) return fail("a frame without a card entry");
        if (f["card"].is_string()) {
            frame.card = f["card"].get<std::string>();
            // Missing corners become a JSON null, which then fails the array test. The conditional
            // yields a temporary, and binding it to the const reference keeps it alive for the
            // rest of the block.
            const auto& c = f.contains("corners") ? f["corners"] : nlohmann::json();
            if (!c.is_array() || c.size() != 4) return fail("a card without its four corners");
            for (std::size_t i = 0; i < 4; ++i) {
                if (!c[i].is_array() || c[i].size() != 2 || !c[i][0].is_number() || !c[i][1].is_number())
                    return fail("a corner that is not two numbers");
                const double x = c[i][0].get<double>(), y = c[i][1].get<double>();
                if (!std::isfinite(x) || !std::isfinite(y)) return fail("a corner that is not finite");
                frame.corners[i] = engine::Vector2(static_cast<float>(x), static_cast<float>(y));
            }
        } else if (!f["card"].is_null()) {
            return fail("a card that is neither a name nor null");
        }
        // Frames without a card are stored too: the position in this vector is the video frame
        // number that Measure looks up.
        r->frames_.push_back(std::move(frame));
    }
    return r;
}

void CardRegistration::Measure(engine::World& world, const engine::Camera& drawing,
                               const engine::Camera* smoothed, long long videoFrame) {
    // An index outside the truth returns before any counter changes. Every other call raises
    // exactly one of withoutCard_, notDrawn_ and drawnFrames_.
    if (videoFrame < 0 || videoFrame >= static_cast<long long>(frames_.size())) return;
    const Frame& truth = frames_[static_cast<std::size_t>(videoFrame)];
    if (truth.card.empty()) {
        ++withoutCard_;
        return;
    }
    const auto drawn = DrawnCardCorners(world, drawing, truth.card, width_, height_);
    if (!drawn) {
        ++notDrawn_;
        return;
    }
    ++drawnFrames_;
    // Four samples go in per frame, so the frame counts are kept apart from the sample vectors'
    // sizes.
    for (std::size_t i = 0; i < 4; ++i) drawn_.push_back(Distance((*drawn)[i], truth.corners[i]));
    if (videoFrame > 0) {
        const Frame& before = frames_[static_cast<std::size_t>(videoFrame - 1)];
        // Motion needs the same card in the frame before; the jump from one card's corners to
        // another's would not be movement.
        if (before.card == truth.card) {
            ++motionFrames_;
            for (std::size_t i = 0; i < 4; ++i) motion_.push_back(Distance(before.corners[i], truth.corners[i]));
        }
    }
    if (smoothed) {
        // The lag is taken against the drawn corners, not the true ones, so recognition error
        // stays out of it. A frame where this camera gives no corners adds nothing, so lagFrames_
        // can be smaller than drawnFrames_.
        if (const auto seen = DrawnCardCorners(world, *smoothed, truth.card, width_, height_)) {
            ++lagFrames_;
            for (std::size_t i = 0; i < 4; ++i) lag_.push_back(Distance((*seen)[i], (*drawn)[i]));
        }
    }
}

// The samples come by value, so sorting leaves the members in their recorded order. Without
// samples the pixel figures stay 0.
PixelFigures CardRegistration::Figures(std::vector<double> samples, long long frames) {
    PixelFigures f;
    f.frames = frames;
    if (samples.empty()) return f;
    std::sort(samples.begin(), samples.end());
    double sum = 0;
    for (double v : samples) sum += v;
    f.meanPx = sum / static_cast<double>(samples.size());
    // For one frame's 4 samples, 0.95 * 4 = 3.8 rounds up to rank 4, the largest; for 24 samples,
    // 22.8 gives rank 23, index 22. The clamp keeps the rank at 1 or more, so taking 1 off cannot
    // wrap.
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(samples.size())));
    f.p95Px = samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
    f.maxPx = samples.back();
    return f;
}

}  // namespace ardeno::app
