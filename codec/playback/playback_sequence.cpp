// PlaybackSequence: the reader and decode threads, seeks and model hand-over.
#include "codec/playback/playback_sequence.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace zyd {
namespace {

using Clock = PlayClock::Clock;
using std::chrono::milliseconds;

constexpr milliseconds kFirstBackoff{10};
constexpr milliseconds kMaxBackoff{500};

size_t SlotBytes(const SequenceHeader& h) {
    return size_t(h.maxVertices) * 32 + size_t(h.maxTriangles) * 12 + TextureBytes(h.encoding, h.textureSize) + 64;
}

}  // namespace

std::unique_ptr<PlaybackSequence> PlaybackSequence::Open(const std::string& path, int rangeBegin, int rangeEnd,
                                                         int outRangeMode, std::string* error) {
    auto file = SequenceFile::Open(path, error, false);
    if (!file) return nullptr;
    const SequenceHeader& h = file->Header();
    const int last = int(h.frameCount) - 1;
    int first = std::clamp(rangeBegin, 0, last);
    int end = rangeEnd < 0 ? last : std::clamp(rangeEnd, 0, last);
    if (first != rangeBegin || (rangeEnd >= 0 && end != rangeEnd))
        std::fprintf(stderr, "zyd: active range %d..%d clamped to %d..%d for %s\n", rangeBegin, rangeEnd, first, end,
                     path.c_str());
    if (end < first) {
        std::fprintf(stderr, "zyd: empty active range %d..%d; playing frame %d only\n", first, end, first);
        end = first;
    }
    OutRangeMode mode = OutRangeMode::Loop;
    if (outRangeMode >= 0 && outRangeMode <= 3)
        mode = OutRangeMode(outRangeMode);
    else
        std::fprintf(stderr, "zyd: unknown out-of-range mode %d; looping\n", outRangeMode);

    std::unique_ptr<PlaybackSequence> s(new PlaybackSequence());
    s->path = path;
    s->schedule = PlaySchedule(first, end, mode);
    s->clock = PlayClock(h.frameRate);
    s->textureBytes = TextureBytes(h.encoding, h.textureSize);
    s->damaged.assign(h.frameCount, 0);
    if (std::thread::hardware_concurrency() >= 2) s->helper = std::make_unique<JobThread>();
    s->file = std::move(file);
    s->decoder = std::make_unique<SequenceDecoder>(*s->file);
    s->streamProfile = h.profile == GeometryProfile::Stream;
    s->seekDecoder = std::make_unique<SequenceDecoder>(*s->file);
    s->Allocate(s->chunkCap, s->meshCap);
    s->PrepareFirstModel();
    s->file->EndOpen();
    s->StartThreads();
    return s;
}

void PlaybackSequence::PrepareFirstModel() {
    const int32_t first = schedule.First();
    const SequenceHeader& h = file->Header();
    if (h.profile == GeometryProfile::Stream && uint32_t(first) % h.keyInterval != 0) return;
    if (chunks.empty() || slots.empty()) return;
    Chunk& chunk = chunks.front();
    std::string error;
    // A slow link leaves the frame to the reader rather than holding up the open.
    file->Source().LimitOpen(kFirstModelSeconds);
    chunk.content = {StepContent::Frame, first};
    chunk.step = 0;
    chunk.size = file->ReadRecord(uint32_t(first), chunk.bytes, &error);
    if (chunk.size == 0) return;  // the reader tries again, and reports what it finds
    Slot& slot = slots.front();
    if (!DecodeInto(chunk, &slot, decoder.get(), helper.get(), &error)) {
        decoder = std::make_unique<SequenceDecoder>(*file);  // the decode thread starts afresh
        return;
    }
    slot.step = 0;
    slot.frame = first;
    slot.generation = generation;
    slot.state = State::Ready;
    nextReadStep = 1;
}

PlaybackSequence::~PlaybackSequence() {
    file->Source().Cancel();
    StopThreads();
}

void PlaybackSequence::Allocate(int chunkCount, int slotCount) {
    const SequenceHeader& h = file->Header();
    // Counts within the budgets; the memory itself comes as frames arrive.
    const size_t chunkLimit = std::max<size_t>(1, kChunkBudgetBytes / std::max<size_t>(1, file->LargestRecord()));
    const size_t slotLimit = std::max<size_t>(1, kModelBudgetBytes / SlotBytes(h));
    chunks.clear();
    slots.clear();
    chunks.resize(std::min<size_t>(size_t(chunkCount), chunkLimit));
    slots.resize(std::min<size_t>(size_t(slotCount), slotLimit));
}

void PlaybackSequence::StartThreads() {
    quit = false;
    reader = std::thread([this] { ReaderLoop(); });
    decodeThread = std::thread([this] { DecoderLoop(); });
}

void PlaybackSequence::StopThreads() {
    {
        std::lock_guard lock(mutex);
        quit = true;
    }
    readerCv.notify_all();
    decoderCv.notify_all();
    if (reader.joinable()) reader.join();
    if (decodeThread.joinable()) decodeThread.join();
}

void PlaybackSequence::ResetTo(int64_t step) {
    ++generation;
    for (auto& c : chunks)
        if (c.state == State::Ready) c.state = State::Free;
    for (auto& s : slots)
        if (s.state == State::Ready) s.state = State::Free;
    nextReadStep = step;
    deliveredStep = step - 1;
    failedSteps.clear();
    readEnded = false;
    retryAt = {};  // a seek tries at once
    backoff = milliseconds(0);
    readerCv.notify_all();
    decoderCv.notify_all();
}

void PlaybackSequence::ReportDamage(int32_t frame, const std::string& why) {
    if (frame >= 0 && size_t(frame) < damaged.size() && !damaged[size_t(frame)]) {
        damaged[size_t(frame)] = 1;
        std::fprintf(stderr, "zyd: frame %d of %s is damaged (%s); skipped\n", frame, path.c_str(), why.c_str());
    }
}

void PlaybackSequence::NoteReadFault(int32_t frame, const std::string& why) {
    const auto now = Clock::now();
    if (!outage) {
        outage = true;
        outageSince = now;
        std::fprintf(stderr, "zyd: cannot read frame %d of %s (%s); trying again until it can be read\n", frame,
                     path.c_str(), why.c_str());
    }
    backoff = backoff.count() == 0 ? kFirstBackoff : std::min(backoff * 2, kMaxBackoff);
    retryAt = now + backoff;
}

void PlaybackSequence::NoteReadSuccess() {
    backoff = milliseconds(0);
    if (!outage) return;
    outage = false;
    const double seconds = std::chrono::duration<double>(Clock::now() - outageSince).count();
    std::fprintf(stderr, "zyd: %s can be read again after %.1f s; playing on\n", path.c_str(), seconds);
}

void PlaybackSequence::ReaderLoop() {
    pthread_setname_np(pthread_self(), "zyd-reader");
    std::unique_lock lock(mutex);
    std::string error;
    while (!quit) {
        Chunk* chunk = nullptr;
        for (auto& c : chunks)
            if (c.state == State::Free) {
                chunk = &c;
                break;
            }
        if (!chunk || readEnded) {
            readerCv.wait(lock);
            continue;
        }
        const auto wall = Clock::now();
        if (wall < retryAt) {  // backing off after a failed read
            readerCv.wait_until(lock, retryAt);
            continue;
        }
        const auto now = Now();
        int64_t step = nextReadStep;
        const bool consuming = started && clock.Running() && clock.Speed() > 0;
        // What is already late is not worth reading: jump to the step due now. A stream
        // sequence's frames build on the ones before, so there the reader jumps only to a
        // key frame of the interval (the latest at or before the step due); the frames
        // read late still go to the decode thread, which keeps its reference with them.
        if (started && clock.Running()) {
            const int64_t due = clock.Due(now);
            if (!streamProfile) {
                step = std::max(step, due);
            } else {
                for (int64_t s = due; s > step && s > due - int64_t(file->Header().keyInterval); --s) {
                    const StepContent c = schedule.At(s);
                    if (c.kind == StepContent::Frame && uint32_t(c.frame) % file->Header().keyInterval == 0) {
                        step = s;
                        break;
                    }
                }
            }
        }
        // Nothing further ahead than the buffers can hold until it is due.
        const int64_t reach = clock.Due(now) + Window();
        if (step > reach) {
            // A driven clock moves only in SetClockTime, which wakes this thread.
            if (consuming && !driven)
                readerCv.wait_until(lock, std::min(clock.TimeOf(step - Window()), wall + std::chrono::seconds(1)));
            else
                readerCv.wait(lock);
            continue;
        }
        const StepContent content = schedule.At(step);
        nextReadStep = step + 1;
        if (content.kind == StepContent::End) {
            readEnded = true;
            continue;
        }
        chunk->state = State::Busy;
        chunk->step = step;
        chunk->content = content;
        chunk->generation = generation;
        size_t size = 0;
        SequenceFile::Fault fault = SequenceFile::Fault::None;
        if (content.kind == StepContent::Frame) {
            // The play time until this step is due: a network source keeps its request
            // short enough to arrive within it. Paused or not yet playing, the steps
            // count at the speed set (the player may start at any moment); at speed 0
            // nothing falls due.
            const double rate = double(file->Header().frameRate) * clock.Speed();
            file->Source().SetReadLead(rate > 0 ? double(std::max<int64_t>(0, step - clock.Due(now))) / rate : 1e9);
            lock.unlock();
            size = file->ReadRecord(uint32_t(content.frame), chunk->bytes, &error, &fault);
            lock.lock();
        }
        if (quit) {  // closing: the source was cancelled under this read, which is no outage
            chunk->state = State::Free;
            break;
        }
        if (chunk->generation != generation) {
            chunk->state = State::Free;
            continue;
        }
        if (content.kind == StepContent::Frame && size == 0) {
            chunk->state = State::Free;
            if (fault == SequenceFile::Fault::Unreadable) {
                nextReadStep = step;  // the same record again, if the clock still wants it then
                NoteReadFault(content.frame, error);
            } else {
                NoteReadSuccess();  // the source answers; the record itself is bad
                ReportDamage(content.frame, error);
                NoteFailedStep(step);
            }
            continue;
        }
        if (content.kind == StepContent::Frame) NoteReadSuccess();
        chunk->size = size;
        chunk->state = State::Ready;
        decoderCv.notify_all();
    }
}

bool PlaybackSequence::DecodeInto(const Chunk& chunk, Slot* slot, SequenceDecoder* dec, JobThread* help,
                                  std::string* error) {
    if (chunk.content.kind == StepContent::Empty) {
        slot->model.vertexCount = 0;
        slot->model.triangleCount = 0;
        return true;
    }
    const auto frame = uint32_t(chunk.content.frame);
    if (!dec->Decode(frame, {chunk.bytes.data(), chunk.size}, &slot->model, help, error)) return false;
    // Played back and forth, the frames just before a turn are asked for again on the way
    // back, where each would first rebuild its chain from the key frame: the decoder keeps
    // a copy of those (and so a turn costs no more than any other step).
    if (streamProfile && schedule.Mode() == OutRangeMode::Reverse) {
        const int64_t reach = 2 * int64_t(std::min<uint32_t>(Header().keyInterval, 32));
        for (int64_t k = 2; k <= reach; ++k) {
            const StepContent later = schedule.At(chunk.step + k);
            if (later.kind == StepContent::Frame && later.frame == chunk.content.frame) {
                try {
                    dec->Keep(frame, slot->model);
                } catch (const std::bad_alloc&) {
                    // Without the copy the frame is decoded again when it comes round.
                }
                break;
            }
        }
    }
    return true;
}

void PlaybackSequence::ReportDecodeFailure(const SequenceDecoder& dec, int32_t frame, const std::string& why) {
    if (dec.ReadFault() == SequenceFile::Fault::Unreadable) return;
    // The frame whose record is damaged is named (once), not each frame built on it.
    if (dec.DamagedFrame() >= 0 && dec.DamagedFrame() != frame)
        ReportDamage(int32_t(dec.DamagedFrame()), dec.DamagedWhy());
    else
        ReportDamage(frame, why);
}

void PlaybackSequence::DecoderLoop() {
    pthread_setname_np(pthread_self(), "zyd-decode");
    std::unique_lock lock(mutex);
    std::string error;
    // While playing, the buffer is refilled in batches from half full rather than
    // one model per delivered frame: a decode right after a sleep runs on cold
    // caches (the 30k frame: about 1.1 ms against 0.65 ms back to back; in real
    // playback, where its input and slot are out of cache too, batches took the
    // average from about 1.5 to 1.3 ms). The thread times its own wake-up from
    // the play clock: woken from UpdateModel it was measured taking the player's
    // core for its whole batch (one hand-over in three preempted, up to 3 ms).
    // The reader is woken in the same rhythm.
    bool refilling = true;
    bool chunksFreed = false;
    while (!quit) {
        Chunk* chunk = nullptr;
        int readyChunks = 0;
        Chunk* late = nullptr;  // a stream frame too late to show, the oldest
        for (auto& c : chunks)
            if (c.state == State::Ready && c.generation == generation) {
                if (c.step <= deliveredStep) {  // a later model went out already: too late to show
                    if (streamProfile && c.content.kind == StepContent::Frame && (!late || c.step < late->step)) {
                        late = &c;
                        continue;
                    }
                    c.state = State::Free;
                    chunksFreed = true;
                    continue;
                }
                ++readyChunks;
                if (!chunk || c.step < chunk->step) chunk = &c;
            }
        if (late && (!chunk || late->step < chunk->step)) {
            // Decoded only as the reference of the frames after it, then dropped.
            late->state = State::Busy;
            lock.unlock();
            decoder->Advance(uint32_t(late->content.frame), {late->bytes.data(), late->size}, &error);
            lock.lock();
            late->state = State::Free;
            chunksFreed = true;
            continue;
        } else if (late) {
            late->state = State::Free;  // a later frame is ready already: it rebuilds its own chain
            chunksFreed = true;
        }
        Slot* slot = nullptr;
        for (auto& s : slots)
            if (s.state == State::Free) {
                slot = &s;
                break;
            }
        const int ahead = AheadLocked();
        // Playing, what counts is what is ahead of the clock: a model that is due
        // is as good as handed out, whether or not the player has polled yet.
        const auto now = Now();
        const bool consuming = started && clock.Running() && clock.Speed() > 0;
        int64_t basis = deliveredStep;
        if (consuming) basis = std::max(basis, clock.Due(now));
        int aheadOfClock = 0;
        for (auto& s : slots) aheadOfClock += s.state == State::Ready && s.generation == generation && s.step > basis;
        const int lowWater = int(slots.size() / 2);
        // A driven clock waits for its models (SetClockTime): there the buffer is kept full.
        const bool low = driven || !consuming || aheadOfClock <= lowWater;
        if (!slot)
            refilling = false;
        else if (low)
            refilling = true;
        if (!chunk || !slot || !refilling) {
            if (chunksFreed) readerCv.notify_all();
            chunksFreed = false;
            if (!low) {
                // Wake when the clock brings the buffer down to the low-water mark.
                decoderWantsSlot = false;
                // At most a second, so an extreme speed cannot make the deadline overflow.
                decoderCv.wait_until(
                    lock, std::min(clock.TimeOf(basis + (aheadOfClock - lowWater)), now + std::chrono::seconds(1)));
            } else {
                decoderWantsSlot = !slot;  // UpdateModel frees one and says so
                decoderCv.wait(lock);
                decoderWantsSlot = false;
            }
            continue;
        }
        chunk->state = State::Busy;
        slot->state = State::Busy;
        const uint64_t gen = chunk->generation;
        // The second thread shortens a frame's decode but costs CPU in hand-overs;
        // it is worth that only while the buffer is short of models.
        JobThread* help = ahead < 2 ? helper.get() : nullptr;
        lock.unlock();
        const bool ok = DecodeInto(*chunk, slot, decoder.get(), help, &error);
        lock.lock();
        chunk->state = State::Free;
        chunksFreed = true;
        if (readyChunks - 1 <= int(chunks.size() / 2)) {  // running short: read now
            readerCv.notify_all();
            chunksFreed = false;
        }
        if (gen != generation || !ok) {
            if (gen == generation && !ok) {
                ReportDecodeFailure(*decoder, chunk->content.frame, error);
                NoteFailedStep(chunk->step);
            }
            slot->state = State::Free;
            slotCv.notify_all();
            continue;
        }
        slot->step = chunk->step;
        slot->frame = chunk->content.frame;
        slot->generation = gen;
        // Decoded while a later model went out: never shown, so its slot is free at once
        // (UpdateModel frees only models older than the one it hands out).
        slot->state = slot->step <= deliveredStep ? State::Free : State::Ready;
        if (slot->state == State::Ready && holdStep >= 0 && slot->step >= holdStep) {
            // The sought frame (or, past a damaged one, the next) is here: play on from it.
            const auto ready = Now();
            clock.Seek(slot->step, ready);
            clock.Run(true, ready);
            holdStep = -1;
        }
        if (driven) slotCv.notify_all();  // SetClockTime may wait for this model
    }
}

void PlaybackSequence::Play(bool on) {
    std::lock_guard lock(mutex);
    if (on) started = true;
    // Held after a seek, the clock starts when the sought frame is decoded; a pause
    // cancels the hold.
    if (on && holdStep >= 0) return;
    holdStep = -1;
    clock.Run(on, Now());
    readerCv.notify_all();
    decoderCv.notify_all();  // paused, the buffer fills to its cap
}

void PlaybackSequence::Stop() {
    std::lock_guard lock(mutex);
    const auto now = Now();
    clock.Run(false, now);
    clock.Seek(0, now);
    started = false;
    holdStep = -1;
    ResetTo(0);
}

void PlaybackSequence::GotoFrame(int frame) {
    const int clamped = std::clamp(frame, schedule.First(), schedule.Last());
    if (clamped != frame)
        std::fprintf(stderr, "zyd: GotoFrame(%d) outside the active range %d..%d; going to %d\n", frame,
                     schedule.First(), schedule.Last(), clamped);
    const int64_t step = schedule.StepOf(clamped);
    std::unique_lock lock(mutex);
    const auto now = Now();
    clock.Seek(step, now);
    started = true;
    ResetTo(step);
    holdStep = -1;
    // Left to the threads, the frame takes some decodes to come: a playing clock waits for it.
    // A driven clock needs no hold: SetClockTime waits for whatever frame is due.
    auto leaveToThreads = [&] {
        if (!clock.Running() || driven) return;
        clock.Run(false, now);
        holdStep = step;
    };
    if (!file->Source().IsLocal()) return leaveToThreads();  // a network source decodes it in the pipeline
    // A stream frame off the key-frame interval is decoded after the frames before it,
    // back to a key frame: up to an interval of decodes, too long for the caller's thread.
    // The decode thread takes it; a paused player sees it at a poll once it is ready.
    const SequenceHeader& h = file->Header();
    if (h.profile == GeometryProfile::Stream && uint32_t(clamped) % h.keyInterval != 0) return leaveToThreads();
    // Decode the sought frame here so a paused preview shows it at the next poll.
    // A slot may still be held by the decode thread finishing discarded work.
    Slot* slot = nullptr;
    slotCv.wait_for(lock, std::chrono::milliseconds(200), [&] {
        for (auto& s : slots)
            if (s.state == State::Free) {
                slot = &s;
                return true;
            }
        return false;
    });
    if (!slot) return leaveToThreads();
    slot->state = State::Busy;
    const uint64_t gen = generation;
    nextReadStep = step + 1;
    lock.unlock();
    std::string error;
    seekChunk.content = {StepContent::Frame, clamped};
    seekChunk.step = step;
    SequenceFile::Fault fault = SequenceFile::Fault::None;
    seekChunk.size = file->ReadRecord(uint32_t(clamped), seekChunk.bytes, &error, &fault);
    const bool ok = seekChunk.size > 0 && DecodeInto(seekChunk, slot, seekDecoder.get(), nullptr, &error);
    lock.lock();
    if (!ok || gen != generation) {
        if (!ok && gen == generation) NoteFailedStep(step);
        if (!ok && fault == SequenceFile::Fault::Unreadable)
            NoteReadFault(clamped, error);
        else if (!ok && seekChunk.size == 0)
            ReportDamage(clamped, error);
        else if (!ok)
            ReportDecodeFailure(*seekDecoder, clamped, error);
        slot->state = State::Free;
    } else {
        slot->step = step;
        slot->frame = clamped;
        slot->generation = gen;
        slot->state = State::Ready;
        // Playing, the sought frame is due from now: the time spent decoding it must
        // not make the next poll skip it for a later one.
        if (clock.Running()) clock.Seek(step, Now());
    }
    decoderCv.notify_all();
}

void PlaybackSequence::SetSpeed(float ratio) {
    float r = ratio;
    if (!std::isfinite(r) || r < 0 || r > 100) {
        r = std::isfinite(r) ? std::clamp(r, 0.0f, 100.0f) : 1.0f;
        std::fprintf(stderr, "zyd: speed ratio %g out of range; using %g\n", double(ratio), double(r));
    }
    std::lock_guard lock(mutex);
    clock.SetSpeed(r, Now());
    readerCv.notify_all();
    decoderCv.notify_all();  // its wake-up time has moved
}

int PlaybackSequence::UpdateModel(float* vertices, float* uvs, int32_t* triangles, uint8_t* texture, float* normals,
                                  int lastModelId, int* vertexCount, int* triangleCount) {
    if (!vertices || !uvs || !triangles || !texture || !normals || !vertexCount || !triangleCount) {
        std::fprintf(stderr, "zyd: UpdateModel given a null buffer; nothing written\n");
        return -1;
    }
    std::unique_lock lock(mutex);
    if (!started) return -1;
    const int64_t due = clock.Due(Now());
    Slot* best = nullptr;
    for (auto& s : slots)
        if (s.state == State::Ready && s.generation == generation && s.step <= due && s.step > deliveredStep &&
            (!best || s.step > best->step))
            best = &s;
    if (!best) return -1;
    for (auto& s : slots)
        if (s.state == State::Ready && s.step < best->step) s.state = State::Free;
    deliveredStep = best->step;
    if (best->frame == lastModelId) {
        best->state = State::Free;  // the caller holds this model already
        if (decoderWantsSlot) decoderCv.notify_all();
        return -1;
    }
    // A decode thread waiting for this slot is told after the copy, so that
    // refilling does not compete with it for memory bandwidth.
    best->state = State::Busy;
    lock.unlock();
    const Model& m = best->model;
    const size_t nv = m.vertexCount, nt = m.triangleCount;
    if (nv) {
        std::memcpy(vertices, m.positions.data(), nv * 12);
        std::memcpy(uvs, m.uvs.data(), nv * 8);
        std::memcpy(normals, m.normals.data(), nv * 12);
    }
    if (nt) std::memcpy(triangles, m.indices.data(), nt * 12);
    if (nv || nt) std::memcpy(texture, m.texture.data(), textureBytes);
    *vertexCount = int(nv);
    *triangleCount = int(nt);
    const int frame = best->frame;
    lock.lock();
    best->state = State::Free;
    // The decode thread wakes itself by the play clock (see DecoderLoop); it is
    // told only when it waits for a free slot. GotoFrame, the one waiter on
    // slotCv, runs on this same thread, so slotCv needs no notice from here.
    if (decoderWantsSlot) decoderCv.notify_all();
    return frame;
}

PlayClock::Clock::time_point PlaybackSequence::Now() const { return driven ? drivenNow : Clock::now(); }

void PlaybackSequence::NoteFailedStep(int64_t step) {
    if (!driven) return;
    failedSteps.insert(step);
    slotCv.notify_all();
}

int64_t PlaybackSequence::DrivenTargetLocked() const {
    if (!started || !clock.Running()) return -1;
    int64_t target = clock.Due(drivenNow);
    // Past a Stop or Hide range's end the clock keeps counting; the last step shown is the aim.
    const int64_t n = int64_t(schedule.Last()) - schedule.First() + 1;
    if (schedule.Mode() == OutRangeMode::Stop) target = std::min(target, n - 1);
    if (schedule.Mode() == OutRangeMode::Hide) target = std::min(target, n);
    return target > deliveredStep ? target : -1;
}

bool PlaybackSequence::DrivenStepSettledLocked(int64_t target) {
    // Models older than the one aimed at are never handed out once it is due (UpdateModel
    // gives the newest due); freeing them now lets the decode thread reach it with a full
    // buffer, and leaves the same models whether or not they were decoded before the call.
    bool freed = false;
    for (auto& s : slots)
        if (s.state == State::Ready && s.step < target) {
            s.state = State::Free;
            freed = true;
        }
    if (freed) decoderCv.notify_all();
    for (const auto& s : slots)
        if (s.state == State::Ready && s.generation == generation && s.step >= target) return true;
    failedSteps.erase(failedSteps.begin(), failedSteps.lower_bound(target));
    if (!failedSteps.count(target)) return false;
    // The aim failed: settled once nothing before it is still on its way.
    for (const auto& c : chunks)
        if (c.state != State::Free && c.generation == generation && c.step < target) return false;
    return true;
}

int PlaybackSequence::SetClockTime(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxClockSeconds) {
        std::fprintf(stderr, "zyd: clock time %g out of range (|t| <= %g s); ignored\n", seconds, kMaxClockSeconds);
        return -1;
    }
    const auto at = Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
    std::unique_lock lock(mutex);
    if (!driven) {
        // From here on the clock reads the caller's time: its position now carries over.
        clock.Rebase(Clock::now(), at);
        driven = true;
        drivenNow = at;
    } else if (at < drivenNow) {
        if (!warnedBackwards)
            std::fprintf(stderr, "zyd: clock time %.6f s is before the last one (%.6f s); held (logged once)\n",
                         seconds, std::chrono::duration<double>(drivenNow.time_since_epoch()).count());
        warnedBackwards = true;
    } else {
        drivenNow = at;
    }
    readerCv.notify_all();
    decoderCv.notify_all();
    const int64_t target = DrivenTargetLocked();
    if (target >= 0) {
        const auto giveUp = Clock::now() + kDrivenWait;
        if (!slotCv.wait_until(lock, giveUp, [&] { return quit || DrivenStepSettledLocked(target); })) {
            const StepContent c = schedule.At(target);
            std::fprintf(stderr, "zyd: frame %d of %s not ready after %lld s of waiting; playing on without it\n",
                         c.frame, path.c_str(), static_cast<long long>(kDrivenWait.count()));
        }
    }
    if (!started) return -1;
    const StepContent c = schedule.At(clock.Due(drivenNow));
    return c.kind == StepContent::End ? schedule.Last() : c.frame;
}

int PlaybackSequence::AheadLocked() const {
    int ahead = 0;
    for (const auto& s : slots)
        ahead += s.state == State::Ready && s.generation == generation && s.step > deliveredStep;
    return ahead;
}

int PlaybackSequence::ChunkBufferSize() {
    std::lock_guard lock(mutex);
    if (outage) return -1;
    int n = 0;
    for (auto& c : chunks) n += c.state == State::Ready && c.generation == generation;
    return n;
}

int PlaybackSequence::MeshBufferSize() {
    std::lock_guard lock(mutex);
    return AheadLocked();
}

void PlaybackSequence::Reconfigure() {
    StopThreads();
    std::unique_lock lock(mutex);
    const int64_t resume = std::max<int64_t>(deliveredStep + 1, 0);
    Allocate(chunkCap, meshCap);
    ResetTo(resume);
    deliveredStep = resume - 1;
    lock.unlock();
    StartThreads();
}

void PlaybackSequence::SetChunkBufferMaxSize(int size) {
    const int n = std::clamp(size, 1, 100000);
    if (n != size) std::fprintf(stderr, "zyd: chunk buffer cap %d out of range; using %d\n", size, n);
    if (n == chunkCap) return;
    chunkCap = n;
    Reconfigure();
}

void PlaybackSequence::SetMeshBufferMaxSize(int size) {
    const int n = std::clamp(size, 1, 1000);
    if (n != size) std::fprintf(stderr, "zyd: mesh buffer cap %d out of range; using %d\n", size, n);
    if (n == meshCap) return;
    meshCap = n;
    Reconfigure();
}

int PlaybackSequence::CurrentFrame() {
    std::lock_guard lock(mutex);
    if (!started) return -1;
    const StepContent c = schedule.At(clock.Due(Now()));
    return c.kind == StepContent::End ? schedule.Last() : c.frame;  // past the end: held
}

}  // namespace zyd
