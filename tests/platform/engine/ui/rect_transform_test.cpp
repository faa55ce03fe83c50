// UI rectangles: anchored positions in the parent rectangle, sizes with anchors kept.
#include <gtest/gtest.h>

#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

class RectTransformTest : public testing::WorldFixture {
protected:
    // A 500 x 20 bar centred on its pivot, and a piece anchored at its left end
    // with its own left edge as pivot.
    void SetUp() override {
        barObject = Make("Bar");
        bar = barObject->AddComponent<RectTransform>();
        bar->sizeDelta = {500, 20};
        pieceObject = Make("Piece", barObject);
        piece = pieceObject->AddComponent<RectTransform>();
        piece->anchorMin = piece->anchorMax = {0, 0.5f};
        piece->pivot = {0, 0.5f};
        piece->sizeDelta = {40, 20};
    }
    GameObject* barObject = nullptr;
    GameObject* pieceObject = nullptr;
    RectTransform* bar = nullptr;
    RectTransform* piece = nullptr;
};

TEST_F(RectTransformTest, AnchoredPositionIsMeasuredFromTheAnchorInTheParent) {
    piece->SetAnchoredPosition({55, 0});
    EXPECT_EQ(piece->AnchoredPosition(), Vector2(55, 0));
    // The bar's left end lies 250 left of its centre.
    EXPECT_EQ(pieceObject->GetTransform().LocalPosition(), Vector3(-195, 0, 0));
    EXPECT_EQ(piece->GetRect(), (Rect{0, -10, 40, 20}));
}

TEST_F(RectTransformTest, SetSizeKeepsAnchorsAndPosition) {
    piece->SetAnchoredPosition({55, 0});
    piece->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 15);
    EXPECT_FLOAT_EQ(piece->Width(), 15);
    EXPECT_FLOAT_EQ(piece->Height(), 20);
    EXPECT_EQ(piece->anchorMin, Vector2(0, 0.5f));
    EXPECT_EQ(piece->AnchoredPosition(), Vector2(55, 0));

    // Stretched anchors: the size is the parent's share plus sizeDelta.
    piece->anchorMin = {0, 0};
    piece->anchorMax = {1, 1};
    piece->sizeDelta = {-100, 0};
    EXPECT_FLOAT_EQ(piece->Width(), 400);
    EXPECT_FLOAT_EQ(piece->Height(), 20);
    piece->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    EXPECT_FLOAT_EQ(piece->Width(), 300);
    EXPECT_FLOAT_EQ(piece->sizeDelta.x, -200);
    EXPECT_EQ(piece->anchorMax, Vector2(1, 1));
    piece->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 5);
    EXPECT_FLOAT_EQ(piece->Height(), 5);
}

TEST_F(RectTransformTest, RootElementIsItsOwnLocalPositionAndCopiesKeepTheLayout) {
    EXPECT_FLOAT_EQ(bar->Width(), 500);
    bar->SetAnchoredPosition({7, 8});
    EXPECT_EQ(barObject->GetTransform().LocalPosition(), Vector3(7, 8, 0));

    piece->SetAnchoredPosition({10, 0});
    piece->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 25);
    GameObject* copy = world->Instantiate(*pieceObject, &barObject->GetTransform());
    auto* rc = copy->GetComponent<RectTransform>();
    ASSERT_NE(rc, nullptr);
    EXPECT_FLOAT_EQ(rc->Width(), 25);
    EXPECT_EQ(rc->AnchoredPosition(), Vector2(10, 0));
    rc->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 3);
    EXPECT_FLOAT_EQ(piece->Width(), 25);
}

}  // namespace
}  // namespace engine
