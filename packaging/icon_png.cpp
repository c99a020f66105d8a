// Rasterises the game's icon for the icon theme: icon_png IN.svg OUT.png SIZE
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon_png IN.svg OUT.png SIZE\n");
        return 2;
    }
    const int size = std::atoi(argv[3]);
    SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* icon = rw ? IMG_LoadSizedSVG_RW(rw, size, size) : nullptr;
    // The SVG loader leaves the stream open, so it is closed here whether or not loading worked.
    if (rw) SDL_RWclose(rw);
    // A failed open, load or save all end here; a null icon is never passed to the save.
    if (!icon || IMG_SavePNG(icon, argv[2]) != 0) {
        std::fprintf(stderr, "icon_png: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FreeSurface(icon);
    return 0;
}
