// CRC-32C. Written here because the packaged checksum (zlib's CRC-32) runs at
// about 1 GB/s, which made checking each frame cost as much as decoding half of
// it; the CPU instruction does the same job five times faster or more.
#include "codec/format/crc32c.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#elif defined(__aarch64__)
#include <arm_acle.h>
#include <sys/auxv.h>
#endif

namespace zyd {
namespace {

constexpr uint32_t kPoly = 0x82F63B78u;  // reflected Castagnoli polynomial

constexpr std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPoly : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kTable = MakeTable();

uint32_t Software(uint32_t crc, const uint8_t* p, size_t n) {
    while (n--) crc = kTable[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) uint32_t Hardware(uint32_t crc, const uint8_t* p, size_t n) {
    uint64_t c = crc;
    while (n >= 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        c = _mm_crc32_u64(c, v);
        p += 8;
        n -= 8;
    }
    uint32_t c32 = uint32_t(c);
    while (n--) c32 = _mm_crc32_u8(c32, *p++);
    return c32;
}
bool HasHardware() {
    static const bool has = __builtin_cpu_supports("sse4.2");
    return has;
}
#elif defined(__aarch64__)
// The CRC32 instructions are optional in Armv8.0 (mandatory from 8.1, and in every
// 64-bit phone core we know), so the baseline build asks the kernel before it uses them.
// Clang declares the ACLE names only for a build whose baseline has them: its builtins.
#if defined(__clang__)
#define ZYD_CRC_TARGET __attribute__((target("crc")))
#define ZYD_CRC32CD __builtin_arm_crc32cd
#define ZYD_CRC32CB __builtin_arm_crc32cb
#else
#define ZYD_CRC_TARGET __attribute__((target("+crc")))
#define ZYD_CRC32CD __crc32cd
#define ZYD_CRC32CB __crc32cb
#endif
ZYD_CRC_TARGET uint32_t Hardware(uint32_t crc, const uint8_t* p, size_t n) {
    while (n >= 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        crc = ZYD_CRC32CD(crc, v);
        p += 8;
        n -= 8;
    }
    while (n--) crc = ZYD_CRC32CB(crc, *p++);
    return crc;
}
bool HasHardware() {
    static const bool has = (getauxval(AT_HWCAP) & HWCAP_CRC32) != 0;
    return has;
}
#else
uint32_t Hardware(uint32_t crc, const uint8_t* p, size_t n) { return Software(crc, p, n); }
bool HasHardware() { return false; }
#endif

}  // namespace

uint32_t Crc32cTable(const void* data, size_t size) { return ~Software(~0u, static_cast<const uint8_t*>(data), size); }

uint32_t Crc32c(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    const uint32_t crc = HasHardware() ? Hardware(~0u, p, size) : Software(~0u, p, size);
    return ~crc;
}

}  // namespace zyd
