// Switching codec libraries and making sequences for the player tests.
#include "playback/testing/codec_fixture.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "playback/codec_bridge/bridge_zyd.h"

// Gives each test its own temporary folder and points the shared codec bridge at one of two
// library folders, each time by setting the folder and then resetting the bridge. For the scripted
// codec it also opens the library itself and looks up the control functions by name. Synth fills
// the folder by running the zyd tool through RunProgram. Tear-down goes from users to resources:
// world, bridge, library handle, folder.
extern char** environ;

namespace ardeno::playback::testing {

namespace fs = std::filesystem;

CodecFixture::CodecFixture() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("playback-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    // Process ids come round again, so a folder left by an earlier run is cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    world->GetSettings().persistentDataPath = (dir / "persistent").string();
    world->GetSettings().streamingAssetsPath = (dir / "StreamingAssets").string();
}

CodecFixture::~CodecFixture() {
    world.reset();  // players close their sequences while the library is still bound
    BridgeZyd::Reset();
    if (fakeHandle_) dlclose(fakeHandle_);
    // With an error code, remove_all reports a failed delete instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

FakeCodec& CodecFixture::UseFake() {
    BridgeZyd::SetLibraryFolder(FAKE_CODEC_DIR);
    BridgeZyd::Reset();
    if (!fakeHandle_) {
        // RTLD_LOCAL keeps these entry points, which share their names with the real codec's, out
        // of other libraries' symbol lookups.
        fakeHandle_ = dlopen((std::string(FAKE_CODEC_DIR) + "/libBridgeCodecZyd.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!fakeHandle_) ADD_FAILURE() << dlerror();
    }
    auto config = reinterpret_cast<FakeCodecConfig* (*)()>(dlsym(fakeHandle_, "FakeCodec_Config"));
    fake_.config = config();
    fake_.queueModel = reinterpret_cast<void (*)(int32_t, int32_t, int32_t, float)>(dlsym(fakeHandle_, "FakeCodec_QueueModel"));
    fake_.calls = reinterpret_cast<const char* (*)()>(dlsym(fakeHandle_, "FakeCodec_Calls"));
    fake_.clearCalls = reinterpret_cast<void (*)()>(dlsym(fakeHandle_, "FakeCodec_ClearCalls"));
    fake_.lastPath = reinterpret_cast<const char* (*)()>(dlsym(fakeHandle_, "FakeCodec_LastPath"));
    fake_.reset = reinterpret_cast<void (*)()>(dlsym(fakeHandle_, "FakeCodec_Reset"));
    fake_.reset();
    return fake_;
}

void CodecFixture::UseReal() {
    BridgeZyd::SetLibraryFolder(REAL_CODEC_DIR);
    BridgeZyd::Reset();
}

int RunProgram(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    // A program ended by a signal has no exit status and gives -1, as a failed spawn does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CodecFixture::Synth(const std::string& name, const std::string& args) {
    const std::string path = (dir / name).string();
    std::vector<std::string> argv{"synth", "-o", path};
    // Splits at whitespace without quoting: "-n 10" becomes two arguments, and no argument can
    // contain a space.
    std::istringstream in(args);
    for (std::string a; in >> a;) argv.push_back(a);
    EXPECT_EQ(RunProgram(ZYD_TOOL, argv), 0) << "zyd synth " << args;
    return path;
}

}  // namespace ardeno::playback::testing
