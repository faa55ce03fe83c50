// Type registrations of subsystem 3.
#include "game/register_types.h"

#include "game/ardeno_save_data_manager.h"
#include "game/blend_shape_overrider.h"
#include "game/concert_instrument_setup.h"
#include "game/concert_manager.h"
#include "game/destroy_over_time.h"
#include "game/fairy_check_answer.h"
#include "game/fairy_set_player.h"
#include "game/fairy_spell_flying_curve.h"
#include "game/intrument_one_key_one_note.h"
#include "game/one_shot_audio.h"
#include "game/open_url.h"
#include "game/random_pitch.h"
#include "game/screenshots_script.h"
#include "game/set_instrument_answer.h"
#include "game/setup_option_instrument_on_start.h"
#include "platform/engine/anim/animation_curve.h"
#include "platform/engine/reflect/saved_fields.h"
#include "platform/engine/core/world.h"
#include "platform/engine/reflect/type_builder.h"

namespace ardeno::game {

namespace {
template <class T>
auto Saved(engine::TypeRegistry& types, const char* name) -> decltype(types.Register<T>(name)) {
    auto builder = types.Register<T>(name);
    engine::RegisterSavedFields(builder, T::SavedFields());
    return builder;
}
}  // namespace

void RegisterTypes(engine::World& world) {
    engine::TypeRegistry& types = world.Types();
    using M = ArdenoSaveDataManager;
    Saved<M>(types, "ArdenoSaveDataManager")
        .Operation("GetLakeAnswer", &M::GetLakeAnswer)
        .Operation("GetForestAnswer", &M::GetForestAnswer)
        .Operation("GetDesertAnswer", &M::GetDesertAnswer)
        .Operation("SetLakeAnswer", &M::SetLakeAnswer)
        .Operation("SetForestAnswer", &M::SetForestAnswer)
        .Operation("SetDesertAnswer", &M::SetDesertAnswer);

    Saved<IntrumentOneKeyOneNote>(types, "IntrumentOneKeyOneNote");
    Saved<OneShotAudio>(types, "OneShotAudio")
        .Operation("FadeOut", &OneShotAudio::FadeOut)
        .Operation("DelayedFaceOut", &OneShotAudio::DelayedFaceOut);
    Saved<RandomPitch>(types, "RandomPitch");

    Saved<SetInstrumentAnswer>(types, "SetInstrumentAnswer").Operation("SetAnswer", &SetInstrumentAnswer::SetAnswer);
    Saved<SetupOptionInstrumentOnStart>(types, "SetupOptionInstrumentOnStart");
    Saved<FairyCheckAnswer>(types, "FairyCheckAnswer").Operation("CheckIsAnswer", &FairyCheckAnswer::CheckIsAnswer);

    Saved<FairySetPlayer>(types, "FairySetPlayer").Operation("Play", &FairySetPlayer::Play);
    Saved<FairySpellFlyingCurve>(types, "FairySpellFlyingCurve");

    Saved<ConcertManager>(types, "ConcertManager").Operation("ConcertReset", &ConcertManager::ConcertReset);
    Saved<ConcertInstrumentSetup>(types, "ConcertInstrumentSetup");

    Saved<OpenUrl>(types, "OpenUrl").Operation("DoOpenUrl", &OpenUrl::DoOpenUrl);
    Saved<ScreenshotsScript>(types, "ScreenshotsScript");
    Saved<BlendShapeOverrider>(types, "BlendShapeOverrider");
    Saved<DestroyOverTime>(types, "DestroyOverTime").Operation("StartCounting", &DestroyOverTime::StartCounting);
}

}  // namespace ardeno::game
