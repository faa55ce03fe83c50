// Replacing a file so that a failure or a crash at any moment leaves either its old or
// its new content, never an empty or half-written file: the new content goes to a
// temporary file in the same folder, which is renamed over the file at the end.
// A leaf: it knows nothing else of ours, so the engine, the app, the codec's tools and
// the asset generators all write their files through it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace atomic_file {

// The points of one replacement, in order. A crash before Rename leaves the old file
// and perhaps the temporary file beside it; from Rename on, the new file.
enum class Step { OpenTemp, WriteTemp, SyncTemp, CloseTemp, Rename, SyncFolder };
// What the step does, for messages ("writing the temporary file").
const char* StepName(Step step);

// Called before each step. Returning a nonzero errno value makes that step fail with
// it, as the system call would; tests inject faults (or stop the process) here.
using StepHook = std::function<int(Step)>;

enum class TempName {
    // "<file>.tmp": one writer of a file at a time. A temporary file that a crash left
    // is written over by the next replacement, and its reader can find it (TempPathFor)
    // to remove it.
    Fixed,
    // ".<file name>.tmp-<process id>", hidden in the same folder: processes that
    // replace the same file at once never share a temporary file; the last rename wins.
    PerProcess,
};

struct Options {
    Options() = default;
    Options(TempName temp, bool durable = false, StepHook hook = {})
        : temp(temp), durable(durable), hook(std::move(hook)) {}

    TempName temp = TempName::PerProcess;
    // Flushes the temporary file to disk before the rename and the folder after it, so
    // that the new content survives a power cut. Costs a disk flush or two a file: for
    // what a user would lose (the answers), not for outputs a run can make again.
    bool durable = false;
    StepHook hook;  // empty: no faults
};

struct Result {
    bool ok = true;
    Step step = Step::OpenTemp;  // on failure: the step that failed
    int error = 0;               // on failure: its errno value
    std::string reason;          // on failure: "<step name>: <the system's message>"
    explicit operator bool() const { return ok; }
};

// The temporary file a replacement of `path` writes first (always in path's folder, so
// that the rename never crosses file systems).
std::string TempPathFor(const std::string& path, TempName naming);

// Writes `content` to the temporary file and renames it over `path` (see Options for
// the flushes). On a failure before the rename the temporary file is removed and `path`
// is untouched; a failure of the final folder flush leaves the new content in place but
// not known to be durable, and is reported as a failure.
Result Replace(const std::string& path, std::string_view content, const Options& options = {});

// A replacement for a writer that needs a file name of its own (an image or video
// library, the sequence writer): it writes TempPath(), then Commit() puts the file in
// place. Not copyable; one thread.
class PendingFile {
public:
    explicit PendingFile(std::string destination, Options options = {});
    ~PendingFile();  // removes the temporary file unless committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Where to write now.
    const std::string& TempPath() const { return temp_; }
    const std::string& Destination() const { return destination_; }

    // Renames the written temporary file over the destination (flushed before and after
    // when durable). A failure before the rename removes the temporary file and leaves
    // the destination untouched. A second Commit after a successful one does nothing.
    Result Commit();
    // Removes the temporary file now, for a writer that failed.
    void Abandon();
    bool Committed() const { return committed_; }

    // `message` with the temporary name replaced by the destination's, for a user who
    // asked for the destination.
    std::string Explain(std::string message) const;

private:
    friend Result Replace(const std::string&, std::string_view, const Options&);
    // The rename and what follows it; the temporary file is flushed first when durable
    // and not yet flushed by the caller.
    Result Finish(bool tempFlushed);

    std::string destination_, temp_;
    Options options_;
    bool committed_ = false;
};

}  // namespace atomic_file
