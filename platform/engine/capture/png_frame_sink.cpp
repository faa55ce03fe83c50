// Numbered PNG files of the frames.
#include "platform/engine/capture/png_frame_sink.h"

#include <cstdio>
#include <filesystem>

#include "platform/engine/core/log.h"

namespace engine {

// Writes every Nth frame as a numbered PNG, making the folder before each write and logging a
// failure without stopping. Raising every to at least 1 keeps the remainder in OnFrame from
// dividing by zero.
PngFrameSink::PngFrameSink(std::string folder, int every, std::string prefix)
    : folder_(std::move(folder)), every_(every < 1 ? 1 : every), prefix_(std::move(prefix)) {}

std::string PngFrameSink::PathOf(std::int64_t frameCount) const {
    char number[32];
    // Pads to six digits so names sort in frame order: 7 gives 000007. Longer numbers keep all
    // their digits.
    std::snprintf(number, sizeof number, "%06lld", static_cast<long long>(frameCount));
    return (std::filesystem::path(folder_) / (prefix_ + number + ".png")).string();
}

void PngFrameSink::OnFrame(const RgbaImage& image, std::int64_t frameCount, double) {
    if (frameCount % every_ != 0) return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    std::string error;
    if (ec) error = "cannot make the folder: " + ec.message();
    else if (WritePng(PathOf(frameCount), image, &error)) {
        ++written_;
        return;
    }
    LogError("Frame " + std::to_string(frameCount) + " not written to '" + folder_ + "': " + error);
}

}  // namespace engine
