// CRC-32C (Castagnoli), the checksum of zyd headers, indices and frame records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zyd {

// Uses the CPU's CRC32 instruction where there is one (x86 SSE 4.2, the Armv8 CRC32
// extension; both checked at run time), else a table. Any thread.
uint32_t Crc32c(const void* data, size_t size);

// The table alone, for the tests that hold the instruction paths to it.
uint32_t Crc32cTable(const void* data, size_t size);

}  // namespace zyd
