// The answer file as the runner reads it for summaries and expectations: the
// persistent data path + "/settings/instruments-setting.txt", one JSON object of
// area answer to instrument number.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace ardeno::app {

std::string AnswerFilePath(const std::string& persistentDataPath);
// The file's object; nothing when it is missing or no JSON object.
std::optional<nlohmann::json> ReadAnswers(const std::string& persistentDataPath);

}  // namespace ardeno::app
