// Intrinsics from a field of view or a calibration file, and their scaling.
#include "platform/ar/vision/camera_intrinsics.h"

#include <cmath>

#include <opencv2/core/persistence.hpp>

namespace ar {

namespace {

bool Finite(double v) { return std::isfinite(v); }

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

CameraIntrinsics CameraIntrinsics::FromFieldOfView(int width, int height, double verticalFovDegrees) {
    CameraIntrinsics k;
    k.width = width;
    k.height = height;
    if (width <= 0 || height <= 0 || !(verticalFovDegrees > 0 && verticalFovDegrees < 180)) return k;  // invalid
    const double f = 0.5 * height / std::tan(0.5 * verticalFovDegrees * CV_PI / 180.0);
    k.fx = k.fy = f;
    k.cx = 0.5 * (width - 1);
    k.cy = 0.5 * (height - 1);
    return k;
}

std::optional<CameraIntrinsics> CameraIntrinsics::Load(const std::string& path, std::string* error) {
    CameraIntrinsics k;
    try {
        cv::FileStorage fs(path, cv::FileStorage::READ);
        if (!fs.isOpened()) {
            SetError(error, "cannot open calibration file " + path);
            return std::nullopt;
        }
        cv::Mat m;
        // OpenCV's calibration samples write camera_matrix; its interactive
        // calibration tool cameraMatrix, dist_coeffs and cameraResolution.
        if (!fs["camera_matrix"].empty()) fs["camera_matrix"] >> m;
        else if (!fs["cameraMatrix"].empty()) fs["cameraMatrix"] >> m;
        if (m.empty() || m.rows != 3 || m.cols != 3 || m.channels() != 1) {
            SetError(error, "calibration file " + path + " has no 3x3 camera_matrix");
            return std::nullopt;
        }
        m.convertTo(m, CV_64F);
        k.fx = m.at<double>(0, 0);
        k.fy = m.at<double>(1, 1);
        k.cx = m.at<double>(0, 2);
        k.cy = m.at<double>(1, 2);
        cv::Mat d;
        if (!fs["distortion_coefficients"].empty()) {
            fs["distortion_coefficients"] >> d;
        } else if (!fs["dist_coeffs"].empty()) {
            fs["dist_coeffs"] >> d;
        }
        if (!d.empty()) {
            if (d.channels() != 1 || d.total() < 4 || d.total() > 8) {
                SetError(error, "calibration file " + path + ": distortion needs 4 to 8 values");
                return std::nullopt;
            }
            d.convertTo(d, CV_64F);
            d = d.reshape(1, 1);
            k.distortion.assign(d.begin<double>(), d.end<double>());
        }
        int w = 0, h = 0;
        if (!fs["image_width"].empty()) fs["image_width"] >> w;
        if (!fs["image_height"].empty()) fs["image_height"] >> h;
        if ((w <= 0 || h <= 0) && !fs["cameraResolution"].empty()) {
            std::vector<int> size;
            fs["cameraResolution"] >> size;
            if (size.size() == 2) {
                w = size[0];
                h = size[1];
            }
        }
        if (w <= 0 || h <= 0) {
            w = static_cast<int>(std::lround(2 * k.cx + 1));
            h = static_cast<int>(std::lround(2 * k.cy + 1));
        }
        k.width = w;
        k.height = h;
    } catch (const cv::Exception& e) {
        SetError(error, "calibration file " + path + " is not readable: " + e.what());
        return std::nullopt;
    }
    for (double v : k.distortion) {
        if (!Finite(v)) {
            SetError(error, "calibration file " + path + ": distortion is not finite");
            return std::nullopt;
        }
    }
    if (!k.IsValid()) {
        SetError(error, "calibration file " + path + ": camera_matrix or image size out of range");
        return std::nullopt;
    }
    return k;
}

bool CameraIntrinsics::Save(const std::string& path) const {
    try {
        cv::FileStorage fs(path, cv::FileStorage::WRITE);
        if (!fs.isOpened()) return false;
        fs << "image_width" << width << "image_height" << height;
        fs << "camera_matrix" << cv::Mat(Matrix());
        if (!distortion.empty()) fs << "distortion_coefficients" << DistortionMat();
        return true;
    } catch (const cv::Exception&) {
        return false;
    }
}

CameraIntrinsics CameraIntrinsics::ScaledTo(int newWidth, int newHeight) const {
    CameraIntrinsics k = *this;
    if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0) return k;
    const double sx = static_cast<double>(newWidth) / width;
    const double sy = static_cast<double>(newHeight) / height;
    k.width = newWidth;
    k.height = newHeight;
    k.fx = fx * sx;
    k.fy = fy * sy;
    // Pixel centres sit at integer coordinates, so the scaling is about (-0.5, -0.5).
    k.cx = (cx + 0.5) * sx - 0.5;
    k.cy = (cy + 0.5) * sy - 0.5;
    return k;
}

bool CameraIntrinsics::IsValid() const {
    const bool finite = Finite(fx) && Finite(fy) && Finite(cx) && Finite(cy);
    return finite && width > 0 && height > 0 && fx > 0 && fy > 0 && cx >= 0 && cy >= 0 && cx < width &&
           cy < height;
}

bool CameraIntrinsics::HasDistortion() const {
    for (double v : distortion)
        if (v != 0) return true;
    return false;
}

cv::Mat CameraIntrinsics::DistortionMat() const {
    if (distortion.empty()) return {};
    return cv::Mat(1, static_cast<int>(distortion.size()), CV_64F, const_cast<double*>(distortion.data())).clone();
}

double CameraIntrinsics::VerticalFieldOfView() const {
    if (fy <= 0 || height <= 0) return 0;
    return 2.0 * std::atan(0.5 * height / fy) * 180.0 / CV_PI;
}

glm::mat4 CameraIntrinsics::ScreenProjection(float u0, float v0, float u1, float v1, float nearPlane,
                                             float farPlane) const {
    const double du = static_cast<double>(u1) - u0, dv = static_cast<double>(v1) - v0;
    if (!IsValid() || !(du > 0) || !(dv > 0) || !(nearPlane > 0) || !(farPlane > nearPlane)) return glm::mat4(1.0f);
    // A camera-space point (X, Y, Z) lies at frame pixel (fx X/Z + cx, cy - fy Y/Z)
    // (pixel centres at whole numbers, y down); its pixel edges, as fractions of
    // the frame with v up, are then mapped from [u0, u1] x [v0, v1] onto -1..1.
    const double w = width, h = height;
    glm::mat4 m(0.0f);  // m[column][row]
    m[0][0] = static_cast<float>(2 * fx / (w * du));
    m[2][0] = static_cast<float>(2 * ((cx + 0.5) / w - u0) / du - 1);
    m[1][1] = static_cast<float>(2 * fy / (h * dv));
    m[2][1] = static_cast<float>(2 * (1 - (cy + 0.5) / h - v0) / dv - 1);
    const double n = nearPlane, f = farPlane;
    m[2][2] = static_cast<float>((f + n) / (f - n));
    m[3][2] = static_cast<float>(-2 * f * n / (f - n));
    m[2][3] = 1.0f;
    return m;
}

}  // namespace ar
