// The recogniser's figures on synthetic views at 640x480, one core:
//   detection   - a card covering >= 10 % of the frame, tilted up to 60 degrees, under
//                 blur, noise, lighting and a thumb, found as the right card within 2 frames;
//   false       - found events over frames of clutter only, and of a card not learnt;
//   pose        - rotation and position error of found and tracked cards;
//   cost        - milliseconds per search frame and per frame held by optical flow.
// Usage: recogniser_bench [trials] (default 1000). Exits 1 when a figure is missed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/ar/vision/image_recogniser.h"
#include "platform/ar/vision/testing/synthetic_images.h"
#include "platform/ar/vision/testing/synthetic_view.h"

namespace {

using ar::testing::PlacedCard;

// Learnt targets are addressed by loop index in 0..kCards-1 from here on, so cards must be added
// in that order.
constexpr int kCards = 4;
// Used both when a card is learnt and when it is drawn into a view; if the two differed, the
// estimated distance would be off by the same ratio.
constexpr double kWidth = 0.15;

struct Series {
    std::vector<double> v;
    void Add(double x) { v.push_back(x); }
    // Takes the sample at index floor(q * n) of a sorted copy, without interpolating, and clamps
    // to the last. With 4 samples the median is index 2, the third smallest; with 10, q = 0.99
    // gives index 9, the largest.
    double Quantile(double q) const {
        // No samples read as 0, which is within the upper limits in main; a run that finds no card
        // therefore fails on its detection rate, not on the pose limits.
        if (v.empty()) return 0;
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, static_cast<std::size_t>(q * static_cast<double>(s.size())))];
    }
    double Mean() const {
        double sum = 0;
        for (double x : v) sum += x;
        return v.empty() ? 0 : sum / static_cast<double>(v.size());
    }
    double Max() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
    void Print(const char* name, const char* unit) const {
        std::printf("  %-28s n=%-6zu mean %7.3f  median %7.3f  p95 %7.3f  p99 %7.3f  max %7.3f %s\n", name, v.size(),
                    Mean(), Quantile(0.5), Quantile(0.95), Quantile(0.99), Max(), unit);
    }
};

// One recogniser serves all the experiments, which each call Reset before a new scene; the cost
// series pool the frames of all of them.
struct Bench {
    ar::CameraIntrinsics k = ar::CameraIntrinsics::FromFieldOfView(640, 480);
    std::vector<cv::Mat> pictures;
    cv::Mat stranger;  // a card the recogniser never learnt
    // Initialised from k, so k must stay declared above it: members are built in declaration
    // order.
    ar::ImageRecogniser recogniser{k};
    Series searchMs, flowMs, rotationDeg, positionFrac, trackRotationDeg, trackPositionFrac;

    Bench() {
        for (int i = 0; i < kCards; ++i) {
            pictures.push_back(ar::testing::MakeCardPicture(static_cast<std::uint32_t>(i + 1)));
            std::string error;
            if (recogniser.AddTarget("card" + std::to_string(i), pictures.back(), kWidth, &error) < 0) {
                std::fprintf(stderr, "%s\n", error.c_str());
                // Status 2 keeps a failed setup apart from a missed figure, which exits with 1.
                std::exit(2);
            }
        }
        // The learnt cards use seeds 1 to 4, so this seed gives a picture outside that set.
        stranger = ar::testing::MakeCardPicture(1000);
    }

    // Callers render the view as the argument, before the clock starts, so only ProcessFrame is
    // timed. The result's searched flag picks the cost series.
    const ar::ImageRecogniser::FrameResult& Run(const cv::Mat& frame) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto& r = recogniser.ProcessFrame(frame);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        (r.searched ? searchMs : flowMs).Add(ms);
        return r;
    }

    int TrackedCount() const {
        int n = 0;
        for (int i = 0; i < kCards; ++i) n += recogniser.IsTracked(i) ? 1 : 0;
        return n;
    }

    // The truth must be the pose drawn in the latest frame. Without a sighting nothing is added,
    // so these series may hold fewer samples than there were frames.
    void PoseError(int target, const PlacedCard& truth, Series& rot, Series& pos) {
        const auto s = recogniser.LastSighting(target);
        if (!s) return;
        rot.Add(ar::testing::RotationErrorDegrees(s->rvec, truth.rvec));
        pos.Add(ar::testing::RelativePositionError(s->rvec, s->tvec, truth.rvec, truth.tvec));
    }
};

// A card held still but for a tremble, seen in two frames.
void Detection(Bench& b, int trials, int& found, int& wrong, Series& tilts) {
    for (int i = 0; i < trials; ++i) {
        // Everything random in a trial follows from i, so a trial draws the same scene whatever
        // the total. Trial 5 uses seed 36, card 1 and clutter 5005.
        cv::RNG rng(static_cast<std::uint64_t>(i) * 7 + 1);
        // Without this, a card still tracked from the trial before could count as found or as
        // wrong.
        b.recogniser.Reset();
        const int target = i % kCards;
        PlacedCard card{b.pictures[static_cast<std::size_t>(target)], kWidth};
        double tilt = 0;
        ar::testing::RandomPose(rng, card, b.k, 60, 0.10, 0.40, &tilt);
        tilts.Add(tilt);
        const cv::Mat background = ar::testing::MakeClutter(static_cast<std::uint32_t>(5000 + i));
        ar::testing::ViewConditions c = ar::testing::RandomConditions(rng, 0.15);
        for (int f = 0; f < 2; ++f) {
            if (f == 1) {
                // The tremble is written into card itself, so after the loop it holds the second
                // frame's pose, which PoseError compares against.
                card.rvec += cv::Vec3d(rng.gaussian(0.003), rng.gaussian(0.003), rng.gaussian(0.003));
                card.tvec += cv::Vec3d(rng.gaussian(0.001), rng.gaussian(0.001), rng.gaussian(0.002));
                c.seed += 1;
            }
            b.Run(ar::testing::RenderView(background, {card}, b.k, c));
        }
        const bool right = b.recogniser.IsTracked(target);
        if (right) {
            ++found;
            b.PoseError(target, card, b.rotationDeg, b.positionFrac);
        }
        // Counts a trial once however many other cards are tracked: the right card plus one other
        // gives 2 > 1, a lone wrong card gives 1 > 0.
        if (b.TrackedCount() > (right ? 1 : 0)) ++wrong;
    }
}

// Smooth camera motion over a card: how well flow holds it and what it costs.
void Tracking(Bench& b, int sequences, int frames, int& heldFrames, int& lostEvents) {
    for (int i = 0; i < sequences; ++i) {
        cv::RNG rng(static_cast<std::uint64_t>(i) * 13 + 5);
        b.recogniser.Reset();
        const int target = i % kCards;
        PlacedCard start{b.pictures[static_cast<std::size_t>(target)], kWidth}, end = start;
        // Redraws both ends until the end pose also lies inside the frame; after 100 tries the
        // last pair is used as it is.
        for (int attempt = 0; attempt < 100; ++attempt) {
            ar::testing::RandomPose(rng, start, b.k, 45, 0.15, 0.40);
            end = start;
            end.rvec += cv::Vec3d(rng.uniform(-0.25, 0.25), rng.uniform(-0.25, 0.25), rng.uniform(-0.4, 0.4));
            end.tvec += cv::Vec3d(rng.uniform(-0.03, 0.03), rng.uniform(-0.03, 0.03), rng.uniform(-0.05, 0.05));
            if (ar::testing::InsideFrame(end, b.k, 4)) break;
        }
        const cv::Mat background = ar::testing::MakeClutter(static_cast<std::uint32_t>(9000 + i));
        ar::testing::ViewConditions c = ar::testing::RandomConditions(rng, 0.0);
        for (int f = 0; f < frames; ++f) {
            // Runs from 0 at the first frame to 1 at the last, so frames must be at least 2 or
            // this divides by zero.
            const double t = static_cast<double>(f) / (frames - 1);
            PlacedCard card = start;
            // A straight blend of rotation vectors is not an exactly even turn, but the blended
            // pose is both drawn and used as truth, so it adds no error.
            card.rvec = start.rvec * (1 - t) + end.rvec * t;
            card.tvec = start.tvec * (1 - t) + end.tvec * t;
            c.seed += 1;
            const auto& r = b.Run(ar::testing::RenderView(background, {card}, b.k, c));
            // Counts losses of any card in every frame, including the first two.
            for (const auto& e : r.events) lostEvents += e.found ? 0 : 1;
            // The first two frames are left for finding the card; main's total of frames - 2 per
            // sequence must match this.
            if (f >= 2 && b.recogniser.IsTracked(target)) {
                ++heldFrames;
                bool fromFlow = false;
                for (const auto& s : r.sightings) fromFlow = fromFlow || (s.target == target && s.fromFlow);
                // A frame where the card was held by a search still counts as held, but stays out
                // of the flow pose figures.
                if (fromFlow) b.PoseError(target, card, b.trackRotationDeg, b.trackPositionFrac);
            }
        }
    }
}

// Scenes held still for ten frames each (noise alone changes), so a false match has
// every chance to agree with itself.
int FalseFound(Bench& b, int scenes, bool withStranger) {
    int found = 0;
    for (int i = 0; i < scenes; ++i) {
        // The two modes use separate seeds and clutter: with 100 scenes, backgrounds 20000 to
        // 20099 without the stranger and 25000 to 25099 with it.
        cv::RNG rng(static_cast<std::uint64_t>(i) * 31 + (withStranger ? 17 : 3));
        b.recogniser.Reset();
        const cv::Mat background = ar::testing::MakeClutter(static_cast<std::uint32_t>(20000 + i + (withStranger ? 5000 : 0)));
        std::vector<PlacedCard> cards;
        if (withStranger) {
            cards.push_back(PlacedCard{b.stranger, kWidth});
            ar::testing::RandomPose(rng, cards.back(), b.k, 60, 0.10, 0.50);
        }
        ar::testing::ViewConditions c = ar::testing::RandomConditions(rng, 0.1);
        for (int f = 0; f < 10; ++f) {
            c.seed += 1;
            // No learnt card is ever in view here, so every found event is false. Events are
            // counted, not scenes, so one scene can add several.
            for (const auto& e : b.Run(ar::testing::RenderView(background, cards, b.k, c)).events) found += e.found ? 1 : 0;
        }
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number parses as 0 and is raised to 4, enough for Detection to show each
    // card once.
    const int trials = argc > 1 ? std::max(4, std::atoi(argv[1])) : 1000;
    cv::setNumThreads(1);
    Bench b;
    std::printf("recogniser bench: %d cards, 640x480, one core (cv::setNumThreads(1))\n", kCards);
    // The machine may be shared; the load says how far to trust the milliseconds.
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        char line[128] = {};
        // The line read keeps its own newline, so the format adds none.
        if (std::fgets(line, sizeof line, f)) std::printf("load average at start: %s", line);
        std::fclose(f);
    }

    int found = 0, wrong = 0;
    Series tilts;
    Detection(b, trials, found, wrong, tilts);
    const double rate = 100.0 * found / trials;
    std::printf("detection: %d/%d found as the right card within 2 frames (%.2f %%), %d wrong-card found\n", found,
                trials, rate, wrong);
    tilts.Print("tilt drawn", "deg");

    int held = 0, lost = 0;
    // The default 1000 trials give 50 sequences, 3000 frames, of which 2900 can count as held.
    const int sequences = std::max(2, trials / 20), frames = 60;
    Tracking(b, sequences, frames, held, lost);
    std::printf("tracking: %d sequences x %d frames: held %d of %d frames after the first two, %d lost events\n",
                sequences, frames, held, sequences * (frames - 2), lost);

    const int scenes = std::max(1, trials / 10);
    const int falseClutter = FalseFound(b, scenes, false);
    const int falseStranger = FalseFound(b, scenes, true);
    std::printf("false recognitions: %d over %d clutter frames, %d over %d frames of a card not learnt\n", falseClutter,
                scenes * 10, falseStranger, scenes * 10);

    std::printf("pose (found, frame 2):\n");
    b.rotationDeg.Print("rotation error", "deg");
    b.positionFrac.Print("position error / distance", "");
    std::printf("pose (held by flow):\n");
    b.trackRotationDeg.Print("rotation error", "deg");
    b.trackPositionFrac.Print("position error / distance", "");
    std::printf("cost:\n");
    b.searchMs.Print("search frame", "ms");
    b.flowMs.Print("tracked frame", "ms");

    // At 1000 trials 990 must be found; at 4 trials a single miss gives 75 % and fails. Held
    // frames, lost events and the flow pose errors are printed but do not affect the verdict.
    bool ok = rate >= 99.0 && wrong == 0 && falseClutter == 0 && falseStranger == 0;
    // Position error is a fraction of the distance, so 0.02 is 2 %. Both limits apply to the 99th
    // percentile, which leaves room for a rare outlier.
    ok = ok && b.rotationDeg.Quantile(0.99) <= 2.0 && b.positionFrac.Quantile(0.99) <= 0.02;
    ok = ok && b.searchMs.Mean() <= 20.0 && b.flowMs.Mean() <= 5.0;
    std::printf("%s\n", ok ? "all figures met" : "FIGURES MISSED");
    return ok ? 0 : 1;
}
