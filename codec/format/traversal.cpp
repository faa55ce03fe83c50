// The walk of traversal.h. Both sides keep the same picture of the walk: triangles are
// entered across a "gate", an edge u -> w of the region's border (the region on its left,
// windings counter-clockwise), and each new triangle is (w, u, t) for its third corner t.
// The encoder finds t from a corner table of the mesh; the decoder follows the border as
// cyclic lists of nodes, one per border vertex (a vertex where the border touches itself
// has a node per touch).
#include "codec/format/traversal.h"

#include <algorithm>

#include "codec/format/zyd_format.h"

namespace zyd {
namespace {

constexpr uint32_t kNone = ~0u;

uint32_t NextCorner(uint32_t c) { return c % 3 == 2 ? c - 2 : c + 1; }
uint32_t PrevCorner(uint32_t c) { return c % 3 == 0 ? c + 2 : c - 1; }

void Append32(std::vector<uint8_t>* out, uint32_t v) {
    out->resize(out->size() + 4);
    Put32(out->data() + out->size() - 4, v);
}

// How each symbol changes the length of the border the walk is on; a split adds one, the
// vertex it splits at being on both parts. The border on an S's right is closed by the
// E that ends its part of the walk, so its length is minus the sum from the S (exclusive)
// to that E (inclusive).
constexpr int64_t kWeight[5] = {-1, 1, 1, -1, 3};  // C, L, R, S, E

// Directed edge a -> b as one key.
uint64_t EdgeKey(uint32_t a, uint32_t b) { return uint64_t(a) << 32 | b; }

// For every corner of `v` (3 per triangle), the corner across the edge it faces, or kNone
// on a border. False when an edge is used twice in the same direction (more than two
// triangles on an edge, or windings that disagree).
bool OppositeCorners(const std::vector<uint32_t>& v, std::vector<uint32_t>* opposite) {
    std::vector<std::pair<uint64_t, uint32_t>> edges(v.size());
    for (uint32_t c = 0; c < v.size(); ++c) edges[c] = {EdgeKey(v[NextCorner(c)], v[PrevCorner(c)]), c};
    std::sort(edges.begin(), edges.end());
    for (size_t i = 1; i < edges.size(); ++i)
        if (edges[i].first == edges[i - 1].first) return false;
    opposite->assign(v.size(), kNone);
    for (uint32_t c = 0; c < v.size(); ++c) {
        const uint64_t back = EdgeKey(v[PrevCorner(c)], v[NextCorner(c)]);
        const auto it = std::lower_bound(edges.begin(), edges.end(), std::make_pair(back, 0u));
        if (it != edges.end() && it->first == back) (*opposite)[c] = it->second;
    }
    return true;
}

}  // namespace

bool EncodeTraversal(const uint32_t* indices, uint32_t triangleCount, uint32_t vertexCount,
                     std::vector<uint32_t>* remap, std::vector<uint32_t>* orderedIndices,
                     std::vector<uint8_t>* stream) {
    stream->clear();
    orderedIndices->clear();
    remap->assign(vertexCount, kNone);
    if (triangleCount == 0) {
        for (uint32_t i = 0; i < vertexCount; ++i) (*remap)[i] = i;
        return true;
    }
    std::vector<uint32_t> v(indices, indices + size_t(triangleCount) * 3);
    for (uint32_t t = 0; t < triangleCount; ++t) {
        const uint32_t a = v[t * 3], b = v[t * 3 + 1], c = v[t * 3 + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount || a == b || b == c || a == c) return false;
    }
    std::vector<uint32_t> opposite;
    if (!OppositeCorners(v, &opposite)) return false;

    // Close every hole with a vertex of its own: for each border edge a -> b of a
    // triangle, the triangle (b, a, hole). A border edge is faced by a corner with no
    // opposite; the edge leaving vertex x is kept per x in `borderFrom`.
    std::vector<uint32_t> borderFrom(vertexCount, kNone);
    std::vector<uint8_t> pinched(vertexCount, 0);
    for (uint32_t c = 0; c < v.size(); ++c) {
        if (opposite[c] != kNone) continue;
        uint32_t& slot = borderFrom[v[NextCorner(c)]];
        if (slot != kNone) pinched[v[NextCorner(c)]] = 1;
        slot = c;
    }
    // A pinch (a vertex where two or more border edges start, as UV seams leave them) has
    // one fan of triangles per border edge leaving it. The hole that enters it at the end
    // of one fan must leave by the start of another, and taking the fans in one cycle
    // (each fan's incoming edge on to the next fan's outgoing one) closes the vertex into
    // a disc: with two fans that is the only way, and it keeps each hole its own. With
    // more the cycle may not be the mesh's own; a wrong one gives a handle or an edge used
    // twice, which the checks below refuse.
    std::vector<std::pair<uint32_t, uint32_t>> pinchOut;  // (vertex, corner facing its outgoing border edge)
    for (uint32_t c = 0; c < v.size(); ++c)
        if (opposite[c] == kNone && pinched[v[NextCorner(c)]]) pinchOut.push_back({v[NextCorner(c)], c});
    std::sort(pinchOut.begin(), pinchOut.end());
    // The border corner after `c` (whose edge ends at x): the edge leaving x that goes on
    // around the hole; kNone when the fans do not close.
    auto borderAfter = [&](uint32_t c) {
        const uint32_t x = v[PrevCorner(c)];
        if (!pinched[x]) return borderFrom[x];
        // Turn about x from the triangle of the incoming edge across inner edges to the
        // fan's outgoing border edge.
        uint32_t k = PrevCorner(c);  // the corner at x
        for (size_t steps = 0; opposite[PrevCorner(k)] != kNone; ++steps) {
            if (steps > v.size()) return kNone;
            k = PrevCorner(opposite[PrevCorner(k)]);
        }
        const std::pair<uint32_t, uint32_t> own{x, PrevCorner(k)};
        auto it = std::lower_bound(pinchOut.begin(), pinchOut.end(), own);
        if (it == pinchOut.end() || *it != own) return kNone;
        ++it;
        if (it == pinchOut.end() || it->first != x)
            it = std::lower_bound(pinchOut.begin(), pinchOut.end(), std::make_pair(x, 0u));
        return it->second;
    };
    std::vector<uint32_t> holeOf(v.size(), kNone);
    uint32_t holes = 0;
    for (uint32_t c0 = 0; c0 < triangleCount * 3; ++c0) {
        if (opposite[c0] != kNone || holeOf[c0] != kNone) continue;
        const uint32_t hole = vertexCount + holes++;
        if (hole < vertexCount) return false;  // numbers would wrap
        for (uint32_t c = c0; holeOf[c] == kNone;) {
            holeOf[c] = hole;
            v.insert(v.end(), {v[PrevCorner(c)], v[NextCorner(c)], hole});
            c = borderAfter(c);
            if (c == kNone) return false;
        }
    }
    if (holes && !OppositeCorners(v, &opposite)) return false;
    for (uint32_t o : opposite)
        if (o == kNone) return false;

    const uint32_t allTriangles = uint32_t(v.size() / 3), allVertices = vertexCount + holes;
    std::vector<uint8_t> marked(allVertices, 0), visited(allTriangles, 0);
    std::vector<uint32_t> walkNumber(allVertices, kNone), walk, pending;
    std::vector<uint8_t> symbols;
    walk.reserve(v.size());
    symbols.reserve(allTriangles);
    uint32_t numbered = 0;
    auto enter = [&](uint32_t c) {
        const uint32_t t = c / 3;
        if (visited[t]) return false;  // a handle: the walk comes back to itself
        visited[t] = 1;
        walk.insert(walk.end(), {v[NextCorner(c)], v[PrevCorner(c)], v[c]});
        return true;
    };
    for (uint32_t start = 0; start < allTriangles; ++start) {
        if (visited[start]) continue;
        const uint32_t c0 = start * 3, first[3] = {v[c0], v[NextCorner(c0)], v[PrevCorner(c0)]};
        for (uint32_t x : first) {
            if (marked[x]) return false;  // parts that touch at a vertex
            marked[x] = 1;
            walkNumber[x] = numbered++;
        }
        visited[start] = 1;
        walk.insert(walk.end(), first, first + 3);
        pending.assign(1, opposite[c0]);
        while (!pending.empty()) {
            uint32_t c = pending.back();
            pending.pop_back();
            for (;;) {
                if (!enter(c)) return false;
                const uint32_t tip = v[c], right = opposite[NextCorner(c)], left = opposite[PrevCorner(c)];
                if (!marked[tip]) {
                    marked[tip] = 1;
                    walkNumber[tip] = numbered++;
                    symbols.push_back(uint8_t(WalkSymbol::C));
                    c = right;
                    continue;
                }
                const bool rightDone = visited[right / 3], leftDone = visited[left / 3];
                if (rightDone && leftDone) {
                    symbols.push_back(uint8_t(WalkSymbol::E));
                    break;
                }
                if (rightDone) {
                    symbols.push_back(uint8_t(WalkSymbol::R));
                    c = left;
                } else if (leftDone) {
                    symbols.push_back(uint8_t(WalkSymbol::L));
                    c = right;
                } else {
                    symbols.push_back(uint8_t(WalkSymbol::S));
                    pending.push_back(left);
                    c = right;
                }
            }
        }
    }

    // The stream: the holes' walk numbers, then the symbols.
    std::vector<uint32_t> holeNumbers;
    for (uint32_t h = vertexCount; h < allVertices; ++h) holeNumbers.push_back(walkNumber[h]);
    std::sort(holeNumbers.begin(), holeNumbers.end());
    Append32(stream, holes);
    for (uint32_t n : holeNumbers) Append32(stream, n);
    stream->insert(stream->end(), symbols.begin(), symbols.end());

    // The stored order: the walk's triangles without the holes' ones, vertices numbered
    // in first use (the walk's own numbers when there are no holes).
    uint32_t used = 0;
    std::vector<uint32_t>& order = *orderedIndices;
    order.reserve(size_t(triangleCount) * 3);
    for (size_t i = 0; i < walk.size(); i += 3) {
        if (walk[i] >= vertexCount || walk[i + 1] >= vertexCount || walk[i + 2] >= vertexCount) continue;
        for (int k = 0; k < 3; ++k) {
            uint32_t& place = (*remap)[walk[i + k]];
            if (place == kNone) place = holes ? used++ : walkNumber[walk[i + k]];
            order.push_back(place);
        }
    }
    if (!holes) used = numbered;
    for (uint32_t i = 0; i < vertexCount; ++i)
        if ((*remap)[i] == kNone) (*remap)[i] = used++;
    if (order.size() != size_t(triangleCount) * 3 || used != vertexCount) return false;

    // The reader must give back exactly this.
    std::vector<uint32_t> check(order.size());
    TraversalDecoder decoder;
    return decoder.Decode(stream->data(), stream->size(), triangleCount, vertexCount, check.data()) && check == order;
}

bool TraversalDecoder::Decode(const uint8_t* data, size_t size, uint32_t triangleCount, uint32_t vertexCount,
                              uint32_t* out) {
    if (size == 0) return triangleCount == 0;
    if (size < 4) return false;
    const uint32_t holes = Get32(data);
    if (uint64_t(holes) * 4 > size - 4) return false;
    const uint8_t* holeData = data + 4;
    const uint8_t* symbols = holeData + size_t(holes) * 4;
    const size_t count = size - 4 - size_t(holes) * 4;
    if (count == 0) return false;

    // First pass: each S's border length on its right, the parts, the vertices.
    splitLength.clear();
    splitStack.clear();
    splitSum.clear();
    size_t parts = 0, newVertices = 0;
    int64_t sum = 0;
    bool closed = false;  // the last symbol ended a part's walk
    for (size_t i = 0; i < count; ++i) {
        const uint8_t s = symbols[i];
        if (s > uint8_t(WalkSymbol::E)) return false;
        sum += kWeight[s];
        closed = false;
        if (s == uint8_t(WalkSymbol::C)) {
            ++newVertices;
        } else if (s == uint8_t(WalkSymbol::S)) {
            splitStack.push_back(uint32_t(splitLength.size()));
            splitLength.push_back(0);
            splitSum.push_back(sum);
        } else if (s == uint8_t(WalkSymbol::E)) {
            if (splitStack.empty()) {
                ++parts;
                closed = true;
                continue;
            }
            const uint32_t k = splitStack.back();
            splitStack.pop_back();
            const int64_t length = sum - splitSum[k];
            splitLength[k] = length >= 3 && length <= int64_t(UINT32_MAX) ? uint32_t(length) : 0;
        }
    }
    // The walk of the last part must end with the stream.
    if (!closed) return false;
    const size_t splits = splitLength.size();
    const uint64_t walkedTriangles = count + parts, walkVertices = parts * 3 + newVertices;
    if (walkVertices > uint64_t(vertexCount) + holes) return false;
    if (holes == 0 && walkedTriangles != triangleCount) return false;
    if (holes && walkedTriangles < triangleCount) return false;

    const size_t nodes = parts * 3 + newVertices + splits;
    if (next.size() < nodes) {
        next.resize(nodes);
        prev.resize(nodes);
        vertexOf.resize(nodes);
    }
    uint32_t* tri = out;
    if (holes) {
        if (walked.size() < walkedTriangles * 3) walked.resize(walkedTriangles * 3);
        tri = walked.data();
    }
    // Each S looks for its vertex along the shorter part of the border; a bound on those
    // steps keeps crafted input from taking quadratic time.
    int64_t budget = int64_t(count) * 64 + 4096;
    uint32_t made = 0, numbered = 0, split = 0;
    size_t pos = 0, ti = 0;
    auto node = [&](uint32_t vertex) {
        vertexOf[made] = vertex;
        return made++;
    };
    auto emit = [&](uint32_t a, uint32_t b, uint32_t c) {
        tri[ti] = vertexOf[a];
        tri[ti + 1] = vertexOf[b];
        tri[ti + 2] = vertexOf[c];
        ti += 3;
    };
    while (pos < count) {
        const uint32_t a = node(numbered), b = node(numbered + 1), c = node(numbered + 2);
        numbered += 3;
        next[a] = b, next[b] = c, next[c] = a;
        prev[a] = c, prev[b] = a, prev[c] = b;
        emit(a, b, c);
        uint32_t u = b, w = c, length = 3;
        gates.clear();
        for (;;) {
            if (pos == count) return false;
            const auto s = WalkSymbol(symbols[pos++]);
            if (s == WalkSymbol::C) {
                const uint32_t x = node(numbered++);
                emit(w, u, x);
                next[u] = x, prev[x] = u, next[x] = w, prev[w] = x;
                w = x;
                ++length;
            } else if (s == WalkSymbol::L) {
                if (length < 4) return false;
                const uint32_t x = next[w];
                emit(w, u, x);
                next[u] = x, prev[x] = u;
                w = x;
                --length;
            } else if (s == WalkSymbol::R) {
                if (length < 4) return false;
                const uint32_t x = prev[u];
                emit(w, u, x);
                next[x] = w, prev[w] = x;
                u = x;
                --length;
            } else if (s == WalkSymbol::E) {
                if (length != 3) return false;
                emit(w, u, prev[u]);
                if (gates.empty()) break;
                u = gates.back().u, w = gates.back().w, length = gates.back().length;
                gates.pop_back();
            } else {  // S: the border u -> x -> ... -> u on the right, x -> w -> ... -> x on the left
                const uint32_t right = splitLength[split++];
                if (right < 3 || right > length - 2) return false;
                const uint32_t left = length + 1 - right;
                uint32_t x;
                if (right <= left) {
                    x = u;
                    for (uint32_t k = 1; k < right; ++k) x = prev[x];
                } else {
                    x = w;
                    for (uint32_t k = 1; k < left; ++k) x = next[x];
                }
                budget -= std::min(right, left);
                if (budget < 0) return false;
                emit(w, u, x);
                const uint32_t x2 = node(vertexOf[x]), px = prev[x];
                next[x2] = w, prev[w] = x2, next[px] = x2, prev[x2] = px;
                next[u] = x, prev[x] = u;
                gates.push_back({x2, w, left});
                w = x;
                length = right;
            }
        }
    }
    if (!holes) return true;

    // Drop the holes' triangles and number the vertices in first use.
    if (number.size() < walkVertices) number.resize(walkVertices);
    std::fill(number.begin(), number.begin() + long(walkVertices), kNone);
    constexpr uint32_t kHole = kNone - 1;
    for (uint32_t h = 0; h < holes; ++h) {
        const uint32_t n = Get32(holeData + size_t(h) * 4);
        if (n >= walkVertices || (h && n <= Get32(holeData + size_t(h - 1) * 4))) return false;
        number[n] = kHole;
    }
    uint32_t used = 0;
    size_t written = 0;
    const size_t want = size_t(triangleCount) * 3;
    for (size_t i = 0; i < ti; i += 3) {
        const uint32_t* t = &walked[i];
        if (number[t[0]] == kHole || number[t[1]] == kHole || number[t[2]] == kHole) continue;
        if (written == want) return false;
        for (int k = 0; k < 3; ++k) {
            uint32_t& n = number[t[k]];
            if (n == kNone) {
                if (used == vertexCount) return false;
                n = used++;
            }
            out[written++] = n;
        }
    }
    return written == want;
}

}  // namespace zyd
