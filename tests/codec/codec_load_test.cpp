// Loading and unloading the codec library as a host does (dlopen, dlclose): it really
// unloads, leaves no memory behind, and stops a sequence that was left open.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define ZYD_TEST_LEAK_CHECK 1
#endif

namespace zyd::test {
namespace {

using CreateFn = int32_t (*)(int32_t, const char*, int32_t, int32_t, int32_t, char*);
using KeyFn = void (*)(int32_t);
using PlayFn = void (*)(int32_t, int32_t);

const std::string kGood = std::string(ZYD_GOLDEN_DIR) + "/good.zyd";

// The codec decodes texture video with the system's libavcodec, some of whose own
// dependencies allocate when they load and never free. A host keeps them loaded (the
// app links the FFmpeg libraries for its renderer); so does this test, so that the leak
// check sees what the codec itself leaves behind.
void KeepVideoLibrariesLoaded() {
    static void* const avcodec = dlopen(AVCODEC_LIBRARY_PATH, RTLD_NOW | RTLD_NODELETE);
    ASSERT_NE(avcodec, nullptr) << dlerror();
}

// One load, one sequence opened and played; `destroy` false leaves it to the unload.
void LoadOpenUnload(bool destroy) {
    KeepVideoLibrariesLoaded();
    void* lib = dlopen(ZYD_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto create = reinterpret_cast<CreateFn>(dlsym(lib, "CreateSequence"));
    auto play = reinterpret_cast<PlayFn>(dlsym(lib, "Play"));
    auto destroySequence = reinterpret_cast<KeyFn>(dlsym(lib, "DestroySequence"));
    ASSERT_TRUE(create && play && destroySequence);
    char error[600] = {};
    const int32_t key = create(0, kGood.c_str(), 0, -1, 0, error);
    ASSERT_NE(key, 0) << error;
    play(key, 1);
    if (destroy) destroySequence(key);
    ASSERT_EQ(dlclose(lib), 0) << dlerror();
    EXPECT_EQ(dlopen(ZYD_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";
}

TEST(CodecLoad, UnloadsAndLeavesNothingBehind) {
    for (int i = 0; i < 3; ++i) LoadOpenUnload(true);
#ifdef ZYD_TEST_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the leak report is above";
#endif
}

TEST(CodecLoad, UnloadStopsASequenceLeftOpen) {
    for (int i = 0; i < 2; ++i) LoadOpenUnload(false);
#ifdef ZYD_TEST_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the leak report is above";
#endif
}

}  // namespace
}  // namespace zyd::test
