// Draws the printed cards of the orchestra programme: draw_cards OUT_FOLDER.
// Each card is a 512 x 512 PNG with a title, a border of marks and a scene of
// shapes of its own (waves for the lake, trees for the forest, dunes and a sun for
// the desert, staves and notes for the concert): many corners and edges, so an image
// recogniser finds plenty of features, and no two cards alike.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/atomic_file/atomic_file.h"

namespace {

constexpr int kSize = 512;

void Border(cairo_t* cr, unsigned seed) {
    cairo_set_line_width(cr, 6);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_rectangle(cr, 12, 12, kSize - 24, kSize - 24);
    cairo_stroke(cr);
    // A ring of marks whose sizes follow the seed: a code of each card.
    for (int i = 0; i < 24; ++i) {
        const double s = 6 + ((seed >> (i % 16)) & 3) * 3;
        const double t = (i + 0.5) / 24.0;
        const double x = 30 + t * (kSize - 60);
        cairo_rectangle(cr, x - s / 2, 26, s, s);
        cairo_rectangle(cr, kSize - x - s / 2, kSize - 26 - s, s, s);
        cairo_fill(cr);
    }
}

void Title(cairo_t* cr, const char* text) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 56);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
    cairo_move_to(cr, (kSize - e.width) / 2 - e.x_bearing, 110);
    cairo_show_text(cr, text);
}

void Lake(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.75, 0.88, 0.97);
    cairo_paint(cr);
    cairo_set_line_width(cr, 5);
    for (int row = 0; row < 7; ++row) {
        cairo_set_source_rgb(cr, 0.05, 0.25 + row * 0.06, 0.6);
        const double y = 170 + row * 42;
        cairo_move_to(cr, 40, y);
        for (int x = 40; x <= kSize - 40; x += 8) cairo_line_to(cr, x, y + 12 * std::sin(x * 0.05 + row));
        cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
    cairo_move_to(cr, 300, 300);  // a swan's sail of a boat
    cairo_line_to(cr, 380, 300);
    cairo_line_to(cr, 340, 220);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Forest(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.85, 0.95, 0.8);
    cairo_paint(cr);
    for (int i = 0; i < 9; ++i) {
        const double x = 60 + i * 48;
        const double h = 120 + (i * 37 % 90);
        cairo_set_source_rgb(cr, 0.1, 0.35 + (i % 3) * 0.1, 0.1);
        cairo_move_to(cr, x - 26, 440);
        cairo_line_to(cr, x + 26, 440);
        cairo_line_to(cr, x, 440 - h);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.35, 0.2, 0.05);
        cairo_rectangle(cr, x - 5, 440, 10, 24);
        cairo_fill(cr);
    }
}

void Desert(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.99, 0.9, 0.7);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.95, 0.55, 0.1);
    cairo_arc(cr, 390, 200, 50, 0, 2 * M_PI);
    cairo_fill(cr);
    for (int i = 0; i < 12; ++i) {  // the sun's rays
        const double a = i * M_PI / 6;
        cairo_move_to(cr, 390 + 62 * std::cos(a), 200 + 62 * std::sin(a));
        cairo_line_to(cr, 390 + 85 * std::cos(a), 200 + 85 * std::sin(a));
    }
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
        cairo_set_source_rgb(cr, 0.8 - i * 0.08, 0.6 - i * 0.07, 0.3);
        cairo_move_to(cr, 30, 470);
        cairo_curve_to(cr, 120 + i * 40, 300 + i * 30, 260 - i * 20, 360 + i * 20, kSize - 30, 470 - i * 10);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.2, 0.45, 0.15);  // a cactus
    cairo_rectangle(cr, 120, 230, 24, 150);
    cairo_rectangle(cr, 90, 270, 24, 50);
    cairo_rectangle(cr, 150, 250, 24, 60);
    cairo_fill(cr);
}

void Concert(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.98, 0.95, 0.85);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_set_line_width(cr, 2);
    for (int staff = 0; staff < 2; ++staff)
        for (int line = 0; line < 5; ++line) {
            const double y = 190 + staff * 140 + line * 16;
            cairo_move_to(cr, 50, y);
            cairo_line_to(cr, kSize - 50, y);
        }
    cairo_stroke(cr);
    for (int n = 0; n < 14; ++n) {
        const int staff = n / 7;
        const double x = 90 + (n % 7) * 55;
        const double y = 190 + staff * 140 + ((n * 5) % 9) * 8;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 1.4, 1.0);
        cairo_arc(cr, 0, 0, 7, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
        cairo_move_to(cr, x + 9, y);
        cairo_line_to(cr, x + 9, y - 40);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
}

// Writes the picture whole or not at all (a build stopped half-way leaves no broken
// card) and frees the surface.
bool WritePng(cairo_surface_t* surface, const std::filesystem::path& path) {
    atomic_file::PendingFile file(path.string());
    const bool written = cairo_surface_write_to_png(surface, file.TempPath().c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written && file.Commit().ok;
}

bool Card(const std::filesystem::path& folder, const char* name, const char* title, unsigned seed,
          void (*scene)(cairo_t*)) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    scene(cr);
    Border(cr, seed);
    Title(cr, title);
    cairo_destroy(cr);
    return WritePng(surface, folder / (std::string(name) + ".png"));
}

// The face of the content's buttons and keys: white, so that each sprite's colour
// tints it, with a grey rim that keeps neighbouring faces apart.
bool Panel(const std::filesystem::path& folder) {
    constexpr int kPanel = 64;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPanel, kPanel);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 5, 5, kPanel - 10, kPanel - 10);
    cairo_fill(cr);
    cairo_destroy(cr);
    return WritePng(surface, folder / "panel.png");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_cards OUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    const bool ok = Card(out, "lake", "LAKE", 0x5a3c, Lake) && Card(out, "forest", "FOREST", 0x93e1, Forest) &&
                    Card(out, "desert", "DESERT", 0x2f76, Desert) && Card(out, "concert", "CONCERT", 0xc4a9, Concert) && Panel(out);
    // Cairo's and fontconfig's caches live for the process; they are handed back so
    // that leak checks of sanitised builds see a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    if (!ok) {
        std::fprintf(stderr, "draw_cards: cannot write the cards into %s\n", out.c_str());
        return 1;
    }
    std::printf("draw_cards: 4 cards and the button panel in %s\n", out.c_str());
    return 0;
}
