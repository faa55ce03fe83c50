// Fuzz target: the scene loader on any bytes, with every type of the app registered.
// It must never crash and its memory stays bounded (the file size and nesting caps,
// the problem list cap); it builds into its own world, checkOnly, so no hook runs.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "app/register_all.h"
#include "platform/engine/scene/scene_loader.h"
#include "platform/engine/core/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::World world;
    world.GetLog().ClearSinks();
    ardeno::app::RegisterAll(world);
    engine::SceneOptions options;
    options.checkOnly = true;
    // Includes and assets resolve inside an empty folder: nothing outside is read.
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / "scene_loader_fuzz";
        std::filesystem::create_directories(p);
        return p;
    }();
    options.assetsFolder = folder;
    engine::SceneLoader(world).LoadText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json",
                                        folder, options);
    return 0;
}
