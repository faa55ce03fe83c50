// Ends with the main thread's copy of a run-time-loaded library's thread-local block
// 16 bytes past a page boundary, where the leak checker's guess at the block's layout
// misreads it (see cmake/sanitizer_options.cpp); with "leak", it also drops the only
// pointer to a block of its own. Prints where the thread-local block lies.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The loader asks malloc for the block's size (two longs); blocks of one size come one
// after another from the allocator, so this many of them reach any offset in a page.
constexpr std::size_t kBlockBytes = 2 * sizeof(long);
constexpr int kMostTaken = 4096;
void* taken[kMostTaken];  // reachable from here: none of them is a leak
void* volatile lost;

std::uintptr_t Offset(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 4096; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIBRARY [leak]\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto lateThreadBlock = reinterpret_cast<long* (*)()>(dlsym(library, "LateThreadBlock"));
    if (!lateThreadBlock) {
        std::fprintf(stderr, "no LateThreadBlock in %s\n", argv[1]);
        return 2;
    }
    // Take blocks until the next one would start 16 bytes into a page: the loader's is next.
    taken[0] = std::malloc(kBlockBytes);
    taken[1] = std::malloc(kBlockBytes);
    const auto stride = static_cast<std::uintptr_t>(static_cast<char*>(taken[1]) - static_cast<char*>(taken[0]));
    int n = 2;
    while (n < kMostTaken && Offset(static_cast<char*>(taken[n - 1]) + stride) != 16) taken[n++] = std::malloc(kBlockBytes);
    const long* block = lateThreadBlock();
    std::fprintf(stderr, "thread-local block at page offset %zu\n", static_cast<std::size_t>(Offset(block)));
    if (argc > 2 && std::strcmp(argv[2], "leak") == 0) {
        lost = std::malloc(100);
        lost = nullptr;
    }
    return 0;
}
