// The concert's reset request.
#include "game/concert_manager.h"

#include "game/event_delivery.h"

namespace ardeno::game {

void ConcertManager::ConcertReset() {
    SendEventOrLog(GetGameObject(), "reset", "ConcertManager on " + GetGameObject()->Name());
}

}  // namespace ardeno::game
