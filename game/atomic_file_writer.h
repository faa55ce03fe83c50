// Replacing a small file so that a crash at any moment leaves either its old or
// its new content, never an empty or half-written file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ardeno::game {

// The points of one replacement, in order. A crash before Rename leaves the old
// file and a temporary file beside it; from Rename on, the new file.
enum class WriteStep { OpenTemp, WriteTemp, SyncTemp, CloseTemp, Rename, SyncFolder };
const char* WriteStepName(WriteStep step);

// Called before each step. Returning a nonzero errno value makes that step fail
// with it, as the system call would; tests inject faults (or stop the process)
// here. Empty: no faults.
using WriteStepHook = std::function<int(WriteStep)>;

struct WriteResult {
    bool ok = true;
    std::string reason;  // on failure: the step and the system's message
};

// The temporary file a replacement of path writes first: path + ".tmp", in the
// same folder, so the rename never crosses file systems.
std::string TempPathFor(const std::string& path);

// Writes content to the temporary file, flushes it to disk, renames it over path
// and flushes the folder. On a failure before the rename the temporary file is
// removed and path is untouched; a failure of the final folder flush leaves the
// new content in place but not known to be durable, and is reported as a failure.
// Main thread only: one temporary name per file, so two writers of the same file
// at once are not supported.
WriteResult ReplaceFileAtomically(const std::string& path, std::string_view content,
                                  const WriteStepHook& hook = {});

}  // namespace ardeno::game
