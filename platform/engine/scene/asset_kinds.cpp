// Asset kinds by name and by file ending.
#include "platform/engine/scene/asset_kinds.h"

#include <algorithm>
#include <cctype>

namespace engine {

// Looks asset kinds up by name or file ending; the pointer leads into the map, null when nothing
// matches.
const AssetKind* AssetKinds::Find(const std::string& name) const {
    auto it = kinds_.find(name);
    return it == kinds_.end() ? nullptr : &it->second;
}

const AssetKind* AssetKinds::ForFile(const std::filesystem::path& file) const {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // The map runs in name order, so of two kinds that list one ending the alphabetically first
    // wins; "A.PNG" is compared as ".png".
    for (const auto& [name, kind] : kinds_)
        if (std::find(kind.extensions.begin(), kind.extensions.end(), ext) != kind.extensions.end()) return &kind;
    return nullptr;
}

std::vector<std::string> AssetKinds::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, kind] : kinds_) out.push_back(name);
    return out;
}

}  // namespace engine
