// Replacing a file: the new content or the old, never a mixture, and no temporary
// file left behind, whichever step fails.
#include "platform/atomic_file/atomic_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace atomic_file {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("atomic_file_test_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Every name in the folder, so that a stray temporary file shows.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

TEST_F(AtomicFileTest, TheTemporaryFileLiesBesideTheFile) {
    EXPECT_EQ(TempPathFor("/data/answers.json", TempName::Fixed), "/data/answers.json.tmp");
    const std::string perProcess = TempPathFor("/data/frame.png", TempName::PerProcess);
    EXPECT_EQ(perProcess, "/data/.frame.png.tmp-" + std::to_string(::getpid()));
    EXPECT_EQ(TempPathFor("frame.png", TempName::PerProcess), ".frame.png.tmp-" + std::to_string(::getpid()));
}

TEST_F(AtomicFileTest, ReplaceWritesANewFileAndReplacesAnOldOneLeavingNoTemporaryFile) {
    for (const TempName naming : {TempName::Fixed, TempName::PerProcess}) {
        for (const bool durable : {false, true}) {
            const std::string path = PathOf("file");
            fs::remove(path);
            ASSERT_TRUE(Replace(path, "first", {naming, durable}).ok);
            EXPECT_EQ(Read(path), "first");
            const Result second = Replace(path, std::string(100000, 'x'), {naming, durable});
            ASSERT_TRUE(second.ok) << second.reason;
            EXPECT_EQ(Read(path), std::string(100000, 'x'));
            EXPECT_EQ(Names(), std::vector<std::string>{"file"}) << int(naming) << durable;
        }
    }
}

TEST_F(AtomicFileTest, AFailedStepKeepsTheOldFileAndRemovesTheTemporaryFile) {
    const struct {
        Step step;
        int error;
        const char* message;
        const char* left;  // what the file holds afterwards
    } cases[] = {
        {Step::OpenTemp, EACCES, "Permission denied", "old"},
        {Step::WriteTemp, ENOSPC, "No space left on device", "old"},
        {Step::SyncTemp, EIO, "Input/output error", "old"},
        {Step::CloseTemp, EIO, "Input/output error", "old"},
        {Step::Rename, EXDEV, "Invalid cross-device link", "old"},
        // The new content is in place but not known to be on disk: still a failure.
        {Step::SyncFolder, EIO, "Input/output error", "new"},
    };
    const std::string path = PathOf("answers.json");
    for (const auto& c : cases) {
        Write(path, "old");
        Options options{TempName::Fixed, /*durable=*/true, [&](Step s) { return s == c.step ? c.error : 0; }};
        const Result r = Replace(path, "new", options);
        EXPECT_FALSE(r.ok) << StepName(c.step);
        EXPECT_EQ(r.step, c.step);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.reason, std::string(StepName(c.step)) + ": " + c.message);
        EXPECT_EQ(Read(path), c.left) << StepName(c.step);
        EXPECT_EQ(Names(), std::vector<std::string>{"answers.json"}) << StepName(c.step);
    }
}

TEST_F(AtomicFileTest, TheFlushesRunOnlyWhenDurable) {
    const std::string path = PathOf("file");
    for (const bool durable : {false, true}) {
        std::vector<Step> steps;
        ASSERT_TRUE(Replace(path, "text", {TempName::Fixed, durable, [&](Step s) { return steps.push_back(s), 0; }}));
        const std::vector<Step> expected =
            durable ? std::vector{Step::OpenTemp, Step::WriteTemp, Step::SyncTemp, Step::CloseTemp, Step::Rename,
                                  Step::SyncFolder}
                    : std::vector{Step::OpenTemp, Step::WriteTemp, Step::CloseTemp, Step::Rename};
        EXPECT_EQ(steps, expected) << durable;
    }
}

TEST_F(AtomicFileTest, RealFailuresAreReportedWithTheSystemsReason) {
    // A missing folder: nothing can be created.
    const Result noFolder = Replace(PathOf("missing/file"), "text");
    EXPECT_FALSE(noFolder.ok);
    EXPECT_EQ(noFolder.step, Step::OpenTemp);
    EXPECT_EQ(noFolder.error, ENOENT);
    // A folder in the file's place cannot be replaced by a file; it stays, and so does
    // nothing else.
    fs::create_directory(folder / "taken");
    Write(PathOf("taken/inside"), "kept");
    const Result taken = Replace(PathOf("taken"), "text");
    EXPECT_FALSE(taken.ok);
    EXPECT_EQ(taken.step, Step::Rename);
    EXPECT_EQ(Read(PathOf("taken/inside")), "kept");
    EXPECT_EQ(Names(), std::vector<std::string>{"taken"});
}

TEST_F(AtomicFileTest, APendingFileAppearsOnlyWhenCommitted) {
    const std::string path = PathOf("frame.png");
    Write(path, "old");
    {
        PendingFile file(path);
        EXPECT_EQ(file.Destination(), path);
        Write(file.TempPath(), "new");
        EXPECT_EQ(Read(path), "old");
        const Result r = file.Commit();
        ASSERT_TRUE(r.ok) << r.reason;
        EXPECT_TRUE(file.Committed());
        EXPECT_TRUE(file.Commit().ok) << "a second commit does nothing";
    }
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"frame.png"});
}

TEST_F(AtomicFileTest, AnUncommittedPendingFileIsRemovedAndTheOldFileKept) {
    const std::string path = PathOf("video.mp4");
    Write(path, "old");
    {
        PendingFile file(path);
        Write(file.TempPath(), "half a vid");
        EXPECT_EQ(Names().size(), 2u);
    }  // the writer failed: no commit
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"video.mp4"});

    PendingFile abandoned(path);
    Write(abandoned.TempPath(), "x");
    abandoned.Abandon();
    EXPECT_EQ(Names(), std::vector<std::string>{"video.mp4"});
}

TEST_F(AtomicFileTest, CommittingWhatWasNeverWrittenFails) {
    PendingFile file(PathOf("never.png"));
    const Result r = file.Commit();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.step, Step::Rename);
    EXPECT_EQ(r.error, ENOENT);
    EXPECT_FALSE(file.Committed());
    EXPECT_TRUE(Names().empty());
}

TEST_F(AtomicFileTest, ADurableCommitFlushesAroundTheRenameAndAFailedFlushKeepsTheOldFile) {
    const std::string path = PathOf("out.zyd");
    Write(path, "old");
    std::vector<Step> steps;
    Step failAt = Step::SyncTemp;
    Options options{TempName::PerProcess, /*durable=*/true, [&](Step s) {
                        steps.push_back(s);
                        return s == failAt ? EIO : 0;
                    }};
    {
        PendingFile file(path, options);
        Write(file.TempPath(), "new");
        EXPECT_FALSE(file.Commit().ok);
    }
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.zyd"});
    EXPECT_EQ(steps, std::vector<Step>{Step::SyncTemp});

    steps.clear();
    failAt = Step::OpenTemp;  // not a step of a commit: nothing fails
    PendingFile file(path, options);
    Write(file.TempPath(), "new");
    EXPECT_TRUE(file.Commit().ok);
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(steps, (std::vector<Step>{Step::SyncTemp, Step::Rename, Step::SyncFolder}));
}

TEST_F(AtomicFileTest, ExplainNamesTheDestinationInsteadOfTheTemporaryFile) {
    PendingFile file("/out/seq.zyd");
    EXPECT_EQ(file.Explain("cannot write " + file.TempPath() + ": disk full; " + file.TempPath()),
              "cannot write /out/seq.zyd: disk full; /out/seq.zyd");
    EXPECT_EQ(file.Explain("no path here"), "no path here");
}

}  // namespace
}  // namespace atomic_file
