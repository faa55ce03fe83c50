// One open sequence being played: the reader thread filling a bounded chunk
// buffer, the decode thread filling a bounded buffer of preallocated model slots,
// and the play clock that decides which model is due.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "codec/format/frame_decoder.h"
#include "codec/format/sequence_decoder.h"
#include "codec/format/model.h"
#include "codec/playback/play_schedule.h"
#include "codec/format/sequence_file.h"
#include "codec/format/job_thread.h"

namespace zyd {

// All methods are meant for one caller thread (the player's); the codec's own
// threads meet them under one mutex. Buffers are sized by what the file really holds,
// not by what its header claims: the chunk count from the largest record of the index,
// each chunk and model slot grown when a larger frame arrives (and then kept), so after
// the largest frame nothing more is allocated.
//
// The reader stays within the buffers' reach of the play clock (chunk cap plus model
// cap steps ahead of it). A record that cannot be read (a download failed, the file
// shrank) is tried again, after a back-off that grows from 10 ms to half a second, for
// as long as the clock still wants it; such an outage is logged once, with the address,
// when it starts and when it ends, and is visible meanwhile through ChunkBufferSize().
// A damaged record is logged once and skipped.
class PlaybackSequence {
public:
    // Caps are counts: models decoded ahead, and chunks (one chunk = one frame
    // record) read ahead. Besides the caps, the chunk buffer stays within
    // kChunkBudgetBytes and the model buffer within kModelBudgetBytes (at least
    // one entry each).
    static constexpr int kDefaultMeshCap = 10;
    static constexpr int kDefaultChunkCap = 180;
    static constexpr size_t kChunkBudgetBytes = size_t(32) << 20;
    static constexpr size_t kModelBudgetBytes = size_t(512) << 20;
    // The most the open spends over a network reading the first frame's record (a key
    // frame of half a megabyte takes 0.2 s at 20 Mbit/s).
    static constexpr double kFirstModelSeconds = 1.0;

    // Opens `path` with the active range [rangeBegin, rangeEnd] (rangeEnd -1: to
    // the last frame; both are clamped into the sequence) and decodes its first frame
    // (see PrepareFirstModel). Null with `error` on failure.
    static std::unique_ptr<PlaybackSequence> Open(const std::string& path, int rangeBegin, int rangeEnd,
                                                  int outRangeMode, std::string* error);
    ~PlaybackSequence();  // stops and joins the threads, frees everything

    const SequenceHeader& Header() const { return file->Header(); }

    void Play(bool on);
    // Pauses and rewinds to the first active frame; nothing is due until the next
    // Play or GotoFrame.
    void Stop();
    // Moves to `frame` (clamped into the active range), keeping play or pause. For a
    // local file the frame is decoded before this returns, unless it is a stream
    // sequence's frame off the key-frame interval (its decode needs the frames back to the
    // key frame): that one, like any frame of a network source, comes from the decode
    // thread, and a paused sequence delivers it at the first poll after it is ready.
    void GotoFrame(int frame);
    void SetSpeed(float ratio);
    // Copies the newest due model that is newer than the last one handed out into
    // the buffers and returns its frame number; -1 (buffers and counts untouched)
    // when there is none, when it is `lastModelId` itself, or on a null buffer.
    int UpdateModel(float* vertices, float* uvs, int32_t* triangles, uint8_t* texture, float* normals, int lastModelId,
                    int* vertexCount, int* triangleCount);

    // Chunks ready ahead; -1 while the source cannot be read (an outage, see above).
    int ChunkBufferSize();
    int MeshBufferSize();
    void SetChunkBufferMaxSize(int size);
    void SetMeshBufferMaxSize(int size);
    int ChunkBufferMaxSize() const { return chunkCap; }
    int MeshBufferMaxSize() const { return meshCap; }
    // The frame the play clock stands at (-1 before the first Play or seek).
    int CurrentFrame();
    // Drives the play clock by the caller's time instead of the wall clock (see
    // SetClockTime in bridge_codec_zyd.h): from the first call on the clock reads
    // `seconds`; playing, each call returns once the model due at that time is ready for
    // UpdateModel (or, for a damaged frame, given up), never skipping one for being slow.
    // Returns the frame the clock stands at, -1 before the first Play or seek.
    int SetClockTime(double seconds);
    bool Driven() {
        std::lock_guard lock(mutex);
        return driven;
    }
    // A driven step waits at most this long (a network source that cannot be read).
    static constexpr std::chrono::seconds kDrivenWait{10};
    static constexpr double kMaxClockSeconds = 1e9;
    ByteSource& Source() { return file->Source(); }

private:
    enum class State { Free, Busy, Ready };
    struct Chunk {
        std::vector<uint8_t> bytes;
        size_t size = 0;
        int64_t step = 0;
        StepContent content;
        State state = State::Free;
        uint64_t generation = 0;
    };
    struct Slot {
        Model model;
        int64_t step = 0;
        int32_t frame = 0;
        State state = State::Free;
        uint64_t generation = 0;
    };

    PlaybackSequence() = default;
    void ReaderLoop();
    void DecoderLoop();
    void StartThreads();
    void StopThreads();
    void Allocate(int chunks, int slots);
    // Before the threads start: reads and decodes the first active frame on the caller's
    // thread, so that a Play right after the open has it due and ready at once (over a
    // network within kFirstModelSeconds and the open's deadline: the key frame that
    // starts a stream sequence can be a good part of a second of the link). A stream
    // frame off the key-frame interval (its chain would cost up to an interval of
    // decodes) and any failure are left to the threads, which retry or report it as in
    // playback.
    void PrepareFirstModel();
    void Reconfigure();
    // Drops everything read or decoded ahead and restarts reading at `step`.
    // Caller holds the mutex.
    void ResetTo(int64_t step);
    void ReportDamage(int32_t frame, const std::string& why);
    // A record could not be read: starts an outage (logged once) and schedules the retry.
    // Caller holds the mutex.
    void NoteReadFault(int32_t frame, const std::string& why);
    // A record was read: ends an outage (logged) and the back-off. Caller holds the mutex.
    void NoteReadSuccess();
    // Steps the reader may run ahead of the clock.
    int64_t Window() const { return int64_t(chunks.size() + slots.size()); }
    // The clock's time: the wall clock, or the caller's once driven.
    PlayClock::Clock::time_point Now() const;
    // Driven: the step whose model SetClockTime waits for (-1: none). Caller holds the mutex.
    int64_t DrivenTargetLocked() const;
    // Driven: whether the model of `target` is ready, or it failed and nothing before it
    // is still being read or decoded. Caller holds the mutex.
    bool DrivenStepSettledLocked(int64_t target);
    // Driven: step `step` will bring no model (damaged, or not decoded). Caller holds the mutex.
    void NoteFailedStep(int64_t step);
    // Models ready ahead of the last one handed out. Caller holds the mutex.
    int AheadLocked() const;
    bool DecodeInto(const Chunk& chunk, Slot* slot, SequenceDecoder* decoder, JobThread* helper,
                    std::string* error);
    // A frame did not decode: the damaged record is logged once, whether it is this
    // frame's or that of a frame it builds on (a stream sequence's run after a damaged
    // frame is skipped to the next key frame without more words); a frame that failed
    // because a frame it builds on could not be read just now is skipped silently. Caller
    // holds the mutex.
    void ReportDecodeFailure(const SequenceDecoder& decoder, int32_t frame, const std::string& why);

    std::unique_ptr<SequenceFile> file;
    std::string path;
    PlaySchedule schedule;
    size_t textureBytes = 0;
    bool streamProfile = false;  // frames build on the ones before (see ReaderLoop, DecoderLoop)
    int meshCap = kDefaultMeshCap;
    int chunkCap = kDefaultChunkCap;

    std::mutex mutex;
    std::condition_variable readerCv, decoderCv, slotCv;
    PlayClock clock;
    bool started = false;  // a Play or seek has happened since open or Stop
    // Playing, a seek whose frame the threads still have to decode holds the clock at
    // that step until a model at or after it is ready (-1: no hold), so playback
    // resumes from the frame asked for, not from where the clock got to meanwhile.
    int64_t holdStep = -1;
    bool quit = false;
    bool driven = false;  // the clock reads drivenNow (SetClockTime), not the wall clock
    PlayClock::Clock::time_point drivenNow{};
    bool warnedBackwards = false;
    // Driven: the steps (this generation, from the one waited for on) whose record was
    // damaged or did not decode.
    std::set<int64_t> failedSteps;
    bool readEnded = false;  // the schedule has no further step to read
    uint64_t generation = 1;
    int64_t nextReadStep = 0;
    int64_t deliveredStep = -1;
    bool decoderWantsSlot = false;  // the decode thread waits for UpdateModel to free one
    std::vector<Chunk> chunks;
    std::vector<Slot> slots;
    std::vector<uint8_t> damaged;  // one flag per frame: already reported
    bool outage = false;           // the last read failed; no record has been read since
    PlayClock::Clock::time_point outageSince{}, retryAt{};
    std::chrono::milliseconds backoff{0};

    std::unique_ptr<SequenceDecoder> decoder;      // the decode thread's
    std::unique_ptr<SequenceDecoder> seekDecoder;  // the caller's, for seeks
    Chunk seekChunk;
    std::unique_ptr<JobThread> helper;
    std::thread reader, decodeThread;
};

}  // namespace zyd
