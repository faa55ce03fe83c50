// Frames made on every core and handed on in order: the tool's encoders make a frame's
// mesh and texture in parallel, while the sequence writer takes them one by one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zyd {

// How many slots OrderedParallel uses with `threads` workers (the caller's array of slots
// has this many entries).
uint32_t OrderedSlots(uint32_t threads);

// Runs make(i, slot) for i in 0..count-1 on `threads` workers (at least one) and take(i,
// slot) on the calling thread for i = 0, 1, ... in order, with slot = i % OrderedSlots; a
// slot is made again only after it was taken. The first false from either stops the run
// (the work in flight finishes; no take runs after it) and its `error` is returned through
// `error` (the first non-empty one: a make that gives up because another failed leaves its
// error empty). make runs concurrently with other makes and with take, on other slots.
bool OrderedParallel(uint32_t count, uint32_t threads,
                     const std::function<bool(uint32_t i, uint32_t slot, std::string* error)>& make,
                     const std::function<bool(uint32_t i, uint32_t slot, std::string* error)>& take,
                     std::string* error);

}  // namespace zyd
