// The pictures of a video file (any container and codec FFmpeg reads), one per moment of
// a sequence: a texture recorded as video beside a mesh sequence or an animation.
#pragma once

#include <memory>
#include <string>

#include "codec/tools/image_files.h"

namespace zyd {

class VideoPictures {
public:
    VideoPictures();
    ~VideoPictures();
    VideoPictures(const VideoPictures&) = delete;
    VideoPictures& operator=(const VideoPictures&) = delete;

    // Opens `path` and its best video stream. False with `error`: missing file, not a
    // video FFmpeg reads, no video stream, no decoder for it.
    bool Open(const std::string& path, std::string* error);
    // The picture on show at `seconds` from the video's start (the last one whose time is
    // not after it; the first before the first, the last after the end), as RGBA8. Times
    // must not go back from one call to the next (the video is read once, forward). False
    // with `error` when the video cannot be decoded.
    bool PictureAt(double seconds, Image* out, std::string* error);

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace zyd
