// A library loaded at run time with a thread-local block of its own, as the GL driver's
// shader compiler has: each thread's copy is allocated when the thread first touches it.
extern "C" long* LateThreadBlock();

namespace {
thread_local long block[2];
}

extern "C" long* LateThreadBlock() { return block; }
