/* The entry points of libBridgeCodecZyd: open, play and read zyd volumetric
 * sequences. C linkage; every call comes from the player's one thread.
 *
 * Types: int is 32-bit signed, float 32-bit, double 64-bit, a bool is an int 0 or 1 (non-zero
 * reads true), paths are NUL-terminated UTF-8. No call throws or aborts; a call
 * with an unknown key logs to stderr and returns 0 (-1 for UpdateModel and
 * GetSequenceCurrentFrame).
 *
 * Caps and settings (units):
 *   SetMeshBufferMaxSize   models decoded ahead (default 10; 1..1000)
 *   SetChunkBufferMaxSize  chunks read ahead, one chunk = one frame record
 *                          (default 180; 1..100000); both buffers also stay within
 *                          a memory budget (32 MiB of chunks, 512 MiB of models).
 *   SetHTTPDownloadSize    the most bytes per HTTP range request (default 1 MiB until
 *                          set; clamped to 64 KiB..64 MiB). While playback holds little
 *                          ahead of the clock a request is smaller: what the measured
 *                          link brings in half that play time, at least 64 KiB.
 *   SetHTTPKeepInCache     keep downloaded bytes in a cache file in $ZYD_CACHE_DIR
 *                          (else $XDG_CACHE_HOME/zyd, else $HOME/.cache/zyd), read
 *                          back (only while the setting is on) on the next open of the
 *                          same address when the server still reports the same size and
 *                          ETag or Last-Modified; a cached copy that fails a checksum is
 *                          dropped and fetched again.
 *
 * Memory follows what a file really holds, not what its header claims: buffers grow
 * with the frames read, within the budgets above.
 *
 * Network addresses: CreateSequence gives up after 5 s in all (every request, retry
 * and back-off; $ZYD_HTTP_OPEN_TIMEOUT_MS, whole milliseconds, overrides it), retries a
 * 5xx answer or a failed connection within that time and fails at once on a 4xx. During
 * playback a read request that moves under 1 KiB/s for 10 s fails
 * ($ZYD_HTTP_STALL_TIMEOUT_MS). An https address is never redirected to plain http.
 *
 * Read faults: a record that cannot be read (a download fails, a file shrinks) is tried
 * again with a back-off growing to half a second, for as long as the play clock still
 * wants it; playback goes on in step with the clock once it can be read. Such an outage
 * is logged once, with the address, when it starts and when it ends; meanwhile
 * GetChunkBufferSize returns -1. A damaged record is logged once and skipped.
 */
#ifndef BRIDGE_CODEC_ZYD_H
#define BRIDGE_CODEC_ZYD_H

#include <stdint.h>

#if defined(__GNUC__)
#define ZYD_EXPORT __attribute__((visibility("default")))
#else
#define ZYD_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a sequence (file path or http/https address; anything but a regular file,
 * such as a FIFO or a device, is refused without blocking) with the active range
 * [rangeBegin, rangeEnd] (rangeEnd -1: to the last frame; clamped into the
 * sequence) and outRangeMode 0 Loop, 1 Reverse, 2 Stop, 3 Hide. `key` 0 asks for
 * a new key; a non-zero key is used if no open sequence has it. Returns the key
 * (> 0), or 0 with a NUL-terminated message of at most 599 bytes in
 * `errorBuffer` (600 bytes, may be null) that names the path or address. The first
 * active frame is read and decoded before this returns, so a Play right after it has
 * that frame ready at the first poll; for a network address its record may take at most
 * one second more, within the open's 5 s. A stream sequence's frame off its key-frame
 * interval, or a record not had in that time, is decoded at once in the background
 * instead. At the range's end: Loop wraps to rangeBegin; Reverse turns back; Stop
 * holds the last frame (nothing newer comes); Hide delivers one empty model
 * (0 vertices, 0 triangles, frame number rangeEnd + 1) and then nothing. */
ZYD_EXPORT int32_t CreateSequence(int32_t key, const char* dataPath, int32_t rangeBegin,
                                  int32_t rangeEnd, int32_t outRangeMode, char* errorBuffer);
/* Stops the threads, frees everything; the key is free again. */
ZYD_EXPORT void DestroySequence(int32_t key);
/* Pauses and rewinds to the first active frame; nothing is delivered until the
 * next Play(1) or GotoFrame. */
ZYD_EXPORT void Stop(int32_t key);
/* on != 0: deliver in real time at frame rate x speed ratio from the current
 * frame; on == 0: pause where it stands. */
ZYD_EXPORT void Play(int32_t key, int32_t on);
/* Never waits. When a model newer than the last one handed out is due, writes it
 * from the buffers' start (vertices and normals 3 floats, UVs 2 floats per
 * vertex; 3 int32 indices per triangle; the texture's bytes in its block form, or
 * for encoding 12 its planes: s x s luma bytes, then s/2 x s/2 of U, then of V),
 * stores the counts and returns its frame number. Otherwise, or when that frame
 * is `lastModelId` (the caller has it), returns -1 and touches nothing. */
ZYD_EXPORT int32_t UpdateModel(int32_t key, float* vertices, float* uvs, int32_t* triangles,
                               uint8_t* texture, float* normals, int32_t lastModelId,
                               int32_t* vertexCount, int32_t* triangleCount);
ZYD_EXPORT int32_t GetTextureSize(int32_t key);
/* 1 DXT1, 2 ETC1, 4 PVRTC 2 bpp, 6 PVRTC 4 bpp, 8 ASTC 8x8, 12 YUV 4:2:0 planes (a
 * stream's texture video as decoded: full-range BT.709, s x s luma, s/2 x s/2 chroma,
 * which the caller converts to RGB where it draws; 1 and 2 are blocks made from it). */
ZYD_EXPORT int32_t GetTextureEncoding(int32_t key);
ZYD_EXPORT int32_t GetSequenceMaxVertices(int32_t key);
ZYD_EXPORT int32_t GetSequenceMaxTriangles(int32_t key);
ZYD_EXPORT float GetSequenceFramerate(int32_t key);
ZYD_EXPORT int32_t GetSequenceNbFrames(int32_t key);
/* Moves to `frame` (clamped into the active range) keeping play or pause; for a
 * local file that frame is ready for the next UpdateModel when this returns, except
 * a stream frame between key frames, which the decode threads make from the key
 * frame before it. Playing, a frame left to the threads (that one, or any frame over
 * a network) holds the clock until it is decoded, so playback resumes from it. */
ZYD_EXPORT void GotoFrame(int32_t key, int32_t frame);
/* Takes effect at once; clamped to 0..100 (0 holds the current frame). */
ZYD_EXPORT void SetSpeed(int32_t key, float speedRatio);
/* Chunks / models held ahead now (never above the caps). GetChunkBufferSize is -1
 * while the sequence's source cannot be read (see "Read faults" above). */
ZYD_EXPORT int32_t GetChunkBufferSize(int32_t key);
ZYD_EXPORT int32_t GetMeshBufferSize(int32_t key);
ZYD_EXPORT void SetChunkBufferMaxSize(int32_t key, int32_t size);
ZYD_EXPORT void SetMeshBufferMaxSize(int32_t key, int32_t size);
ZYD_EXPORT void SetHTTPDownloadSize(int32_t key, int32_t size);
ZYD_EXPORT void SetHTTPKeepInCache(int32_t key, int32_t val);
/* The frame the play clock stands at; -1 before the first Play or seek. */
ZYD_EXPORT int32_t GetSequenceCurrentFrame(int32_t key);
ZYD_EXPORT int32_t GetHTTPDownloadSize(int32_t key);
ZYD_EXPORT int32_t GetHTTPKeepInCache(int32_t key);
/* Drives the play clock by the caller's time instead of the wall clock, for a host
 * that steps its own time (a game stepped at a fixed rate, faster or slower than real
 * time). From the first call on, the sequence's clock reads `seconds` (any origin, such
 * as the game's time; the position it had carries over) and moves only by later calls:
 * playing, by the difference times frame rate x speed ratio. Play, Stop, GotoFrame and
 * SetSpeed then take effect at the last time given. A time before the last one holds the
 * clock (logged once); a non-finite time or one beyond 1e9 s is ignored (logged).
 * Playing, the call returns once the model due at `seconds` is decoded, so the next
 * UpdateModel hands out exactly that frame: the frames delivered depend only on the times
 * given, never on how fast decoding went (a frame is never skipped for being slow; one
 * whose time was stepped over is). A damaged frame is skipped as in real time; a source
 * that cannot be read is waited for at most 10 s, then logged and played on without the
 * frame. Returns the frame the clock stands at (-1 before the first Play or seek, or for
 * an ignored time). Never called, a sequence keeps the wall clock. */
ZYD_EXPORT int32_t SetClockTime(int32_t key, double seconds);

#ifdef __cplusplus
}
#endif

#endif /* BRIDGE_CODEC_ZYD_H */
