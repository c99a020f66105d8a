// Art preview for artists: rasterises SVG files the way the game does (SDL2_image) and writes a PNG.
//   artpreview sheet OUT.png SCALE FILE.svg...      one cell per file, with its name under it
//   artpreview stack OUT.png SCALE FILE.svg...      all files drawn over each other (a pet rig check)
// SCALE multiplies the SVG's own size (1 = 100 px per world unit; 0.96 is the phone's 540x960 view).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// Renders each SVG into its own surface at the asked scale, then composes the surfaces on one
// canvas, either layered or in a labelled grid, and saves that as a PNG. Loading draws every file
// twice: once to learn its natural size, once at the final size, so that the shapes are redrawn
// and not stretched. A file that fails stays in the list as a null surface, which the drawing
// loops test for; in the grid it keeps its cell and name.
static SDL_Surface* load(const char* path, double scale) {
    SDL_RWops* rw = SDL_RWFromFile(path, "rb");
    if (!rw) return nullptr;
    SDL_Surface* probe = IMG_LoadSVG_RW(rw);
    if (!probe) { SDL_RWclose(rw); return nullptr; }
    // A 200x100 drawing at 0.96 becomes 192x96. Fractions are cut off, and the floor of 1 keeps a
    // tiny scale from asking for a size of zero.
    int w = std::max(1, int(probe->w * scale)), h = std::max(1, int(probe->h * scale));
    SDL_FreeSurface(probe);
    // The first pass has read the stream forward, so it has to be rewound before the second.
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}

int main(int argc, char** argv) {
    if (argc < 5) { std::fprintf(stderr, "usage: artpreview sheet|stack OUT.png SCALE FILE.svg...\n"); return 2; }
    std::string mode = argv[1];
    const char* out = argv[2];
    double scale = std::atof(argv[3]);
    // No subsystem is requested, since the work is done on surfaces in memory and needs no window.
    SDL_Init(0); IMG_Init(IMG_INIT_PNG); TTF_Init();
    // A null font is tolerated: the sheet is then drawn without names.
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14);
    std::vector<std::pair<std::string, SDL_Surface*>> items;
    for (int i = 4; i < argc; ++i) {
        SDL_Surface* s = load(argv[i], scale);
        if (!s) std::fprintf(stderr, "could not load %s: %s\n", argv[i], IMG_GetError());
        std::string name = argv[i];
        // Without a slash find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole
        // name.
        name = name.substr(name.find_last_of('/') + 1);
        items.emplace_back(name, s);
    }
    SDL_Surface* sheet = nullptr;
    if (mode == "stack") {
        int w = 1, h = 1;
        for (auto& [n, s] : items) if (s) { w = std::max(w, s->w); h = std::max(h, s->h); }
        sheet = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 235, 240, 245, 255));
        // Every layer lands at the top left corner in argument order, so later files cover earlier
        // ones.
        for (auto& [n, s] : items) if (s) SDL_BlitSurface(s, nullptr, sheet, nullptr);
    } else {
        int cell = 1;
        for (auto& [n, s] : items) if (s) cell = std::max({cell, s->w, s->h});
        cell = std::max(cell, 120);
        // With 120 px cells 2048 / 130 gives 15 columns, so 20 files take 2 rows. A cell wider
        // than 2038 px would give 0, hence the minimum of 1.
        int cols = std::max(1, std::min<int>(int(items.size()), 2048 / (cell + 10)));
        int rows = (int(items.size()) + cols - 1) / cols;
        sheet = SDL_CreateRGBSurfaceWithFormat(0, cols * (cell + 10), rows * (cell + 30), 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 200, 205, 215, 255));
        for (size_t i = 0; i < items.size(); ++i) {
            int x = int(i % cols) * (cell + 10), y = int(i / cols) * (cell + 30);
            SDL_Rect bg{x + 2, y + 2, cell + 6, cell + 6};
            // The parity of row plus column alternates two backgrounds like a chessboard.
            SDL_FillRect(sheet, &bg, SDL_MapRGBA(sheet->format, ((i / cols + i % cols) % 2) ? 150 : 90, 160, 175, 255));
            // Centres the image in its cell; smaller images get equal margins, give or take a
            // pixel.
            if (auto* s = items[i].second) { SDL_Rect d{x + 5 + (cell - s->w) / 2, y + 5 + (cell - s->h) / 2, s->w, s->h}; SDL_BlitSurface(s, nullptr, sheet, &d); }
            if (font) {
                SDL_Surface* t = TTF_RenderUTF8_Blended(font, items[i].first.c_str(), SDL_Color{20, 20, 30, 255});
                // The background ends at y + cell + 8, so the name starts 2 px below it, within
                // the 30 px added to each row.
                if (t) { SDL_Rect d{x + 5, y + cell + 10, t->w, t->h}; SDL_BlitSurface(t, nullptr, sheet, &d); SDL_FreeSurface(t); }
            }
        }
    }
    IMG_SavePNG(sheet, out);
    std::printf("wrote %s (%dx%d)\n", out, sheet->w, sheet->h);
    return 0;
}
