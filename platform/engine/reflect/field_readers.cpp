// Reading plain values, enumerations, object paths and resources from JSON, strictly.
#include "platform/engine/reflect/field_readers.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/engine/core/resources.h"
#include "platform/engine/core/world.h"

namespace engine {

// Does the untyped half of reading designer values: the FieldReader templates pass in JSON, limits
// or a type index and cast what comes back. Each reader checks the JSON kind before taking the
// value, so a mismatch ends in a FieldError with a readable message, not in a JSON library
// exception. No state is kept here; enumeration names, objects and resources are looked up through
// the FieldContext.
const char* JsonKindName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "true or false";
        case Json::value_t::string: return "text";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "number";
        default: return "something else";
    }
}

// Does not return, so callers read the value right after their kind check. Text given for a float
// field ends as "expected number, got text".
void ThrowExpected(const char* expected, const Json& got) {
    throw FieldError(std::string("expected ") + expected + ", got " + JsonKindName(got));
}

double ReadNumber(const Json& v) {
    if (!v.is_number()) ThrowExpected("number", v);
    return v.get<double>();
}

long long ReadWholeNumber(const Json& v, long double lowest, long double highest) {
    if (!v.is_number()) ThrowExpected("whole number", v);
    long double value = 0;
    // Unsigned has to be tested first: is_number_integer is also true for unsigned values, and one
    // above the int64 maximum would turn negative on that path.
    if (v.is_number_unsigned()) value = static_cast<long double>(v.get<std::uint64_t>());
    else if (v.is_number_integer()) value = static_cast<long double>(v.get<std::int64_t>());
    else value = static_cast<long double>(v.get<double>());
    // Judges the value, not its spelling: 4.0 is accepted as 4, while 4.5 is refused.
    if (std::floor(value) != value) throw FieldError("expected a whole number, got " + v.dump());
    if (value < lowest || value > highest) throw FieldError("number " + v.dump() + " is out of range");
    return static_cast<long long>(value);
}

const std::vector<std::string>* FindEnumNames(const FieldContext& ctx, std::type_index type) {
    return ctx.world.Types().EnumNames(type);
}

long long ReadEnumValue(const Json& v, const FieldContext& ctx, std::type_index type, const std::string& typeName) {
    const std::vector<std::string>* names = FindEnumNames(ctx, type);
    if (v.is_string()) {
        const std::string name = v.get<std::string>();
        // A name's position is its value: with {"Local", "Network"}, "Network" gives 1. The match
        // is exact, including case, and text such as "1" is looked up as a name, not converted.
        if (names)
            for (size_t i = 0; i < names->size(); ++i)
                if ((*names)[i] == name) return static_cast<long long>(i);
        std::string known;
        if (names)
            for (const auto& n : *names) known += (known.empty() ? "" : ", ") + n;
        throw FieldError("unknown " + typeName + " value '" + name + "'" +
                         (known.empty() ? std::string(" (give its number)") : " (one of " + known + ")"));
    }
    if (!v.is_number()) ThrowExpected(names ? "a name or a number" : "number", v);
    // Two names allow 0 to 1, so 2 is out of range. Without names any 32-bit signed value passes,
    // as there is no list to check against.
    const long long highest = names && !names->empty() ? static_cast<long long>(names->size()) - 1 : INT32_MAX;
    return ReadWholeNumber(v, names ? 0.0L : static_cast<long double>(INT32_MIN), static_cast<long double>(highest));
}

void CheckKeys(const Json& v, std::initializer_list<const char*> known, const char* what) {
    if (!v.is_object()) throw FieldError(std::string(what) + " must be an object");
    for (auto it = v.begin(); it != v.end(); ++it) {
        bool found = false;
        for (const char* k : known) found = found || it.key() == k;
        if (!found) throw FieldError(std::string(what) + " has no key " + it.key());
    }
}

// Never returns null. A JSON null is refused too, so a reader that allows "none" must handle it
// before calling, as the Ref reader does.
GameObject* ReadObjectPath(const Json& v, const FieldContext& ctx) {
    if (!v.is_string()) throw FieldError("expected an object path");
    const std::string path = v.get<std::string>();
    GameObject* go = ctx.Resolve(path);
    if (!go) throw FieldError("no object at path '" + path + "'");
    return go;
}

std::string ComponentTypeName(const FieldContext& ctx, const std::type_info& type) {
    if (const TypeInfo* info = ctx.world.Types().Find(std::type_index(type))) return info->name;
    // A base class (a reference to any renderer) is registered under no name.
    return ShortTypeName(type);
}

std::shared_ptr<Object> ReadResource(const Json& v, const FieldContext& ctx) {
    if (!v.is_string()) throw FieldError("expected a resource name");
    const std::string name = v.get<std::string>();
    // Asking Has first keeps a misspelt name apart from a known resource that fails to load.
    if (!ctx.world.GetResources().Has(name)) throw FieldError("no resource named '" + name + "'");
    std::shared_ptr<Object> asset = ctx.world.GetResources().Load(name);
    // A registered factory may still come back empty (a file that failed to read).
    if (!asset) throw FieldError("resource '" + name + "' could not be loaded");
    // Not null from here on; the shared_ptr reader relies on this, as it dereferences the asset
    // before testing its own cast.
    return asset;
}

}  // namespace engine
