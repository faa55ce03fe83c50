// Type registrations of subsystem 1.
#include "tracking/register_types.h"

#include "platform/engine/reflect/saved_fields.h"
#include "platform/engine/core/world.h"
#include "platform/engine/reflect/type_builder.h"
#include "tracking/ar_resource_loader.h"
#include "tracking/ar_tracking_event_handler.h"
#include "tracking/ar_tracking_manager.h"
#include "tracking/camera_smooth_follow.h"
#include "tracking/copy_camera_data.h"
#include "tracking/copy_target_camera_fov.h"
#include "tracking/dynamic_shadow_distance.h"
#include "tracking/follow_target.h"
#include "tracking/image_tracker_behavior.h"
#include "tracking/projector_copy_camera_data.h"
#include "tracking/render_texture_size_setting.h"
#include "tracking/render_texture_to_projector.h"
#include "tracking/world_image_grabber.h"

namespace ardeno::tracking {

void RegisterTypes(engine::World& world) {
    engine::TypeRegistry& types = world.Types();
    types.Enum<RenderTextureSizeSetting>({"Full", "Half", "Quater"});
    types.Register<ImageTrackerBehavior>("ImageTrackerBehavior")
        .Field("targetTracker", &ImageTrackerBehavior::targetTracker)
        .Operation("OnTrackingFound", &ImageTrackerBehavior::OnTrackingFound)
        .Operation("OnTrackingLost", &ImageTrackerBehavior::OnTrackingLost);
    engine::RegisterSavedFields(types.Register<ARTrackingEventHandler>("ARTrackingEventHandler"),
                                ARTrackingEventHandler::SavedFields())
        .Operation("StartSet", &ARTrackingEventHandler::StartSet)
        .Operation("ClearSet", &ARTrackingEventHandler::ClearSet);
    engine::RegisterSavedFields(types.Register<ARTrackingManager>("ARTrackingManager"),
                                ARTrackingManager::SavedFields())
        .Operation("SetWarningUIClosed", &ARTrackingManager::SetWarningUIClosed);
    types.Register<ARResourceLoader>("ARResourceLoader")
        .Field("anchors", &ARResourceLoader::anchors)
        .Field("resourceNames", &ARResourceLoader::resourceNames)
        .Operation("LoadResource", &ARResourceLoader::LoadResource)
        .Operation("ClearResource", &ARResourceLoader::ClearResource);
    types.Register<CopyCameraData>("CopyCameraData")
        .Field("targetCamera", &CopyCameraData::targetCamera)
        .Operation("calculateCameraFOV", &CopyCameraData::calculateCameraFOV);
    types.Register<CopyTargetCameraFOV>("CopyTargetCameraFOV")
        .Field("targetCamera", &CopyTargetCameraFOV::targetCamera)
        .Operation("calculateCameraFOV", &CopyTargetCameraFOV::calculateCameraFOV);
    types.Register<ProjectorCopyCameraData>("ProjectorCopyCameraData")
        .Field("targetCamera", &ProjectorCopyCameraData::targetCamera)
        .Operation("calculateCameraFOV", &ProjectorCopyCameraData::calculateCameraFOV);
    types.Register<DynamicShadowDistance>("DynamicShadowDistance")
        .Field("targetObj", &DynamicShadowDistance::targetObj)
        .Field("camToObjDist", &DynamicShadowDistance::camToObjDist);
    types.Register<FollowTarget>("FollowTarget").Field("target", &FollowTarget::target);
    types.Register<WorldImageGrabber>("WorldImageGrabber")
        .Field("realWorldCamera", &WorldImageGrabber::realWorldCamera)
        .Field("renderTextureSize", &WorldImageGrabber::renderTextureSize);
    types.Register<SetMaskTexture>("SetMaskTexture");
    types.Register<SetTextureOnStart>("SetTextureOnStart");
    types.Register<RenderTextureToProjector>("RenderTextureToProjector")
        .Field("_projector", &RenderTextureToProjector::_projector)
        .Operation("SetupTexture", &RenderTextureToProjector::SetupTexture);
    types.Register<CameraSmoothFollow>("CameraSmoothFollow")
        .Field("targetCam", &CameraSmoothFollow::targetCam)
        .Field("lerpValue", &CameraSmoothFollow::lerpValue)
        .Operation("InstantFollow", &CameraSmoothFollow::InstantFollow);
}

}  // namespace ardeno::tracking
