// The bar's unit, its per-frame layout and the press.
#include "playback/loading_bar_zyd.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/core/log.h"
#include "platform/engine/core/number_format.h"
#include "platform/engine/core/require.h"
#include "platform/engine/core/world.h"
#include "playback/plugin_zyd.h"

namespace ardeno::playback {

namespace {
using Axis = engine::RectTransform::Axis;

float X(const engine::RectTransform& r) { return r.GetTransform()->LocalPosition().x; }
void SetX(engine::RectTransform& r, float x) { r.GetTransform()->SetLocalPosition(engine::Vector3(x, 0, 0)); }
void SetWidth(engine::RectTransform& r, float width) { r.SetSizeWithCurrentAnchors(Axis::Horizontal, width); }
}  // namespace

void LoadingBarZyd::Start() {
    background = engine::Ref<engine::RectTransform>(
        &engine::Require(GetGameObject()->GetComponent<engine::RectTransform>(), "the bar's own RectTransform"));
    const PluginZyd& player = engine::Require(_pluginZyd.Get(), "LoadingBarZyd's _pluginZyd");
    const int32_t active = player.ActiveNbOfFrames();
    const int32_t n = active >= 1 ? active : player.SequenceNbOfFrames();
    if (n > 0) {
        _unit = background->Width() / static_cast<float>(n);
    } else {
        _unit = 0;
        engine::LogError("LoadingBarZyd on '" + GetGameObject()->Name() + "': the sequence player on '" +
                         player.GetGameObject()->Name() + "' counts no frames; the bar stays empty");
    }
    SetWidth(engine::Require(_currentFrame.Get(), "LoadingBarZyd's _currentFrame"), 2 * _unit);
}

float LoadingBarZyd::LayOverrun(engine::RectTransform& piece, float width,
                                engine::Ref<engine::RectTransform>& duplicate) {
    const float over = X(piece) + piece.Width() - background->Width();
    if (over > 0) {
        SetWidth(piece, width - over);
        if (!duplicate) {
            engine::GameObject* copy = GetWorld()->Instantiate(*piece.GetGameObject(), GetTransform());
            duplicate = engine::Ref<engine::RectTransform>(copy->GetComponent<engine::RectTransform>());
        }
        engine::RectTransform& shown = engine::Require(duplicate.Get(), "the copy of a bar piece");
        SetWidth(shown, over);
        shown.GetTransform()->SetLocalPosition(engine::Vector3(0, 0, 0));
    } else if (engine::RectTransform* gone = duplicate.Get()) {
        GetWorld()->Destroy(gone->GetGameObject());
        duplicate.Reset();
    }
    return piece.Width();
}

LoadingBarZyd::Fill LoadingBarZyd::FillShown(const PluginZyd& player) {
    if (!player.FollowsGameTime())
        return {player.MeshBufferSize(), player.ChunkBufferSize()};
    // Frames after the current one that a buffer can hold: all but the current one
    // when looping, else those up to the range's last.
    const int64_t current = player.CurrentFrame();
    const int64_t first = player.FirstActiveFrame(), last = player.LastActiveFrame();
    const int64_t ahead =
        std::max<int64_t>(0, player.Loop() ? last - first : last - std::clamp(current, first - 1, last));
    Fill f;
    f.models = std::min<int64_t>(std::max(0, player.MeshBufferMaxSize()), ahead);
    f.chunks = std::min<int64_t>(std::max(0, player.ChunkBufferMaxSize()), ahead - f.models);
    return f;
}

void LoadingBarZyd::Update() {
    const PluginZyd& player = engine::Require(_pluginZyd.Get(), "LoadingBarZyd's _pluginZyd");
    engine::RectTransform& marker = engine::Require(_currentFrame.Get(), "LoadingBarZyd's _currentFrame");
    engine::RectTransform& mesh = engine::Require(_meshBuffer.Get(), "LoadingBarZyd's _meshBuffer");
    engine::RectTransform& chunk = engine::Require(_chunkBuffer.Get(), "LoadingBarZyd's _chunkBuffer");
    engine::Require(background.Get(), "the bar's own RectTransform");

    // Frame differences in 64 bits: a frame far outside the range must not wrap.
    const auto frames = [](int64_t v) { return static_cast<float>(v); };
    const int64_t current = player.CurrentFrame();
    const int64_t first = player.FirstActiveFrame();
    SetX(marker, _unit * frames(current - first));

    const Fill fill = FillShown(player);
    const float meshWidth = _unit * frames(fill.models);
    SetWidth(mesh, meshWidth);
    SetX(mesh, _unit * frames(current + 1 - first));
    const float meshShown = LayOverrun(mesh, meshWidth, mbDuplicate);

    // Half a frame's width per chunk, right after the mesh piece as cut.
    const float chunkWidth = _unit * frames(fill.chunks) * 0.5f;
    SetWidth(chunk, chunkWidth);
    SetX(chunk, X(mesh) + meshShown);
    LayOverrun(chunk, chunkWidth, cbDuplicate);
}

void LoadingBarZyd::onClick() {
    if (_unit == 0) return;
    const engine::Input& input = GetWorld()->GetInput();
    const float x = input.TouchCount() == 1 ? input.GetTouch(0).position.x : input.MousePosition().x;
    const float frame = std::trunc(x / _unit);
    // 2^31 is exact in float; a frame at or beyond it (or not a number) has no int.
    if (!(frame >= -2147483648.0f && frame < 2147483648.0f)) {
        engine::LogError("LoadingBarZyd on '" + GetGameObject()->Name() + "': a press at x " +
                         engine::FloatToText(x) + " lies at no frame (unit " + engine::FloatToText(_unit) + ")");
        return;
    }
    engine::Require(_pluginZyd.Get(), "LoadingBarZyd's _pluginZyd").GotoFrame(static_cast<int>(frame));
}

}  // namespace ardeno::playback
