// Reading the answer file.
#include "app/answer_file.h"

#include "game/ardeno_save_data_manager.h"

namespace ardeno::app {

// Locates one JSON settings file below the persistent data folder and reads it from disk afresh on
// each call.
std::string AnswerFilePath(const std::string& persistentDataPath) {
    return persistentDataPath + "/settings/instruments-setting.txt";
}

std::optional<nlohmann::json> ReadAnswers(const std::string& persistentDataPath) {
    // The store has already said what was wrong with the file; here it is only absent.
    std::string text, reason;
    if (!game::ReadAnswerFileText(AnswerFilePath(persistentDataPath), text, reason)) return std::nullopt;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

}  // namespace ardeno::app
