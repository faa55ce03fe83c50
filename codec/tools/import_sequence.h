// `zyd import`: a producer's model files into a sequence. One file is an animation (or a
// still) evaluated at every frame time; several files are a mesh sequence, one frame
// each. The texture comes from the models' materials (one atlas of their pictures) or
// from one picture, a numbered picture sequence or a video for the whole model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/format/encode_options.h"
#include "codec/format/zyd_format.h"

namespace zyd {

struct ImportRequest {
    std::vector<std::string> inputs;  // model files
    std::string out;
    float fps = 30;
    // Seconds on the animation's time line (a mesh sequence: file i is at i / fps); by
    // default the whole animation or sequence.
    double start = 0, end = 0;
    bool startGiven = false, endGiven = false;
    std::string animation;  // a name or an index; empty: the file's first
    bool animationGiven = false;
    // The animations of another file of the model's skeleton instead of its own.
    std::string animationFrom;
    float scale = 1;
    std::string up;  // the file's up axis (scene_import.h's Placement); empty: the file's own
    bool keepHandedness = false;
    uint32_t atlasSize = 1024;
    // One picture (.png, .jpg), a numbered sequence (a name with %d or %0Nd: picture n on
    // show from n / fps) or a video (anything else FFmpeg reads) instead of the materials'.
    std::string textureFrom;
    Encoding encoding = Encoding::Etc1;
    EncodeOptions options;
    bool maxErrorGiven = false;  // else the stream bound is a share of the box
    uint32_t threads = 0;        // 0: every core
};

struct ImportReport {
    uint32_t frames = 0, vertices = 0, triangles = 0;  // the largest frame's counts
    uint64_t bytes = 0;
    std::string animation;  // the one baked, when there was one
};

// Writes the sequence, whole or not at all (atomic_file::PendingFile). False with `error` saying what
// is wrong, naming the input: a missing or unreadable file, a format assimp does not
// read, no meshes, no animation (or not the one named) when one is asked for, a time
// range outside it, a picture or video that cannot be read, an atlas size the encoding
// does not take. A progress bar with the time left on a terminal.
bool ImportSequence(const ImportRequest& request, ImportReport* report, std::string* error);

}  // namespace zyd
