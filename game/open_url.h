// Opens a web address from a control in the scene.
#pragma once

#include <string>
#include <tuple>

#include "platform/engine/core/component.h"
#include "platform/engine/reflect/saved_fields.h"

namespace ardeno::game {

// toUrl left empty by the scene becomes, at creation, the app's information page
// (InformationPage::Address). DoOpenUrl hands toUrl to the platform's open-URL,
// which accepts only http and https addresses and never goes through a shell.
class OpenUrl : public engine::Component {
public:
    std::string toUrl;

    static constexpr auto SavedFields() { return std::tuple{engine::Saved("toUrl", &OpenUrl::toUrl)}; }
    OpenUrl() = default;
    OpenUrl(const OpenUrl& other) : Component(other) { engine::CopySavedFields(*this, other, SavedFields()); }

    void DoOpenUrl();

    void Awake() override;
};

}  // namespace ardeno::game
