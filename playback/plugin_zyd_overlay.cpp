// The sequence player's statistics panel and still preview.
#include <algorithm>
#include <cmath>

#include "platform/engine/ui/gui.h"
#include "platform/engine/core/number_format.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/media/texture_format.h"
#include "platform/engine/core/world.h"
#include "playback/codec_bridge/bridge_zyd.h"
#include "playback/plugin_zyd.h"

namespace ardeno::playback {

void PluginZyd::OnGUI() {
    if (_debugInfo) DrawStatistics();
}

void PluginZyd::DrawStatistics() {
    if (!_dataSource) return;
    engine::World& world = *GetWorld();
    engine::Gui& gui = world.GetSystem<engine::Gui>();
    const double r = _dataSource->FrameRate;
    const int32_t n = BridgeZyd::GetSequenceNbFrames(_dataSource->QuorraUUID);
    const float w = static_cast<float>(world.GetSettings().screenWidth);
    const float h = static_cast<float>(world.GetSettings().screenHeight);
    // Laid out for a 540 x 1170 phone and grown with larger screens (as the canvases
    // are), never shrunk: 14 px text on a 1080 x 2340 screen is too small to read.
    const float k = std::max(1.0f, std::min(w / 540.0f, h / 1170.0f));
    const int textPixels = static_cast<int>(std::lround(14.0f * k));
    const double t = std::chrono::duration<double, std::milli>(StatsNow() - _playDate).count();
    // A frame rate of 0 would divide by zero; such a sequence shows zeros instead.
    auto per = [r](double v) { return r > 0 ? v / r : 0.0; };

    std::string decoding = engine::FormatFixed(_decodingFPS, "00.00") + " fps";
    std::string updating = engine::FormatFixed(_updatingFPS, "00.00") + " fps";
    double delay = (t - per(_totalFramesPlayed * 1000.0)) / 1000.0;
    if (!_isPlaying) {
        delay = 0;
        decoding = updating = "paused";
    }
    engine::GuiStyle header;
    header.textColor = engine::Color::White();
    header.bold = true;
    header.fontSize = textPixels;

    gui.Button({w - 210 * k, 10 * k, 200 * k, 330 * k}, "");
    const float x = w - 200 * k;
    auto line = [&](float y, const std::string& text, const engine::GuiStyle& style) {
        gui.Label({x, y * k, 190 * k, 20 * k}, text, style);
    };
    engine::GuiStyle normal = engine::GuiStyle::Label();
    normal.fontSize = textPixels;
    line(20, "Sequence ", header);
    line(35, "Length: " + engine::FormatFixed(per(n), "00.00") + " sec", normal);
    line(50, "Nb Frames: " + std::to_string(n) + " frames", normal);
    line(65, "Frame rate: " + engine::FormatFixed(r, "00.00") + " fps", normal);
    line(80, "Max vertices: " + std::to_string(_dataSource->MaxVertices), normal);
    line(95, "Max triangles: " + std::to_string(_dataSource->MaxTriangles), normal);
    line(110, std::string("Texture format: ") + engine::TextureFormatName(_dataSource->TextureFormat), normal);
    const std::string side = std::to_string(_dataSource->TextureSize);
    line(125, "Texture size: " + side + "x" + side + "px", normal);
    line(150, "Current Mesh", header);
    line(165, "Nb vertices: " + std::to_string(_nbVertices), normal);
    line(180, "Nb triangles: " + std::to_string(_nbTriangles), normal);
    line(205, "Playback", header);
    line(220, "Time: " + engine::FormatFixed(per(CurrentFrame()), "00.00") + " sec", normal);
    line(235, "Decoding rate: " + decoding, normal);
    line(250, "Decoding delay: " + engine::FormatFixed(delay, "00.00") + " sec", normal);
    line(265, "Updating rate: " + updating, normal);
}

void PluginZyd::Preview() {
    const int32_t geometryBuffers = _nbGeometryBuffers;
    const int32_t textureBuffers = _nbTextureBuffers;
    const bool debugInfo = _debugInfo;
    _nbGeometryBuffers = 1;
    _nbTextureBuffers = 1;
    _debugInfo = false;
    if (_isInitialized && !_dataSource) _isInitialized = false;
    Initialize(false);
    if (_isInitialized) {
        GotoFrame(_previewFrame);
        DisplayStep();
        if (engine::Renderer* renderer = _rendererComponent.Get()) {
            if (std::shared_ptr<engine::Material> shared = renderer->SharedMaterial()) {
                auto own = std::make_shared<engine::Material>(*shared);
                own->SetMainTexture(shared->MainTexture());
                renderer->SetSharedMaterial(own);
            }
        }
    }
    _nbGeometryBuffers = geometryBuffers;
    _nbTextureBuffers = textureBuffers;
    _debugInfo = debugInfo;
}

void PluginZyd::ConvertPreviewTexture() {
    const TimePoint now = Now();
    engine::Renderer* renderer = _rendererComponent.Get();
    if (!renderer) return;
    std::shared_ptr<engine::Material> shared = renderer->SharedMaterial();
    if (!shared) return;
    std::shared_ptr<engine::Texture> main = shared->MainTexture();
    if (!main) return;
    auto texture2d = std::dynamic_pointer_cast<engine::Texture2D>(main);
    const bool isDxt1 = texture2d && texture2d->Format() == engine::TextureFormat::DXT1;
    if (std::chrono::duration<double, std::milli>(now - last_preview_time).count() < 1000 || isDxt1) return;
    last_preview_time = now;
    if (!texture2d || texture2d->Format() == engine::TextureFormat::RGBA32) return;
    const std::vector<engine::Color32>& pixels = texture2d->GetPixels32();
    auto copy = std::make_shared<engine::Texture2D>(texture2d->Width(), texture2d->Height(), engine::TextureFormat::RGBA32);
    copy->wrapMode = engine::TextureWrapMode::Clamp;
    copy->SetPixels32(pixels);
    copy->Apply();
    shared->SetMainTexture(copy);
}

}  // namespace ardeno::playback
