// Decoding any frame of an open sequence, in any order: a predicted frame of a stream
// sequence needs the frames before it back to a key frame, which this reads itself.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/format/frame_decoder.h"
#include "codec/format/model.h"
#include "codec/format/sequence_file.h"
#include "codec/format/job_thread.h"

namespace zyd {

// One per decoding thread, over a file that outlives it. For the lossless and quantised
// profiles it is the frame decoder. For the stream profile it keeps the last frame
// decoded: in play order a predicted frame follows its reference at the cost of one frame;
// after a seek or a skipped frame it first decodes the frames from the key frame before
// (at most the header's key-frame interval) into a model of its own. Played backwards (a
// frame asked right after one of the few after it), every frame would rebuild that chain:
// then the chain's last frames are delivered and kept, within kBackwardBudgetBytes, and
// the frames before come from them, so that a run costs about one chain, not one a frame.
// Its buffers grow with the frames really decoded, as the frame decoder's do.
class SequenceDecoder {
public:
    // The most the frames kept for backward play may take (the scan's 1024^2 ETC1 frames
    // take 2 MB each: a run of 30 fits).
    static constexpr size_t kBackwardBudgetBytes = size_t(64) << 20;

    explicit SequenceDecoder(SequenceFile& file);

    // Decodes frame `frame`, whose record (read and checked by SequenceFile::ReadRecord)
    // is `record`, into `out`. False with `error`:
    // - the record is damaged, or a frame it builds on is (then the frames after that
    //   one, up to the next key frame, fail at once with Inherited() true: a player
    //   reports the damage once and skips to the next key frame);
    // - a frame it builds on could not be read (ReadFault() Unreadable: worth trying again).
    bool Decode(uint32_t frame, std::span<const uint8_t> record, Model* out, JobThread* helper,
                std::string* error);

    // Stream profile: keeps a copy of `model`, frame `frame` as Decode gave it, for a Decode
    // of that frame soon after (a player playing back and forth asks for the frames before
    // the turn again on the way back), within kBackwardBudgetBytes; nothing when there is
    // no room. Throws std::bad_alloc only when the copy cannot grow.
    void Keep(uint32_t frame, const Model& model);

    // Stream profile: decodes frame `frame` only to hold it as the next frame's reference
    // (a frame too late to show that the frames after it build on; its texture picture is
    // decoded but not delivered), when that costs one decode: it follows the reference
    // held, or needs no frame before. False when it was
    // not worth it or failed (the next frame then rebuilds its chain as after a seek).
    bool Advance(uint32_t frame, std::span<const uint8_t> record, std::string* error);

    // The last failure came from a damaged frame that an earlier failure already named.
    bool Inherited() const { return inherited; }
    // The frame whose record is damaged, for the last failure: the frame asked for, or one
    // it builds on; and what is wrong with that record.
    int64_t DamagedFrame() const { return damagedFrame; }
    const std::string& DamagedWhy() const { return damagedWhy; }
    SequenceFile::Fault ReadFault() const { return readFault; }
    // Frames decoded only to rebuild references, since this decoder was made (for tests
    // and benchmarks: a seek costs this many more decodes).
    uint64_t ChainDecodes() const { return chainDecodes; }
    // Texture video pictures delivered (the frames asked for; not the frames on the way).
    uint64_t TexturesDelivered() const { return decoder.TexturesDelivered(); }

private:
    SequenceFile& file;
    FrameDecoder decoder;
    std::vector<uint8_t> chainRecord;
    Model chainModel;
    int64_t damagedFrame = -1;  // a frame whose damage stops the frames after it
    std::string damagedWhy;
    bool inherited = false;
    SequenceFile::Fault readFault = SequenceFile::Fault::None;
    uint64_t chainDecodes = 0;
    bool referenceOnly = false;  // inside Advance: the frame is held, not shown
    // How many frames of these sizes the budget holds.
    static size_t Room(uint32_t vertices, uint32_t triangles, size_t textureBytes);
    // A slot of `kept` for frame `frame` (marked free): the one that held it, a free one, a
    // new one while there are fewer than `room`, or the one holding the frame farthest from
    // `near` when that is farther than `frame`; kNoSlot when none.
    size_t KeepSlot(uint32_t frame, uint32_t near, size_t room);
    static constexpr size_t kNoSlot = ~size_t(0);
    int64_t lastAsked = -1;      // the frame of the last Decode
    // Frames of a chain decoded in full for backward play; keptFrame -1 where the model is
    // not (or no longer) a frame's. Each is handed out once, swapped into the caller's model.
    std::vector<Model> kept;
    std::vector<int64_t> keptFrame;
};

}  // namespace zyd
