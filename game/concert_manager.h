// The concert's single entry point for resetting it.
#pragma once

#include <tuple>

#include "platform/engine/core/component.h"
#include "platform/engine/core/instance_slot.h"
#include "platform/engine/reflect/saved_fields.h"

namespace ardeno::game {

// Published in Instance at creation (the last one created wins). ConcertReset
// sends "reset" to the first state machine of its own object, once per call; an
// object without one is one error line.
class ConcertManager : public engine::Component {
public:
    static inline engine::InstanceSlot<ConcertManager> Instance;

    static constexpr auto SavedFields() { return std::tuple{}; }
    ConcertManager() = default;
    ConcertManager(const ConcertManager& other) : Component(other) {}

    void ConcertReset();

    void Awake() override { Instance.Claim(this); }
};

}  // namespace ardeno::game
