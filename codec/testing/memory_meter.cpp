// The counting operator new and delete behind memory_meter.h.
#include "codec/testing/memory_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Live and peak count malloc_usable_size, not the size asked for. Free can read that number back
// from the pointer, so both sides agree without a stored header.
std::atomic<size_t> live{0};
std::atomic<size_t> peak{0};

void* Allocate(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    const size_t now = live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    // A failed exchange reloads `seen`, so the loop also ends once another thread has stored a
    // peak at least as high as `now`.
    size_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return p;
}

void Free(void* p) {
    if (!p) return;
    live.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

// The replaced pair is malloc and free; GCC cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }

namespace zyd::test {

size_t LiveBytes() { return live.load(); }

// Restarts the shared peak at the current live count, so calls must not nest or overlap. With 1000
// bytes live at the start and a peak of 5000, the result is 4000.
size_t PeakBytesDuring(const std::function<void()>& body) {
    const size_t base = live.load();
    peak.store(base);
    body();
    const size_t top = peak.load();
    return top > base ? top - base : 0;
}

}  // namespace zyd::test
