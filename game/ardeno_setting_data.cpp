// The answer file's JSON form.
#include "game/ardeno_setting_data.h"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace ardeno::game {

namespace {

using Json = nlohmann::json;

bool ReadInt32(const Json& v, std::int32_t& out) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
        out = static_cast<std::int32_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
            return false;
        out = static_cast<std::int32_t>(i);
        return true;
    }
    return false;
}

void ReadMember(const Json& object, const char* name, ArdenoInstruments& member,
                std::vector<std::string>* problems) {
    const auto it = object.find(name);
    std::int32_t value = 0;
    if (it != object.end() && ReadInt32(*it, value)) {
        member = static_cast<ArdenoInstruments>(value);
        return;
    }
    if (problems) {
        const std::string fallback = std::to_string(static_cast<std::int32_t>(member));
        problems->push_back(it == object.end()
                                ? std::string("member ") + name + " is missing; using " + fallback
                                : std::string("member ") + name + " is not a 32-bit integer (" + it->dump() +
                                      "); using " + fallback);
    }
}

}  // namespace

std::string ArdenoSettingData::ToJson() const {
    nlohmann::ordered_json j;
    j["lakeAnswer"] = static_cast<std::int32_t>(lakeAnswer);
    j["forestAnswer"] = static_cast<std::int32_t>(forestAnswer);
    j["desertAnswer"] = static_cast<std::int32_t>(desertAnswer);
    return j.dump();
}

bool ArdenoSettingData::FromJson(std::string_view text, ArdenoSettingData& out, std::string* problem,
                                 std::vector<std::string>* memberProblems) {
    out = ArdenoSettingData{};
    Json j;
    try {
        j = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        if (problem) *problem = std::string("not valid JSON: ") + e.what();
        return false;
    }
    if (!j.is_object()) {
        if (problem) *problem = std::string("not a JSON object but ") + j.type_name();
        return false;
    }
    ReadMember(j, "lakeAnswer", out.lakeAnswer, memberProblems);
    ReadMember(j, "forestAnswer", out.forestAnswer, memberProblems);
    ReadMember(j, "desertAnswer", out.desertAnswer, memberProblems);
    return true;
}

}  // namespace ardeno::game
