// Materials: a shader's declared properties and the named texture, colour and float
// values set on them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math/math.h"
#include "platform/engine/core/object.h"
#include "platform/engine/media/texture.h"

namespace engine {

enum class ShaderPropertyType { Color, Float, Texture };

// A property a shader declares, with the value a material reads until one is set.
struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Color;
    Color defaultColor = Color::White();
    float defaultFloat = 0;
};

// A shader as materials see it: a name and the properties it declares.
class Shader : public Object {
public:
    Shader() = default;
    Shader(std::string name, std::vector<ShaderProperty> properties)
        : Object(std::move(name)), properties_(std::move(properties)) {}
    const std::vector<ShaderProperty>& Properties() const { return properties_; }
    // The declared property of that name, or null.
    const ShaderProperty* Find(const std::string& name) const;

private:
    std::vector<ShaderProperty> properties_;
};

// A material. HasProperty answers true for a property its shader declares and for
// any property set on the material. A getter of a property that is neither logs an
// error and returns the neutral value (clear colour, 0, no texture); a declared
// property that was never set reads its shader default (no texture for textures).
// A texture that was destroyed reads as none. A copy has the same shader and
// values (textures are shared, not copied) and is a new object.
class Material : public Object {
public:
    static constexpr const char* kMainTexture = "_MainTex";

    Material() = default;
    explicit Material(std::shared_ptr<const Shader> shader, std::string name = {});
    Material(const Material& other) = default;

    const std::shared_ptr<const Shader>& GetShader() const { return shader_; }
    // The shader's name; empty without a shader.
    std::string ShaderName() const { return shader_ ? shader_->Name() : std::string(); }
    void SetShader(std::shared_ptr<const Shader> shader) { shader_ = std::move(shader); }

    bool HasProperty(const std::string& name) const;

    void SetTexture(const std::string& name, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    void SetColor(const std::string& name, const Color& color);
    Color GetColor(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;

    // The "_MainTex" texture; none (without an error) when the material has none.
    std::shared_ptr<Texture> MainTexture() const;
    void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture(kMainTexture, std::move(texture)); }

private:
    const ShaderProperty* Declared(const std::string& name, ShaderPropertyType type) const;
    void LogMissing(const char* kind, const std::string& name) const;

    std::shared_ptr<const Shader> shader_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
};

}  // namespace engine
