// Write-to-temporary, flush, rename, flush-folder.
#include "game/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace ardeno::game {

namespace {

// Runs one step: the hook may fail it first; otherwise call() returns -1 with
// errno set on failure. Returns 0 or the errno value.
template <class F>
int Step(WriteStep step, const WriteStepHook& hook, F&& call) {
    if (hook) {
        if (const int injected = hook(step)) return injected;
    }
    for (;;) {
        if (call() != -1) return 0;
        if (errno != EINTR) return errno;
    }
}

WriteResult Failure(WriteStep step, int error) {
    WriteResult result{false, WriteStepName(step)};
    result.reason.append(": ").append(std::strerror(error));
    return result;
}

}  // namespace

const char* WriteStepName(WriteStep step) {
    switch (step) {
        case WriteStep::OpenTemp: return "creating the temporary file";
        case WriteStep::WriteTemp: return "writing the temporary file";
        case WriteStep::SyncTemp: return "flushing the temporary file";
        case WriteStep::CloseTemp: return "closing the temporary file";
        case WriteStep::Rename: return "replacing the file";
        case WriteStep::SyncFolder: return "flushing the folder";
    }
    return "writing";
}

std::string TempPathFor(const std::string& path) { return path + ".tmp"; }

WriteResult ReplaceFileAtomically(const std::string& path, std::string_view content, const WriteStepHook& hook) {
    const std::string temp = TempPathFor(path);
    int fd = -1;
    auto abandon = [&](WriteStep step, int error) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return Failure(step, error);
    };

    if (int e = Step(WriteStep::OpenTemp, hook, [&] {
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            return fd;
        }))
        return abandon(WriteStep::OpenTemp, e);

    size_t written = 0;
    while (written < content.size()) {
        ssize_t n = 0;
        if (int e = Step(WriteStep::WriteTemp, hook, [&] {
                n = ::write(fd, content.data() + written, content.size() - written);
                return static_cast<int>(n < 0 ? -1 : 0);
            }))
            return abandon(WriteStep::WriteTemp, e);
        if (n == 0) return abandon(WriteStep::WriteTemp, EIO);  // no progress: give up rather than spin
        written += static_cast<size_t>(n);
    }

    if (int e = Step(WriteStep::SyncTemp, hook, [&] { return ::fsync(fd); })) return abandon(WriteStep::SyncTemp, e);

    // close() is not retried on EINTR: on Linux the descriptor is gone either way.
    if (hook) {
        if (int e = hook(WriteStep::CloseTemp)) return abandon(WriteStep::CloseTemp, e);
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon(WriteStep::CloseTemp, errno);

    if (int e = Step(WriteStep::Rename, hook, [&] { return ::rename(temp.c_str(), path.c_str()); }))
        return abandon(WriteStep::Rename, e);

    // The rename lives in the folder's entries; flush them so it survives a power cut.
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = std::filesystem::path(".");
    int dirFd = -1;
    if (int e = Step(WriteStep::SyncFolder, hook, [&] {
            if (dirFd < 0) dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dirFd < 0) return -1;
            return ::fsync(dirFd);
        })) {
        if (dirFd >= 0) ::close(dirFd);
        return Failure(WriteStep::SyncFolder, e);
    }
    ::close(dirFd);
    return {};
}

}  // namespace ardeno::game
