// Lucas-Kanade flow of a card's points, checked forwards and backwards.
#include "platform/ar/vision/card_flow.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/video/tracking.hpp>

#include "platform/ar/vision/card_pose.h"
#include "platform/ar/vision/card_search.h"

namespace ar {

namespace {

const cv::Size kWindow(21, 21);
constexpr int kLevels = 3;
// Points that come back further than this (pixels) from where they started were lost.
constexpr float kForwardBackwardLimit = 1.0f;
// Alignments of a registration at most (see Register).
constexpr int kRegisterPasses = 3;

}  // namespace

void CardFlow::BuildPyramid(const cv::Mat& gray, std::vector<cv::Mat>& pyramid) {
    pyramid.clear();
    cv::buildOpticalFlowPyramid(gray, pyramid, kWindow, kLevels, false);
}

void CardFlow::Thin(CardSighting& s, int maxPoints) {
    const int n = static_cast<int>(s.framePoints.size());
    if (maxPoints <= 0 || n <= maxPoints) return;
    // Keep every k-th point in the picture's row order: cheap and spread over the card.
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const auto& pa = s.picturePoints[static_cast<std::size_t>(a)];
        const auto& pb = s.picturePoints[static_cast<std::size_t>(b)];
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    });
    std::vector<cv::Point2f> picture, frame;
    for (int i = 0; i < maxPoints; ++i) {
        const auto idx = static_cast<std::size_t>(order[static_cast<std::size_t>(static_cast<long long>(i) * n / maxPoints)]);
        picture.push_back(s.picturePoints[idx]);
        frame.push_back(s.framePoints[idx]);
    }
    s.picturePoints = std::move(picture);
    s.framePoints = std::move(frame);
}

bool CardFlow::Register(CardSighting& s, const TargetFeatures& target, const cv::Mat& gray,
                        const RecogniserSettings& settings, const CameraIntrinsics& k) {
    // Lucas-Kanade on one pyramid level draws points only part of the way when the
    // homography starts a few pixels off (a search's usually does, and the flow
    // would keep that offset until the next search): align again from the better
    // homography while the points still move on average more than a tenth of a pixel.
    double moved = 0;
    if (!RegisterOnce(s, target, gray, settings, k, moved)) return false;
    for (int pass = 1; pass < kRegisterPasses && moved > 0.1; ++pass) {
        CardSighting again = s;
        if (!RegisterOnce(again, target, gray, settings, k, moved)) break;
        s = std::move(again);
    }
    return true;
}

bool CardFlow::RegisterOnce(CardSighting& s, const TargetFeatures& target, const cv::Mat& gray,
                            const RecogniserSettings& settings, const CameraIntrinsics& k, double& moved) {
    if (target.flowPoints.empty() || gray.empty()) return false;
    std::vector<cv::Point> quad;
    for (const auto& c : s.corners) quad.emplace_back(cvRound(c.x), cvRound(c.y));
    const cv::Rect roi = (cv::boundingRect(quad) + cv::Size(16, 16) - cv::Point(8, 8)) & cv::Rect(0, 0, gray.cols, gray.rows);
    if (roi.width < 16 || roi.height < 16) return false;
    const cv::Matx33d shift(1, 0, -roi.x, 0, 1, -roi.y, 0, 0, 1);
    const cv::Matx33d h = shift * s.homography;
    cv::Mat warped;
    cv::warpPerspective(target.picture, warped, cv::Mat(h), roi.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    const cv::Mat frame = gray(roi);
    // Match the warped picture's brightness to the frame's over the card, since
    // Lucas-Kanade assumes constant brightness and lighting changes are the rule.
    cv::Mat mask(roi.size(), CV_8U, cv::Scalar(0));
    for (auto& p : quad) p -= roi.tl();
    cv::fillConvexPoly(mask, quad, cv::Scalar(255));
    cv::Scalar mw, sw, mf, sf;
    cv::meanStdDev(warped, mw, sw, mask);
    cv::meanStdDev(frame, mf, sf, mask);
    if (sw[0] < 1 || sf[0] < 1) return false;
    const double gain = sf[0] / sw[0];
    warped.convertTo(warped, CV_8U, gain, mf[0] - gain * mw[0]);

    std::vector<cv::Point2f> predicted, picture;
    cv::perspectiveTransform(target.flowPoints, predicted, cv::Mat(h));
    std::vector<cv::Point2f> inside;
    for (std::size_t i = 0; i < predicted.size(); ++i) {
        const cv::Point2f p = predicted[i];
        if (p.x < 8 || p.y < 8 || p.x > roi.width - 9 || p.y > roi.height - 9) continue;
        if (!mask.at<unsigned char>(cvRound(p.y), cvRound(p.x))) continue;
        inside.push_back(p);
        picture.push_back(target.flowPoints[i]);
    }
    if (inside.size() < static_cast<std::size_t>(settings.minTrackedPoints)) return false;
    std::vector<cv::Point2f> aligned = inside;
    std::vector<unsigned char> ok;
    std::vector<float> err;
    cv::calcOpticalFlowPyrLK(warped, frame, inside, aligned, ok, err, cv::Size(15, 15), 1,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.01),
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    CardSighting r = s;
    r.picturePoints.clear();
    r.framePoints.clear();
    double movedSum = 0;
    for (std::size_t i = 0; i < aligned.size(); ++i) {
        const cv::Point2f d = aligned[i] - inside[i];
        if (!ok[i] || d.x * d.x + d.y * d.y > 36) continue;
        movedSum += std::hypot(d.x, d.y);
        r.picturePoints.push_back(picture[i]);
        r.framePoints.push_back(aligned[i] + cv::Point2f(static_cast<float>(roi.x), static_cast<float>(roi.y)));
    }
    if (r.framePoints.size() < static_cast<std::size_t>(settings.minTrackedPoints)) return false;
    moved = movedSum / static_cast<double>(r.framePoints.size());
    std::vector<unsigned char> inl;
    cv::Mat hr = cv::findHomography(r.picturePoints, r.framePoints, cv::RANSAC, 2.0, inl, 500, 0.995);
    if (hr.empty()) return false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < inl.size(); ++i) {
        if (!inl[i]) continue;
        r.picturePoints[kept] = r.picturePoints[i];
        r.framePoints[kept] = r.framePoints[i];
        ++kept;
    }
    r.picturePoints.resize(kept);
    r.framePoints.resize(kept);
    if (kept < static_cast<std::size_t>(settings.minTrackedPoints)) return false;
    r.homography = cv::Matx33d(hr);
    r.inliers = std::max(s.inliers, static_cast<int>(kept));
    if (!PoseFromHomography(r, target, k)) return false;
    Thin(r, settings.maxTrackedPoints);
    s = std::move(r);
    return true;
}

double CardFlow::Correlation(const CardSighting& s, const TargetFeatures& target, const cv::Mat& gray) {
    std::vector<cv::Point> quad;
    for (const auto& c : s.corners) quad.emplace_back(cvRound(c.x), cvRound(c.y));
    const cv::Rect roi = cv::boundingRect(quad) & cv::Rect(0, 0, gray.cols, gray.rows);
    if (roi.width < 8 || roi.height < 8) return -1;
    const cv::Matx33d h = cv::Matx33d(1, 0, -roi.x, 0, 1, -roi.y, 0, 0, 1) * s.homography;
    cv::Mat warped;
    cv::warpPerspective(target.picture, warped, cv::Mat(h), roi.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    cv::Mat mask(roi.size(), CV_8U, cv::Scalar(0));
    for (auto& p : quad) p -= roi.tl();
    cv::fillConvexPoly(mask, quad, cv::Scalar(255));
    // Both sides blurred a little: the frame's sharpness is unknown, the picture's perfect.
    cv::Mat a, b;
    cv::GaussianBlur(warped, a, cv::Size(5, 5), 1.2);
    cv::GaussianBlur(gray(roi), b, cv::Size(5, 5), 1.2);
    cv::erode(mask, mask, cv::Mat(), cv::Point(-1, -1), 2);
    const double n = cv::countNonZero(mask);
    if (n < 64) return -1;
    cv::Scalar ma, sa, mb, sb;
    cv::meanStdDev(a, ma, sa, mask);
    cv::meanStdDev(b, mb, sb, mask);
    if (sa[0] < 1 || sb[0] < 1) return -1;
    cv::Mat fa, fb;
    a.convertTo(fa, CV_32F, 1.0, -ma[0]);
    b.convertTo(fb, CV_32F, 1.0, -mb[0]);
    cv::Mat prod;
    cv::multiply(fa, fb, prod);
    const double sum = cv::sum(prod.setTo(0, mask == 0))[0];
    return sum / (n * sa[0] * sb[0]);
}

std::optional<CardSighting> CardFlow::Track(const CardSighting& previous, const std::vector<cv::Mat>& previousPyramid,
                                            const std::vector<cv::Mat>& currentPyramid, const CardSearch& search,
                                            const RecogniserSettings& settings, const CameraIntrinsics& k) {
    if (previous.framePoints.size() < static_cast<std::size_t>(settings.minTrackedPoints)) return std::nullopt;
    if (previousPyramid.empty() || currentPyramid.empty()) return std::nullopt;
    const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);
    std::vector<cv::Point2f> forward, backward;
    std::vector<unsigned char> okF, okB;
    std::vector<float> err;
    cv::calcOpticalFlowPyrLK(previousPyramid, currentPyramid, previous.framePoints, forward, okF, err, kWindow, kLevels,
                             stop);
    backward = previous.framePoints;
    cv::calcOpticalFlowPyrLK(currentPyramid, previousPyramid, forward, backward, okB, err, kWindow, kLevels, stop,
                             cv::OPTFLOW_USE_INITIAL_FLOW);

    CardSighting next;
    next.target = previous.target;
    next.fromFlow = true;
    const cv::Size frameSize = currentPyramid[0].size();
    for (std::size_t i = 0; i < forward.size(); ++i) {
        if (!okF[i] || !okB[i]) continue;
        const cv::Point2f d = backward[i] - previous.framePoints[i];
        if (d.x * d.x + d.y * d.y > kForwardBackwardLimit * kForwardBackwardLimit) continue;
        const cv::Point2f p = forward[i];
        if (p.x < 0 || p.y < 0 || p.x > frameSize.width - 1 || p.y > frameSize.height - 1) continue;
        next.picturePoints.push_back(previous.picturePoints[i]);
        next.framePoints.push_back(p);
    }
    if (next.framePoints.size() < static_cast<std::size_t>(settings.minTrackedPoints)) return std::nullopt;

    std::vector<unsigned char> mask;
    cv::Mat h = cv::findHomography(next.picturePoints, next.framePoints, cv::RANSAC, settings.ransacThreshold, mask, 500, 0.995);
    if (h.empty()) return std::nullopt;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (!mask[i]) continue;
        next.picturePoints[kept] = next.picturePoints[i];
        next.framePoints[kept] = next.framePoints[i];
        ++kept;
    }
    next.picturePoints.resize(kept);
    next.framePoints.resize(kept);
    next.inliers = static_cast<int>(kept);
    if (next.inliers < settings.minTrackedPoints) return std::nullopt;
    next.homography = cv::Matx33d(h);
    if (!PoseFromHomography(next, search.Target(next.target), k)) return std::nullopt;
    return next;
}

}  // namespace ar
