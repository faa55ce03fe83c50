// Help text rasterised by SDL_ttf.
#include "app/window/help_overlay.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#ifndef ARDENO_FONT_FILE
#define ARDENO_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace ardeno::window {

namespace {

// "lake" -> "Lake": the cards' image names are what is printed on them.
std::string CardName(const std::string& image) {
    std::string name = image;
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

// "1-4" for four cards, "1" for one: the number keys that show them.
std::string KeyRange(size_t cards) {
    const size_t last = std::min<size_t>(cards, 9);
    return last == 1 ? "1" : "1-" + std::to_string(last);
}

}  // namespace

std::vector<std::string> HelpLines(const std::vector<std::string>& images, bool liveCamera) {
    std::vector<std::string> lines = {
        "Click: tap the screen (drag with the button held: swipe)",
    };
    if (liveCamera) {
        lines.push_back("Hold a card in front of the camera to see it come alive");
    } else if (images.empty()) {
        lines.push_back("This programme has no cards to show");
    } else {
        for (size_t i = 0; i < images.size() && i < 9; ++i)
            lines.push_back(std::to_string(i + 1) + ": show or hide the " + CardName(images[i]) + " card");
        lines.push_back("Right-drag: look at the card from another side");
        lines.push_back("Mouse wheel: come nearer or step back");
    }
    lines.push_back("F11: full screen on or off");
    lines.push_back("H: show or hide this help");
    lines.push_back("Close the window to leave");
    return lines;
}

std::vector<std::string> StartLines(const std::vector<std::string>& images, bool liveCamera) {
    std::vector<std::string> lines = {"Point your camera at a card", ""};
    if (images.empty()) return lines;
    std::string known = "The cards: ";
    for (size_t i = 0; i < images.size(); ++i) known += (i ? ", " : "") + CardName(images[i]);
    lines.push_back(known);
    if (!liveCamera) {
        lines.push_back("In this window, press " + KeyRange(images.size()) + ":");
        std::string keys;
        for (size_t i = 0; i < images.size() && i < 9; ++i)
            keys += (i ? "   " : "") + std::to_string(i + 1) + " " + CardName(images[i]);
        lines.push_back(keys);
    }
    lines.push_back("H: help");
    return lines;
}

engine::RgbaImage RenderHelp(const std::vector<std::string>& lines, int pixelSize, std::string* error) {
    engine::RgbaImage out;
    const bool started = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!started) {
        if (error) *error = std::string("no help text: ") + TTF_GetError();
        return out;
    }
    TTF_Font* font = TTF_OpenFont(ARDENO_FONT_FILE, std::clamp(pixelSize, 6, 96));
    if (!font) {
        if (error) *error = std::string("no help text: the font does not open (") + TTF_GetError() + ")";
        TTF_Quit();
        return out;
    }
    const int pad = pixelSize / 2 + 2;
    const int lineHeight = TTF_FontLineSkip(font);
    std::vector<SDL_Surface*> rendered;
    int width = 0;
    for (const std::string& line : lines) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.empty() ? " " : line.c_str(), SDL_Color{255, 255, 255, 255});
        SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (s) SDL_FreeSurface(s);
        rendered.push_back(rgba);
        if (rgba) width = std::max(width, rgba->w);
    }
    out.width = width + 2 * pad;
    out.height = lineHeight * static_cast<int>(lines.size()) + 2 * pad;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    for (size_t i = 0; i < out.pixels.size(); i += 4) out.pixels[i + 3] = 190;  // the dark box
    for (size_t n = 0; n < rendered.size(); ++n) {
        SDL_Surface* s = rendered[n];
        if (!s) continue;
        SDL_LockSurface(s);
        const int top = pad + static_cast<int>(n) * lineHeight;
        for (int y = 0; y < s->h && top + y < out.height; ++y) {
            const auto* src = static_cast<const std::uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
            for (int x = 0; x < s->w && pad + x < out.width; ++x) {
                const std::uint8_t* p = src + x * 4;
                std::uint8_t* d = out.pixels.data() + (static_cast<size_t>(top + y) * out.width + pad + x) * 4;
                // White text over the box: the text's coverage lifts the colour and
                // the opacity towards full.
                const int a = p[3];
                for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((p[c] * a + d[c] * (255 - a)) / 255);
                d[3] = static_cast<std::uint8_t>(a + d[3] * (255 - a) / 255);
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    TTF_CloseFont(font);
    TTF_Quit();
    return out;
}

}  // namespace ardeno::window
