// The answer store: the three answers of the game, kept across restarts in the
// answer file <persistent data path>/settings/instruments-setting.txt.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "game/ardeno_setting_data.h"
#include "platform/atomic_file/atomic_file.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/instance_slot.h"

namespace ardeno::game {

// At creation the store publishes itself in Instance (the last one created wins)
// and reads the file once; later changes on disk are not seen. Each setter stores
// the number unchanged (no range check: consumers check their indexes) and
// rewrites the whole file before it returns, atomically and flushed to disk (see
// platform/atomic_file/atomic_file.h).
//
// Start-up, and what each fault does (every fault is one error line naming the
// file and the reason):
// - a temporary file left by an interrupted write is removed first;
// - no settings folder: it is made, and the defaults (1, 4, 7) are written;
// - a folder without the file: the defaults are written;
// - a readable file of valid JSON: its answers are used and it is not rewritten;
//   a member that is missing or not a 32-bit integer keeps its default;
// - a file that cannot be read or is not a JSON object, or a FIFO, a device or a
//   folder in its place (refused without blocking): it is first kept beside
//   itself as instruments-setting.txt.bad, then the defaults are used and written
//   (if it cannot be kept, it is left alone and the defaults stay in memory);
// - a write that fails (read-only folder, full disk): the answers stay in memory
//   and the file keeps its earlier content.
// The answer file's whole text, or false with the reason. Only a regular file (or a
// link to one) is read; a FIFO, a device or a folder in its place is refused at once,
// without waiting on it or reading from it. The store and the runner's report read
// through it.
bool ReadAnswerFileText(const std::string& path, std::string& text, std::string& reason);

class ArdenoSaveDataManager : public engine::Component {
public:
    static inline engine::InstanceSlot<ArdenoSaveDataManager> Instance;

    static constexpr const char* kFolderName = "/settings/";
    static constexpr const char* kFileName = "instruments-setting.txt";

    // The store has no designer values; a copy reads the file again at its creation.
    static constexpr auto SavedFields() { return std::tuple{}; }
    ArdenoSaveDataManager() = default;
    ArdenoSaveDataManager(const ArdenoSaveDataManager& other) : Component(other), writeStepHook(other.writeStepHook) {}

    std::int32_t GetLakeAnswer() const { return static_cast<std::int32_t>(_data.lakeAnswer); }
    std::int32_t GetForestAnswer() const { return static_cast<std::int32_t>(_data.forestAnswer); }
    std::int32_t GetDesertAnswer() const { return static_cast<std::int32_t>(_data.desertAnswer); }
    // The three answers with their area's name, lake first, for the components that
    // act on each in turn.
    struct AreaAnswer {
        const char* area;
        std::int32_t answer;
    };
    std::array<AreaAnswer, 3> AreaAnswers() const {
        return {{{"lake", GetLakeAnswer()}, {"forest", GetForestAnswer()}, {"desert", GetDesertAnswer()}}};
    }
    void SetLakeAnswer(std::int32_t instrumentIndex);
    void SetForestAnswer(std::int32_t instrumentIndex);
    void SetDesertAnswer(std::int32_t instrumentIndex);

    const ArdenoSettingData& Data() const { return _data; }
    // The answer file's full path, once created.
    std::string FilePath() const { return saveDataFolder + saveDataName; }

    // Called before each step of every write of the file; tests inject faults here.
    atomic_file::StepHook writeStepHook;

    void Awake() override;

private:
    void LoadData();
    void CreateNewSaveData();
    void SaveCurrentData();
    // Moves an unusable file aside as <file>.bad; false (logged) when it cannot.
    bool KeepBrokenFile(const std::string& path);

    std::string saveDataFolder;
    std::string saveDataName;
    ArdenoSettingData _data;
};

}  // namespace ardeno::game
