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

// ---- The instruments' pictures -------------------------------------------------
//
// Each instrument is drawn in a box of 1 x 1 (x right, y down) that the caller maps
// onto the picture; the drawings are shapes with gradients and dark outlines, so
// that they read at the size of a key on a phone's screen.

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

constexpr Rgb kBrass{0.93, 0.72, 0.25}, kBrassDark{0.55, 0.36, 0.08}, kSilver{0.86, 0.88, 0.92},
    kSilverDark{0.42, 0.45, 0.52}, kEbony{0.13, 0.12, 0.14}, kInk{0.12, 0.09, 0.08};

void Source(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Fills the current path with the pattern (which it then releases) and outlines it
// in ink, lineWidth wide.
void FillAndOutline(cairo_t* cr, cairo_pattern_t* pattern, double lineWidth) {
    cairo_set_source(cr, pattern);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(pattern);
    Source(cr, kInk);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
}

// Fills the current path with a gradient across the line (x0, y0) - (x1, y1), light
// in the middle as a round body lit from the front, and outlines it.
void FillMetal(cairo_t* cr, Rgb light, Rgb dark, double x0, double y0, double x1, double y1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgb(p, 0.0, dark.r, dark.g, dark.b);
    cairo_pattern_add_color_stop_rgb(p, 0.45, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 0.6, Mix(light, {1, 1, 1}, 0.5).r, Mix(light, {1, 1, 1}, 0.5).g,
                                     Mix(light, {1, 1, 1}, 0.5).b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, dark.r, dark.g, dark.b);
    FillAndOutline(cr, p, 0.012);
}

// A tube of the given width from a to b, drawn as a rotated rectangle with a metal
// gradient across it.
void Tube(cairo_t* cr, double ax, double ay, double bx, double by, double width, Rgb light, Rgb dark) {
    const double len = std::hypot(bx - ax, by - ay);
    cairo_save(cr);
    cairo_translate(cr, ax, ay);
    cairo_rotate(cr, std::atan2(by - ay, bx - ax));
    cairo_rectangle(cr, 0, -width / 2, len, width);
    FillMetal(cr, light, dark, 0, -width / 2, 0, width / 2);
    cairo_restore(cr);
}

void Disc(cairo_t* cr, double x, double y, double r, Rgb fill) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    Source(cr, fill);
    cairo_fill_preserve(cr);
    Source(cr, kInk);
    cairo_set_line_width(cr, 0.008);
    cairo_stroke(cr);
}

void Ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void Timpani(cairo_t* cr) {
    Source(cr, kInk);  // three legs
    cairo_set_line_width(cr, 0.03);
    cairo_move_to(cr, 0.3, 0.66), cairo_line_to(cr, 0.22, 0.92);
    cairo_move_to(cr, 0.7, 0.66), cairo_line_to(cr, 0.78, 0.92);
    cairo_move_to(cr, 0.5, 0.72), cairo_line_to(cr, 0.5, 0.94);
    cairo_stroke(cr);
    // The copper kettle: a bowl below the head.
    cairo_move_to(cr, 0.12, 0.42);
    cairo_curve_to(cr, 0.14, 0.72, 0.32, 0.8, 0.5, 0.8);
    cairo_curve_to(cr, 0.68, 0.8, 0.86, 0.72, 0.88, 0.42);
    cairo_close_path(cr);
    FillMetal(cr, {0.9, 0.52, 0.3}, {0.45, 0.2, 0.08}, 0.12, 0, 0.88, 0);
    Ellipse(cr, 0.5, 0.42, 0.38, 0.1);  // the head
    cairo_pattern_t* p = cairo_pattern_create_radial(0.45, 0.4, 0.02, 0.5, 0.42, 0.4);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.99, 0.95);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.82, 0.78, 0.7);
    FillAndOutline(cr, p, 0.014);
    for (int i = 0; i < 6; ++i) {  // tuning screws round the rim
        const double x = 0.16 + i * 0.136;
        Tube(cr, x, 0.47, x, 0.55, 0.025, kSilver, kSilverDark);
    }
    // Two mallets, crossed over the head.
    Tube(cr, 0.18, 0.12, 0.46, 0.38, 0.022, {0.85, 0.7, 0.5}, {0.5, 0.35, 0.2});
    Tube(cr, 0.82, 0.12, 0.54, 0.38, 0.022, {0.85, 0.7, 0.5}, {0.5, 0.35, 0.2});
    Disc(cr, 0.17, 0.11, 0.05, {0.95, 0.95, 0.92});
    Disc(cr, 0.83, 0.11, 0.05, {0.95, 0.95, 0.92});
}

void OneCymbal(cairo_t* cr, double x, double y, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    Ellipse(cr, 0, 0, 0.3, 0.11);
    cairo_pattern_t* p = cairo_pattern_create_radial(-0.05, -0.03, 0.01, 0, 0, 0.32);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.95, 0.7);
    cairo_pattern_add_color_stop_rgb(p, 0.6, 0.9, 0.7, 0.25);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.6, 0.42, 0.1);
    FillAndOutline(cr, p, 0.012);
    cairo_set_line_width(cr, 0.005);  // the lathe's rings
    Source(cr, kBrassDark);
    for (double r = 0.12; r < 0.29; r += 0.05) {
        Ellipse(cr, 0, 0, r, r * 0.37);
        cairo_stroke(cr);
    }
    Ellipse(cr, 0, -0.01, 0.07, 0.035);  // the bell at the centre, and its strap
    FillMetal(cr, kBrass, kBrassDark, -0.07, 0, 0.07, 0);
    cairo_move_to(cr, 0, -0.04);
    cairo_curve_to(cr, -0.05, -0.12, 0.05, -0.14, 0.0, -0.2);
    Source(cr, {0.35, 0.2, 0.1});
    cairo_set_line_width(cr, 0.025);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Cymbals(cairo_t* cr) {
    OneCymbal(cr, 0.36, 0.58, -0.5);
    OneCymbal(cr, 0.64, 0.42, 0.5);
    Source(cr, kInk);  // the crash's lines between them
    cairo_set_line_width(cr, 0.02);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 3; ++i) {
        const double a = -0.6 + i * 0.6;
        cairo_move_to(cr, 0.5 + 0.3 * std::cos(a + M_PI / 2) * 0.5, 0.12 + i * 0.02);
        cairo_line_to(cr, 0.5 + 0.3 * std::cos(a + M_PI / 2) * 0.8, 0.04 + i * 0.01);
    }
    cairo_move_to(cr, 0.85, 0.78), cairo_line_to(cr, 0.93, 0.84);
    cairo_move_to(cr, 0.15, 0.22), cairo_line_to(cr, 0.07, 0.16);
    cairo_stroke(cr);
}

void WoodFish(cairo_t* cr) {
    const Rgb wood{0.78, 0.45, 0.2}, woodDark{0.38, 0.18, 0.06};
    Ellipse(cr, 0.48, 0.6, 0.36, 0.28);  // the cushion under the block
    Source(cr, {0.7, 0.15, 0.15});
    cairo_fill(cr);
    Ellipse(cr, 0.48, 0.52, 0.36, 0.3);  // the round hollow body
    cairo_pattern_t* p = cairo_pattern_create_radial(0.38, 0.42, 0.03, 0.48, 0.52, 0.4);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.95, 0.7, 0.42);
    cairo_pattern_add_color_stop_rgb(p, 0.7, wood.r, wood.g, wood.b);
    cairo_pattern_add_color_stop_rgb(p, 1, woodDark.r, woodDark.g, woodDark.b);
    FillAndOutline(cr, p, 0.014);
    // The slit mouth across the front, and the carved scales and eye.
    cairo_move_to(cr, 0.16, 0.6);
    cairo_curve_to(cr, 0.35, 0.7, 0.6, 0.7, 0.8, 0.6);
    cairo_set_line_width(cr, 0.035);
    Source(cr, woodDark);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 0.008);
    for (int i = 0; i < 4; ++i) {
        cairo_arc(cr, 0.42 + i * 0.08, 0.4, 0.05, 0.2 * M_PI, 0.8 * M_PI);
        cairo_new_sub_path(cr);
    }
    cairo_stroke(cr);
    Disc(cr, 0.27, 0.42, 0.035, {0.98, 0.92, 0.8});
    Disc(cr, 0.27, 0.42, 0.015, kInk);
    // The striker: a stick with a padded ball.
    Tube(cr, 0.62, 0.08, 0.86, 0.3, 0.03, {0.85, 0.6, 0.35}, {0.45, 0.25, 0.1});
    Disc(cr, 0.6, 0.07, 0.055, {0.3, 0.25, 0.3});
}

// A woodwind lying from the top left to the bottom right: body colour, key colour,
// the tube's width, where its bell starts flaring (0 for none) and how many keys.
void Woodwind(cairo_t* cr, Rgb body, Rgb bodyDark, double width, double bell, int keys) {
    const double ax = 0.1, ay = 0.14, bx = 0.86, by = 0.88;
    Tube(cr, ax, ay, bx, by, width, body, bodyDark);
    if (bell > 0) {  // the bell at the lower end
        cairo_save(cr);
        cairo_translate(cr, bx, by);
        cairo_rotate(cr, std::atan2(by - ay, bx - ax));
        cairo_move_to(cr, -0.02, -width / 2);
        cairo_curve_to(cr, 0.02, -width / 2, 0.05, -bell, 0.07, -bell);
        cairo_line_to(cr, 0.07, bell);
        cairo_curve_to(cr, 0.05, bell, 0.02, width / 2, -0.02, width / 2);
        cairo_close_path(cr);
        FillMetal(cr, body, bodyDark, 0, -bell, 0, bell);
        cairo_restore(cr);
    }
    for (int i = 0; i < keys; ++i) {  // tone holes with their silver keys and rings
        const double t = 0.22 + 0.62 * i / std::max(1, keys - 1);
        const double x = ax + (bx - ax) * t, y = ay + (by - ay) * t;
        Disc(cr, x, y, width * 0.32, kSilver);
        if (i % 2 == 1) {
            Source(cr, kSilverDark);
            cairo_set_line_width(cr, 0.01);
            cairo_move_to(cr, x - 0.03, y + 0.035);
            cairo_line_to(cr, x + 0.04, y - 0.025);
            cairo_stroke(cr);
        }
    }
}

void Flute(cairo_t* cr) {
    Woodwind(cr, kSilver, kSilverDark, 0.055, 0, 8);
    Ellipse(cr, 0.17, 0.21, 0.018, 0.012);  // the mouth hole near the closed end
    Source(cr, kInk);
    cairo_fill(cr);
    Tube(cr, 0.06, 0.1, 0.1, 0.14, 0.06, kSilverDark, kInk);  // the crown
}

void Clarinet(cairo_t* cr) {
    Woodwind(cr, {0.3, 0.28, 0.32}, kEbony, 0.07, 0.1, 7);
    Tube(cr, 0.04, 0.08, 0.12, 0.16, 0.06, {0.2, 0.2, 0.22}, kInk);  // the mouthpiece and its ligature
    Tube(cr, 0.11, 0.15, 0.13, 0.17, 0.075, kSilver, kSilverDark);
}

void Oboe(cairo_t* cr) {
    Woodwind(cr, {0.45, 0.3, 0.22}, {0.18, 0.1, 0.06}, 0.055, 0.065, 8);
    Tube(cr, 0.03, 0.07, 0.1, 0.14, 0.02, {0.95, 0.85, 0.55}, {0.65, 0.5, 0.25});  // the double reed
    Tube(cr, 0.085, 0.125, 0.115, 0.155, 0.04, {0.75, 0.35, 0.3}, {0.4, 0.1, 0.1});  // its thread
}

// A brass bell opening to the right at x, from the tube's half-width to the mouth's.
void Bell(cairo_t* cr, double x0, double x1, double y, double tube, double mouth) {
    cairo_move_to(cr, x0, y - tube);
    cairo_curve_to(cr, x0 + (x1 - x0) * 0.6, y - tube, x1 - 0.02, y - mouth * 0.6, x1, y - mouth);
    cairo_line_to(cr, x1, y + mouth);
    cairo_curve_to(cr, x1 - 0.02, y + mouth * 0.6, x0 + (x1 - x0) * 0.6, y + tube, x0, y + tube);
    cairo_close_path(cr);
    FillMetal(cr, kBrass, kBrassDark, 0, y - mouth, 0, y + mouth);
    Ellipse(cr, x1, y, 0.025, mouth);
    Source(cr, kBrassDark);
    cairo_fill(cr);
}

void Trumpet(cairo_t* cr) {
    // The lower loop behind the valves.
    cairo_set_line_width(cr, 0.05);
    cairo_move_to(cr, 0.3, 0.52);
    cairo_line_to(cr, 0.6, 0.52);
    cairo_arc(cr, 0.6, 0.6, 0.08, -M_PI / 2, M_PI / 2);
    cairo_line_to(cr, 0.22, 0.68);
    cairo_arc_negative(cr, 0.22, 0.6, 0.08, M_PI / 2, 3 * M_PI / 2);
    Source(cr, kInk);
    cairo_set_line_width(cr, 0.062);
    cairo_stroke_preserve(cr);
    Source(cr, kBrass);
    cairo_set_line_width(cr, 0.04);
    cairo_stroke(cr);
    Tube(cr, 0.06, 0.52, 0.6, 0.52, 0.04, kBrass, kBrassDark);  // the lead pipe
    Bell(cr, 0.56, 0.94, 0.52, 0.02, 0.16);
    Tube(cr, 0.03, 0.52, 0.08, 0.52, 0.05, kSilver, kSilverDark);  // the mouthpiece
    for (int v = 0; v < 3; ++v) {  // three valves, with their finger buttons
        const double x = 0.36 + v * 0.075;
        cairo_rectangle(cr, x - 0.025, 0.4, 0.05, 0.34);
        FillMetal(cr, kBrass, kBrassDark, x - 0.025, 0, x + 0.025, 0);
        Tube(cr, x, 0.32, x, 0.4, 0.015, kSilver, kSilverDark);
        Disc(cr, x, 0.31, 0.03, {0.97, 0.95, 0.9});
    }
}

void Trombone(cairo_t* cr) {
    // The slide: two long tubes and the U bend at the far end.
    Tube(cr, 0.06, 0.58, 0.86, 0.58, 0.03, kBrass, kBrassDark);
    Tube(cr, 0.1, 0.68, 0.86, 0.68, 0.03, kBrass, kBrassDark);
    cairo_arc(cr, 0.86, 0.63, 0.05, -M_PI / 2, M_PI / 2);
    Source(cr, kInk);
    cairo_set_line_width(cr, 0.042);
    cairo_stroke_preserve(cr);
    Source(cr, kBrass);
    cairo_set_line_width(cr, 0.028);
    cairo_stroke(cr);
    Tube(cr, 0.3, 0.55, 0.3, 0.71, 0.025, kSilver, kSilverDark);  // the slide's cross brace
    // The bell section: up over the slide and back, the bell opening to the left.
    Tube(cr, 0.5, 0.58, 0.5, 0.3, 0.03, kBrass, kBrassDark);
    Tube(cr, 0.5, 0.3, 0.62, 0.3, 0.03, kBrass, kBrassDark);
    cairo_arc(cr, 0.62, 0.38, 0.08, -M_PI / 2, 0);
    cairo_set_line_width(cr, 0.042);
    Source(cr, kInk);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 0.028);
    Source(cr, kBrass);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 0.6, 0.3);
    cairo_scale(cr, -1, 1);
    Bell(cr, 0, 0.5, 0, 0.016, 0.17);
    cairo_restore(cr);
    Tube(cr, 0.02, 0.58, 0.07, 0.58, 0.045, kSilver, kSilverDark);  // the mouthpiece
}

void FrenchHorn(cairo_t* cr) {
    // The coils: three rings of tubing, drawn outside in.
    for (int ring = 0; ring < 3; ++ring) {
        const double r = 0.3 - ring * 0.045;
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0.42, 0.42, r, 0, 2 * M_PI);
        Source(cr, kInk);
        cairo_set_line_width(cr, 0.04);
        cairo_stroke_preserve(cr);
        Source(cr, ring == 1 ? Mix(kBrass, kBrassDark, 0.3) : kBrass);
        cairo_set_line_width(cr, 0.026);
        cairo_stroke(cr);
    }
    // The valves in the middle, on the left hand's side.
    for (int v = 0; v < 3; ++v) Disc(cr, 0.34 + v * 0.08, 0.42, 0.032, Mix(kBrass, kSilver, 0.5));
    Tube(cr, 0.16, 0.27, 0.04, 0.15, 0.025, kBrass, kBrassDark);  // the lead pipe and mouthpiece
    Tube(cr, 0.04, 0.15, 0.01, 0.12, 0.04, kSilver, kSilverDark);
    // The wide bell, down to the right.
    cairo_save(cr);
    cairo_translate(cr, 0.58, 0.64);
    cairo_rotate(cr, 0.5);
    Bell(cr, 0, 0.3, 0, 0.02, 0.2);
    cairo_restore(cr);
}

struct Instrument {
    const char* id;    // the file names' stem
    const char* name;  // as shown to the visitor
    Rgb colour;        // the instrument's colour in the programme
    void (*draw)(cairo_t*);
};

constexpr Instrument kInstruments[] = {
    {"timpani", "Timpani", {0.85, 0.35, 0.3}, Timpani},
    {"cymbals", "Cymbals", {0.95, 0.75, 0.25}, Cymbals},
    {"woodfish", "Wood fish", {0.7, 0.5, 0.3}, WoodFish},
    {"flute", "Flute", {0.45, 0.75, 0.95}, Flute},
    {"clarinet", "Clarinet", {0.4, 0.85, 0.55}, Clarinet},
    {"oboe", "Oboe", {0.75, 0.55, 0.9}, Oboe},
    {"trumpet", "Trumpet", {1.0, 0.6, 0.2}, Trumpet},
    {"trombone", "Trombone", {0.9, 0.45, 0.65}, Trombone},
    {"frenchhorn", "French horn", {0.95, 0.9, 0.5}, FrenchHorn},
};

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A rounded face of width x height pixels: the fill, a rim in the instrument's
// colour, and a transparent margin of 2 pixels so that the rounded corners' edge is
// inside the picture (a sampled edge pixel is clear, not cut).
void Face(cairo_t* cr, int width, int height, Rgb fill, Rgb rim) {
    const double m = 2, lw = std::max(4.0, height * 0.05), r = height * 0.18;
    RoundedRect(cr, m + lw / 2, m + lw / 2, width - 2 * m - lw, height - 2 * m - lw, r);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, height);
    const Rgb top = Mix(fill, {1, 1, 1}, 0.35);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, fill.r, fill.g, fill.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    Source(cr, rim);
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
}

// Draws the instrument into the box (x, y, size, size) of the picture.
void Drawing(cairo_t* cr, const Instrument& in, double x, double y, double size) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size, size);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    in.draw(cr);
    cairo_restore(cr);
}

void Name(cairo_t* cr, const char* text, double cx, double cy, double maxWidth, double size) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    if (e.width > maxWidth) {  // a long name is set smaller to fit
        cairo_set_font_size(cr, size * maxWidth / e.width);
        cairo_text_extents(cr, text, &e);
    }
    Source(cr, {0.08, 0.08, 0.12});
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, text);
}

cairo_surface_t* NewPicture(int width, int height, cairo_t** cr) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    *cr = cairo_create(surface);
    return surface;
}

// Three pictures of each instrument: <id>_key.png, the face of its keys (11:8, the
// keys' shape; the 3D label above the key names it); <id>_option.png and
// <id>_quiz.png, the option and quiz buttons (2:1, the drawing and the name; the quiz
// on white with a question mark, as a question). Its player on the concert's stage
// is StagePictures'.
bool InstrumentPictures(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    bool ok = true;
    for (const Instrument& in : kInstruments) {
        const std::string stem = (folder / in.id).string();
        cairo_t* cr = nullptr;
        cairo_surface_t* s = NewPicture(352, 256, &cr);
        Face(cr, 352, 256, Mix(in.colour, {1, 1, 1}, 0.55), Mix(in.colour, {0, 0, 0}, 0.2));
        Drawing(cr, in, 176 - 105, 128 - 105, 210);
        cairo_destroy(cr);
        ok = WritePng(s, stem + "_key.png") && ok;

        s = NewPicture(320, 160, &cr);
        Face(cr, 320, 160, Mix(in.colour, {1, 1, 1}, 0.45), Mix(in.colour, {0, 0, 0}, 0.25));
        Drawing(cr, in, 14, 14, 132);
        Name(cr, in.name, 228, 80, 140, 30);
        cairo_destroy(cr);
        ok = WritePng(s, stem + "_option.png") && ok;

        s = NewPicture(320, 160, &cr);
        Face(cr, 320, 160, {0.97, 0.97, 1.0}, Mix(in.colour, {0, 0, 0}, 0.1));
        Drawing(cr, in, 14, 14, 132);
        Name(cr, (std::string(in.name) + "?").c_str(), 228, 80, 140, 30);
        cairo_destroy(cr);
        ok = WritePng(s, stem + "_quiz.png") && ok;

    }
    return ok;
}

// The spell's pictures, white and gold on a clear ground: spark.png, a soft round
// glow (white, so that each particle system's colour tints it), and star.png, a
// five-pointed star with a halo, where the spell lands.
bool SpellPictures(const std::filesystem::path& folder) {
    cairo_t* cr = nullptr;
    cairo_surface_t* s = NewPicture(64, 64, &cr);
    cairo_pattern_t* glow = cairo_pattern_create_radial(32, 32, 0, 32, 32, 31);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(glow, 0.25, 1, 1, 1, 0.85);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    cairo_destroy(cr);
    bool ok = WritePng(s, folder / "spark.png");

    constexpr double kStar = 256, c = kStar / 2;
    s = NewPicture(256, 256, &cr);
    cairo_pattern_t* halo = cairo_pattern_create_radial(c, c, 0, c, c, c - 1);
    cairo_pattern_add_color_stop_rgba(halo, 0, 1, 0.95, 0.6, 0.9);
    cairo_pattern_add_color_stop_rgba(halo, 0.45, 1, 0.8, 0.3, 0.35);
    cairo_pattern_add_color_stop_rgba(halo, 1, 1, 0.7, 0.2, 0);
    cairo_set_source(cr, halo);
    cairo_paint(cr);
    cairo_pattern_destroy(halo);
    for (int i = 0; i < 10; ++i) {  // the points: outer and inner corners in turn
        const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 38 : 96;
        if (i == 0) cairo_move_to(cr, c + r * std::cos(a), c + r * std::sin(a));
        else cairo_line_to(cr, c + r * std::cos(a), c + r * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_pattern_t* gold = cairo_pattern_create_radial(c - 15, c - 20, 4, c, c, 100);
    cairo_pattern_add_color_stop_rgb(gold, 0, 1, 1, 0.85);
    cairo_pattern_add_color_stop_rgb(gold, 0.5, 1, 0.84, 0.3);
    cairo_pattern_add_color_stop_rgb(gold, 1, 0.85, 0.55, 0.1);
    cairo_set_source(cr, gold);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gold);
    cairo_set_source_rgb(cr, 0.6, 0.35, 0.05);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return WritePng(s, folder / "star.png") && ok;
}

// ---- The concert's stage -------------------------------------------------------

// Where each instrument sits on its player, in the figure's box of 1 wide and 2
// tall (y down): x, y and the side of the instrument's drawing, and whether the
// player stands behind it (a drum on the floor) or holds it in front of the chest.
struct Hold {
    double x, y, size;
    bool onFloor;
};

Hold HoldOf(const std::string& id) {
    if (id == "timpani") return {0.0, 0.95, 1.0, true};
    if (id == "woodfish") return {0.05, 0.95, 0.9, true};
    if (id == "cymbals") return {0.0, 0.45, 1.0, false};
    if (id == "frenchhorn") return {0.0, 0.55, 1.0, false};
    if (id == "trumpet" || id == "trombone") return {0.0, 0.35, 1.0, false};
    return {0.0, 0.28, 1.0, false};  // the woodwinds, held down from the mouth
}

// Fills the current path as cloth: darker at both sides, no shine; and outlines it.
void FillCloth(cairo_t* cr, Rgb light, Rgb dark, double x0, double x1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x1, 0);
    cairo_pattern_add_color_stop_rgb(p, 0.0, dark.r, dark.g, dark.b);
    cairo_pattern_add_color_stop_rgb(p, 0.4, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, dark.r, dark.g, dark.b);
    FillAndOutline(cr, p, 0.012);
}

// A player in concert dress, standing, with the instrument (a picture of 1 x 2
// units, scaled by the caller): shoes, trousers, a tailcoat over a white shirt and
// bow tie, hands, a head with hair; the instrument drawn over the hands.
void Player(cairo_t* cr, const Instrument& in, Rgb hair, Rgb skin) {
    const Rgb coat{0.07, 0.07, 0.09}, coatLight{0.24, 0.24, 0.3};
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Legs and shoes.
    cairo_rectangle(cr, 0.33, 1.3, 0.14, 0.58);
    cairo_rectangle(cr, 0.53, 1.3, 0.14, 0.58);
    FillCloth(cr, coatLight, coat, 0.3, 0.7);
    Ellipse(cr, 0.38, 1.9, 0.1, 0.045);
    Ellipse(cr, 0.62, 1.9, 0.1, 0.045);
    Source(cr, {0.05, 0.05, 0.05});
    cairo_fill(cr);
    // The coat: shoulders to the hips, tails behind.
    cairo_move_to(cr, 0.2, 0.62);
    cairo_curve_to(cr, 0.24, 0.52, 0.36, 0.5, 0.5, 0.5);
    cairo_curve_to(cr, 0.64, 0.5, 0.76, 0.52, 0.8, 0.62);
    cairo_line_to(cr, 0.78, 1.42);
    cairo_line_to(cr, 0.22, 1.42);
    cairo_close_path(cr);
    FillCloth(cr, coatLight, coat, 0.2, 0.8);
    // Shirt front and bow tie.
    cairo_move_to(cr, 0.41, 0.52);
    cairo_line_to(cr, 0.59, 0.52);
    cairo_line_to(cr, 0.5, 0.95);
    cairo_close_path(cr);
    Source(cr, {0.97, 0.97, 0.97});
    cairo_fill(cr);
    cairo_move_to(cr, 0.44, 0.53), cairo_line_to(cr, 0.5, 0.56), cairo_line_to(cr, 0.44, 0.59), cairo_close_path(cr);
    cairo_move_to(cr, 0.56, 0.53), cairo_line_to(cr, 0.5, 0.56), cairo_line_to(cr, 0.56, 0.59), cairo_close_path(cr);
    Source(cr, {0.05, 0.05, 0.05});
    cairo_fill(cr);
    // The head: neck, face, ears and hair.
    cairo_rectangle(cr, 0.45, 0.42, 0.1, 0.1);
    Source(cr, Mix(skin, {0, 0, 0}, 0.15));
    cairo_fill(cr);
    Ellipse(cr, 0.5, 0.3, 0.14, 0.16);
    cairo_pattern_t* face = cairo_pattern_create_radial(0.46, 0.26, 0.02, 0.5, 0.3, 0.18);
    cairo_pattern_add_color_stop_rgb(face, 0, Mix(skin, {1, 1, 1}, 0.3).r, Mix(skin, {1, 1, 1}, 0.3).g,
                                     Mix(skin, {1, 1, 1}, 0.3).b);
    cairo_pattern_add_color_stop_rgb(face, 1, Mix(skin, {0, 0, 0}, 0.2).r, Mix(skin, {0, 0, 0}, 0.2).g,
                                     Mix(skin, {0, 0, 0}, 0.2).b);
    FillAndOutline(cr, face, 0.012);
    cairo_move_to(cr, 0.35, 0.3);
    cairo_curve_to(cr, 0.33, 0.1, 0.67, 0.1, 0.65, 0.3);
    cairo_curve_to(cr, 0.6, 0.2, 0.45, 0.17, 0.35, 0.3);
    Source(cr, hair);
    cairo_fill(cr);
    Disc(cr, 0.45, 0.31, 0.012, kInk);  // eyes and a smile
    Disc(cr, 0.55, 0.31, 0.012, kInk);
    cairo_arc(cr, 0.5, 0.34, 0.05, 0.2 * M_PI, 0.8 * M_PI);
    cairo_set_line_width(cr, 0.01);
    cairo_stroke(cr);
    const Hold h = HoldOf(in.id);
    // The arms reach for the instrument: from the shoulders to its middle.
    const double hx = h.x + h.size * 0.5, hy = h.y + h.size * (h.onFloor ? 0.15 : 0.45);
    for (double side : {0.24, 0.76}) {
        const double ex = side + (hx - side) * 0.45 + (side < 0.5 ? -0.04 : 0.04);
        cairo_move_to(cr, side, 0.64);
        cairo_curve_to(cr, ex, 0.9, ex, 0.95, hx + (side < 0.5 ? -0.15 : 0.15), hy);
        Source(cr, kInk);
        cairo_set_line_width(cr, 0.12);
        cairo_stroke_preserve(cr);
        Source(cr, coat);
        cairo_set_line_width(cr, 0.095);
        cairo_stroke(cr);
        Disc(cr, hx + (side < 0.5 ? -0.15 : 0.15), hy, 0.045, skin);
    }
    cairo_save(cr);
    cairo_translate(cr, h.x, h.y);
    cairo_scale(cr, h.size, h.size);
    in.draw(cr);
    cairo_restore(cr);
}

// The stage, seen from above, lying on the card: a half-round floor of boards with
// a rim, its straight edge at the back (the picture's top).
void StageFloor(cairo_t* cr, int width, int height) {
    cairo_save(cr);
    cairo_move_to(cr, 4, 4);
    cairo_line_to(cr, width - 4, 4);
    cairo_curve_to(cr, width - 4, height * 0.75, width * 0.75, height - 4, width / 2.0, height - 4);
    cairo_curve_to(cr, width * 0.25, height - 4, 4, height * 0.75, 4, 4);
    cairo_close_path(cr);
    cairo_clip_preserve(cr);
    cairo_set_source_rgb(cr, 0.62, 0.4, 0.2);
    cairo_fill(cr);
    for (int board = 0; board * 24 < width; ++board) {  // boards from back to front
        const double x = board * 24.0;
        const double shade = 0.05 * ((board * 7) % 5) / 4.0;
        cairo_rectangle(cr, x, 0, 23, height);
        cairo_set_source_rgb(cr, 0.66 - shade, 0.43 - shade, 0.22 - shade * 0.5);
        cairo_fill(cr);
        for (int joint = 0; joint < 3; ++joint) {
            const double y = ((board * 131 + joint * 97) % height);
            cairo_rectangle(cr, x, y, 23, 2);
            cairo_set_source_rgb(cr, 0.4, 0.24, 0.1);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
    cairo_move_to(cr, 4, 4);
    cairo_curve_to(cr, 4, height * 0.75, width * 0.25, height - 4, width / 2.0, height - 4);
    cairo_curve_to(cr, width * 0.75, height - 4, width - 4, height * 0.75, width - 4, 4);
    cairo_set_source_rgb(cr, 0.3, 0.15, 0.05);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
}

// The backdrop behind the players: a red curtain in folds under a gold pelmet.
void Curtain(cairo_t* cr, int width, int height) {
    cairo_pattern_t* folds = cairo_pattern_create_linear(0, 0, width, 0);
    const int kFolds = 14;
    for (int i = 0; i <= kFolds * 2; ++i) {
        const double t = static_cast<double>(i) / (kFolds * 2);
        const double v = i % 2 ? 0.72 : 0.38;
        cairo_pattern_add_color_stop_rgb(folds, t, v, v * 0.08, v * 0.12);
    }
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_set_source(cr, folds);
    cairo_fill(cr);
    cairo_pattern_destroy(folds);
    cairo_pattern_t* floorShade = cairo_pattern_create_linear(0, height * 0.6, 0, height);  // darker at the foot
    cairo_pattern_add_color_stop_rgba(floorShade, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(floorShade, 1, 0, 0, 0, 0.45);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_set_source(cr, floorShade);
    cairo_fill(cr);
    cairo_pattern_destroy(floorShade);
    const double pelmet = height * 0.12;  // the pelmet, scalloped, with a fringe line
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, width, 0);
    cairo_line_to(cr, width, pelmet);
    for (int i = 7; i >= 0; --i) {
        const double x0 = width * (i + 1) / 8.0, x1 = width * i / 8.0;
        cairo_curve_to(cr, x0, pelmet * 1.5, x1, pelmet * 1.5, x1, pelmet);
    }
    cairo_close_path(cr);
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, 0, 0, pelmet * 1.4);
    cairo_pattern_add_color_stop_rgb(gold, 0, 0.95, 0.78, 0.3);
    cairo_pattern_add_color_stop_rgb(gold, 1, 0.6, 0.4, 0.08);
    cairo_set_source(cr, gold);
    cairo_fill(cr);
    cairo_pattern_destroy(gold);
}

struct PlayerLook {
    Rgb hair, skin;
};

// The concert's pictures: stage/<id>_player.png, each instrument's player (1:2),
// stage_floor.png (4:3, seen from above, deep enough to
// cover the card it lies on) and curtain.png (4:3, the backdrop).
bool StagePictures(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    bool ok = true;
    // Each player looks their own: hair and skin in turn from a short list.
    constexpr PlayerLook kLooks[] = {{{0.15, 0.1, 0.06}, {0.93, 0.76, 0.62}}, {{0.55, 0.3, 0.12}, {0.98, 0.82, 0.7}},
                                     {{0.06, 0.05, 0.05}, {0.62, 0.42, 0.28}}, {{0.8, 0.65, 0.35}, {0.95, 0.8, 0.68}},
                                     {{0.08, 0.06, 0.05}, {0.78, 0.58, 0.42}}, {{0.4, 0.4, 0.42}, {0.9, 0.74, 0.6}}};
    int n = 0;
    for (const Instrument& in : kInstruments) {
        cairo_t* cr = nullptr;
        cairo_surface_t* s = NewPicture(256, 512, &cr);
        cairo_scale(cr, 256, 256);
        const PlayerLook& look = kLooks[n++ % std::size(kLooks)];
        Player(cr, in, look.hair, look.skin);
        cairo_destroy(cr);
        ok = WritePng(s, (folder / in.id).string() + "_player.png") && ok;
    }
    cairo_t* cr = nullptr;
    cairo_surface_t* s = NewPicture(1024, 768, &cr);
    StageFloor(cr, 1024, 768);
    cairo_destroy(cr);
    ok = WritePng(s, folder / "stage_floor.png") && ok;
    s = NewPicture(1024, 768, &cr);
    Curtain(cr, 1024, 768);
    cairo_destroy(cr);
    return WritePng(s, folder / "curtain.png") && ok;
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
                    Card(out, "desert", "DESERT", 0x2f76, Desert) && Card(out, "concert", "CONCERT", 0xc4a9, Concert) && Panel(out) &&
                    InstrumentPictures(out / "instruments") && SpellPictures(out) &&
                    StagePictures(out / "stage");
    // Cairo's and fontconfig's caches live for the process; they are handed back so
    // that leak checks of sanitised builds see a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    if (!ok) {
        std::fprintf(stderr, "draw_cards: cannot write the cards into %s\n", out.c_str());
        return 1;
    }
    std::printf("draw_cards: 4 cards, the button panel, the instruments', the spell's and the stage's pictures in %s\n", out.c_str());
    return 0;
}
