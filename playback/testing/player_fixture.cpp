// The player test object.
#include "playback/testing/player_fixture.h"

#include "platform/engine/reflect/field_readers.h"
#include "platform/fsm/register_types.h"

namespace ardeno::playback::testing {

// Builds the object under test and lets tests observe it through event counters, the state
// machine's active state and the shown mesh. The state machine types are registered here, before
// MakePlayer adds and loads a machine. MakePlayer has to run before MachineState or ShownMesh,
// which both go through the object it stores.
PlayerFixture::PlayerFixture() { fsm::RegisterTypes(*world); }

PluginZyd* PlayerFixture::MakePlayer(const std::function<void(PluginZyd&)>& configure,
                                     std::vector<std::string> shaderProperties) {
    playerObject = Make("Player");
    playerObject->AddComponent<engine::MeshFilter>();
    std::vector<engine::ShaderProperty> props;
    for (const auto& p : shaderProperties) props.push_back({p, engine::ShaderPropertyType::Texture});
    sharedMaterial = std::make_shared<engine::Material>(std::make_shared<engine::Shader>("Test", props), "Shared");
    playerObject->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(sharedMaterial);
    auto* machine = playerObject->AddComponent<fsm::StateMachine>();
    machine->Load(engine::Json::parse(R"({"name": "Player", "startState": "Idle",
        "states": [{"name": "Idle", "transitions": {"OnQuorraFinish": "Finished"}}, {"name": "Finished"}]})"),
                  engine::FieldContext{*world, playerObject, {}});
    // The player is added last, when the filter, renderer and loaded machine are already on the
    // object. Subscribing inside the set-up callback, ahead of configure, lets the counters catch
    // events raised while the player is being created.
    return playerObject->AddComponentWith<PluginZyd>([&](PluginZyd& p) {
        p.OnNewModel.Subscribe([this] { ++newModels; });
        p.OnLastFrame.Subscribe([this] { ++lastFrames; });
        p.OnModelNotFound.Subscribe([this] { ++notFound; });
        if (configure) configure(p);
    });
}

std::string PlayerFixture::MachineState() const {
    return fsm::FirstStateMachine(playerObject)->ActiveStateName();
}

// The returned pointer does not own the mesh, so it must not be kept beyond the mesh's life.
engine::Mesh* PlayerFixture::ShownMesh() const {
    return playerObject->GetComponent<engine::MeshFilter>()->SharedMesh().get();
}

}  // namespace ardeno::playback::testing
