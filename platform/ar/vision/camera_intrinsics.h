// The pinhole model of a camera (focal lengths, principal point, lens distortion in
// pixels of one image size), read from a calibration file or made from a field of view.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <opencv2/core.hpp>

namespace ar {

struct CameraIntrinsics {
    // A typical webcam's vertical field of view, for cameras without a calibration.
    static constexpr double kDefaultVerticalFov = 45.0;

    int width = 0;  // the image size the values below are for
    int height = 0;
    double fx = 0, fy = 0;  // focal lengths in pixels
    double cx = 0, cy = 0;  // principal point in pixels (origin: top-left pixel's centre)
    // OpenCV's order: k1 k2 p1 p2 [k3 [k4 k5 k6]]; empty or all zero: no distortion.
    std::vector<double> distortion;

    // A distortion-free camera with square pixels, the principal point at the image
    // centre and the given vertical field of view (degrees, in (0, 180)).
    static CameraIntrinsics FromFieldOfView(int width, int height, double verticalFovDegrees = kDefaultVerticalFov);

    // Reads an OpenCV FileStorage file (YAML, XML or JSON, told by its extension) with
    // `camera_matrix` (or `cameraMatrix`, 3x3), optionally `distortion_coefficients`
    // (or `dist_coeffs`, 4 to 8 values) and `image_width` / `image_height` (or
    // `cameraResolution` [w, h]; else taken as twice the principal point): what
    // OpenCV's calibration sample and its opencv_interactive-calibration tool write. The file is outside input: anything malformed gives nullopt
    // with the reason in *error, never an exception.
    static std::optional<CameraIntrinsics> Load(const std::string& path, std::string* error = nullptr);
    // Writes the values in the format Load reads. False when the file cannot be written.
    bool Save(const std::string& path) const;

    // The same camera for frames of another size (a calibration at 1280x720 used at
    // 640x360): focal lengths and principal point scale with the size.
    CameraIntrinsics ScaledTo(int newWidth, int newHeight) const;

    bool IsValid() const;
    bool HasDistortion() const;
    cv::Matx33d Matrix() const { return {fx, 0, cx, 0, fy, cy, 0, 0, 1}; }
    cv::Mat DistortionMat() const;  // 1xN doubles; empty without distortion
    // Vertical field of view in degrees, for the engine camera that draws over the frames.
    double VerticalFieldOfView() const;
    // The projection of an engine camera (camera space x right, y up, z forward;
    // clip depth -1 to 1 between the planes) that draws a point where this camera's
    // undistorted frame shows it, on a screen that shows the part [u0, u1] x [v0, v1]
    // of the frame (texture coordinates: 0 to 1, v up from the frame's bottom row;
    // see engine::CoverCropOf): focal lengths, principal point and crop in one.
    // Identity for invalid intrinsics, an empty part or planes out of order.
    glm::mat4 ScreenProjection(float u0, float v0, float u1, float v1, float nearPlane, float farPlane) const;
};

}  // namespace ar
