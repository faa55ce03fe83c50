// Finding and making the run's folders.
#include "app/run_folders.h"

#include <cstdlib>
#include <system_error>

#include "app/run_options.h"

namespace ardeno::app {

namespace fs = std::filesystem;

fs::path DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "ardeno";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "ardeno";
    return fs::path("ardeno-data");
}

fs::path CacheFolderFor(const fs::path& data) {
    const fs::path normal = fs::absolute(data).lexically_normal();
    const fs::path base = normal.has_filename() ? normal : normal.parent_path();
    return base.parent_path() / (base.filename().string() + "-zyd-cache");
}

std::optional<RunFolders> MakeRunFolders(const RunOptions& o, std::string* error) {
    RunFolders f;
    std::error_code ec;
    f.out = fs::absolute(o.out).lexically_normal();
    f.screenshots = f.out / "screenshots";
    fs::create_directories(f.screenshots, ec);
    if (ec) {
        *error = "cannot make the output folder " + f.out.string() + ": " + ec.message();
        return std::nullopt;
    }
    // An earlier run's summary goes: this run writes its own when it ends, and one that
    // is killed before must not leave the last run's beside its own log.
    fs::remove(f.out / "summary.json", ec);
    f.data = o.data.empty() ? DefaultDataFolder() : o.data;
    fs::create_directories(f.data, ec);
    if (ec) {
        *error = "cannot make the data folder " + f.data.string() + ": " + ec.message();
        return std::nullopt;
    }
    f.cache = CacheFolderFor(f.data);
    fs::create_directories(f.cache, ec);
    return f;
}

}  // namespace ardeno::app
