// Learning a card: its picture at the reference size, ORB over the whole pyramid.
#include "platform/ar/vision/target_features.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace ar {

cv::Mat ToGray(const cv::Mat& image) {
    cv::Mat src = image;
    if (src.depth() != CV_8U) src.convertTo(src, CV_8U);
    if (src.channels() == 1) return src;
    cv::Mat gray;
    cv::cvtColor(src, gray, src.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return gray;
}

std::optional<TargetFeatures> LearnTarget(const std::string& name, const cv::Mat& picture, double widthMeters,
                                          const RecogniserSettings& settings, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<TargetFeatures> {
        if (error) *error = "card " + name + ": " + why;
        return std::nullopt;
    };
    if (picture.empty() || picture.cols < 16 || picture.rows < 16) return fail("no picture");
    if (picture.channels() != 1 && picture.channels() != 3 && picture.channels() != 4)
        return fail("picture must be grey, BGR or BGRA");
    if (!(widthMeters > 0) || !std::isfinite(widthMeters)) return fail("its width must be positive");

    cv::Mat gray = ToGray(picture);
    const double scale = static_cast<double>(settings.referenceSize) / std::max(gray.cols, gray.rows);
    if (std::abs(scale - 1.0) > 1e-6) {
        cv::resize(gray, gray, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    }

    TargetFeatures t;
    t.name = name;
    t.widthMeters = widthMeters;
    t.heightMeters = widthMeters * gray.rows / gray.cols;
    t.pictureSize = gray.size();
    // A card may show in a frame much smaller than its reference, so its own pyramid
    // runs deeper than the frames'; the edge threshold keeps points off the border,
    // where a card meets whatever it lies on.
    cv::Ptr<cv::ORB> orb = cv::ORB::create(settings.targetFeatures, 1.2f, 10, 15, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
    orb->detectAndCompute(gray, cv::noArray(), t.keypoints, t.descriptors);

    // ORB is not affine invariant: a card tilted far from the camera looks squashed
    // and its descriptors change. So the card is also learnt from simulated tilted
    // views (squashed along a few directions), each keypoint mapped back to the
    // picture's own coordinates.
    if (settings.tiltViewDegrees > 0 && settings.tiltViewFeatures > 0) {
        cv::Ptr<cv::ORB> tiltOrb =
            cv::ORB::create(settings.tiltViewFeatures, 1.2f, 10, 15, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
        const double squash = std::cos(settings.tiltViewDegrees * CV_PI / 180.0);
        for (int d = 0; d < settings.tiltViewDirections; ++d) {
            const double phi = CV_PI * d / settings.tiltViewDirections;
            const double c = std::cos(phi), s = std::sin(phi);
            // Squash along the direction phi: A = R(-phi) diag(1, squash) R(phi).
            const cv::Matx22d r(c, s, -s, c);
            const cv::Matx22d a2 = r.t() * cv::Matx22d(1, 0, 0, squash) * r;
            std::vector<cv::Point2f> box = {{0, 0}, {static_cast<float>(gray.cols), 0},
                                            {static_cast<float>(gray.cols), static_cast<float>(gray.rows)},
                                            {0, static_cast<float>(gray.rows)}};
            cv::Point2f lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
            for (auto& p : box) {
                const cv::Vec2d q = a2 * cv::Vec2d(p.x, p.y);
                lo = {std::min(lo.x, static_cast<float>(q[0])), std::min(lo.y, static_cast<float>(q[1]))};
                hi = {std::max(hi.x, static_cast<float>(q[0])), std::max(hi.y, static_cast<float>(q[1]))};
            }
            const cv::Matx23d a(a2(0, 0), a2(0, 1), -lo.x, a2(1, 0), a2(1, 1), -lo.y);
            cv::Mat view;
            cv::warpAffine(gray, view, cv::Mat(a), cv::Size(static_cast<int>(std::ceil(hi.x - lo.x)),
                                                            static_cast<int>(std::ceil(hi.y - lo.y))),
                           cv::INTER_AREA, cv::BORDER_CONSTANT, cv::Scalar(0));
            cv::Mat mask(view.size(), CV_8U, cv::Scalar(0));
            cv::warpAffine(cv::Mat(gray.size(), CV_8U, cv::Scalar(255)), mask, cv::Mat(a), view.size(), cv::INTER_NEAREST);
            cv::erode(mask, mask, cv::Mat(), cv::Point(-1, -1), 3);
            std::vector<cv::KeyPoint> kps;
            cv::Mat desc;
            tiltOrb->detectAndCompute(view, mask, kps, desc);
            cv::Matx23d back;
            cv::invertAffineTransform(a, back);
            for (auto& kp : kps) {
                const double x = kp.pt.x, y = kp.pt.y;
                kp.pt = cv::Point2f(static_cast<float>(back(0, 0) * x + back(0, 1) * y + back(0, 2)),
                                    static_cast<float>(back(1, 0) * x + back(1, 1) * y + back(1, 2)));
            }
            t.keypoints.insert(t.keypoints.end(), kps.begin(), kps.end());
            t.descriptors.push_back(desc);
        }
    }
    if (static_cast<int>(t.keypoints.size()) < settings.minInliers * 2) return fail("its picture has too few features");
    t.picture = gray;
    cv::goodFeaturesToTrack(gray, t.flowPoints, settings.maxTrackedPoints * 2, 0.01, gray.cols / 40.0);
    if (static_cast<int>(t.flowPoints.size()) < settings.minTrackedPoints * 2) return fail("its picture has too few corners");
    return t;
}

}  // namespace ar
