// Drawing cards and clutter with OpenCV's drawing functions from a seeded generator.
#include "platform/ar/vision/testing/synthetic_images.h"

#include <string>

#include <opencv2/imgproc.hpp>

namespace ar::testing {

namespace {

cv::Scalar RandomColour(cv::RNG& rng) { return {rng.uniform(0.0, 255.0), rng.uniform(0.0, 255.0), rng.uniform(0.0, 255.0)}; }

cv::Point RandomPoint(cv::RNG& rng, cv::Size size) { return {rng.uniform(0, size.width), rng.uniform(0, size.height)}; }

std::string RandomWord(cv::RNG& rng) {
    std::string w;
    const int n = rng.uniform(3, 9);
    for (int i = 0; i < n; ++i) w += static_cast<char>('A' + rng.uniform(0, 26));
    return w;
}

void Gradient(cv::Mat& img, cv::RNG& rng) {
    const cv::Scalar a = RandomColour(rng), b = RandomColour(rng);
    for (int y = 0; y < img.rows; ++y) {
        const double t = static_cast<double>(y) / img.rows;
        img.row(y).setTo(a * (1 - t) + b * t);
    }
}

void Shapes(cv::Mat& img, cv::RNG& rng, int count, int minSize, int maxSize) {
    for (int i = 0; i < count; ++i) {
        const cv::Point c = RandomPoint(rng, img.size());
        const int s = rng.uniform(minSize, maxSize);
        const cv::Scalar col = RandomColour(rng);
        const int thick = rng.uniform(0, 3) == 0 ? rng.uniform(1, 4) : cv::FILLED;
        switch (rng.uniform(0, 5)) {
            case 0: cv::circle(img, c, s / 2, col, thick, cv::LINE_AA); break;
            case 1: cv::rectangle(img, c, c + cv::Point(s, rng.uniform(minSize, maxSize)), col, thick, cv::LINE_AA); break;
            case 2:
                cv::ellipse(img, c, cv::Size(s / 2, rng.uniform(minSize, maxSize) / 2), rng.uniform(0.0, 180.0), 0, 360,
                            col, thick, cv::LINE_AA);
                break;
            case 3: {
                std::vector<cv::Point> poly;
                const int n = rng.uniform(3, 7);
                for (int k = 0; k < n; ++k) poly.push_back(c + cv::Point(rng.uniform(-s, s), rng.uniform(-s, s)));
                cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, col, cv::LINE_AA);
                break;
            }
            default:
                cv::line(img, c, RandomPoint(rng, img.size()), col, rng.uniform(1, 5), cv::LINE_AA);
                break;
        }
    }
}

void Words(cv::Mat& img, cv::RNG& rng, int count, double minScale, double maxScale) {
    for (int i = 0; i < count; ++i) {
        cv::putText(img, RandomWord(rng), RandomPoint(rng, img.size()), rng.uniform(0, 8),
                    rng.uniform(minScale, maxScale), RandomColour(rng), rng.uniform(1, 3), cv::LINE_AA);
    }
}

}  // namespace

cv::Mat MakeCardPicture(std::uint32_t seed, cv::Size size) {
    cv::RNG rng(0x9E3779B9u ^ (seed * 2654435761u));
    cv::Mat img(size, CV_8UC3);
    Gradient(img, rng);
    const double scale = size.width / 600.0;
    const int big = static_cast<int>(120 * scale), small = static_cast<int>(12 * scale);
    Shapes(img, rng, 40, big / 3, big);
    // A band of stripes and a grid of dots: regular texture of the kind printed cards have.
    const cv::Scalar stripe = RandomColour(rng);
    const int y0 = rng.uniform(0, size.height / 2);
    for (int x = 0; x < size.width; x += static_cast<int>(18 * scale))
        cv::line(img, {x, y0}, {x + static_cast<int>(30 * scale), y0 + size.height / 4}, stripe, 3, cv::LINE_AA);
    Shapes(img, rng, 160, small, big / 3);
    Words(img, rng, 14, 0.6 * scale, 1.6 * scale);
    cv::rectangle(img, {0, 0}, {size.width - 1, size.height - 1}, RandomColour(rng), static_cast<int>(6 * scale));
    return img;
}

cv::Mat MakeClutter(std::uint32_t seed, cv::Size size) {
    cv::RNG rng(0x85EBCA6Bu ^ (seed * 40503u + 17u));
    cv::Mat img(size, CV_8UC3);
    Gradient(img, rng);
    // Large soft blobs first (a table's wood, a sleeve), then sharp small things on top.
    cv::Mat soft = img.clone();
    Shapes(soft, rng, 25, size.width / 8, size.width / 2);
    cv::GaussianBlur(soft, soft, cv::Size(0, 0), 6);
    img = soft;
    Shapes(img, rng, 140, 4, size.width / 10);
    Words(img, rng, 20, 0.4, 1.2);
    for (int i = 0; i < 30; ++i)
        cv::line(img, RandomPoint(rng, size), RandomPoint(rng, size), RandomColour(rng), 1, cv::LINE_AA);
    return img;
}

}  // namespace ar::testing
