// Procedural pictures for the recogniser's tests and benchmark: printed-card pictures
// full of texture (each seed its own card) and cluttered backgrounds that look like
// a table, a page or a room, made on the spot rather than downloaded.
#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

namespace ar::testing {

// A card picture (8-bit BGR): a coloured gradient under shapes, stripes, dots, lines
// and text, dense enough in corners for feature matching. Same seed, same picture.
cv::Mat MakeCardPicture(std::uint32_t seed, cv::Size size = {600, 420});

// A cluttered background (8-bit BGR) of the given size: soft blobs, shapes, lines
// and text of other statistics than the cards, so a search has much to reject.
cv::Mat MakeClutter(std::uint32_t seed, cv::Size size = {640, 480});

}  // namespace ar::testing
