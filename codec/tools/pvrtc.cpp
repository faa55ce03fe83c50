// PVRTC 1 codec. Blocks are 4×4 (4 bpp) or 8×4 (2 bpp) pixels, stored in Morton
// order; each is a little-endian 64-bit word: modulation bits low, then colour A
// (opaque 5:5:4, bits 33-47) and colour B (opaque 5:5:5, bits 48-63). A pixel's
// A and B are bilinear blends of the four nearest blocks' colours.
#include "codec/tools/pvrtc.h"

#include <algorithm>
#include <cstring>

namespace zyd {
namespace {

struct Layout {
  uint32_t bw, bh, blocksX, blocksY;
};

bool IsPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

uint32_t Twiddle(uint32_t blocksY, uint32_t blocksX, uint32_t y, uint32_t x) {
  const uint32_t minDim = std::min(blocksX, blocksY);
  uint32_t out = 0, bit = 1, dst = 1, shift = 0;
  while (bit < minDim) {
    if (y & bit) out |= dst;
    dst <<= 1;
    if (x & bit) out |= dst;
    dst <<= 1;
    bit <<= 1;
    ++shift;
  }
  const uint32_t larger = blocksX > blocksY ? x : y;
  return out | ((larger >> shift) << (2 * shift));
}

// 5-bit channels of a block's colours.
struct BlockColours {
  int a[3], b[3];
};

BlockColours Unpack(uint32_t w) {
  BlockColours c;
  c.a[0] = int(w >> 10) & 31;
  c.a[1] = int(w >> 5) & 31;
  const int a4 = int(w >> 1) & 15;
  c.a[2] = (a4 << 1) | (a4 >> 3);
  c.b[0] = int(w >> 26) & 31;
  c.b[1] = int(w >> 21) & 31;
  c.b[2] = int(w >> 16) & 31;
  return c;
}

// Both colours opaque; bit 0 (modulation mode) stays 0.
uint32_t Pack(const int a[3], const int b[3]) {
  return (1u << 31) | (uint32_t(b[0]) << 26) | (uint32_t(b[1]) << 21) | (uint32_t(b[2]) << 16) |
         (1u << 15) | (uint32_t(a[0]) << 10) | (uint32_t(a[1]) << 5) | (uint32_t(a[2] >> 1) << 1);
}

int To5(int v8) { return std::clamp((v8 * 31 + 127) / 255, 0, 31); }

// The interpolated A and B (8-bit channels) of every pixel.
void Interpolate(const std::vector<BlockColours>& colours, const Layout& l, uint32_t size,
                 std::vector<int>* a, std::vector<int>* b) {
  a->assign(size_t(size) * size * 3, 0);
  b->assign(size_t(size) * size * 3, 0);
  const int hx = int(l.bw / 2), hy = int(l.bh / 2);
  const int total = int(l.bw * l.bh);
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x) {
      const int px = int(x) - hx, py = int(y) - hy;
      const int bx0 = (px < 0 ? px - int(l.bw) + 1 : px) / int(l.bw);
      const int by0 = (py < 0 ? py - int(l.bh) + 1 : py) / int(l.bh);
      const int u = px - bx0 * int(l.bw), v = py - by0 * int(l.bh);
      const uint32_t x0 = uint32_t(bx0 + int(l.blocksX)) % l.blocksX, x1 = (x0 + 1) % l.blocksX;
      const uint32_t y0 = uint32_t(by0 + int(l.blocksY)) % l.blocksY, y1 = (y0 + 1) % l.blocksY;
      const BlockColours& p = colours[y0 * l.blocksX + x0];
      const BlockColours& q = colours[y0 * l.blocksX + x1];
      const BlockColours& r = colours[y1 * l.blocksX + x0];
      const BlockColours& s = colours[y1 * l.blocksX + x1];
      const int wp = (int(l.bw) - u) * (int(l.bh) - v), wq = u * (int(l.bh) - v);
      const int wr = (int(l.bw) - u) * v, ws = u * v;
      const size_t i = (size_t(y) * size + x) * 3;
      for (int c = 0; c < 3; ++c) {
        const int av = p.a[c] * wp + q.a[c] * wq + r.a[c] * wr + s.a[c] * ws;
        const int bv = p.b[c] * wp + q.b[c] * wq + r.b[c] * wr + s.b[c] * ws;
        (*a)[i + c] = (av * 255 + (31 * total) / 2) / (31 * total);
        (*b)[i + c] = (bv * 255 + (31 * total) / 2) / (31 * total);
      }
    }
}

bool Check(uint32_t size, std::string* error) {
  if (!IsPowerOfTwo(size) || size < 16) {
    *error = "pvrtc needs a power-of-two texture side of at least 16";
    return false;
  }
  return true;
}

Layout MakeLayout(uint32_t size, bool twoBpp) {
  const uint32_t bw = twoBpp ? 8 : 4;
  return {bw, 4, size / bw, size / 4};
}

}  // namespace

bool EncodePvrtc(const uint8_t* rgba, uint32_t size, bool twoBpp, std::vector<uint8_t>* out,
                 std::string* error) {
  if (!Check(size, error)) return false;
  const Layout l = MakeLayout(size, twoBpp);
  std::vector<BlockColours> colours(size_t(l.blocksX) * l.blocksY);
  for (uint32_t by = 0; by < l.blocksY; ++by)
    for (uint32_t bx = 0; bx < l.blocksX; ++bx) {
      int sum[3] = {0, 0, 0}, n = int(l.bw * l.bh);
      long lumSum = 0;
      for (uint32_t y = 0; y < l.bh; ++y)
        for (uint32_t x = 0; x < l.bw; ++x) {
          const uint8_t* p = rgba + ((size_t(by * l.bh + y) * size) + bx * l.bw + x) * 4;
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
          lumSum += p[0] * 2 + p[1] * 5 + p[2];
        }
      const long lumMean = lumSum / n;
      int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0}, nlo = 0, nhi = 0;
      for (uint32_t y = 0; y < l.bh; ++y)
        for (uint32_t x = 0; x < l.bw; ++x) {
          const uint8_t* p = rgba + ((size_t(by * l.bh + y) * size) + bx * l.bw + x) * 4;
          const long lum = p[0] * 2 + p[1] * 5 + p[2];
          int* dst = lum < lumMean ? lo : hi;
          (lum < lumMean ? nlo : nhi)++;
          for (int c = 0; c < 3; ++c) dst[c] += p[c];
        }
      BlockColours& bc = colours[by * l.blocksX + bx];
      for (int c = 0; c < 3; ++c) {
        const int mean = sum[c] / n;
        bc.a[c] = To5(nlo ? lo[c] / nlo : mean);
        bc.b[c] = To5(nhi ? hi[c] / nhi : mean);
      }
      bc.a[2] &= ~1;  // A's blue keeps 4 bits
      bc.a[2] |= bc.a[2] >> 4;
    }
  std::vector<int> ia, ib;
  Interpolate(colours, l, size, &ia, &ib);
  out->assign(size_t(size) * size / (twoBpp ? 4 : 2), 0);
  for (uint32_t by = 0; by < l.blocksY; ++by)
    for (uint32_t bx = 0; bx < l.blocksX; ++bx) {
      uint32_t modulation = 0;
      for (uint32_t y = 0; y < l.bh; ++y)
        for (uint32_t x = 0; x < l.bw; ++x) {
          const size_t pi = size_t(by * l.bh + y) * size + bx * l.bw + x;
          const uint8_t* p = rgba + pi * 4;
          static const int kWeights4[4] = {0, 3, 5, 8};
          static const int kWeights2[2] = {0, 8};
          const int* weights = twoBpp ? kWeights2 : kWeights4;
          const int choices = twoBpp ? 2 : 4;
          int best = 0;
          long bestError = -1;
          for (int m = 0; m < choices; ++m) {
            long e = 0;
            for (int c = 0; c < 3; ++c) {
              const int v = (ia[pi * 3 + c] * (8 - weights[m]) + ib[pi * 3 + c] * weights[m]) / 8;
              e += long(v - p[c]) * (v - p[c]);
            }
            if (bestError < 0 || e < bestError) {
              bestError = e;
              best = m;
            }
          }
          const uint32_t index = y * l.bw + x;
          modulation |= uint32_t(best) << (twoBpp ? index : 2 * index);
        }
      const BlockColours& bc = colours[by * l.blocksX + bx];
      const uint32_t colourWord = Pack(bc.a, bc.b);
      uint8_t* dst = out->data() + size_t(Twiddle(l.blocksY, l.blocksX, by, bx)) * 8;
      for (int i = 0; i < 4; ++i) dst[i] = uint8_t(modulation >> (8 * i));
      for (int i = 0; i < 4; ++i) dst[4 + i] = uint8_t(colourWord >> (8 * i));
    }
  return true;
}

bool DecodePvrtc(const uint8_t* blocks, size_t bytes, uint32_t size, bool twoBpp,
                 std::vector<uint8_t>* rgba, std::string* error) {
  if (!Check(size, error)) return false;
  if (bytes < size_t(size) * size / (twoBpp ? 4 : 2)) {
    *error = "pvrtc data too short";
    return false;
  }
  const Layout l = MakeLayout(size, twoBpp);
  std::vector<BlockColours> colours(size_t(l.blocksX) * l.blocksY);
  std::vector<uint32_t> modulation(colours.size());
  for (uint32_t by = 0; by < l.blocksY; ++by)
    for (uint32_t bx = 0; bx < l.blocksX; ++bx) {
      const uint8_t* src = blocks + size_t(Twiddle(l.blocksY, l.blocksX, by, bx)) * 8;
      uint32_t mod = 0, colour = 0;
      for (int i = 0; i < 4; ++i) mod |= uint32_t(src[i]) << (8 * i);
      for (int i = 0; i < 4; ++i) colour |= uint32_t(src[4 + i]) << (8 * i);
      colours[by * l.blocksX + bx] = Unpack(colour);
      modulation[by * l.blocksX + bx] = mod;
    }
  std::vector<int> ia, ib;
  Interpolate(colours, l, size, &ia, &ib);
  rgba->assign(size_t(size) * size * 4, 255);
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x) {
      const uint32_t bx = x / l.bw, by = y / l.bh;
      const uint32_t index = (y % l.bh) * l.bw + (x % l.bw);
      const uint32_t mod = modulation[by * l.blocksX + bx];
      int w;
      if (twoBpp) w = ((mod >> index) & 1) ? 8 : 0;
      else {
        static const int kWeights4[4] = {0, 3, 5, 8};
        w = kWeights4[(mod >> (2 * index)) & 3];
      }
      const size_t pi = size_t(y) * size + x;
      for (int c = 0; c < 3; ++c)
        (*rgba)[pi * 4 + c] = uint8_t((ia[pi * 3 + c] * (8 - w) + ib[pi * 3 + c] * w) / 8);
    }
  return true;
}

}  // namespace zyd
