// A 30-frame synthetic sequence served over loopback by the fault server, with the
// codec's cache folder and a short open deadline kept to the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "codec/testing/fault_server.h"
#include "codec/testing/test_sequences.h"

namespace zyd::test {

class ServedSequenceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SynthParams params;
        params.frames = 40;  // over three of the least HTTP windows
        WriteSynth(dir.Path("seq.zyd"), params);
        server = std::make_unique<FaultServer>(ReadBytes(dir.Path("seq.zyd")));
        setenv("ZYD_CACHE_DIR", dir.Path("cache").c_str(), 1);
        setenv("ZYD_HTTP_OPEN_TIMEOUT_MS", "1000", 1);
    }
    TempDir dir;
    std::unique_ptr<FaultServer> server;
};

}  // namespace zyd::test
