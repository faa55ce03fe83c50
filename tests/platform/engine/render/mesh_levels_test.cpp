// Levels of detail: which level a draw takes, the coarser lists themselves, and a
// fine mesh drawn small through them.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>

#include "platform/engine/render/mesh_levels.h"
#include "platform/engine/services/quality_settings.h"
#include "tests/platform/engine/render/render_fixture.h"

namespace engine {
namespace {

// A square from (x0, y0) to (x1, y1) at depth z in cells × cells squares of two
// triangles each, its surface rippled along z by `ripple`.
struct Grid {
    // Holds (cells + 1) * (cells + 1) points, row after row, so the point in row r and column c
    // has index r * (cells + 1) + c. Neighbouring squares share their points through the triangle
    // list.
    std::vector<Vector3> positions;
    std::vector<std::uint32_t> triangles;
    // Needs at least one cell, as the positions are divided by the number of cells.
    Grid(int cells, float x0, float y0, float x1, float y1, float z, float ripple = 0) {
        for (int r = 0; r <= cells; ++r)
            for (int c = 0; c <= cells; ++c) {
                // The cast comes before the division; with whole numbers, c / cells would be 0
                // everywhere but at the last point.
                const float u = static_cast<float>(c) / cells, v = static_cast<float>(r) / cells;
                positions.emplace_back(x0 + (x1 - x0) * u, y0 + (y1 - y0) * v,
                                       z + ripple * std::sin(u * 9) * std::cos(v * 7));
            }
        for (int r = 0; r < cells; ++r)
            for (int c = 0; c < cells; ++c) {
                // The four corners of one square. With cells = 2, r = 1 and c = 0, a = 1 * 3 + 0 =
                // 3, b = 4, d = 3 + 3 = 6 and e = 7.
                const auto a = static_cast<std::uint32_t>(r * (cells + 1) + c), b = a + 1,
                           d = a + static_cast<std::uint32_t>(cells + 1), e = d + 1;
                // Both triangles share the diagonal from a to e and turn the same way round, so
                // the whole sheet faces one side. A grid has 2 * cells * cells triangles.
                triangles.insert(triangles.end(), {a, b, e, a, e, d});
            }
    }
};

TEST(MeshLevels, LevelForKeepsATriangleForEverySixteenPixelsAndNeverFewerThanTheSmallest) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // A draw keeps pixels * bias / 16 triangles, but at least 1,024, and the level is the number
    // of halvings that still leave enough. With bias 2, 120,000 pixels ask for 15,000: 26,000 will
    // do and 13,000 will not, so the level is 1.
    struct Case {
        std::size_t triangles;
        double pixels, bias;
        int level;
    } cases[] = {
        {52'000, 120'000, 1, 2},    // keeps 7,500: 52k, 26k, 13k (6.5k would be too few)
        {52'000, 120'000, 2, 1},    // twice the detail
        {52'000, 1'000'000, 1, 0},  // covers more pixels than it has triangles to spare
        {52'000, 8'000, 1, 5},      // keeps 1,024 at least: 1,625 is the last above it
        {52'000, 0, 1, 5},          // outside the target: as coarse as it goes
        {1'000, 0, 1, 0},           // small meshes are drawn whole
        {52'000, 8'000, 0, 0},      // bias 0: levels off
        {52'000, 8'000, -1, 0},    {52'000, 8'000, nan, 0}, {52'000, inf, 1, 0},  // round the eye
        {52'000, nan, 1, 0},       {0, 100, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelFor(c.triangles, c.pixels, c.bias), c.level)
            << c.triangles << " triangles over " << c.pixels << " pixels, bias " << c.bias;
}

TEST(MeshLevels, HalvingKeepsTheShapeInTheSameVerticesAndIsTheSameEveryTime) {
    const Grid grid(64, -1, -1, 1, 1, 0, 0.1f);  // 8,192 triangles
    std::vector<std::uint32_t> half, again;
    HalveTriangles(grid.triangles, grid.positions, half);
    HalveTriangles(grid.triangles, grid.positions, again);
    ASSERT_FALSE(half.empty());
    EXPECT_EQ(half, again);
    EXPECT_EQ(half.size() % 3, 0u);
    // Halving need not hit the half exactly. The grid has 24,576 indices, so the result may have
    // from 6,144 to 18,432.
    EXPECT_LE(half.size(), grid.triangles.size() * 3 / 4);
    EXPECT_GE(half.size(), grid.triangles.size() / 4);
    // The coarser list spans the square as the whole one does.
    Vector3 lo(1e9f), hi(-1e9f);
    for (const std::uint32_t i : half) {
        // Asserted before the index is used on positions; it also shows that the coarser list
        // needs no new vertices.
        ASSERT_LT(i, grid.positions.size());
        lo = glm::min(lo, grid.positions[i]);
        hi = glm::max(hi, grid.positions[i]);
    }
    // One grid step is 2 / 64 = 0.03125, so the outline may draw in by one step, to -0.96875, but
    // not by two, to -0.9375.
    EXPECT_LT(lo.x, -0.95f);
    EXPECT_LT(lo.y, -0.95f);
    EXPECT_GT(hi.x, 0.95f);
    EXPECT_GT(hi.y, 0.95f);
}

TEST(MeshLevels, HalvingGivesNothingForSmallOrBrokenLists) {
    // Starts with content, so a call that left the output untouched would fail the check for
    // empty.
    std::vector<std::uint32_t> out{1, 2, 3};
    const Grid small(20, -1, -1, 1, 1, 0);  // 800 triangles
    HalveTriangles(small.triangles, small.positions, out);
    EXPECT_TRUE(out.empty());

    // The same size as the grid that halves well above, so the empty result comes from the bad
    // index and not from too few triangles.
    Grid broken(64, -1, -1, 1, 1, 0);
    broken.triangles[7] = static_cast<std::uint32_t>(broken.positions.size());  // one past the end
    HalveTriangles(broken.triangles, broken.positions, out);
    EXPECT_TRUE(out.empty());
    HalveTriangles(broken.triangles, {}, out);
    EXPECT_TRUE(out.empty());
}

TEST(MeshLevels, CoveredPixelsIsTheBoxOnTheTargetClippedToIt) {
    const glm::mat4 ortho = glm::orthoLH_NO(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 10.0f);
    const glm::mat4 perspective = glm::perspectiveLH_NO(glm::radians(60.0f), 1.0f, 0.1f, 10.0f);
    // On the 100 by 50 target, one unit of the ortho view is 50 pixels wide and 25 high. The box
    // over the edge spans x from 0.5 to 1.5, of which 0.5 to 1 is visible: 25 pixels by 25. A box
    // round the eye has no usable outline and gives infinity, for which LevelFor answers 0, the
    // whole mesh.
    struct Case {
        const char* what;
        glm::mat4 mvp;
        Vector3 center, extents;
        double pixels;
    } cases[] = {
        {"a quarter of the view", ortho, {0.5f, 0.5f, 5}, {0.5f, 0.5f, 0.1f}, 100.0 * 50 / 4},
        {"half over the edge", ortho, {1, 0, 5}, {0.5f, 0.5f, 0.1f}, 25.0 * 25},
        {"the whole view and beyond", ortho, {0, 0, 5}, {4, 4, 1}, 100.0 * 50},
        {"outside", ortho, {3, 0, 5}, {0.5f, 0.5f, 0.1f}, 0},
        {"flat along the view", ortho, {0, 0, 5}, {0.5f, 0, 0.1f}, 0},
        {"round the eye", perspective, {0, 0, 0}, {1, 1, 1}, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CoveredPixels(c.mvp, c.center, c.extents, 100, 50), c.pixels) << c.what;
    // A target without width has no pixels to cover, so the result is 0.
    EXPECT_EQ(CoveredPixels(ortho, {0, 0, 5}, {1, 1, 1}, 0, 50), 0);
}

class MeshLevelsDrawTest : public testing::RenderFixture {
protected:
    GameObject* MakeGrid(const Grid& grid, const Color& color) {
        auto mesh = std::make_shared<Mesh>("grid");
        mesh->SetVertices(grid.positions);
        mesh->SetTriangles(grid.triangles);
        mesh->RecalculateBounds();
        return MakeQuad("grid", mesh, Unlit(color));
    }
    // Steps one frame and reads the picture row by row, so the same index in two results means the
    // same pixel.
    std::vector<testing::Rgba> Frame() {
        Step();
        std::vector<testing::Rgba> pixels;
        for (int row = 0; row < kSide; ++row)
            for (int x = 0; x < kSide; ++x) pixels.push_back(At(x, row));
        return pixels;
    }
};

TEST_F(MeshLevelsDrawTest, AFineMeshDrawnSmallLooksAsItDoesWhole) {
    // 32,768 triangles over about 2,000 pixels: eight of them a pixel.
    MakeGrid(Grid(128, -0.7f, -0.7f, 0.7f, 0.7f, 5, 0.2f), Color(1, 0.5f, 0, 1));
    // Bias 0 turns levels off, which makes this frame the reference. It has to come first, while
    // the count of levels made is still 0.
    world->GetSystem<QualitySettings>().lodBias = 0;
    const auto whole = Frame();
    EXPECT_EQ(renderer->Stats().meshLevelsMade, 0u);
    world->GetSystem<QualitySettings>().lodBias = 1;
    const auto levels = Frame();
    EXPECT_GT(renderer->Stats().meshLevelsMade, 0u);
    int covered = 0, differing = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // The square's colour has full red, so red above 128 counts the pixels it covers.
        covered += whole[i][0] > 128;
        differing += !testing::Near(whole[i], levels[i]);
    }
    // Without this, two blank pictures would agree and pass.
    ASSERT_GT(covered, 1500);
    // At most a pixel's outline round the square may change.
    EXPECT_LE(differing, 4 * 45) << differing << " of " << covered << " pixels differ";
}

TEST_F(MeshLevelsDrawTest, LevelsFollowTheMeshWhenItsTrianglesChange) {
    const Grid grid(128, -1, -1, 1, 1, 5);
    GameObject* go = MakeGrid(grid, Color(0, 1, 0, 1));
    auto mesh = go->GetComponent<MeshFilter>()->SharedMesh();
    // Keeps the triangles whose first corner lies on the chosen side. That corner is the left one
    // of its square and a grid line runs along x = 0, so the two halves meet there without
    // overlap.
    auto half = [&](bool right) {
        std::vector<std::uint32_t> kept;
        for (std::size_t t = 0; t < grid.triangles.size(); t += 3)
            if ((grid.positions[grid.triangles[t]].x >= 0) == right)
                kept.insert(kept.end(), grid.triangles.begin() + static_cast<std::ptrdiff_t>(t),
                            grid.triangles.begin() + static_cast<std::ptrdiff_t>(t) + 3);
        mesh->SetTriangles(kept);
    };
    half(false);
    Step();
    EXPECT_TRUE(testing::Near(AtPoint(-0.5f, 0), {0, 255, 0, 255}));
    EXPECT_TRUE(testing::Near(AtPoint(0.5f, 0), {0, 0, 0, 255}));
    const auto made = renderer->Stats().meshLevelsMade;
    EXPECT_GT(made, 0u);
    half(true);  // same vertices, the other half's triangles
    Step();
    // If the levels made for the left half were used again, the two colours would be the other way
    // round.
    EXPECT_TRUE(testing::Near(AtPoint(-0.5f, 0), {0, 0, 0, 255}));
    EXPECT_TRUE(testing::Near(AtPoint(0.5f, 0), {0, 255, 0, 255}));
    EXPECT_GT(renderer->Stats().meshLevelsMade, made);
}

}  // namespace
}  // namespace engine
