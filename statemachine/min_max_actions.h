// The smaller or larger of two numbers into a variable.
#pragma once

#include "platform/fsm/parameter.h"
#include "statemachine/every_frame_action.h"

namespace fsm {
class ActionRegistry;
}

namespace ardeno::statemachine {

class FloatMax : public EveryFrameAction {
public:
    fsm::FloatParam floatA, floatB, storeFloat;
    static void Register(fsm::ActionRegistry& registry);

protected:
    void Work() override;
};

class FloatMin : public EveryFrameAction {
public:
    fsm::FloatParam floatA, floatB, storeFloat;
    static void Register(fsm::ActionRegistry& registry);

protected:
    void Work() override;
};

class IntMin : public EveryFrameAction {
public:
    fsm::IntParam intA, intB, storeInt;
    static void Register(fsm::ActionRegistry& registry);

protected:
    void Work() override;
};

}  // namespace ardeno::statemachine
