// The card's picture is drawn at the printed width of the image target above it.
#include <gtest/gtest.h>

#include "platform/ar/card_picture.h"
#include "platform/ar/image_target.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/media/texture_2d.h"
#include "platform/engine/testing/world_fixture.h"

namespace ar {
namespace {

class CardPictureTest : public engine::testing::WorldFixture {
protected:
    // A picture of pixels wide at ppu pixels a unit, under a target of width metres
    // scaled targetScale, through a parent scaled between (none when 0).
    engine::GameObject* Picture(float width, float targetScale, float between, int pixels, float ppu) {
        engine::GameObject* card = Make("card");
        card->AddComponentWith<ImageTarget>([&](ImageTarget& t) { t.widthMeters = width; });
        card->GetTransform().SetLocalScale(engine::Vector3(targetScale));
        engine::GameObject* parent = card;
        if (between > 0) {
            parent = Make("holder", card);
            parent->GetTransform().SetLocalScale(engine::Vector3(between));
        }
        engine::GameObject* picture = Make("picture", parent);
        auto texture = std::make_shared<engine::Texture2D>(pixels, pixels);
        picture->AddComponent<engine::SpriteRenderer>()->sprite = std::make_shared<engine::Sprite>(
            "card", texture, engine::Rect{0, 0, static_cast<float>(pixels), static_cast<float>(pixels)},
            engine::Vector2(0.5f, 0.5f), ppu);
        picture->AddComponent<CardPicture>();
        return picture;
    }
};

TEST_F(CardPictureTest, ThePictureTakesTheTargetsPrintedWidthInTheTargetsSpace) {
    struct Case {
        const char* what;
        float width, targetScale, between;
        int pixels;
        float ppu;
        float scale;  // the picture's own local scale
    };
    const Case cases[] = {
        {"a one-unit picture right under a postcard", 0.15f, 1, 0, 512, 512, 0.15f},
        {"a two-unit picture under a half-scaled holder", 0.2f, 1, 0.5f, 200, 100, 0.2f},
        {"a scaled target scales the card with it", 0.15f, 2, 0, 512, 512, 0.15f},
        {"a holder scaled down four times", 0.1f, 1, 0.25f, 64, 64, 0.4f},
    };
    for (const Case& c : cases) {
        engine::GameObject* picture = Picture(c.width, c.targetScale, c.between, c.pixels, c.ppu);
        Step();
        EXPECT_NEAR(picture->GetTransform().LocalScale().x, c.scale, 1e-6f) << c.what;
        EXPECT_NEAR(picture->GetTransform().LocalScale().y, c.scale, 1e-6f) << c.what;
        // The width the picture is drawn at, in world units, over the target's scale.
        const float drawn = static_cast<float>(c.pixels) / c.ppu * picture->GetTransform().LossyScale().x;
        EXPECT_NEAR(drawn / c.targetScale, c.width, 1e-6f) << c.what;
    }
    EXPECT_TRUE(LogTexts(engine::LogLevel::Error).empty());
}

TEST_F(CardPictureTest, WithoutATargetAboveOrASpriteItSaysSoOnceAndKeepsItsScale) {
    engine::GameObject* alone = Make("alone");
    alone->AddComponent<engine::SpriteRenderer>()->sprite = std::make_shared<engine::Sprite>(
        "card", std::make_shared<engine::Texture2D>(4, 4), engine::Rect{0, 0, 4, 4}, engine::Vector2(0.5f, 0.5f), 4);
    alone->GetTransform().SetLocalScale(engine::Vector3(3));
    alone->AddComponent<CardPicture>();
    engine::GameObject* card = Make("card");
    card->AddComponent<ImageTarget>();
    engine::GameObject* bare = Make("bare", card);
    bare->AddComponent<CardPicture>();  // no sprite
    Step(3);
    EXPECT_FLOAT_EQ(alone->GetTransform().LocalScale().x, 3);
    EXPECT_FLOAT_EQ(bare->GetTransform().LocalScale().x, 1);
    EXPECT_EQ(LogTexts(engine::LogLevel::Error).size(), 2u) << ::testing::PrintToString(LogTexts());
}

}  // namespace
}  // namespace ar
