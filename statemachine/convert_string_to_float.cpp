// ConvertStringToFloat.
#include "platform/fsm/action_builder.h"
#include "statemachine/convert_string_to_float.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>


namespace ardeno::statemachine {

namespace {
std::optional<float> ParseDecimal(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // from_chars takes no plus sign; a second sign after it stays an error.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}
}  // namespace

void ConvertStringToFloat::Work() {
    const std::string text = stringVariable.Value();
    if (std::optional<float> value = ParseDecimal(text)) floatVariable.SetValue(*value);
    else ReportError("'" + text + "' is not a number");
}

void ConvertStringToFloat::Register(fsm::ActionRegistry& registry) {
    registry.Register<ConvertStringToFloat>("ConvertStringToFloat")
        .Param("stringVariable", &ConvertStringToFloat::stringVariable)
        .Param("floatVariable", &ConvertStringToFloat::floatVariable)
        .Param<bool>("everyFrame", &ConvertStringToFloat::everyFrame);
}

}  // namespace ardeno::statemachine
