// Materials: declared and set properties, the main texture, copies.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/media/material.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

class MaterialTest : public testing::WorldFixture {
protected:
    std::shared_ptr<Shader> lit = std::make_shared<Shader>(
        "Lit", std::vector<ShaderProperty>{{"_BaseMap", ShaderPropertyType::Texture},
                                           {"_Color", ShaderPropertyType::Color, Color(1, 0.5f, 0, 1)},
                                           {"_Smoothness", ShaderPropertyType::Float, {}, 0.25f}});
};

TEST_F(MaterialTest, DeclaredPropertiesExistAndReadTheirDefaultsUntilSet) {
    Material m(lit, "Body");
    EXPECT_EQ(m.ShaderName(), "Lit");
    EXPECT_TRUE(m.HasProperty("_BaseMap"));
    EXPECT_FALSE(m.HasProperty("_BaseColorMap"));
    EXPECT_EQ(m.GetColor("_Color"), Color(1, 0.5f, 0, 1));
    EXPECT_FLOAT_EQ(m.GetFloat("_Smoothness"), 0.25f);
    EXPECT_EQ(m.GetTexture("_BaseMap"), nullptr);
    EXPECT_TRUE(LogTexts(LogLevel::Error).empty());

    m.SetColor("_Color", Color(0, 0, 1, 0.5f));
    m.SetFloat("_Glow", 2);
    EXPECT_EQ(m.GetColor("_Color"), Color(0, 0, 1, 0.5f));
    EXPECT_TRUE(m.HasProperty("_Glow"));
    EXPECT_FLOAT_EQ(m.GetFloat("_Glow"), 2);
}

TEST_F(MaterialTest, MissingPropertiesLogAndReadNeutral) {
    Material m(lit, "Body");
    EXPECT_EQ(m.GetColor("_Tint"), Color::Clear());
    EXPECT_FLOAT_EQ(m.GetFloat("_Color"), 0);  // declared, but as a colour
    EXPECT_EQ(m.GetTexture("_Mask"), nullptr);
    EXPECT_EQ(LogTexts(LogLevel::Error),
              (std::vector<std::string>{"Material 'Body' has no colour property '_Tint'",
                                        "Material 'Body' has no float property '_Color'",
                                        "Material 'Body' has no texture property '_Mask'"}));
    // The main texture is asked for without knowing whether there is one.
    log->Clear();
    EXPECT_EQ(m.MainTexture(), nullptr);
    EXPECT_TRUE(LogTexts().empty());
}

TEST_F(MaterialTest, MainTextureAndDestroyedTextures) {
    Material m;
    auto tex = std::make_shared<Texture>(4, 4);
    m.SetMainTexture(tex);
    EXPECT_TRUE(m.HasProperty("_MainTex"));
    EXPECT_EQ(m.MainTexture(), tex);
    EXPECT_EQ(m.GetTexture("_MainTex"), tex);
    world->DestroyImmediate(tex.get());
    EXPECT_EQ(m.MainTexture(), nullptr);
    EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
}

TEST_F(MaterialTest, CopyHasTheValuesButIsItsOwnObject) {
    Material original(lit, "Body");
    auto tex = std::make_shared<Texture>(2, 2);
    original.SetTexture("_BaseMap", tex);
    original.SetColor("_Color", Color::Black());
    Material copy(original);
    EXPECT_NE(copy.InstanceId(), original.InstanceId());
    EXPECT_EQ(copy.GetShader(), original.GetShader());
    EXPECT_EQ(copy.GetTexture("_BaseMap"), tex);
    copy.SetColor("_Color", Color::White());
    EXPECT_EQ(original.GetColor("_Color"), Color::Black());
}

}  // namespace
}  // namespace engine
