// Switching off 2D collisions between one layer and a list of others, by layer
// number or by layer name. Nothing is ever switched back on here.
#pragma once

#include <vector>

#include "platform/fsm/parameter.h"
#include "platform/fsm/state_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

// A layer number outside 0..31 (the target or any entry) refuses the whole action
// with one action error naming the refused layers; nothing is changed.
class SetPhysics2DCollisionLayermaskById : public fsm::StateAction {
public:
    fsm::IntParam targetLayerId;
    std::vector<fsm::IntParam> layersNotToCollide;
    void OnEnter() override;
    static void Register(fsm::ActionRegistry& registry);
};

// The same with layer names (the world's layer names, matched exactly); a name that
// names no layer refuses the action in the same way.
class SetPhysics2DCollisionLayermaskByName : public fsm::StateAction {
public:
    fsm::StringParam targetLayerName;
    std::vector<fsm::StringParam> layersNotToCollide;
    void OnEnter() override;
    static void Register(fsm::ActionRegistry& registry);
};

}  // namespace ardeno::statemachine
