// A player on an object with a mesh filter, a renderer and a state machine, over
// the scripted or the real codec.
#pragma once

#include "platform/engine/media/material.h"
#include "platform/engine/media/mesh_filter.h"
#include "platform/engine/media/renderer.h"
#include "platform/fsm/state_machine.h"
#include "playback/plugin_zyd.h"
#include "playback/testing/codec_fixture.h"

namespace ardeno::playback::testing {

class PlayerFixture : public CodecFixture {
protected:
    PlayerFixture();
    // Builds the player object; configure sets the player's saved values before
    // its creation hooks run, as a scene file does.
    PluginZyd* MakePlayer(const std::function<void(PluginZyd&)>& configure,
                          std::vector<std::string> shaderProperties = {"_BaseMap"});
    // The state the object's state machine is in ("Idle", or "Finished" after
    // "OnQuorraFinish").
    std::string MachineState() const;
    engine::Mesh* ShownMesh() const;

    engine::GameObject* playerObject = nullptr;
    std::shared_ptr<engine::Material> sharedMaterial;
    int newModels = 0;
    int lastFrames = 0;
    int notFound = 0;
};

}  // namespace ardeno::playback::testing
