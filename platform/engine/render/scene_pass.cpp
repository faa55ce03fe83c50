// Drawing one camera's view: collecting what it sees, then the draws in order.
#include "platform/engine/render/scene_pass.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/material.h"
#include "platform/engine/media/mesh.h"
#include "platform/engine/media/mesh_filter.h"
#include "platform/engine/media/projector.h"
#include "platform/engine/media/render_list.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/media/skinned_mesh_renderer.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/media/texture_2d.h"
#include "platform/engine/render/mesh_levels.h"
#include "platform/engine/render/particle_billboards.h"
#include "platform/engine/services/quality_settings.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/text_mesh.h"

namespace engine {

namespace {

// The one directional light of the lit shader: from above, a little from the
// front left, white, over a soft ambient term.
const Vector3 kLightDirection = glm::normalize(Vector3(0.3f, -1.0f, 0.5f));
// The directional light gets the rest, 1 - 0.35 = 0.65 in each channel, so ambient and light sum
// to 1. Keep it between 0 and 1, or the light's colour in DrawMesh turns negative.
constexpr float kAmbient = 0.35f;
// 3D text is rasterised at this size and scaled to the world.
constexpr int kTextPixels = 48;

bool Contains(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

}  // namespace

// Later steps override earlier ones, so their order matters: mesh normals choose lit or unlit,
// then texture and colour are read, then a screen texture may replace both texture and shading,
// and the shader's name is consulted last. A null material keeps the defaults apart from that
// first choice.
MaterialLook LookOf(const Material* material, bool meshHasNormals) {
    MaterialLook look;
    look.shading = meshHasNormals ? MeshShading::Lit : MeshShading::Unlit;
    if (!material) return look;
    // The first name that yields a texture wins. A property that exists but holds none does not
    // end the search: with an empty main texture and a filled "_BaseMap", the latter is used.
    for (const char* name : {Material::kMainTexture, "_BaseMap", "_BaseColorMap", "_UnlitColorMap"}) {
        if (!material->HasProperty(name)) continue;
        if (auto t = material->GetTexture(name)) {
            look.texture = std::move(t);
            break;
        }
    }
    if (material->HasProperty("_Color")) look.color = material->GetColor("_Color");
    else if (material->HasProperty("_BaseColor")) look.color = material->GetColor("_BaseColor");
    // This comes before the "Unlit" name test, which changes Lit only, so a screen image keeps its
    // own shading whatever its shader is called. An empty "_ScreenTex" leaves the look as it was.
    if (material->HasProperty("_ScreenTex")) {
        if (auto t = material->GetTexture("_ScreenTex")) {
            look.texture = std::move(t);
            look.shading = MeshShading::ScreenImage;
            if (material->HasProperty("_Refraction")) look.refraction = std::max(0.0f, material->GetFloat("_Refraction"));
        }
    }
    if (material->HasProperty("_Cull")) look.cull = static_cast<int>(material->GetFloat("_Cull"));
    const std::string shader = material->ShaderName();
    if (look.shading == MeshShading::Lit && Contains(shader, "Unlit")) look.shading = MeshShading::Unlit;
    // Decides which list Collect puts the mesh in. Transparent meshes are sorted, write no depth
    // and receive no projector picture. Only the material's colour and the case-sensitive shader
    // name count; the texture's own alpha is not examined.
    look.transparent = look.color.a < 1.0f || Contains(shader, "Transparent") || Contains(shader, "Fade") ||
                       Contains(shader, "Sprite");
    return look;
}

// Returns the part of the picture, in texture coordinates, that fills the target without
// distortion. A 200×100 picture on a 100×100 target compares 20000 with 10000, shows half its
// width and gives u0 = 0.25, u1 = 0.75. A 100×200 picture gives the same numbers for v. Equal
// proportions, or a side of zero or less, return the default crop.
CoverCrop CoverCropOf(int pictureWidth, int pictureHeight, int targetWidth, int targetHeight) {
    CoverCrop c;
    if (pictureWidth <= 0 || pictureHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return c;
    // Compared as cross products: no division by a side, no overflow in doubles.
    const double picture = static_cast<double>(pictureWidth) * targetHeight;
    const double target = static_cast<double>(targetWidth) * pictureHeight;
    if (picture > target) {
        // The picture is wider than the target: its height fills, its sides go.
        const float shown = static_cast<float>(target / picture);
        c.u0 = (1 - shown) / 2;
        c.u1 = 1 - c.u0;
    } else if (picture < target) {
        const float shown = static_cast<float>(picture / target);
        c.v0 = (1 - shown) / 2;
        c.v1 = 1 - c.v0;
    }
    return c;
}

// Reads the lists that the last Collect left, so call it after a camera's Draw and before the next
// one, which clears them. It does not look for repeats: an object with two drawables is appended
// twice.
void ScenePass::AppendDrawn(std::vector<const GameObject*>& out) const {
    for (const auto* items : {&opaque_, &transparent_})
        for (const Item& item : *items) out.push_back(item.component->GetGameObject());
}

// Drops the blend state of renderers that Blend has not met since the previous Sweep, then clears
// the marks for the next round. The map is keyed by renderer address, so this is also what removes
// the entries of destroyed renderers. A renderer that returns later simply has its shape computed
// anew.
void ScenePass::Sweep() {
    for (auto it = blends_.begin(); it != blends_.end();) {
        if (!it->second.seen) {
            it = blends_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}

// Keeps one blended copy of the vertex positions per renderer and recomputes it only when the
// mesh's version, its number of shapes or a weight differs from the last call. When two cameras
// see the same figure in a frame, the second call finds nothing changed and reuses the positions.
GpuMeshDraw ScenePass::Blend(const SkinnedMeshRenderer& r, const std::shared_ptr<Mesh>& mesh, int level) {
    BlendState& b = blends_[&r];
    b.seen = true;
    const int shapes = mesh->BlendShapeCount();
    // The size must be compared before the resize below, which would hide a changed number of
    // shapes.
    bool changed = b.version != mesh->Version() || b.weights.size() != static_cast<std::size_t>(shapes);
    b.weights.resize(static_cast<std::size_t>(shapes));
    for (int i = 0; i < shapes; ++i) {
        const float w = r.GetBlendShapeWeight(i);
        if (w != b.weights[static_cast<std::size_t>(i)]) changed = true;
        b.weights[static_cast<std::size_t>(i)] = w;
    }
    if (changed) {
        // A weight of 100 is the full shape.
        const auto& base = mesh->Vertices();
        // Starts from the mesh's own vertices each time; adding to the previous result would pile
        // up the deltas. With a weight of 50, w is 0.5 and each vertex moves half its delta.
        b.positions.assign(base.begin(), base.end());
        for (int i = 0; i < shapes; ++i) {
            const float w = b.weights[static_cast<std::size_t>(i)] / 100.0f;
            const auto deltas = mesh->GetBlendShapeDeltas(i);
            // Besides saving work for weights of zero, this keeps k within both arrays: a shape
            // whose delta count differs from the vertex count is left out.
            if (w == 0 || deltas.size() != base.size()) continue;
            for (std::size_t k = 0; k < base.size(); ++k) b.positions[k] += deltas[k] * w;
        }
        b.version = mesh->Version();
    }
    return device_.Meshes().Blended(&r, mesh, b.positions, changed, level);
}

// Gathers once per frame what does not depend on a camera: drawables with their looks and
// matrices, projectors, and the set of sampled textures. Run it before the frame's Draw calls,
// since Collect filters this list for each camera. Candidates hold plain pointers to components
// and objects, which must outlive those draws, and an object moved after this point is still drawn
// at its old place.
void ScenePass::BeginFrame(World& world) {
    frame_.clear();
    const QualitySettings* quality = world.FindSystem<QualitySettings>();
    lodBias_ = quality ? quality->lodBias : QualitySettings(world).lodBias;
    projectors_.clear();
    sampled_.clear();
    RenderList* list = world.FindSystem<RenderList>();
    // The lists were cleared above, so a world without a render list draws nothing rather than the
    // previous frame's objects.
    if (!list) return;
    // Nothing that awaits its first frame: its state is not set yet (a state
    // machine's first state, a component's Start), so it would show what it does not.
    for (const Projector* p : list->Projectors()) {
        if (p->GetGameObject()->AwaitsFirstFrame()) continue;
        projectors_.push_back(p);
        if (!IsAlive(p->material)) continue;
        // Both textures are recorded although DrawProjectors prefers "_ShadowTex"; the set may
        // thus name more than is finally drawn. It can also contain a null pointer, from a
        // material without a texture.
        sampled_.insert(LookOf(p->material.get(), false).texture.get());
        if (p->material->HasProperty("_ShadowTex")) sampled_.insert(p->material->GetTexture("_ShadowTex").get());
    }
    for (const RenderList::Drawable& d : list->Drawables()) {
        const GameObject& go = *d.component->GetGameObject();
        if (go.AwaitsFirstFrame()) continue;
        // The overlay draws the UI's sprites: what they show is sampled too.
        if (go.GetComponent<RectTransform>()) {
            if (d.kind == DrawKind::Sprite)
                if (const auto* sp = static_cast<const SpriteRenderer*>(d.component); sp->sprite)
                    sampled_.insert(sp->sprite->texture.get());
            continue;
        }
        Candidate c{Kind::Mesh, d.component, &go, go.GetTransform().LocalToWorldMatrix(), nullptr, nullptr, {}};
        // Inside this switch, "continue" drops the drawable and moves on to the next one, while
        // "break" leads to the push_back at the end.
        switch (d.kind) {
            case DrawKind::Mesh: {
                const auto* filter = go.GetComponent<MeshFilter>();
                c.mesh = filter ? filter->SharedMesh() : nullptr;
                if (!c.mesh || c.mesh->Triangles().empty()) continue;
                c.look = LookOf(static_cast<const MeshRenderer*>(d.component)->SharedMaterial().get(),
                                !c.mesh->Normals().empty());
                sampled_.insert(c.look.texture.get());
                break;
            }
            case DrawKind::SkinnedMesh: {
                const auto* sr = static_cast<const SkinnedMeshRenderer*>(d.component);
                c.mesh = sr->SharedMesh();
                if (!c.mesh || c.mesh->Triangles().empty()) continue;
                c.look = LookOf(sr->SharedMaterial().get(), !c.mesh->Normals().empty());
                sampled_.insert(c.look.texture.get());
                c.skinned = sr;
                break;
            }
            case DrawKind::Sprite: {
                const auto* sp = static_cast<const SpriteRenderer*>(d.component);
                // DrawQuads dereferences the sprite and its texture without testing them again, so
                // this check is what makes that valid.
                if (!sp->sprite || !IsAlive(sp->sprite->texture)) continue;
                sampled_.insert(sp->sprite->texture.get());
                c.kind = Kind::Sprite;
                c.look.transparent = true;
                break;
            }
            case DrawKind::Text: {
                // A text under a canvas is UI (drawn by the overlay), even without a rectangle.
                const auto* tm = static_cast<const TextMesh*>(d.component);
                if (tm->text.empty() || Canvas::RootOf(go.GetTransform())) continue;
                c.kind = Kind::Text;
                c.look.transparent = true;
                break;
            }
            case DrawKind::Particles:
                // A system without a sprite is still queued; DrawQuads then gives its particles a
                // plain white texel from the glyph atlas.
                if (const auto* ps = static_cast<const ParticleSystem*>(d.component); ps->sprite)
                    sampled_.insert(ps->sprite->texture.get());
                c.kind = Kind::Particles;
                c.look.transparent = true;
                break;
        }
        frame_.push_back(std::move(c));
    }
}

// Turns the frame's candidates into this camera's two draw lists, replacing those of the camera
// before. The target's size matters here as well as the matrices, because it decides how detailed
// each mesh is.
void ScenePass::Collect(const Camera& camera, const glm::mat4& view, const glm::mat4& viewProj,
                        const DrawTarget& target) {
    opaque_.clear();
    transparent_.clear();
    for (const Candidate& c : frame_) {
        const int layer = c.object->layer;
        // Must precede the shift below, which is undefined for negative counts or counts above 31.
        // A culling mask of 5 has bits 0 and 2 set: layer 2 gives (5 >> 2) & 1 = 1 and is seen,
        // layer 1 gives 0 and is not.
        if (layer < 0 || layer > 31) continue;
        if (((static_cast<unsigned>(camera.cullingMask) >> layer) & 1u) == 0) continue;
        auto depthOf = [&](const Vector3& local) { return (view * c.model * glm::vec4(local, 1)).z; };
        Item item{c.kind, c.component, {}, c.model, c.look, 0};
        switch (c.kind) {
            case Kind::Mesh: {
                // As many triangles as the mesh shows pixels in this target, no more:
                // a figure of tens of thousands of triangles in a small texture
                // would cost the rasteriser a setup for each of them.
                const Bounds& b = c.mesh->GetBounds();
                const int level = LevelFor(c.mesh->Triangles().size() / 3,
                                           CoveredPixels(viewProj * c.model, b.center, b.Extents(), target.width,
                                                         target.height),
                                           lodBias_);
                // A skinned mesh needs its own positions, so it goes through Blend, which also
                // marks its state as seen for Sweep. Other meshes are fetched by mesh and level
                // alone.
                item.mesh = c.skinned ? Blend(*c.skinned, c.mesh, level) : device_.Meshes().Draw(c.mesh, level);
                item.depth = depthOf(b.center);
                break;
            }
            case Kind::Particles:
                // Particles are placed in world space; the system's position only orders them.
                item.model = glm::mat4(1.0f);
                // depthOf uses the candidate's matrix, not the identity just put into the item, so
                // the system is still sorted by where its object stands.
                item.depth = depthOf({0, 0, 0});
                break;
            case Kind::Sprite:
            case Kind::Text: item.depth = depthOf({0, 0, 0}); break;
        }
        (item.look.transparent ? transparent_ : opaque_).push_back(std::move(item));
    }
    // Far to near; equal depths keep scene order.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const Item& a, const Item& b) { return a.depth > b.depth; });
}

// Serves opaque meshes, transparent ones and the projectors' second pass. Depth and blend state
// belong to the caller; culling is set here for each item and switched off again at the end.
void ScenePass::DrawMesh(const Item& item, const glm::mat4& viewProj, const DrawTarget& target) {
    if (!item.mesh.vao || item.mesh.count == 0) return;
    // A render texture without a picture yet, or this pass's own target: the mesh
    // would show undefined pixels or feed its own picture back; it waits instead.
    if (item.look.texture && !device_.Textures().Readable(item.look.texture)) {
        ++unreadableSkipped_;
        return;
    }
    const MeshProgram& p = item.look.shading == MeshShading::Projected ? device_.ProjectorMesh() : device_.Mesh();
    glUseProgram(p.program);
    glActiveTexture(GL_TEXTURE0);
    const GpuTextureView texture = item.look.texture ? device_.Textures().View(item.look.texture) : GpuTextureView{};
    BindSampling(p.sampling, texture);
    glUniform1i(p.hasTex, texture.id != 0);
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(item.model));
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    // The inverse transpose keeps normals perpendicular to surfaces under uneven scale: with a
    // model scale of (2, 1, 1), a normal's x is halved while the surface's x doubles.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform1f(p.flipY, target.flipY);
    glUniform1i(p.mode, static_cast<GLint>(item.look.shading));
    const Color& c = item.look.color;
    glUniform4f(p.color, c.r, c.g, c.b, c.a);
    glUniform3f(p.lightDir, kLightDirection.x, kLightDirection.y, kLightDirection.z);
    glUniform3f(p.lightColor, 1 - kAmbient, 1 - kAmbient, 1 - kAmbient);
    glUniform3f(p.ambient, kAmbient, kAmbient, kAmbient);
    glUniform2f(p.viewport, static_cast<float>(target.width), static_cast<float>(target.height));
    // Uniforms keep their values in the program between draws, so an explicit zero is needed;
    // otherwise a mesh drawn after a screen image would inherit its refraction.
    glUniform1f(p.refraction, item.look.shading == MeshShading::ScreenImage ? item.look.refraction : 0.0f);
    // "_Cull": 0 both sides, 1 hides front faces, 2 back faces. Front faces turn
    // clockwise on screen; the screen's target is drawn upside down, which turns
    // them the other way in the framebuffer.
    if (item.look.cull == 1 || item.look.cull == 2) {
        glEnable(GL_CULL_FACE);
        glCullFace(item.look.cull == 1 ? GL_FRONT : GL_BACK);
        glFrontFace(target.flipY < 0 ? GL_CCW : GL_CW);
    } else {
        glDisable(GL_CULL_FACE);
    }
    glBindVertexArray(item.mesh.vao);
    glDrawElements(GL_TRIANGLES, item.mesh.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(item.mesh.offset));
    // Unbound so that a later binding of an index buffer does not alter this mesh's vertex array.
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    ++drawCalls_;
}

// Draws the opaque meshes once more for each projector, so two projectors over thirty meshes cost
// up to sixty draws. It relies on Draw having filled the depth buffer with those meshes and having
// set blending, GL_LEQUAL and the polygon offset.
void ScenePass::DrawProjectors(const glm::mat4& viewProj, const DrawTarget& target) {
    const MeshProgram& p = device_.ProjectorMesh();
    for (const Projector* projector : projectors_) {
        if (!IsAlive(projector->material)) continue;
        const Material& m = *projector->material;
        MaterialLook look = LookOf(&m, false);
        if (m.HasProperty("_ShadowTex"))
            if (auto t = m.GetTexture("_ShadowTex")) look.texture = std::move(t);
        // A projector throws its picture or nothing: without one (see DrawMesh) its
        // bare colour would cover every mesh.
        if (look.texture && !device_.Textures().Readable(look.texture)) {
            ++unreadableSkipped_;
            continue;
        }
        const Transform* t = projector->GetTransform();
        // Built from position and rotation only, so scaling the projector's object does not change
        // its frustum.
        const glm::mat4 toProjector =
            glm::inverse(glm::translate(glm::mat4(1.0f), t->Position()) * glm::mat4_cast(t->Rotation()));
        // The field of view is the full vertical angle in degrees, looking along +z. At 60 degrees
        // the picture is 2 × 10 × tan(30°), about 11.5 units, tall at a distance of 10, and its
        // width is that times the aspect ratio.
        const glm::mat4 frustum = glm::perspectiveLH_NO(glm::radians(projector->fieldOfView), projector->aspectRatio,
                                                        projector->nearClipPlane, projector->farClipPlane);
        const glm::mat4 projection = frustum * toProjector;
        for (const Item& item : opaque_) {
            if (item.kind != Kind::Mesh) continue;
            // The copy keeps the mesh, level, matrix and culling of the first draw, so the same
            // triangles are covered again. Only texture, colour and shading change.
            Item over = item;
            over.look.texture = look.texture;
            over.look.color = look.color;
            over.look.shading = MeshShading::Projected;
            // The projector matrix belongs to this program, which must be current when it is set.
            // DrawMesh selects the same program for Projected shading, so the value is still there
            // when it draws.
            glUseProgram(p.program);
            glUniformMatrix4fv(p.projector, 1, GL_FALSE, glm::value_ptr(projection));
            DrawMesh(over, viewProj, target);
        }
    }
}

// Draws one entry of the transparent list, whatever its kind. It expects the blend and depth state
// that Draw sets before its last loop and must leave it unchanged for the next entry.
void ScenePass::DrawQuads(const Item& item, const glm::mat4& viewProj, const glm::mat4& view,
                          const DrawTarget& target) {
    QuadBatch& batch = device_.Batch();
    const glm::mat4 mvp = viewProj * item.model;
    switch (item.kind) {
        case Kind::Sprite: {
            const auto* sr = static_cast<const SpriteRenderer*>(item.component);
            const Sprite& s = *sr->sprite;
            // A 200×100 pixel sprite at 100 pixels per unit measures 2×1 world units; with its
            // pivot at (0.5, 0.5) the rectangle starts at (-1, -0.5). A value of zero or less
            // falls back to 100, which avoids dividing by zero.
            const float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100.0f;
            const float w = s.rect.width / ppu, h = s.rect.height / ppu;
            const float tw = static_cast<float>(std::max(1, s.texture->Width()));
            const float th = static_cast<float>(std::max(1, s.texture->Height()));
            batch.AddRect({-s.pivot.x * w, -s.pivot.y * h, w, h}, 0, s.rect.x / tw, s.rect.y / th,
                          (s.rect.x + s.rect.width) / tw, (s.rect.y + s.rect.height) / th, sr->color);
            glActiveTexture(GL_TEXTURE0);
            batch.Draw(device_.Quad(), mvp, target.flipY, QuadShading::Texture, device_.Textures().View(s.texture));
            break;
        }
        case Kind::Text: {
            const auto* tm = static_cast<const TextMesh*>(item.component);
            const TextLayout layout = device_.Atlas().Layout(tm->text, kTextPixels, false);
            // A line is characterSize × fontSize / 10 world units tall (fontSize 0:
            // the font's own size, 10), reading along +x with lines going down -y.
            const float fontSize = tm->fontSize > 0 ? static_cast<float>(tm->fontSize) : 10.0f;
            // Converts layout pixels to world units. With characterSize 1 and fontSize 20 a line
            // is 2 units tall; if the layout's line height were 60 pixels, the scale would be 2 /
            // 60, about 0.033.
            float scale = layout.lineHeight > 0 ? tm->characterSize * fontSize / 10.0f / layout.lineHeight : 0;
            // A label given a width: centred on the origin, smaller if wider than it.
            float shiftX = 0;
            // Shrinks but never enlarges. A layout 300 pixels wide at scale 0.033 spans about 10
            // units; a maxWidth of 5 lowers the scale to 5 / 300, and shiftX becomes -2.5 to
            // centre it.
            if (tm->maxWidth > 0 && layout.width > 0) {
                scale = std::min(scale, tm->maxWidth / layout.width);
                shiftX = -0.5f * layout.width * scale;
            }
            for (const PlacedGlyph& g : layout.glyphs) {
                // Layout y grows downwards and world y upwards, so the glyph's lower edge becomes
                // the rectangle's origin: a box at y 10 with height 30 starts at -40 × scale and
                // ends at -10 × scale. The swapped v coordinates below belong to the same flip.
                const Rect r{shiftX + g.box.x * scale, -(g.box.y + g.box.height) * scale, g.box.width * scale,
                             g.box.height * scale};
                batch.AddRect(r, 0, g.u0, g.v1, g.u1, g.v0, tm->color);
            }
            batch.Draw(device_.Quad(), mvp, target.flipY, QuadShading::GlyphAlpha, {device_.Atlas().Texture()});
            break;
        }
        case Kind::Particles: {
            const auto* ps = static_cast<const ParticleSystem*>(item.component);
            // Additive sparks add their light to what lies behind them; the others
            // lie over it. Either way they write no depth (they are transparent).
            if (ps->main.additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            glActiveTexture(GL_TEXTURE0);
            if (const Sprite* s = ps->sprite.get(); s && IsAlive(s->texture)) {
                const float tw = static_cast<float>(std::max(1, s->texture->Width()));
                const float th = static_cast<float>(std::max(1, s->texture->Height()));
                particles_.AddQuads(*ps, view, {s->rect.x / tw, s->rect.y / th, s->rect.width / tw, s->rect.height / th},
                                    batch);
                batch.Draw(device_.Quad(), viewProj, target.flipY, QuadShading::Texture,
                           device_.Textures().View(s->texture));
            } else {
                const Vector2 white = device_.Atlas().WhiteUv();
                // A texture rectangle of zero size makes all corners of a quad read the same white
                // point.
                particles_.AddQuads(*ps, view, {white.x, white.y, 0, 0}, batch);
                batch.Draw(device_.Quad(), viewProj, target.flipY, QuadShading::GlyphAlpha, {device_.Atlas().Texture()});
            }
            // Draw sets the blend function once, before its loop, so without this reset the items
            // after an additive system would be added to the image too. The additive function
            // itself leaves the target's alpha as it was.
            if (ps->main.additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        }
        // Returns instead of breaking because DrawMesh counts its own draw, and only if it makes
        // one.
        case Kind::Mesh: DrawMesh(item, viewProj, target); return;
    }
    ++drawCalls_;
}

// Runs between the clear and the scene. It leaves the depth buffer at its cleared value, so the
// whole scene is drawn over the picture however far away it is.
void ScenePass::DrawBackground(const std::shared_ptr<Texture>& background, const DrawTarget& target) {
    glActiveTexture(GL_TEXTURE0);
    const GpuTextureView view = device_.Textures().View(background);
    if (view.id == 0) return;  // an empty picture: the clear colour stays
    const CoverCrop c = CoverCropOf(background->Width(), background->Height(), target.width, target.height);
    const float w = static_cast<float>(target.width), h = static_cast<float>(target.height);
    QuadBatch& batch = device_.Batch();
    batch.AddRect({0, 0, w, h}, 0, c.u0, c.v0, c.u1, c.v1, Color::White());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // The projection maps one unit to one target pixel, so the w×h rectangle fills the target
    // exactly; the fitting is done by the cropped texture coordinates.
    batch.Draw(device_.Quad(), glm::ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f), target.flipY, QuadShading::Texture, view);
    glDepthMask(GL_TRUE);
    ++drawCalls_;
}

// Clears, collects, then draws opaque meshes, projector pictures and transparent items in that
// order: each later step tests against the depth the opaque meshes wrote. BeginFrame must have run
// for this frame.
void ScenePass::Draw(const Camera& camera, const DrawTarget& target, const std::shared_ptr<Texture>& background) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    // glClear obeys the write masks, so a mask left off by earlier drawing would keep old depth or
    // colour in the target.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const Color& bg = camera.backgroundColor;
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            glClearColor(bg.r, bg.g, bg.b, bg.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            if (background) DrawBackground(background, target);
            break;
        // Keeps the colours already in the target, so this camera draws over them without being
        // hidden by earlier depth. With Nothing the old depth stays as well and can hide what this
        // camera draws.
        case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }
    const glm::mat4 view = camera.WorldToCameraMatrix();
    const glm::mat4 viewProj = camera.ProjectionMatrix() * view;
    Collect(camera, view, viewProj, target);

    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    for (const Item& item : opaque_) DrawMesh(item, viewProj, target);

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // The projector pass redraws surfaces at the depth they already have, which GL_LESS would
    // reject. The negative polygon offset below pulls them slightly towards the viewer, so
    // rounding differences between the two programs do not leave holes.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    DrawProjectors(viewProj, target);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // The list is sorted far to near and depth writes are off, so nearer items blend over farther
    // ones while opaque meshes in front still hide them.
    for (const Item& item : transparent_) DrawQuads(item, viewProj, view, target);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace engine
