// Platform requests: opening web addresses without a shell, camera authorization.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/engine/services/application.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The tests send requests to the world's Application system and read back the records it keeps of
// them. For an address the record separates accepted, which judges the text of the address, from
// launched, which tells whether an opener process was started. Starting one needs launchOpener and
// opener set before OpenURL. The opener runs as its own process, so its effect is awaited through
// a file it leaves behind.
class ApplicationTest : public testing::WorldFixture {
protected:
    Application& app() { return world->GetSystem<Application>(); }
};

TEST_F(ApplicationTest, OnlyWebAddressesAreAcceptedAndEveryRequestIsRecorded) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.org/information?uid=1&pid=2", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"https://", false},
        {"https:///path", false},
        {"http://example.org/a b", false},
        {"http://example.org/\nsecond", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(app().OpenURL(c.url), c.accepted) << c.url;
    // Refused addresses are recorded too, in call order, which is why index 2 below is the file
    // address.
    ASSERT_EQ(app().OpenUrlRequests().size(), std::size(cases));
    EXPECT_EQ(app().OpenUrlRequests()[2].url, "file:///etc/passwd");
    EXPECT_FALSE(app().OpenUrlRequests()[2].accepted);
    EXPECT_FALSE(app().OpenUrlRequests()[0].launched);  // launching is off by default
    // One error line per refusal: ten cases, the first two accepted.
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 8u);
    EXPECT_TRUE(Logged(LogLevel::Error, "OpenURL refused 'file:///etc/passwd': only http and https addresses are opened"));
}

TEST_F(ApplicationTest, OpenerGetsTheAddressAsOneArgumentWithoutAShell) {
    const fs::path dir = fs::temp_directory_path() / ("engine-opener-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir / "args.txt";
    const fs::path script = dir / "opener.sh";
    // The script writes its argument count and first argument to args.tmp and only then renames
    // it, so the wait below cannot see args.txt half written.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << (dir / "args.tmp").string()
                          << "\"\nmv \"" << (dir / "args.tmp").string() << "\" \"" << out.string() << "\"\n";
    fs::permissions(script, fs::perms::owner_all);

    app().launchOpener = true;
    app().opener = script.string();
    // Without a space, which OpenURL refuses, the address still carries shell syntax: a shell
    // would expand ${IFS} to whitespace and create a file named pwned.
    const std::string url = "https://example.org/i?uid=1&pid=2;touch${IFS}pwned;$(touch${IFS}pwned)'\"";
    EXPECT_TRUE(app().OpenURL(url));
    EXPECT_TRUE(app().OpenUrlRequests().back().launched);
    // Waits at most 500 x 10 ms, about 5 seconds; if the file never comes, the text comparison
    // fails.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    Step();  // reaps the finished opener

    // A refused address never reaches the opener; a missing opener is an error line.
    EXPECT_FALSE(app().OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(app().OpenUrlRequests().back().launched);
    app().opener = (dir / "no-such-opener").string();
    // Drops the error line of the refusal above, so the count below covers only the missing
    // opener.
    log->Clear();
    // The return value judges the address alone, so it stays true although nothing could be
    // started.
    EXPECT_TRUE(app().OpenURL("https://example.org"));
    EXPECT_FALSE(app().OpenUrlRequests().back().launched);
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);
    fs::remove_all(dir);
}

TEST_F(ApplicationTest, CameraAuthorizationIsRecordedAndGranted) {
    EXPECT_FALSE(app().HasUserAuthorization(UserAuthorization::WebCam));
    app().RequestUserAuthorization(UserAuthorization::WebCam);
    app().RequestUserAuthorization(UserAuthorization::WebCam);
    EXPECT_TRUE(app().HasUserAuthorization(UserAuthorization::WebCam));
    EXPECT_FALSE(app().HasUserAuthorization(UserAuthorization::Microphone));
    // The repeated request is recorded again, not merged with the first.
    EXPECT_EQ(app().AuthorizationRequests().size(), 2u);
}

}  // namespace
}  // namespace engine
