// Corner plausibility, solvePnP on the corners, and the change of axes between the
// OpenCV camera and the engine.
#include "platform/ar/vision/card_pose.h"

#include <cmath>

#include <opencv2/calib3d.hpp>

namespace ar {

namespace {

// OpenCV card axes (x right, y down the picture, z into the card) to the engine's
// target space (x right, y out of the face, z towards the picture's top).
const cv::Matx33d kCardToTarget(1, 0, 0, 0, 0, -1, 0, -1, 0);
// OpenCV camera axes (y down) to the engine camera's (y up).
const cv::Matx33d kFlipY(1, 0, 0, 0, -1, 0, 0, 0, 1);

double Cross(cv::Point2f o, cv::Point2f a, cv::Point2f b) {
    return static_cast<double>(a.x - o.x) * (b.y - o.y) - static_cast<double>(a.y - o.y) * (b.x - o.x);
}

cv::Matx33d FromGlm(const engine::Quaternion& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    return {m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]};
}

engine::Quaternion ToGlm(const cv::Matx33d& r) {
    glm::mat3 m;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m[col][row] = static_cast<float>(r(row, col));
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace

std::array<cv::Point2f, 4> ProjectCorners(const cv::Matx33d& h, cv::Size pictureSize) {
    // Corners at the outer pixel edges, so a card's width maps to its printed width.
    const double w = pictureSize.width - 0.5, hh = pictureSize.height - 0.5;
    const cv::Vec3d src[4] = {{-0.5, -0.5, 1}, {w, -0.5, 1}, {w, hh, 1}, {-0.5, hh, 1}};
    std::array<cv::Point2f, 4> out{};
    for (int i = 0; i < 4; ++i) {
        const cv::Vec3d p = h * src[i];
        const double z = std::abs(p[2]) < 1e-12 ? 1e-12 : p[2];
        out[i] = cv::Point2f(static_cast<float>(p[0] / z), static_cast<float>(p[1] / z));
    }
    return out;
}

bool PlausibleCorners(const std::array<cv::Point2f, 4>& c, cv::Size frameSize, double minArea) {
    for (const auto& p : c)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    // Image y runs down, so a card seen from the front turns clockwise on screen:
    // every cross product positive. Mirrored or folded views fail here.
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f o = c[i], a = c[(i + 1) % 4], b = c[(i + 3) % 4];
        const double cr = Cross(o, a, b);
        if (cr <= 0) return false;
        const cv::Point2f u = a - o, v = b - o;
        const double nu = std::hypot(u.x, u.y), nv = std::hypot(v.x, v.y);
        if (nu < 1 || nv < 1) return false;
        const double sinAngle = cr / (nu * nv);
        if (sinAngle < std::sin(15.0 * CV_PI / 180.0)) return false;
        area += static_cast<double>(c[i].x) * c[(i + 1) % 4].y - static_cast<double>(c[(i + 1) % 4].x) * c[i].y;
    }
    area = std::abs(area) / 2;
    const double frameArea = static_cast<double>(frameSize.width) * frameSize.height;
    return area >= minArea && area <= 16 * frameArea;
}

bool PoseFromHomography(CardSighting& s, const TargetFeatures& target, const CameraIntrinsics& k) {
    s.corners = ProjectCorners(s.homography, target.pictureSize);
    const double minArea = 0.002 * k.width * k.height;
    if (!PlausibleCorners(s.corners, cv::Size(k.width, k.height), minArea)) return false;
    const float hw = static_cast<float>(target.widthMeters / 2), hh = static_cast<float>(target.heightMeters / 2);
    const std::vector<cv::Point3f> object = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
    const std::vector<cv::Point2f> image(s.corners.begin(), s.corners.end());
    cv::Mat rvec, tvec;
    try {
        if (!cv::solvePnP(object, image, cv::Mat(k.Matrix()), cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE))
            return false;
    } catch (const cv::Exception&) {
        return false;
    }
    // The corners summarise the homography, which has two more degrees of freedom
    // than a pose and soaks up noise in them; refining the pose on every inlier
    // (Levenberg-Marquardt from the corners' solution) halves the error.
    if (s.picturePoints.size() >= 6) {
        const double sx = target.widthMeters / target.pictureSize.width;
        const double sy = target.heightMeters / target.pictureSize.height;
        std::vector<cv::Point3f> points;
        points.reserve(s.picturePoints.size());
        for (const auto& p : s.picturePoints)
            points.emplace_back(static_cast<float>((p.x + 0.5) * sx) - hw, static_cast<float>((p.y + 0.5) * sy) - hh, 0.0f);
        try {
            cv::solvePnPRefineLM(points, s.framePoints, cv::Mat(k.Matrix()), cv::noArray(), rvec, tvec);
        } catch (const cv::Exception&) {
            return false;
        }
    }
    s.rvec = cv::Vec3d(rvec.reshape(1, 3));
    s.tvec = cv::Vec3d(tvec.reshape(1, 3));
    cv::Matx33d r;
    cv::Rodrigues(s.rvec, r);
    // In front of the camera, its face towards it (the card's -z points at the camera).
    if (!(s.tvec[2] > 0) || !std::isfinite(s.tvec[2])) return false;
    const cv::Vec3d normalOut(-r(0, 2), -r(1, 2), -r(2, 2));
    return normalOut.dot(-s.tvec) > 0;
}

CameraPose EngineCameraPose(const cv::Vec3d& rvec, const cv::Vec3d& tvec) {
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    // x_cam = R x_card + t. In engine axes x_target = M x_card and x_engineCam = F x_cam,
    // so the camera's rotation (its axes in target space) is M R^T F and its position
    // is -M R^T t.
    const cv::Matx33d rot = kCardToTarget * r.t() * kFlipY;
    const cv::Vec3d pos = -(kCardToTarget * (r.t() * tvec));
    CameraPose pose;
    pose.position = engine::Vector3(static_cast<float>(pos[0]), static_cast<float>(pos[1]), static_cast<float>(pos[2]));
    pose.rotation = ToGlm(rot);
    return pose;
}

void CardPoseInCamera(const CameraPose& pose, cv::Vec3d& rvec, cv::Vec3d& tvec) {
    const cv::Matx33d rot = FromGlm(pose.rotation);
    // rot = M R^T F  =>  R = F rot^T M (M and F are their own inverses).
    const cv::Matx33d r = kFlipY * rot.t() * kCardToTarget;
    const cv::Vec3d pos(pose.position.x, pose.position.y, pose.position.z);
    tvec = -(r * (kCardToTarget * pos));
    cv::Rodrigues(r, rvec);
}

double CornerDistance(const std::array<cv::Point2f, 4>& a, const std::array<cv::Point2f, 4>& b) {
    double sum = 0;
    for (int i = 0; i < 4; ++i) sum += std::hypot(a[i].x - b[i].x, a[i].y - b[i].y);
    return sum / 4;
}

double Diagonal(const std::array<cv::Point2f, 4>& c) {
    return 0.5 * (std::hypot(c[2].x - c[0].x, c[2].y - c[0].y) + std::hypot(c[3].x - c[1].x, c[3].y - c[1].y));
}

}  // namespace ar
