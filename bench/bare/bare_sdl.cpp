// The reference the suite measures the game against: a bare SDL2 program that opens a window of
// the game's size with the same kind of renderer, and either presents once and quits, or presents
// every frame for some seconds (waiting for vsync where the renderer has it, or sleeping to 60 Hz
// without it, as the game's window does).
//
//   pimbo_bare_sdl [--software] [--seconds N]
//
// --software draws as the game does where there is no graphics device: SDL's 2D software renderer
// into the window's own pixels. SDL_RENDER_DRIVER=software in the environment does the same, as it
// does for the game. Without either, SDL picks its default (GL where it can). The renderer taken
// is named on stdout, before "first frame shown".
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    double seconds = 0;  // 0: quit after the first presented frame
    bool software = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--software") == 0) software = true;
        else {
            std::fprintf(stderr, "usage: %s [--software] [--seconds N]\n", argv[0]);
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver && std::strcmp(driver, "software") == 0)
        software = true;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return 1;
    SDL_Renderer* renderer = nullptr;
    if (software) {
        // As the game: the window's pixels are the renderer's own, not a texture of a GL context.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return 1;
    // A window surface has no vsync to wait on in SDL2, whatever its renderer says: the software
    // renderer is paced by the sleep.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && std::strcmp(info.name, "software") != 0;
    std::printf("renderer %s\n", info.name);
    const Uint64 start = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    bool quit = false;
    int frame = 0;
    while (!quit) {
        Uint64 frameStart = SDL_GetPerformanceCounter();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(frame & 0xff), 120, 200, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (frame == 0) std::puts("first frame shown"), std::fflush(stdout);
        ++frame;
        double now = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
        if (now >= seconds) break;
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / freq;
        if (!vsync && spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
