// The fuzz targets' committed corpora, replayed through their bodies on every test run:
// whatever the fuzzers once found interesting must keep running clean (under the
// sanitizers in the SANITIZE=1 run).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "codec/testing/test_sequences.h"
#include "fuzz/fuzz_targets.h"

namespace zyd::test {
namespace {

// Runs `body` over every file of the corpus folder `name`; returns how many.
int Replay(const std::string& name, void (*body)(const uint8_t*, size_t)) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ZYD_FUZZ_DIR) + "/" + name)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<uint8_t> bytes = ReadBytes(entry.path().string());
        body(bytes.data(), bytes.size());
        ++files;
    }
    return files;
}

TEST(FuzzCorpus, TextureDecodersReplay) { EXPECT_GT(Replay("corpus_texture", fuzz::TextureDecoders), 0); }

TEST(FuzzCorpus, PlaybackReplays) { EXPECT_GT(Replay("corpus_playback", fuzz::Playback), 0); }

TEST(FuzzCorpus, HttpResponsesReplay) { EXPECT_GT(Replay("corpus_http", fuzz::HttpResponses), 0); }

TEST(FuzzCorpus, TextureVideoReplays) { EXPECT_GT(Replay("corpus_video", fuzz::TextureVideo), 0); }

TEST(FuzzCorpus, ParserReplays) { EXPECT_GT(Replay("corpus", fuzz::ZydParser), 0); }

}  // namespace
}  // namespace zyd::test
