// The lake part of the orchestra's visit as the app's tests run it: the shipped scene
// with its built assets through tests/app/data/lake_visit.json, headless at a small
// screen, into dir/out with its persistent data in dir/data. The including test target
// defines SOURCE_ROOT, ORCHESTRA_ASSETS and CODEC_DIR.
#pragma once

#include <filesystem>

#include "app/runner.h"

namespace ardeno::app::testing {

inline RunOptions LakeVisitOptions(const std::filesystem::path& dir, int width, int height) {
    RunOptions o;
    o.scene = std::filesystem::path(SOURCE_ROOT) / "scenes/orchestra/main.json";
    o.assets = ORCHESTRA_ASSETS;
    o.visit = std::filesystem::path(SOURCE_ROOT) / "tests/app/data/lake_visit.json";
    o.out = dir / "out";
    o.data = dir / "data";
    o.screenWidth = width;
    o.screenHeight = height;
    o.progress = false;
    o.codecFolder = CODEC_DIR;
    return o;
}

}  // namespace ardeno::app::testing
