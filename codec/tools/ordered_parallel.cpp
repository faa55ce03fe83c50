/*
 * Runs numbered jobs on a pool of threads while the calling thread takes the results in number
 * order. Workers claim the next number under one mutex, make it outside the lock and mark its slot
 * ready; the caller waits for that slot, takes it and clears it, which lets a worker claim a
 * number one lap further on. A shared stop flag ends both sides.
 */
#include "codec/tools/ordered_parallel.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zyd {

uint32_t OrderedSlots(uint32_t threads) { return std::max(threads, 1u) * 2; }

bool OrderedParallel(uint32_t count, uint32_t threads,
                     const std::function<bool(uint32_t, uint32_t, std::string*)>& make,
                     const std::function<bool(uint32_t, uint32_t, std::string*)>& take, std::string* error) {
    threads = std::max(threads, 1u);
    const uint32_t slots = OrderedSlots(threads);
    std::mutex m;
    std::condition_variable made, taken;
    std::vector<char> ready(slots, 0);
    uint32_t next = 0;      // the next frame a worker claims
    uint32_t consumed = 0;  // frames taken so far
    bool stop = false;
    std::string firstError;
    auto worker = [&] {
        for (;;) {
            uint32_t i = 0;
            {
                std::unique_lock lock(m);
                // With 4 threads there are 8 slots: job 8 shares slot 0 with job 0, so it can be
                // claimed only once `consumed` is 1.
                taken.wait(lock, [&] { return stop || next >= count || next < consumed + slots; });
                if (stop || next >= count) return;
                i = next++;
            }
            std::string why;
            const bool ok = make(i, i % slots, &why);
            std::lock_guard lock(m);
            // A make that stopped because another failed says nothing (an empty error);
            // the one that failed first with a reason is the one reported.
            if (!ok) {
                stop = true;
                if (firstError.empty()) firstError = why;
            }
            ready[i % slots] = 1;
            made.notify_all();
            if (!ok) taken.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (uint32_t t = 0; t < std::min(threads, std::max(count, 1u)); ++t) pool.emplace_back(worker);
    for (uint32_t i = 0; i < count; ++i) {
        {
            std::unique_lock lock(m);
            made.wait(lock, [&] { return stop || ready[i % slots]; });
            if (stop) break;
        }
        // Taken without the lock: the slot cannot be made again until `consumed` grows below.
        std::string why;
        const bool ok = take(i, i % slots, &why);
        std::lock_guard lock(m);
        ready[i % slots] = 0;
        ++consumed;
        if (!ok) {
            stop = true;
            if (firstError.empty()) firstError = why;
        }
        taken.notify_all();
        if (!ok) break;
    }
    {
        // After an early break, workers may still be waiting for a free slot; without this signal
        // the joins would never return.
        std::lock_guard lock(m);
        if (consumed < count) stop = true;
        taken.notify_all();
    }
    for (auto& t : pool) t.join();
    if (stop && consumed < count) {
        *error = firstError;
        return false;
    }
    return true;
}

}  // namespace zyd
