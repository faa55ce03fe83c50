// Registrations by name: the one name-to-entry lookup of the type registry and the
// state-action registry, with its rules for a repeated name and an unknown one.
//
// An entry is a record with a `name` (std::string) and the C++ `type` (std::type_index)
// it stands for. Registering a name again replaces the earlier entry in place (so a
// reference to it stays valid and sees the new one); the replaced entry's type then
// no longer finds it. A type registered under several names finds the latest.
#pragma once

#include <map>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/engine/reflect/field_error.h"

namespace engine {

template <class Entry>
class NamedIndex {
public:
    // kind names the entries in errors: "unknown <kind> <name>".
    explicit NamedIndex(std::string kind) : kind_(std::move(kind)) {}

    Entry& Add(Entry entry) {
        const std::string name = entry.name;
        auto it = byName_.find(name);
        if (it == byName_.end()) {
            it = byName_.emplace(name, std::move(entry)).first;
        } else {
            // The old type must not keep reaching an entry of another type: calls
            // through it would treat its objects as the new type.
            auto old = byType_.find(it->second.type);
            if (old != byType_.end() && old->second == name) byType_.erase(old);
            it->second = std::move(entry);
        }
        byType_[it->second.type] = name;
        return it->second;
    }

    // Null for a name or type nobody registered.
    const Entry* Find(const std::string& name) const {
        auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : &it->second;
    }
    const Entry* Find(std::type_index type) const {
        auto it = byType_.find(type);
        return it == byType_.end() ? nullptr : Find(it->second);
    }
    // The entry of name; throws FieldError "unknown <kind> <name>" when there is none.
    const Entry& Need(const std::string& name) const {
        const Entry* e = Find(name);
        if (!e) throw FieldError(Unknown(name));
        return *e;
    }
    std::string Unknown(const std::string& name) const { return "unknown " + kind_ + " " + name; }

    // Every registered name, in ascending order.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        out.reserve(byName_.size());
        for (const auto& [name, entry] : byName_) out.push_back(name);
        return out;
    }

private:
    std::string kind_;
    std::map<std::string, Entry> byName_;
    std::map<std::type_index, std::string> byType_;
};

}  // namespace engine
