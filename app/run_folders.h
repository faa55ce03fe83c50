// The folders a run writes to: its output folder (log, summary, screenshots, frames),
// the persistent data folder and the codec's cache beside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ardeno::app {

struct RunOptions;

// $XDG_DATA_HOME/ardeno, else $HOME/.local/share/ardeno.
std::filesystem::path DefaultDataFolder();
// Where the codec keeps downloaded sequences: beside the data folder ("<data>-zyd-cache").
std::filesystem::path CacheFolderFor(const std::filesystem::path& data);

struct RunFolders {
    // Absolute: the engine writes screenshots relative to its working folder, which
    // is this folder itself.
    std::filesystem::path out;
    std::filesystem::path screenshots;  // out/screenshots
    std::filesystem::path data;         // as given, else DefaultDataFolder()
    std::filesystem::path cache;        // CacheFolderFor(data)
};

// Makes the folders (the cache's is best effort: the codec goes without one). None,
// with one line on why in *error, when the output or the data folder cannot be made.
std::optional<RunFolders> MakeRunFolders(const RunOptions& options, std::string* error);

}  // namespace ardeno::app
