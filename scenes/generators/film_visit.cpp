// film_visit: a synthetic camera video of a visit, made at build time. Each frame is
// what a phone's camera would see in that frame of the visit: the card the visit
// tracks, warped with the visit's camera pose onto a cluttered table, with a little
// hand shake, blur, sensor noise and a slow change of light; the bare table while no
// card is tracked. Played through `ardeno run --camera`, the recogniser then finds
// the cards where the visit script tracks them.
//
//   film_visit SCENE VISIT CARDS OUT.mp4 [--assets DIR] [--fps 30] [--size 480x640] [--fov 45]
//
// CARDS holds <imageName>.png per image target (draw_cards' output); the cards'
// printed widths come from the scene's image targets. The video (H.264 in MP4,
// through the engine's video sink) has the visit's frames at the run's rate: frame i is run frame i + 1's
// picture, through half a second after the visit's last step, as long as a run
// without --frames lasts. Beside it, OUT.truth.json: the card in view in each video
// frame and its four corners where the video shows them (see WriteTruth), so that
// a camera run can measure how far its drawn card lies from the real one. Both are
// written whole or not at all (a temporary name, renamed).
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
extern "C" {
#include <libavutil/log.h>
}
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "app/register_all.h"
#include "app/visit_script.h"
#include "app/visit_tracking.h"
#include "platform/ar/image_target.h"
#include "platform/ar/vision/card_pose.h"
#include "platform/ar/vision/testing/synthetic_images.h"
#include "platform/ar/vision/testing/synthetic_view.h"
#include "platform/atomic_file/atomic_file.h"
#include "platform/engine/scene/scene_loader.h"
#include "platform/engine/core/world.h"
#include "platform/engine/media/png_file.h"
#include "platform/engine/capture/mp4_file_sink.h"

namespace {

namespace fs = std::filesystem;
using ardeno::app::TrackedView;

constexpr double kPi = 3.14159265358979323846;
// The table the cards lie on: a cluttered picture of this width in metres (in the
// cards' plane, the card a little off its centre), and of this many pixels.
constexpr double kTableWidth = 1.6;
const cv::Size kTablePixels{2400, 1800};
// Where the camera stands while the visit has given no pose yet: the pose of the
// orchestra's visit (30 cm above the card, 40 cm before it, looking down 35 degrees).
const ardeno::app::VisitPose kDefaultPose{{0, 0.3f, -0.4f}, {35, 0, 0}};

struct Card {
    cv::Mat picture;  // BGR
    double widthMeters = 0.15;
};

bool ReadCard(const fs::path& file, cv::Mat& out, std::string& error) {
    engine::RgbaImage image;
    if (!engine::ReadPng(file.string(), image, &error)) return false;
    const cv::Mat rgba(image.height, image.width, CV_8UC4, image.pixels.data());
    cv::cvtColor(rgba, out, cv::COLOR_RGBA2BGR);
    return true;
}

// The cards of the scene's image targets (their widths) with their pictures.
bool LoadCards(const fs::path& scene, const fs::path& assets, const fs::path& cardFolder,
               std::map<std::string, Card>& cards) {
    engine::World world;
    world.GetLog().ClearSinks();
    ardeno::app::RegisterAll(world);
    // The scene's creation hooks may read and write the data folder: a scratch one,
    // never the folder this runs in.
    std::error_code ec;
    const fs::path scratch = fs::temp_directory_path() / ("film_visit-" + std::to_string(::getpid()));
    fs::create_directories(scratch, ec);
    world.GetSettings().persistentDataPath = scratch.string();
    world.GetSettings().workingFolder = scratch.string();
    struct Cleanup {
        fs::path path;
        ~Cleanup() {
            std::error_code e;
            fs::remove_all(path, e);
        }
    } cleanup{scratch};
    engine::SceneOptions options;
    options.assetsFolder = assets;
    options.beforeObjects = [&](const fs::path& folder) { world.GetSettings().streamingAssetsPath = folder.string(); };
    const engine::SceneResult loaded = engine::SceneLoader(world).Load(scene, options);
    if (!loaded.Ok()) {
        for (const auto& p : loaded.problems) std::fprintf(stderr, "%s\n", p.Text().c_str());
        return false;
    }
    bool ok = true;
    world.ForEachObject([&](engine::GameObject& go) {
        for (const ar::ImageTarget* t : go.GetComponents<ar::ImageTarget>()) {
            if (cards.count(t->imageName)) continue;
            Card c;
            c.widthMeters = t->widthMeters;
            std::string error;
            if (!ReadCard(cardFolder / (t->imageName + ".png"), c.picture, error)) {
                std::fprintf(stderr, "film_visit: the card '%s': %s\n", t->imageName.c_str(), error.c_str());
                ok = false;
                continue;
            }
            cards.emplace(t->imageName, std::move(c));
        }
    });
    return ok;
}

// The card's pose in the camera for a camera pose relative to the card, held in a
// hand: slow sways of a few millimetres and a fraction of a degree, and the hand's
// own motion of a centimetre or two and a degree or two at about a second's period,
// a few pixels a frame, so that whatever follows the picture late shows it.
void CardInCamera(const ardeno::app::VisitPose& pose, long long frame, double fps, cv::Vec3d& rvec, cv::Vec3d& tvec) {
    const double t = static_cast<double>(frame) / fps;
    auto wave = [t](double amplitude, double hertz, double phase) {
        return static_cast<float>(amplitude * std::sin(2 * kPi * hertz * t + phase));
    };
    const engine::Vector3 sway(wave(0.003, 0.37, 0) + wave(0.012, 0.71, 0.3),
                               wave(0.002, 0.23, 1.0) + wave(0.008, 0.53, 2.1),
                               wave(0.003, 0.19, 2.0) + wave(0.010, 0.61, 4.0));
    const engine::Vector3 turn(wave(0.4, 0.29, 0.5) + wave(1.5, 0.67, 1.2), wave(0.4, 0.17, 1.5) + wave(2.0, 0.47, 3.3),
                               wave(0.3, 0.11, 0) + wave(1.0, 0.83, 5.0));
    ar::CameraPose p;
    p.position = pose.position + sway;
    p.rotation = engine::math::Euler(pose.rotation + turn);
    ar::CardPoseInCamera(p, rvec, tvec);
}

// The truth beside the video: per video frame the card in view (null: none) and
// its corners in the frame's pixels (OpenCV's: x right, y down, (0, 0) the centre
// of the top-left pixel), the picture's top-left, top-right, bottom-right and
// bottom-left, with the camera's intrinsics they were projected with.
bool WriteTruth(const fs::path& target, const ar::CameraIntrinsics& k, float fps, const nlohmann::json& frames) {
    nlohmann::json truth;
    truth["width"] = k.width;
    truth["height"] = k.height;
    truth["fps"] = fps;
    truth["intrinsics"] = {{"fx", k.fx}, {"fy", k.fy}, {"cx", k.cx}, {"cy", k.cy}};
    truth["frames"] = frames;
    return static_cast<bool>(atomic_file::Replace(target.string(), truth.dump() + "\n"));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"film_visit: a synthetic camera video of a visit's tracking"};
    std::string scene, visitFile, cardFolder, out, assets, size = "480x640";
    float fps = 30;
    double fov = ar::CameraIntrinsics::kDefaultVerticalFov;
    cli.add_option("scene", scene, "The scene file (its image targets' widths)")->required()->check(CLI::ExistingFile);
    cli.add_option("visit", visitFile, "The visit script")->required()->check(CLI::ExistingFile);
    cli.add_option("cards", cardFolder, "The folder of the card pictures (<imageName>.png)")->required();
    cli.add_option("out", out, "The video to write (.mp4, H.264)")->required();
    cli.add_option("--assets", assets, "The scene's assets folder (default: the one holding CARDS)");
    cli.add_option("--fps", fps, "The run's frames per second")->capture_default_str();
    cli.add_option("--size", size, "The camera's frame size WxH")->capture_default_str();
    cli.add_option("--fov", fov, "The camera's vertical field of view, degrees")->capture_default_str();
    CLI11_PARSE(cli, argc, argv);

    int width = 0, height = 0;
    char x = 0;
    if (std::sscanf(size.c_str(), "%d%c%d", &width, &x, &height) != 3 || x != 'x' || width < 16 || height < 16 ||
        width > 4096 || height > 4096) {
        std::fprintf(stderr, "film_visit: --size must be WxH with sides from 16 to 4096\n");
        return 2;
    }
    if (!(fps > 0 && fps <= 240) || !(fov > 1 && fov < 170)) {
        std::fprintf(stderr, "film_visit: --fps must be in (0, 240] and --fov in (1, 170)\n");
        return 2;
    }
    std::vector<engine::FileProblem> problems;
    const auto visit = ardeno::app::ReadVisitScript(visitFile, visitFile, problems);
    if (!visit) {
        for (const auto& p : problems) std::fprintf(stderr, "%s\n", p.Text().c_str());
        return 2;
    }
    std::map<std::string, Card> cards;
    if (assets.empty()) assets = fs::absolute(cardFolder).parent_path().string();
    if (!LoadCards(scene, assets, cardFolder, cards)) return 1;

    // As long as a run of the visit without --frames: half a second after its last step.
    double lastSeconds = 0;
    for (const auto& s : visit->steps) lastSeconds = std::max(lastSeconds, ardeno::app::DueFrame(s.at, fps) / fps);
    const auto frames = static_cast<long long>(std::ceil((lastSeconds + 0.5) * fps));
    const std::vector<TrackedView> views = ardeno::app::TrackingTimeline(*visit, fps, frames);
    for (const TrackedView& v : views)
        if (!v.image.empty() && !cards.count(v.image)) {
            std::fprintf(stderr, "film_visit: the visit tracks '%s', which no image target of the scene stands for\n",
                         v.image.c_str());
            return 1;
        }

    const ar::CameraIntrinsics k = ar::CameraIntrinsics::FromFieldOfView(width, height, fov);
    // Behind the table (seen only when the camera looks up): a blurred room.
    cv::Mat room = ar::testing::MakeClutter(7, {width, height});
    cv::GaussianBlur(room, room, cv::Size(0, 0), 4);
    ar::testing::PlacedCard table{ar::testing::MakeClutter(11, kTablePixels), kTableWidth, {}, {}};

    const fs::path target(out);
    std::error_code ec;
    if (!target.parent_path().empty()) fs::create_directories(target.parent_path(), ec);
    // A build stopped half-way leaves no video that looks finished.
    atomic_file::PendingFile partial(target.string());
    // H.264 through the engine's video sink: about a thirtieth of the size of MJPG at
    // quality 90 (sensor noise is what JPEG codes worst), 1.5 MB for the lake's 12 s.
    av_log_set_level(AV_LOG_ERROR);  // the encoder's statistics are no news at build time
    engine::Mp4FileSink writer(partial.TempPath(), static_cast<int>(std::lround(fps)));
    cv::Mat rgba;
    engine::RgbaImage image;

    ardeno::app::VisitPose pose = kDefaultPose;
    // Before the first pose the camera already stands where the visit first puts it.
    for (const TrackedView& v : views)
        if (v.hasPose) {
            pose = v.camera;
            break;
        }
    int shown = 0;
    nlohmann::json truth = nlohmann::json::array();
    for (long long i = 0; i < frames; ++i) {
        const TrackedView& v = views[static_cast<std::size_t>(i)];
        if (v.hasPose) pose = v.camera;
        cv::Vec3d rvec, tvec;
        CardInCamera(pose, i, fps, rvec, tvec);
        cv::Matx33d r;
        cv::Rodrigues(rvec, r);
        // The card lies a little off the table's centre (in the card's own axes).
        table.rvec = rvec;
        table.tvec = tvec + r * cv::Vec3d(0.12, -0.08, 0);
        std::vector<ar::testing::PlacedCard> placed{table};
        nlohmann::json seen = {{"card", nullptr}};
        if (const auto card = cards.find(v.image); card != cards.end()) {
            placed.push_back({card->second.picture, card->second.widthMeters, rvec, tvec});
            ++shown;
            const cv::Matx33d h = ar::testing::CardHomography(placed.back(), k);
            seen["card"] = v.image;
            for (const cv::Point2f& p : ar::ProjectCorners(h, card->second.picture.size()))
                seen["corners"].push_back({p.x, p.y});
        }
        truth.push_back(std::move(seen));
        ar::testing::ViewConditions c;
        const double t = static_cast<double>(i) / fps;
        c.blurSigma = 0.7;
        c.noiseSigma = 2.5;
        c.gain = 1.0 + 0.1 * std::sin(2 * kPi * t / 17);
        c.offset = 6 * std::sin(2 * kPi * t / 11);
        c.ramp = 12;
        c.seed = static_cast<std::uint32_t>(i + 1);
        cv::cvtColor(ar::testing::RenderView(room, placed, k, c), rgba, cv::COLOR_BGR2RGBA);
        image.width = rgba.cols;
        image.height = rgba.rows;
        image.pixels.assign(rgba.datastart, rgba.dataend);
        writer.OnFrame(image, i + 1, t);
        if (writer.Failed()) break;
    }
    writer.Close();
    if (writer.Failed() || writer.VideoFrames() != frames) {
        std::fprintf(stderr, "film_visit: cannot write %s\n", target.string().c_str());
        return 1;
    }
    const fs::path truthFile = target.parent_path() / (target.stem().string() + ".truth.json");
    if (!WriteTruth(truthFile, k, fps, truth)) {
        std::fprintf(stderr, "film_visit: cannot write %s\n", truthFile.string().c_str());
        return 1;
    }
    if (const atomic_file::Result r = partial.Commit(); !r) {
        std::fprintf(stderr, "film_visit: cannot write %s: %s\n", target.string().c_str(), std::strerror(r.error));
        return 1;
    }
    std::printf("film_visit: %s: %lld frames of %dx%d at %.0f fps, a card in %d of them\n", target.string().c_str(),
                frames, width, height, static_cast<double>(fps), shown);
    return 0;
}
