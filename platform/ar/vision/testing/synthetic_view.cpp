// Warping, compositing and degrading synthetic views; random poses and errors.
#include "platform/ar/vision/testing/synthetic_view.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace ar::testing {

namespace {

std::array<cv::Point2f, 4> Corners(const cv::Matx33d& h, cv::Size picture) {
    const double w = picture.width - 0.5, hh = picture.height - 0.5;
    const cv::Vec3d src[4] = {{-0.5, -0.5, 1}, {w, -0.5, 1}, {w, hh, 1}, {-0.5, hh, 1}};
    std::array<cv::Point2f, 4> out{};
    for (int i = 0; i < 4; ++i) {
        const cv::Vec3d p = h * src[i];
        out[i] = cv::Point2f(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
    }
    return out;
}

double PolygonArea(const std::array<cv::Point2f, 4>& c) {
    double a = 0;
    for (int i = 0; i < 4; ++i) a += static_cast<double>(c[i].x) * c[(i + 1) % 4].y - static_cast<double>(c[(i + 1) % 4].x) * c[i].y;
    return std::abs(a) / 2;
}

cv::Matx33d Rotation(const cv::Vec3d& rvec) {
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    return r;
}

}  // namespace

cv::Matx33d CardHomography(const PlacedCard& card, const CameraIntrinsics& k) {
    const cv::Matx33d r = Rotation(card.rvec);
    const double s = card.widthMeters / card.picture.cols;
    const double w = card.widthMeters, h = s * card.picture.rows;
    // Picture pixel centres to card metres: the picture's outer edges are the card's.
    const cv::Matx33d a(s, 0, 0.5 * s - w / 2, 0, s, 0.5 * s - h / 2, 0, 0, 1);
    const cv::Matx33d rt(r(0, 0), r(0, 1), card.tvec[0], r(1, 0), r(1, 1), card.tvec[1], r(2, 0), r(2, 1), card.tvec[2]);
    return k.Matrix() * rt * a;
}

double Coverage(const PlacedCard& card, const CameraIntrinsics& k) {
    return PolygonArea(Corners(CardHomography(card, k), card.picture.size())) / (static_cast<double>(k.width) * k.height);
}

bool InsideFrame(const PlacedCard& card, const CameraIntrinsics& k, double margin) {
    for (const auto& p : Corners(CardHomography(card, k), card.picture.size())) {
        if (!(p.x >= margin && p.y >= margin && p.x <= k.width - 1 - margin && p.y <= k.height - 1 - margin)) return false;
    }
    return true;
}

cv::Mat RenderView(const cv::Mat& background, const std::vector<PlacedCard>& cards, const CameraIntrinsics& k,
                   const ViewConditions& c) {
    cv::Mat frame;
    cv::resize(background, frame, cv::Size(k.width, k.height), 0, 0, cv::INTER_AREA);
    cv::RNG rng(c.seed * 7919u + 3u);
    for (const PlacedCard& card : cards) {
        cv::Matx33d h = CardHomography(card, k);
        const auto corners = Corners(h, card.picture.size());
        // Shrink the picture first where it is drawn small, so warping does not alias
        // (a camera integrates over its pixels).
        double longest = 0;
        for (int i = 0; i < 4; ++i) {
            const cv::Point2f d = corners[(i + 1) % 4] - corners[i];
            longest = std::max(longest, static_cast<double>(std::hypot(d.x, d.y)) / (i % 2 == 0 ? card.picture.cols : card.picture.rows));
        }
        cv::Mat picture = card.picture;
        if (longest < 0.8) {
            const double f = std::max(longest * 1.25, 0.05);
            cv::resize(card.picture, picture, cv::Size(), f, f, cv::INTER_AREA);
            const double fx = static_cast<double>(picture.cols) / card.picture.cols;
            const double fy = static_cast<double>(picture.rows) / card.picture.rows;
            // New pixel centre p' = (p + 0.5) * f - 0.5.
            const cv::Matx33d unscale(1 / fx, 0, 0.5 / fx - 0.5, 0, 1 / fy, 0.5 / fy - 0.5, 0, 0, 1);
            h = h * unscale;
        }
        cv::warpPerspective(picture, frame, cv::Mat(h), frame.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    }
    if (!cards.empty() && c.occlusion > 0) {
        // A thumb: an ellipse reaching in from a point of the first card's border.
        const auto corners = Corners(CardHomography(cards[0], k), cards[0].picture.size());
        const int edge = rng.uniform(0, 4);
        const float t = rng.uniform(0.2f, 0.8f);
        const cv::Point2f at = corners[edge] + (corners[(edge + 1) % 4] - corners[edge]) * t;
        const double area = c.occlusion * PolygonArea(corners) * 2;  // half of it lies off the card
        const double a = std::sqrt(area / CV_PI * 1.6), b = a / 1.6;
        const cv::Scalar skin(rng.uniform(60, 140), rng.uniform(90, 170), rng.uniform(140, 230));
        cv::ellipse(frame, at, cv::Size(static_cast<int>(a), static_cast<int>(b)), rng.uniform(0.0, 180.0), 0, 360, skin,
                    cv::FILLED, cv::LINE_AA);
    }
    cv::Mat f;
    frame.convertTo(f, CV_32FC3, c.gain, c.offset);
    if (c.ramp != 0) {
        cv::Mat ramp(1, f.cols, CV_32F);
        for (int x = 0; x < f.cols; ++x) ramp.at<float>(0, x) = static_cast<float>(c.ramp * x / f.cols);
        cv::Mat ramp3;
        cv::merge(std::vector<cv::Mat>{ramp, ramp, ramp}, ramp3);
        for (int y = 0; y < f.rows; ++y) f.row(y) += ramp3;
    }
    if (c.blurSigma > 0) cv::GaussianBlur(f, f, cv::Size(0, 0), c.blurSigma);
    if (c.noiseSigma > 0) {
        cv::Mat noise(f.size(), CV_32FC3);
        rng.fill(noise, cv::RNG::NORMAL, 0, c.noiseSigma);
        f += noise;
    }
    f.convertTo(frame, CV_8UC3);
    return frame;
}

void RandomPose(cv::RNG& rng, PlacedCard& card, const CameraIntrinsics& k, double maxTiltDegrees, double minCoverage,
                double maxCoverage, double* tiltOut) {
    for (int attempt = 0;; ++attempt) {
        const double tilt = rng.uniform(0.0, maxTiltDegrees) * CV_PI / 180;
        const double axis = rng.uniform(0.0, 2 * CV_PI);
        const double turn = rng.uniform(-CV_PI, CV_PI);
        const cv::Matx33d rTilt = Rotation(cv::Vec3d(std::cos(axis), std::sin(axis), 0) * tilt);
        const cv::Matx33d rTurn = Rotation(cv::Vec3d(0, 0, turn));
        cv::Rodrigues(rTilt * rTurn, card.rvec);
        const double coverage = rng.uniform(minCoverage, maxCoverage);
        // The projected area falls with the square of the distance; two rounds of
        // correction land close to the coverage drawn.
        double d = 0.5;
        card.tvec = cv::Vec3d(0, 0, d);
        for (int i = 0; i < 3; ++i) {
            d *= std::sqrt(Coverage(card, k) / coverage);
            card.tvec = cv::Vec3d(0, 0, d);
        }
        // Somewhere in the frame where it fits wholly.
        const cv::Matx33d kinv = k.Matrix().inv();
        for (int place = 0; place < 30; ++place) {
            const cv::Vec3d ray = kinv * cv::Vec3d(rng.uniform(0.0, k.width - 1.0), rng.uniform(0.0, k.height - 1.0), 1);
            card.tvec = ray * d;
            if (InsideFrame(card, k, 4)) break;
            card.tvec = cv::Vec3d(0, 0, d);
        }
        const double got = Coverage(card, k);
        const bool fits = InsideFrame(card, k, 2) && got >= minCoverage && got <= maxCoverage;
        if (fits || attempt > 200) {
            if (tiltOut) *tiltOut = tilt * 180 / CV_PI;
            return;
        }
    }
}

ViewConditions RandomConditions(cv::RNG& rng, double maxOcclusion) {
    ViewConditions c;
    c.blurSigma = rng.uniform(0.0, 1.2);
    c.noiseSigma = rng.uniform(1.0, 5.0);
    c.gain = rng.uniform(0.6, 1.3);
    c.offset = rng.uniform(-25.0, 25.0);
    c.ramp = rng.uniform(-40.0, 40.0);
    c.occlusion = rng.uniform(0.0, maxOcclusion);
    c.seed = static_cast<std::uint32_t>(rng.next());
    return c;
}

double RotationErrorDegrees(const cv::Vec3d& rvecEstimate, const cv::Vec3d& rvecTruth) {
    const cv::Matx33d d = Rotation(rvecEstimate) * Rotation(rvecTruth).t();
    const double c = std::clamp((cv::trace(d) - 1) / 2, -1.0, 1.0);
    return std::acos(c) * 180 / CV_PI;
}

double RelativePositionError(const cv::Vec3d& rvecEstimate, const cv::Vec3d& tvecEstimate, const cv::Vec3d& rvecTruth,
                             const cv::Vec3d& tvecTruth) {
    // The camera's position in card space: -R^T t.
    const cv::Vec3d e = -(Rotation(rvecEstimate).t() * tvecEstimate);
    const cv::Vec3d t = -(Rotation(rvecTruth).t() * tvecTruth);
    return cv::norm(e - t) / cv::norm(t);
}

}  // namespace ar::testing
