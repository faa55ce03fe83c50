// Renders the instruments' notes for the orchestra scenes from a General MIDI sound
// font, one WAV file per note: render_notes SOUNDFONT OUT_FOLDER.
// Each of the nine instruments plays through its own General MIDI program (the
// cymbals through the percussion kit, where General MIDI keeps them); three notes
// per instrument, 1.5 s each, mono 16-bit at 44100 Hz (the cymbals' and the wood
// block's sound lies largely above 5 kHz, which a lower rate would cut). Beside them
// the performer's sound track, track.wav: the opening four bars of the Minuet in G
// major from the 1725 notebook (Christian Petzold), strings over a cello bass, five
// seconds, as long as the performer's recording.
//
// The font is FluidR3 GM rather than the much smaller TimGM6mb: rendered note for
// note, FluidR3's cymbals keep 45 % of their energy above 5 kHz (TimGM6mb 11 %, a
// dull splash), its trumpet speaks in 26 ms and its strings bow in 100 ms where
// TimGM6mb's start in under a millisecond, a click no player makes.
//
// Levels: every file is normalised with an EBU R128 meter (libebur128), so that what
// the scenes mix is at a known loudness: the track at kTrackLufs integrated, each
// note's loudest 400 ms (how loud a tap sounds; a struck note's integrated
// loudness sinks with its decay) at kNoteLufs, above the track it is played over.
// A file whose true peak would then pass kFilePeakDbtp is turned down to it (the
// struck instruments, whose peaks stand far above their loudness); the mixer's
// limiter takes what the sum of several files adds.
#include <ebur128.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/atomic_file/atomic_file.h"

namespace {

struct Instrument {
    const char* name;  // the file prefix, as the scenes name the notes
    int bank;
    int program;       // 0-based General MIDI program
    int notes[3];      // MIDI keys
};

// The order of the instrument numbers 1 to 9.
const Instrument kInstruments[] = {
    {"timpani", 0, 47, {41, 45, 48}},     {"cymbals", 128, 0, {49, 57, 51}},
    {"woodfish", 0, 115, {67, 72, 76}},   {"flute", 0, 73, {72, 76, 79}},
    {"clarinet", 0, 71, {60, 64, 67}},    {"oboe", 0, 68, {67, 71, 74}},
    {"trumpet", 0, 56, {60, 64, 67}},     {"trombone", 0, 57, {48, 52, 55}},
    {"frenchhorn", 0, 60, {53, 57, 60}},
};

constexpr int kRate = 44100;
constexpr double kSeconds = 1.5;
constexpr double kHeld = 0.9;

constexpr double kTrackLufs = -18.0;
constexpr double kNoteLufs = -11.5;
constexpr double kFilePeakDbtp = -3.0;

// One note of the sound track: when it starts and how long it lasts in beats, its
// MIDI key, on which channel (0 the melody, 1 the bass).
struct ScoreNote {
    double beat;
    double beats;
    int key;
    int channel;
};

// Minuet in G major, bars 1 to 4, in 3/4: the right hand's melody and the left
// hand's bass, as printed (D5 | G4 A4 B4 C5 | D5 G4 G4 | E5 C5 D5 E5 F#5 | G5 G4 G4).
const ScoreNote kMinuet[] = {
    // bar 1
    {0, 1, 74, 0}, {1, 0.5, 67, 0}, {1.5, 0.5, 69, 0}, {2, 0.5, 71, 0}, {2.5, 0.5, 72, 0},
    {0, 2, 55, 1}, {2, 1, 57, 1},
    // bar 2
    {3, 1, 74, 0}, {4, 1, 67, 0}, {5, 1, 67, 0},
    {3, 3, 59, 1},
    // bar 3
    {6, 1, 76, 0}, {7, 0.5, 72, 0}, {7.5, 0.5, 74, 0}, {8, 0.5, 76, 0}, {8.5, 0.5, 78, 0},
    {6, 3, 60, 1},
    // bar 4
    {9, 1, 79, 0}, {10, 1, 67, 0}, {11, 1, 67, 0},
    {9, 3, 59, 1},
};
constexpr double kBeatSeconds = 0.4;   // 150 beats a minute: twelve beats in 4.8 s
constexpr double kTrackSeconds = 5.0;  // the last note's release fills the rest
constexpr double kLegato = 0.92;       // a note sounds for this part of its length

void PutU32(std::ofstream& f, std::uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    f.write(b, 4);
}
void PutU16(std::ofstream& f, std::uint16_t v) {
    const char b[2] = {char(v), char(v >> 8)};
    f.write(b, 2);
}

bool WriteWav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples) {
    atomic_file::PendingFile file(path.string());
    {
        std::ofstream f(file.TempPath(), std::ios::binary | std::ios::trunc);
        const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
        f.write("RIFF", 4);
        PutU32(f, 36 + bytes);
        f.write("WAVEfmt ", 8);
        PutU32(f, 16);
        PutU16(f, 1);  // PCM
        PutU16(f, 1);  // mono
        PutU32(f, kRate);
        PutU32(f, kRate * 2);
        PutU16(f, 2);
        PutU16(f, 16);
        f.write("data", 4);
        PutU32(f, bytes);
        f.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(bytes));
        f.close();
        if (!f) return false;
    }
    return file.Commit().ok;
}

struct Loudness {
    double lufs = -HUGE_VAL;          // integrated
    double momentaryLufs = -HUGE_VAL; // the loudest 400 ms
    double truePeakDb = -HUGE_VAL;
};

// A mono file is heard on both sides of the mix, so it is measured as dual mono
// (the meter's weighting for a channel played through two speakers).
Loudness Measure(const std::vector<float>& mono) {
    Loudness l;
    ebur128_state* st = ebur128_init(1, kRate, EBUR128_MODE_I | EBUR128_MODE_M | EBUR128_MODE_TRUE_PEAK);
    if (!st) return l;
    ebur128_set_channel(st, 0, EBUR128_DUAL_MONO);
    const std::size_t step = kRate / 10;
    for (std::size_t at = 0; at < mono.size(); at += step) {
        ebur128_add_frames_float(st, mono.data() + at, std::min(step, mono.size() - at));
        double m = 0;
        if (ebur128_loudness_momentary(st, &m) == EBUR128_SUCCESS && std::isfinite(m))
            l.momentaryLufs = std::max(l.momentaryLufs, m);
    }
    double lufs = 0, peak = 0;
    if (ebur128_loudness_global(st, &lufs) == EBUR128_SUCCESS) l.lufs = lufs;
    if (ebur128_true_peak(st, 0, &peak) == EBUR128_SUCCESS && peak > 0) l.truePeakDb = 20 * std::log10(peak);
    ebur128_destroy(&st);
    return l;
}

enum class Measured { Integrated, LoudestMoment };

// Scales the sound to the target loudness, integrated or of its loudest moment
// (true peak at most kFilePeakDbtp), and gives it as 16-bit samples; false for a
// silent sound, which has no loudness.
bool Normalise(const std::vector<float>& mono, Measured by, double targetLufs, const std::string& what,
               std::vector<std::int16_t>& out) {
    const Loudness before = Measure(mono);
    const double lufs = by == Measured::Integrated ? before.lufs : before.momentaryLufs;
    if (!std::isfinite(lufs) || !std::isfinite(before.truePeakDb)) {
        std::fprintf(stderr, "render_notes: %s is silent\n", what.c_str());
        return false;
    }
    const double gainDb = std::min(targetLufs - lufs, kFilePeakDbtp - before.truePeakDb);
    const double gain = std::pow(10.0, gainDb / 20);
    out.resize(mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) {
        const double v = std::clamp(mono[i] * gain, -1.0, 1.0);
        out[i] = static_cast<std::int16_t>(std::lround(v * 32767));
    }
    if (gainDb < targetLufs - lufs - 0.05) {
        std::printf("render_notes: %s at %.1f LUFS, held to its true peak of %.1f dBTP\n", what.c_str(), lufs + gainDb,
                    kFilePeakDbtp);
    }
    return true;
}

std::vector<float> ToMono(const std::vector<float>& left, const std::vector<float>& right) {
    std::vector<float> mono(left.size());
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (left[i] + right[i]);
    return mono;
}

// Plays the score, advancing the synthesiser from one note event to the next.
std::vector<float> RenderTrack(fluid_synth_t* synth, int font) {
    fluid_synth_system_reset(synth);
    fluid_synth_program_select(synth, 0, font, 0, 48);  // string ensemble
    fluid_synth_program_select(synth, 1, font, 0, 42);  // cello
    struct Event {
        int at;
        bool on;
        int key;
        int channel;
    };
    std::vector<Event> events;
    for (const ScoreNote& n : kMinuet) {
        const int on = static_cast<int>(std::lround(n.beat * kBeatSeconds * kRate));
        const int off = on + static_cast<int>(std::lround(n.beats * kBeatSeconds * kLegato * kRate));
        events.push_back({on, true, n.key, n.channel});
        events.push_back({off, false, n.key, n.channel});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.at != b.at ? a.at < b.at : (!a.on && b.on);  // a release before a new start at the same time
    });
    const int total = static_cast<int>(kTrackSeconds * kRate);
    std::vector<float> left(total), right(total);
    int at = 0;
    auto renderTo = [&](int to) {
        to = std::min(to, total);
        if (to > at) fluid_synth_write_float(synth, to - at, left.data() + at, 0, 1, right.data() + at, 0, 1);
        at = std::max(at, to);
    };
    for (const Event& e : events) {
        renderTo(e.at);
        if (e.on) {
            fluid_synth_noteon(synth, e.channel, e.key, e.channel == 0 ? 96 : 80);
        } else {
            fluid_synth_noteoff(synth, e.channel, e.key);
        }
    }
    renderTo(total);
    return ToMono(left, right);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_notes SOUNDFONT OUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    const int font = fluid_synth_sfload(synth, argv[1], 1);
    if (font == FLUID_FAILED) {
        std::fprintf(stderr, "render_notes: cannot load the sound font %s\n", argv[1]);
        return 1;
    }
    int written = 0;
    std::vector<std::int16_t> samples;
    for (const Instrument& inst : kInstruments) {
        for (int k = 0; k < 3; ++k) {
            fluid_synth_system_reset(synth);
            if (fluid_synth_program_select(synth, 0, font, inst.bank, inst.program) != FLUID_OK) {
                std::fprintf(stderr, "render_notes: no program %d:%d for %s\n", inst.bank, inst.program, inst.name);
                return 1;
            }
            const int total = static_cast<int>(kRate * kSeconds);
            const int held = static_cast<int>(kRate * kHeld);
            std::vector<float> left(total), right(total);
            fluid_synth_noteon(synth, 0, inst.notes[k], 110);
            fluid_synth_write_float(synth, held, left.data(), 0, 1, right.data(), 0, 1);
            fluid_synth_noteoff(synth, 0, inst.notes[k]);
            fluid_synth_write_float(synth, total - held, left.data() + held, 0, 1, right.data() + held, 0, 1);
            const std::string name = std::string(inst.name) + "_" + std::to_string(k + 1);
            const auto file = out / (name + ".wav");
            if (!Normalise(ToMono(left, right), Measured::LoudestMoment, kNoteLufs, name, samples) || !WriteWav(file, samples)) {
                std::fprintf(stderr, "render_notes: cannot write %s\n", file.c_str());
                return 1;
            }
            ++written;
        }
    }
    if (!Normalise(RenderTrack(synth, font), Measured::Integrated, kTrackLufs, "track", samples) || !WriteWav(out / "track.wav", samples)) {
        std::fprintf(stderr, "render_notes: cannot write the sound track\n");
        return 1;
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    std::printf("render_notes: %d notes (loudest moment %.1f LUFS) and the track (%.1f LUFS) in %s\n", written, kNoteLufs,
                kTrackLufs, out.c_str());
    return 0;
}
