// Reading the answer file.
#include "app/answer_file.h"

#include <fstream>
#include <sstream>

namespace ardeno::app {

// Locates one JSON settings file below the persistent data folder and reads it from disk afresh on
// each call.
std::string AnswerFilePath(const std::string& persistentDataPath) {
    return persistentDataPath + "/settings/instruments-setting.txt";
}

std::optional<nlohmann::json> ReadAnswers(const std::string& persistentDataPath) {
    std::ifstream in(AnswerFilePath(persistentDataPath));
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions off, malformed text comes back as a discarded value, which the next test
    // turns into nothing.
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

}  // namespace ardeno::app
