// Renders the instruments' notes for the orchestra scenes from the General MIDI
// sound font, one WAV file per note: render_notes SOUNDFONT OUT_FOLDER.
// Each of the nine instruments plays through its own General MIDI program (the
// cymbals through the percussion kit, where General MIDI keeps them); three notes
// per instrument, 1.5 s each, mono 16-bit at 22050 Hz. Beside them the performer's
// sound track, track.wav: five seconds of a strings melody, as long as the
// performer's recording.
#include <fluidsynth.h>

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

constexpr int kRate = 22050;
constexpr double kSeconds = 1.5;
constexpr double kHeld = 0.9;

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
    for (const Instrument& inst : kInstruments) {
        for (int k = 0; k < 3; ++k) {
            fluid_synth_system_reset(synth);
            if (fluid_synth_program_select(synth, 0, font, inst.bank, inst.program) != FLUID_OK) {
                std::fprintf(stderr, "render_notes: no program %d:%d for %s\n", inst.bank, inst.program, inst.name);
                return 1;
            }
            const int total = static_cast<int>(kRate * kSeconds);
            const int held = static_cast<int>(kRate * kHeld);
            std::vector<std::int16_t> left(total), right(total), mono(total);
            fluid_synth_noteon(synth, 0, inst.notes[k], 110);
            fluid_synth_write_s16(synth, held, left.data(), 0, 1, right.data(), 0, 1);
            fluid_synth_noteoff(synth, 0, inst.notes[k]);
            fluid_synth_write_s16(synth, total - held, left.data() + held, 0, 1, right.data() + held, 0, 1);
            for (int i = 0; i < total; ++i) mono[i] = static_cast<std::int16_t>((left[i] + right[i]) / 2);
            const auto file = out / (std::string(inst.name) + "_" + std::to_string(k + 1) + ".wav");
            if (!WriteWav(file, mono)) {
                std::fprintf(stderr, "render_notes: cannot write %s\n", file.c_str());
                return 1;
            }
            ++written;
        }
    }
    {
        // The sound track: a melody on the string ensemble (program 48), 10 notes of 0.5 s.
        fluid_synth_system_reset(synth);
        fluid_synth_program_select(synth, 0, font, 0, 48);
        const int melody[] = {60, 64, 67, 72, 71, 67, 65, 64, 62, 60};
        const int step = kRate / 2;
        std::vector<std::int16_t> left(step * 10), right(step * 10), mono(step * 10);
        for (int i = 0; i < 10; ++i) {
            fluid_synth_noteon(synth, 0, melody[i], 100);
            fluid_synth_write_s16(synth, step, left.data() + i * step, 0, 1, right.data() + i * step, 0, 1);
            fluid_synth_noteoff(synth, 0, melody[i]);
        }
        for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<std::int16_t>((left[i] + right[i]) / 2);
        if (!WriteWav(out / "track.wav", mono)) {
            std::fprintf(stderr, "render_notes: cannot write the sound track\n");
            return 1;
        }
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    std::printf("render_notes: %d notes in %s\n", written, out.c_str());
    return 0;
}
