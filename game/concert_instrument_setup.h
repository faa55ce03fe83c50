// Shows exactly the concert players of the instruments stored as answers.
#pragma once

#include <tuple>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"

namespace ardeno::game {

// Once, before its first frame: reads the lake, forest and desert answers L, F, D
// and sets every entry of instrumentPlayers explicitly, active when its index is
// L - 1, F - 1 or D - 1 and inactive otherwise (entry i is the player of the
// instrument numbered i + 1). Answers stored later, or enabling again, change
// nothing. An answer with no entry in the array activates nothing, with one error
// line; so do a missing store (and then no entry is touched) and an empty entry.
class ConcertInstrumentSetup : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> instrumentPlayers;

    static constexpr auto SavedFields() {
        return std::tuple{engine::Saved("instrumentPlayers", &ConcertInstrumentSetup::instrumentPlayers)};
    }
    ConcertInstrumentSetup() = default;
    ConcertInstrumentSetup(const ConcertInstrumentSetup& other) : Component(other) {
        engine::CopySavedFields(*this, other, SavedFields());
    }

    void Start() override { SetupBySettingData(); }

private:
    void SetupBySettingData();
};

}  // namespace ardeno::game
