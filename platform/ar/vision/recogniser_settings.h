// The recogniser's tuning: feature counts, matching and acceptance thresholds and the
// found / lost hysteresis. The defaults are the values the figures in bench/ar were
// measured with, for 640x480 frames.
#pragma once

namespace ar {

struct RecogniserSettings {
    // ORB keypoints looked for in one search frame, and learnt from one card picture.
    int frameFeatures = 1000;
    int targetFeatures = 1000;
    // Simulated tilted views a card is learnt from as well (squashed by the cosine of
    // the tilt along this many directions), with this many features each; ORB alone
    // loses cards tilted beyond about 45 degrees. 0 degrees: the frontal view only.
    double tiltViewDegrees = 62;
    int tiltViewDirections = 6;
    int tiltViewFeatures = 600;
    // A card picture is learnt at this long side in pixels (about the size a card has
    // in a frame when it is held close), so any picture resolution behaves the same.
    int referenceSize = 480;
    // Lowe's ratio test: best match distance below ratio x the second best.
    float ratio = 0.8f;
    // RANSAC reprojection threshold in pixels, for search and tracking homographies.
    double ransacThreshold = 4.0;
    // Homography inliers a search needs before it believes it sees a card: the guard
    // against recognising a card in clutter.
    int minInliers = 15;
    // Points a tracked card must keep in a frame for optical flow to hold it.
    int minTrackedPoints = 12;
    // Points followed by optical flow per tracked card (the best spread of inliers).
    int maxTrackedPoints = 120;
    // Found after this many frames in agreement, lost after this many without.
    int foundAfter = 2;
    int lostAfter = 5;
    // While cards are held by optical flow, a search for other cards (and a fresh
    // look at the held ones) every this many frames; 0: only when nothing is held.
    int searchInterval = 15;
    // A candidate card confirmed by its looks rather than a second search needs this
    // correlation between its warped picture and the frame.
    double minCorrelation = 0.6;
    // Two sightings agree when their corners lie within this fraction of the card's
    // diagonal in the frame of each other.
    double agreement = 0.15;
};

}  // namespace ar
