// Materials: property look-up through set values, then the shader's declarations.
#include "platform/engine/media/material.h"

#include "platform/engine/core/log.h"

namespace engine {

const ShaderProperty* Shader::Find(const std::string& name) const {
    for (const ShaderProperty& p : properties_)
        if (p.name == name) return &p;
    return nullptr;
}

Material::Material(std::shared_ptr<const Shader> shader, std::string name)
    : Object(std::move(name)), shader_(std::move(shader)) {}

const ShaderProperty* Material::Declared(const std::string& name, ShaderPropertyType type) const {
    if (!shader_) return nullptr;
    const ShaderProperty* p = shader_->Find(name);
    return p && p->type == type ? p : nullptr;
}

void Material::LogMissing(const char* kind, const std::string& name) const {
    LogError("Material '" + Name() + "' has no " + kind + " property '" + name + "'");
}

bool Material::HasProperty(const std::string& name) const {
    if (textures_.count(name) || colors_.count(name) || floats_.count(name)) return true;
    return shader_ && shader_->Find(name) != nullptr;
}

void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    textures_[name] = std::move(texture);
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    auto it = textures_.find(name);
    if (it != textures_.end()) return engine::IsAlive(it->second) ? it->second : nullptr;
    if (!Declared(name, ShaderPropertyType::Texture)) LogMissing("texture", name);
    return nullptr;
}

std::shared_ptr<Texture> Material::MainTexture() const {
    auto it = textures_.find(kMainTexture);
    return it != textures_.end() && engine::IsAlive(it->second) ? it->second : nullptr;
}

void Material::SetColor(const std::string& name, const Color& color) { colors_[name] = color; }

Color Material::GetColor(const std::string& name) const {
    auto it = colors_.find(name);
    if (it != colors_.end()) return it->second;
    if (const ShaderProperty* p = Declared(name, ShaderPropertyType::Color)) return p->defaultColor;
    LogMissing("colour", name);
    return Color::Clear();
}

void Material::SetFloat(const std::string& name, float value) { floats_[name] = value; }

float Material::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    if (it != floats_.end()) return it->second;
    if (const ShaderProperty* p = Declared(name, ShaderPropertyType::Float)) return p->defaultFloat;
    LogMissing("float", name);
    return 0;
}

}  // namespace engine
