// The sanitizer build's own defaults, linked into each of its programs (tests, the
// runner, the tools and the generators), so that a program started by hand, by ctest or
// by the CI script runs with them alike; ASAN_OPTIONS in the environment still adds to
// them and overrides them.
//
// intercept_tls_get_addr=0. The leak checker of this compiler's runtime guesses the size
// of a thread's dynamically allocated thread-local block from the layout of C libraries
// before 2.25: a block that starts 16 bytes past a page boundary is taken to have a
// header in front of it, the start and size it reads there are the allocator's own
// bookkeeping, and at exit it scans that range, faults ("Tracer caught signal 11") and
// ends the run with "LeakSanitizer has encountered a fatal error". The GL driver's shader
// compiler, loaded at run time, keeps such a block for the thread that draws (the main
// thread, alive at exit), so whether a run ends that way depends on where that block
// lands: it moves with what the program allocated before (any change to the code) and
// with the number of cores. Nothing is lost without the guess: the C library of today
// allocates these blocks with malloc from the dynamic loader, and the leak checker takes
// every block the loader allocates as reachable and scans it.
#include <sanitizer/asan_interface.h>

extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
