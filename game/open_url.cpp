// Opening the configured address.
#include "game/open_url.h"

#include "game/information_page.h"
#include "platform/engine/core/world.h"
#include "platform/engine/services/application.h"

namespace ardeno::game {

void OpenUrl::Awake() {
    if (toUrl.empty()) toUrl = GetWorld()->GetSystem<InformationPage>().Address();
}

void OpenUrl::DoOpenUrl() { GetWorld()->GetSystem<engine::Application>().OpenURL(toUrl); }

}  // namespace ardeno::game
