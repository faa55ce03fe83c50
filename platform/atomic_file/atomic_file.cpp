// Temporary file, optional flush, rename, optional folder flush.
#include "platform/atomic_file/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace atomic_file {

namespace {

// Runs one step: the hook may fail it first; otherwise call() returns -1 with errno
// set on failure. Returns 0 or the errno value.
template <class F>
int Run(Step step, const StepHook& hook, F&& call) {
    // The hook is asked once per Run, before the retry loop. An injected error is returned as it
    // is, so even an injected EINTR counts as a failure and the call is not made.
    if (hook) {
        if (const int injected = hook(step)) return injected;
    }
    // A signal can interrupt a system call before it has done anything, so EINTR repeats call().
    // Whatever is passed in must therefore bear being run again.
    for (;;) {
        if (call() != -1) return 0;
        if (errno != EINTR) return errno;
    }
}

// The error is passed in rather than read from errno, because callers close and unlink before they
// get here, and those calls may change errno.
Result Failure(Step step, int error) {
    Result result{false, step, error, StepName(step)};
    result.reason.append(": ").append(std::strerror(error));
    return result;
}

// Flushes the file's data through a descriptor of its own.
int FlushFile(const std::string& path, const StepHook& hook) {
    // The descriptor lives outside the lambda so that an fsync repeated after EINTR reuses it
    // instead of opening, and leaking, a second one.
    int fd = -1;
    const int e = Run(Step::SyncTemp, hook, [&] {
        if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return -1;
        return ::fsync(fd);
    });
    if (fd >= 0) ::close(fd);
    return e;
}

// The rename lives in the folder's entries; flushing them makes it survive a power cut.
int FlushFolderOf(const std::string& path, const StepHook& hook) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare name such as "a.txt" has an empty parent path, which open() would reject; its folder
    // is the current one.
    if (folder.empty()) folder = std::filesystem::path(".");
    int fd = -1;
    const int e = Run(Step::SyncFolder, hook, [&] {
        if (fd < 0) fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return -1;
        return ::fsync(fd);
    });
    if (fd >= 0) ::close(fd);
    return e;
}

}  // namespace

const char* StepName(Step step) {
    switch (step) {
        case Step::OpenTemp: return "creating the temporary file";
        case Step::WriteTemp: return "writing the temporary file";
        case Step::SyncTemp: return "flushing the temporary file";
        case Step::CloseTemp: return "closing the temporary file";
        case Step::Rename: return "replacing the file";
        case Step::SyncFolder: return "flushing the folder";
    }
    return "writing";
}

std::string TempPathFor(const std::string& path, TempName naming) {
    if (naming == TempName::Fixed) return path + ".tmp";
    const std::filesystem::path p(path);
    // With process id 42, "a/b.json" gives "a/.b.json.tmp-42". The name varies by process only, so
    // two replacements of one path within a process share it.
    return (p.parent_path() / ("." + p.filename().string() + ".tmp-" + std::to_string(::getpid()))).string();
}

// Members are initialised in the order they are declared: temp_ reads destination_ once it is set
// and options before it is moved from. Reordering the declarations would break this.
PendingFile::PendingFile(std::string destination, Options options)
    : destination_(std::move(destination)),
      temp_(TempPathFor(destination_, options.temp)),
      options_(std::move(options)) {}

PendingFile::~PendingFile() {
    if (!committed_) Abandon();
}

void PendingFile::Abandon() { ::unlink(temp_.c_str()); }

Result PendingFile::Commit() {
    if (committed_) return {};
    return Finish(false);
}

Result PendingFile::Finish(bool tempFlushed) {
    if (options_.durable && !tempFlushed) {
        if (const int e = FlushFile(temp_, options_.hook)) {
            Abandon();
            return Failure(Step::SyncTemp, e);
        }
    }
    if (const int e = Run(Step::Rename, options_.hook, [&] { return ::rename(temp_.c_str(), destination_.c_str()); })) {
        Abandon();
        return Failure(Step::Rename, e);
    }
    // Set before the folder flush, because the temporary name is gone once the rename succeeds. If
    // that flush fails, the error is reported but the new content stays in place.
    committed_ = true;
    if (options_.durable) {
        if (const int e = FlushFolderOf(destination_, options_.hook)) return Failure(Step::SyncFolder, e);
    }
    return {};
}

std::string PendingFile::Explain(std::string message) const {
    // The search goes on after the inserted text, so a result is not replaced again: with
    // destination "a" and temporary name "a.tmp", "a.tmp.tmp" becomes "a.tmp" and stays so.
    for (size_t at = message.find(temp_); at != std::string::npos; at = message.find(temp_, at + destination_.size()))
        message.replace(at, temp_.size(), destination_);
    return message;
}

Result Replace(const std::string& path, std::string_view content, const Options& options) {
    PendingFile file(path, options);
    const StepHook& hook = options.hook;
    int fd = -1;
    auto abandon = [&](Step step, int error) {
        if (fd >= 0) ::close(fd);
        file.Abandon();
        return Failure(step, error);
    };

    if (const int e = Run(Step::OpenTemp, hook, [&] {
            // O_TRUNC empties a temporary file left under the same name by an earlier run. On
            // failure fd is -1, so abandon has nothing to close.
            fd = ::open(file.TempPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            return fd;
        }))
        return abandon(Step::OpenTemp, e);

    size_t written = 0;
    // write() may take only part of the data: if 4 of 10 bytes go out, the next round sends 6 from
    // offset 4. Empty content skips the loop and leaves an empty file. The hook runs for each
    // round.
    while (written < content.size()) {
        ssize_t n = 0;
        if (const int e = Run(Step::WriteTemp, hook, [&] {
                n = ::write(fd, content.data() + written, content.size() - written);
                return static_cast<int>(n < 0 ? -1 : 0);
            }))
            return abandon(Step::WriteTemp, e);
        if (n == 0) return abandon(Step::WriteTemp, EIO);  // no progress: give up rather than spin
        written += static_cast<size_t>(n);
    }

    if (options.durable) {
        if (const int e = Run(Step::SyncTemp, hook, [&] { return ::fsync(fd); })) return abandon(Step::SyncTemp, e);
    }

    // close() is not retried on EINTR: on Linux the descriptor is gone either way.
    if (hook) {
        if (const int e = hook(Step::CloseTemp)) return abandon(Step::CloseTemp, e);
    }
    const int closed = ::close(fd);
    // Cleared before the result is checked, so that abandon does not close the number again;
    // another thread may already have been given it.
    fd = -1;
    if (closed != 0) return abandon(Step::CloseTemp, errno);

    // The data was flushed above when durable, through the descriptor that wrote it, so Finish
    // need not open the file again.
    return file.Finish(true);
}

}  // namespace atomic_file
