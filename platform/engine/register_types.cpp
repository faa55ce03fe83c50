// The engine components' registrations; the JSON forms of the records they hold live
// beside each record.
#include "platform/engine/register_types.h"

#include "platform/engine/anim/animator.h"
#include "platform/engine/asset_readers.h"
#include "platform/engine/anim/playable_director.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/core/transform.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/media/mesh_filter.h"
#include "platform/engine/media/particle_system.h"
#include "platform/engine/media/projector.h"
#include "platform/engine/media/renderer.h"
#include "platform/engine/media/skinned_mesh_renderer.h"
#include "platform/engine/media/sprite_renderer.h"
#include "platform/engine/physics/collider.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/physics/distance_joint_2d.h"
#include "platform/engine/physics/mesh_collider.h"
#include "platform/engine/physics/rigidbody_2d.h"
#include "platform/engine/reflect/type_builder.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_scaler.h"
#include "platform/engine/ui/layout_group.h"
#include "platform/engine/ui/safe_area.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/text_mesh.h"

namespace engine {

namespace {

// {"track name": "object path"}: what each track of the director's timeline is
// bound to; the timeline comes first (fields go in registration order).
void ReadBindings(PlayableDirector& d, const Json& v, const FieldContext& ctx) {
    if (!v.is_object()) throw FieldError("field bindings: expected an object of track name to object path");
    if (!d.playableAsset) throw FieldError("field bindings: the director has no playableAsset");
    for (auto it = v.begin(); it != v.end(); ++it) {
        std::shared_ptr<TrackAsset> track;
        for (const auto& t : d.playableAsset->tracks)
            if (t && t->Name() == it.key()) track = t;
        if (!track)
            throw FieldError("field bindings: timeline '" + d.playableAsset->Name() + "' has no track " + it.key());
        try {
            d.SetGenericBinding(track, it.value().is_null() ? nullptr : ReadObjectPath(it.value(), ctx));
        } catch (const FieldError& e) {
            throw FieldError("field bindings: track " + it.key() + ": " + e.what());
        }
    }
}

// Weights by blend-shape index ([w0, w1, ...]) or by name ({"smile": 50}), for the
// shapes of the shared mesh, which comes first.
void ReadBlendShapeWeights(SkinnedMeshRenderer& r, const Json& v, const FieldContext&) {
    const int count = r.BlendShapeCount();
    if (v.is_array()) {
        if (v.size() > static_cast<size_t>(count))
            throw FieldError("field blendShapeWeights: " + std::to_string(v.size()) + " weights for " +
                             std::to_string(count) + " blend shapes");
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number())
                throw FieldError("field blendShapeWeights: weight " + std::to_string(i) + " is no number");
            r.SetBlendShapeWeight(static_cast<int>(i), v[i].get<float>());
        }
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            const int index = r.GetBlendShapeIndex(it.key());
            if (index < 0) throw FieldError("field blendShapeWeights: the mesh has no blend shape " + it.key());
            if (!it.value().is_number()) throw FieldError("field blendShapeWeights: " + it.key() + " is no number");
            r.SetBlendShapeWeight(index, it.value().get<float>());
        }
    } else {
        throw FieldError("field blendShapeWeights: expected an array or an object of weights");
    }
}

// Every component with an enabled flag can be created switched off.
template <class T>
TypeBuilder<T> WithEnabled(TypeBuilder<T> b) {
    b.Setter("enabled", &Component::SetEnabled);
    return b;
}

// Renderers share their material slots; each kind adds what it draws.
template <class T>
TypeBuilder<T> RendererType(TypeRegistry& types, const std::string& name) {
    return WithEnabled(types.Register<T>(name))
        .Setter("materials", &Renderer::SetSharedMaterials)
        .Operation("SetSharedMaterial", &Renderer::SetSharedMaterial);
}

void RegisterRendering(TypeRegistry& types) {
    WithEnabled(types.Register<Camera>("Camera"))
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("targetTexture", &Camera::targetTexture)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("clearFlags", &Camera::clearFlags)
        .Setter("aspect", &Camera::SetAspect)
        .Operation("SetAspect", &Camera::SetAspect)
        .Operation("ResetAspect", &Camera::ResetAspect)
        .Operation("ResetProjectionMatrix", &Camera::ResetProjectionMatrix);
    WithEnabled(types.Register<MeshFilter>("MeshFilter")).Setter("sharedMesh", &MeshFilter::SetSharedMesh);
    RendererType<MeshRenderer>(types, "MeshRenderer");
    RendererType<SkinnedMeshRenderer>(types, "SkinnedMeshRenderer")
        .Setter("sharedMesh", &SkinnedMeshRenderer::SetSharedMesh)
        .Field("blendShapeWeights", ReadBlendShapeWeights)
        .Operation("SetBlendShapeWeight", &SkinnedMeshRenderer::SetBlendShapeWeight)
        .Operation("GetBlendShapeWeight", &SkinnedMeshRenderer::GetBlendShapeWeight);
    RendererType<SpriteRenderer>(types, "SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color);
    WithEnabled(types.Register<Projector>("Projector"))
        .Field("aspectRatio", &Projector::aspectRatio)
        .Field("fieldOfView", &Projector::fieldOfView)
        .Field("nearClipPlane", &Projector::nearClipPlane)
        .Field("farClipPlane", &Projector::farClipPlane)
        .Field("material", &Projector::material);
    WithEnabled(types.Register<ParticleSystem>("ParticleSystem"))
        .Field("emission", &ParticleSystem::emission)
        .Field("main", &ParticleSystem::main)
        .Field("sprite", &ParticleSystem::sprite)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Operation("Play", &ParticleSystem::Play)
        .Operation("Stop", &ParticleSystem::Stop)
        .Operation("IsPlaying", &ParticleSystem::IsPlaying);
    WithEnabled(types.Register<TextMesh>("TextMesh"))
        .Field("text", &TextMesh::text)
        .Field("color", &TextMesh::color)
        .Field("characterSize", &TextMesh::characterSize)
        .Field("fontSize", &TextMesh::fontSize)
        .Field("wrap", &TextMesh::wrap)
        .Field("minFontSize", &TextMesh::minFontSize)
        .Field("ellipsis", &TextMesh::ellipsis)
        .Field("maxWidth", &TextMesh::maxWidth)
        .Operation("SetText", &TextMesh::SetText);
}

void RegisterLayout(TypeRegistry& types) {
    // Every object already has its transform (Create refuses a second one); scenes
    // and machines set its local values through these.
    types.Register<Transform>("Transform")
        .Setter("localPosition", &Transform::SetLocalPosition)
        .Setter("localRotation", &Transform::SetLocalRotation)
        .Setter("localScale", &Transform::SetLocalScale)
        .Operation("SetLocalPosition", &Transform::SetLocalPosition)
        .Operation("SetLocalEulerAngles", &Transform::SetLocalEulerAngles)
        .Operation("SetLocalScale", &Transform::SetLocalScale)
        .Operation("SetPosition", &Transform::SetPosition)
        .Operation("SetEulerAngles", &Transform::SetEulerAngles)
        .Operation("Translate", &Transform::Translate)
        .Operation("Rotate", &Transform::Rotate)
        .Operation("SetPositionIn", &Transform::SetPositionIn)
        .Operation("SetEulerAnglesIn", &Transform::SetEulerAnglesIn);
    // The anchored position lives in the object's transform, which a component gets
    // only once it joins its object; a scene's anchoredPosition is taken at the first
    // layout pass (or the scene gives the transform's localPosition), and machines
    // call SetAnchoredPosition.
    WithEnabled(types.Register<RectTransform>("RectTransform"))
        .Setter("anchoredPosition", &RectTransform::SetAnchoredPositionField)
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("raycastTarget", &RectTransform::raycastTarget)
        .Operation("SetAnchoredPosition", &RectTransform::SetAnchoredPosition)
        .Operation("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors);
    WithEnabled(types.Register<Canvas>("Canvas")).Field("sortingOrder", &Canvas::sortingOrder);
    types.Enum<CanvasScaler::ScaleMode>({"ConstantPixelSize", "ScaleWithScreenSize", "ConstantPhysicalSize"});
    WithEnabled(types.Register<CanvasScaler>("CanvasScaler"))
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerInch", &CanvasScaler::referencePixelsPerInch)
        .Field("fallbackScreenDpi", &CanvasScaler::fallbackScreenDpi);
    WithEnabled(types.Register<SafeArea>("SafeArea"));
    types.Enum<LayoutGroup::Direction>({"Row", "Column"});
    types.Enum<LayoutGroup::Fit>({"Shrink", "Wrap", "Overflow"});
    WithEnabled(types.Register<LayoutGroup>("LayoutGroup"))
        .Field("direction", &LayoutGroup::direction)
        .Field("fit", &LayoutGroup::fit)
        .Field("spacing", &LayoutGroup::spacing)
        .Field("padding", &LayoutGroup::padding);
    // Bound calls name component types by their registered names; they are checked
    // when a scene reads them, once every folder has registered its types.
    WithEnabled(types.Register<Button>("Button"))
        .Field("interactable", &Button::interactable)
        .Field("onPress", &Button::onPress)
        .Field("onClick", &Button::onClick);
}

void RegisterAnimation(TypeRegistry& types) {
    WithEnabled(types.Register<Animator>("Animator"))
        .Field("layers", &Animator::layers)
        .Field("speed", &Animator::speed)
        // Play(stateName) as scenes and machines call it: the first layer that has
        // the state, at the default time.
        .Operation("Play", 1, [](Animator& a, const Json& args, const FieldContext& ctx) {
            if (!args.is_array() || args.size() != 1)
                throw FieldError("operation Play takes 1 argument, got " +
                                 std::to_string(args.is_array() ? args.size() : 0));
            try {
                a.Play(FieldReader<std::string>::Read(args[0], ctx));
            } catch (const nlohmann::json::exception& e) {
                throw FieldError(std::string("argument: ") + e.what());
            }
            return Json();
        });
    WithEnabled(types.Register<AudioSource>("AudioSource"))
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Operation("Play", &AudioSource::Play)
        .Operation("Pause", &AudioSource::Pause)
        .Operation("UnPause", &AudioSource::UnPause)
        .Operation("Stop", &AudioSource::Stop)
        .Operation("IsPlaying", &AudioSource::IsPlaying)
        .Operation("SetTime", &AudioSource::SetTime);
    WithEnabled(types.Register<PlayableDirector>("PlayableDirector"))
        .Field("playableAsset", &PlayableDirector::playableAsset)
        .Field("extrapolationMode", &PlayableDirector::extrapolationMode)
        .Field("bindings", ReadBindings)
        .Operation("Play", &PlayableDirector::Play)
        .Operation("Pause", &PlayableDirector::Pause)
        .Operation("Resume", &PlayableDirector::Resume)
        .Operation("Stop", &PlayableDirector::Stop)
        .Operation("SetTime", &PlayableDirector::SetTime);
}

void RegisterPhysics(TypeRegistry& types) {
    WithEnabled(types.Register<BoxCollider>("BoxCollider"))
        .Field("center", &BoxCollider::center)
        .Field("size", &BoxCollider::size);
    WithEnabled(types.Register<SphereCollider>("SphereCollider"))
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius);
    WithEnabled(types.Register<MeshCollider>("MeshCollider")).Field("sharedMesh", &MeshCollider::sharedMesh);
    WithEnabled(types.Register<BoxCollider2D>("BoxCollider2D"))
        .Field("offset", &BoxCollider2D::offset)
        .Field("size", &BoxCollider2D::size);
    WithEnabled(types.Register<CircleCollider2D>("CircleCollider2D"))
        .Field("offset", &CircleCollider2D::offset)
        .Field("radius", &CircleCollider2D::radius);
    // No enabled flag: simulated switches a body in and out.
    types.Register<Rigidbody2D>("Rigidbody2D")
        .Field("bodyType", &Rigidbody2D::bodyType)
        .Field("simulated", &Rigidbody2D::simulated)
        .Field("velocity", &Rigidbody2D::velocity)
        .Field("mass", &Rigidbody2D::mass)
        .Field("gravityScale", &Rigidbody2D::gravityScale)
        .Operation("MovePosition", &Rigidbody2D::MovePosition)
        .Operation("SetPosition", &Rigidbody2D::SetPosition);
    WithEnabled(types.Register<DistanceJoint2D>("DistanceJoint2D"))
        .Field("breakForce", &DistanceJoint2D::breakForce)
        .Field("connectedBody", &DistanceJoint2D::connectedBody)
        .Field("anchor", &DistanceJoint2D::anchor)
        .Field("connectedAnchor", &DistanceJoint2D::connectedAnchor)
        .Field("autoConfigureDistance", &DistanceJoint2D::autoConfigureDistance)
        .Field("distance", &DistanceJoint2D::distance)
        .Field("maxDistanceOnly", &DistanceJoint2D::maxDistanceOnly);
}

}  // namespace

void RegisterTypes(World& world) {
    TypeRegistry& types = world.Types();
    types.Enum<RigidbodyType2D>({"Dynamic", "Kinematic", "Static"});
    types.Enum<DirectorWrapMode>({"Hold", "Loop", "None"});
    RegisterAssetReaders(world);
    RegisterRendering(types);
    RegisterLayout(types);
    RegisterAnimation(types);
    RegisterPhysics(types);
}

}  // namespace engine
