// Reading and writing the answer file.
#include "game/ardeno_save_data_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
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

}  // namespace

namespace {

// What stands at a path instead of a file, for the refusal's message.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

bool ReadAnswerFileText(const std::string& path, std::string& text, std::string& reason) {
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer; the type is then
    // checked on the open file itself, so nothing is read from a FIFO or a device
    // (an endless /dev/zero, a terminal) and a folder is refused by name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = std::string("it is ") + KindOf(st.st_mode) + ", not a file";
        ::close(fd);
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
    bool usable = ReadAnswerFileText(path, text, reason);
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
