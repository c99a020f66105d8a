/*
 * Draws the registered sprites into one PNG, in labelled cells grouped by folder. A first pass
 * over the groups counts rows to fix the size of the surface; a second walks the same groups with
 * y as a cursor, drawing heading, checkerboard, picture and name. Both passes must use the same
 * spacing, or the drawing would run past the surface or leave a gap.
 */
#include "app/contact_sheet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>

#include "engine/sprites.h"
#include "platform/fonts.h"
#include "platform/log.h"

namespace pimbo::app {

namespace {
constexpr int kCell = 150;      // picture area
constexpr int kLabel = 22;
constexpr int kColumns = 12;
constexpr int kHeader = 34;
}  // namespace

bool writeContactSheet(const engine::SpriteRegistry& sprites, const std::string& file) {
    if (!TTF_WasInit()) TTF_Init();
    // A font that fails to open is tolerated: label() returns at once and the sheet is made
    // without that text.
    TTF_Font* font = TTF_OpenFont(platform::fontFile(platform::FontWeight::Regular).c_str(), 11);
    TTF_Font* heading = TTF_OpenFont(platform::fontFile(platform::FontWeight::Bold).c_str(), 18);
    // Grouped by folder (pet, rooms, items, ui), each group starting a new row.
    std::map<std::string, std::vector<const engine::Sprite*>> groups;
    for (const auto& name : sprites.names())
        if (const auto* s = sprites.get(name))
            groups[s->path.parent_path().filename().string()].push_back(s);
    int rows = 0;
    // Rounds up, so 12 sprites take one row and 13 take two.
    for (auto& [g, list] : groups) rows += (static_cast<int>(list.size()) + kColumns - 1) / kColumns;
    const int width = kColumns * (kCell + 8) + 8;
    // Groups of 13 and 5 make 3 rows: 3 * 180 + 2 * 34 + 8 = 616, exactly where y ends.
    const int height = rows * (kCell + kLabel + 8) + static_cast<int>(groups.size()) * kHeader + 8;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) return false;
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 58, 50, 66, 255));
    int y = 8;
    auto label = [&](TTF_Font* f, const std::string& text, int x, int ty, SDL_Color c) {
        if (!f) return;
        if (SDL_Surface* t = TTF_RenderUTF8_Blended(f, text.c_str(), c)) {
            SDL_Rect d{x, ty, t->w, t->h};
            SDL_BlitSurface(t, nullptr, sheet, &d);
            SDL_FreeSurface(t);
        }
    };
    for (auto& [group, list] : groups) {
        label(heading, group + " (" + std::to_string(list.size()) + ")", 10, y + 6, SDL_Color{255, 236, 200, 255});
        y += kHeader;
        for (size_t i = 0; i < list.size(); ++i) {
            const engine::Sprite& s = *list[i];
            int col = static_cast<int>(i) % kColumns;
            // Wraps before the first cell of each later row; the group's last row is stepped over
            // after the loop.
            if (i > 0 && col == 0) y += kCell + kLabel + 8;
            int x = 8 + col * (kCell + 8);
            // A light checkerboard shows transparency and white art alike.
            for (int cy = 0; cy < kCell; cy += 15)
                for (int cx = 0; cx < kCell; cx += 15) {
                    SDL_Rect r{x + cx, y + cy, 15, 15};
                    // The squares fill the cell exactly because kCell is a multiple of 15.
                    bool dark = ((cx + cy) / 15) % 2;
                    SDL_FillRect(sheet, &r, dark ? SDL_MapRGBA(sheet->format, 150, 160, 178, 255)
                                                 : SDL_MapRGBA(sheet->format, 176, 186, 204, 255));
                }
            // Fits the picture inside the cell and enlarges small ones: 300 by 100 scales by 0.5
            // to 150 by 50. The floor of one pixel below keeps very thin pictures from vanishing.
            float scale = s.pixelSize.x > 0 && s.pixelSize.y > 0
                              ? std::min(static_cast<float>(kCell) / s.pixelSize.x, static_cast<float>(kCell) / s.pixelSize.y)
                              : 1.0f;
            int w = std::max(1, static_cast<int>(s.pixelSize.x * scale));
            int h = std::max(1, static_cast<int>(s.pixelSize.y * scale));
            if (SDL_RWops* rw = SDL_RWFromFile(s.path.c_str(), "rb")) {
                // The SVG is drawn directly at its final size. This call does not close the
                // stream, so that is done here. A file that cannot be read leaves an empty
                // checkerboard with its name.
                SDL_Surface* pic = IMG_LoadSizedSVG_RW(rw, w, h);
                SDL_RWclose(rw);
                if (pic) {
                    SDL_SetSurfaceBlendMode(pic, SDL_BLENDMODE_BLEND);
                    SDL_Rect d{x + (kCell - pic->w) / 2, y + (kCell - pic->h) / 2, pic->w, pic->h};
                    SDL_BlitSurface(pic, nullptr, sheet, &d);
                    SDL_FreeSurface(pic);
                }
            }
            label(font, s.name, x + 2, y + kCell + 4, SDL_Color{240, 240, 245, 255});
        }
        y += kCell + kLabel + 8;
    }
    // The result reflects the saving alone; sprites that failed to load do not change it.
    bool ok = IMG_SavePNG(sheet, file.c_str()) == 0;
    SDL_FreeSurface(sheet);
    if (font) TTF_CloseFont(font);
    if (heading) TTF_CloseFont(heading);
    std::printf("%s: %zu sprites\n", file.c_str(), sprites.names().size());
    return ok;
}

}  // namespace pimbo::app
