// The live and peak bytes of every operator new in the test process (a binary that uses
// the meter links memory_meter.cpp, whose global operator new and delete count them).
#pragma once

#include <cstddef>
#include <functional>

namespace zyd::test {

// Bytes allocated through operator new and not yet freed, on any thread.
size_t LiveBytes();
// The most bytes `body` had live at once above what was live when it started.
size_t PeakBytesDuring(const std::function<void()>& body);

}  // namespace zyd::test
