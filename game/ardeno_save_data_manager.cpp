// Reading and writing the answer file.
#include "game/ardeno_save_data_manager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/engine/core/log.h"
#include "platform/engine/core/world.h"

namespace ardeno::game {

namespace fs = std::filesystem;

namespace {

// One writer of the answer file at a time, so its temporary file has a fixed name: a
// crash's leftover is found and removed at the next start.
constexpr atomic_file::TempName kAnswerTemp = atomic_file::TempName::Fixed;

// The whole file, or false with the system's reason.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    text.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            reason = std::strerror(errno);
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

}  // namespace

void ArdenoSaveDataManager::Awake() {
    saveDataFolder = GetWorld()->GetSettings().persistentDataPath + kFolderName;
    saveDataName = kFileName;
    Instance.Claim(this);
    LoadData();
}

void ArdenoSaveDataManager::SetLakeAnswer(std::int32_t instrumentIndex) {
    _data.lakeAnswer = static_cast<ArdenoInstruments>(instrumentIndex);
    SaveCurrentData();
}

void ArdenoSaveDataManager::SetForestAnswer(std::int32_t instrumentIndex) {
    _data.forestAnswer = static_cast<ArdenoInstruments>(instrumentIndex);
    SaveCurrentData();
}

void ArdenoSaveDataManager::SetDesertAnswer(std::int32_t instrumentIndex) {
    _data.desertAnswer = static_cast<ArdenoInstruments>(instrumentIndex);
    SaveCurrentData();
}

void ArdenoSaveDataManager::LoadData() {
    const std::string path = FilePath();
    // The folder without its closing separator, for the file system calls.
    const fs::path folder = fs::path(saveDataFolder).parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            _data = ArdenoSettingData{};
            engine::LogError("Answer folder " + saveDataFolder + " could not be created (" + ec.message() +
                             "); the default answers are kept in memory only");
            return;
        }
        CreateNewSaveData();
        return;
    }

    // A write interrupted by a crash leaves its temporary file; the answer file
    // itself then still holds the old or the new answers.
    if (fs::remove(atomic_file::TempPathFor(path, kAnswerTemp), ec))
        engine::LogInfo("Answer file " + path + ": removed the temporary file of an unfinished write");

    const bool exists = fs::exists(fs::symlink_status(path, ec));
    if (!exists) {
        CreateNewSaveData();
        return;
    }

    std::string text, reason;
    bool usable = ReadWholeFile(path, text, reason);
    if (!usable) {
        reason = "cannot be read: " + reason;
    } else {
        std::vector<std::string> memberProblems;
        ArdenoSettingData read;
        if (ArdenoSettingData::FromJson(text, read, &reason, &memberProblems)) {
            _data = read;
            for (const std::string& p : memberProblems) engine::LogError("Answer file " + path + ": " + p);
            return;
        }
        reason = "is " + reason;
    }

    _data = ArdenoSettingData{};
    if (!KeepBrokenFile(path)) {
        engine::LogError("Answer file " + path + " " + reason + "; it could not be kept aside, so it is left as it" +
                         " is and the default answers are kept in memory only");
        return;
    }
    engine::LogError("Answer file " + path + " " + reason + "; it was kept as " + path +
                     ".bad and the default answers are used");
    SaveCurrentData();
}

bool ArdenoSaveDataManager::KeepBrokenFile(const std::string& path) {
    std::error_code ec;
    fs::rename(path, path + ".bad", ec);
    return !ec;
}

void ArdenoSaveDataManager::CreateNewSaveData() {
    _data = ArdenoSettingData{};
    SaveCurrentData();
}

void ArdenoSaveDataManager::SaveCurrentData() {
    const std::string path = FilePath();
    const atomic_file::Result result =
        atomic_file::Replace(path, _data.ToJson(), {kAnswerTemp, /*durable=*/true, writeStepHook});
    if (!result.ok)
        engine::LogError("Answer file " + path + " could not be written (" + result.reason +
                         "); the answers are kept in memory only");
}

}  // namespace ardeno::game
