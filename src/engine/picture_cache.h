#pragma once
// Rasterised pictures kept on disk between runs, so a start copies the pictures it drew last time
// instead of rasterising every SVG again. An entry is keyed by the SVG's bytes, the size it was
// drawn at and the rasteriser's version, and carries a checksum of its pixels: an entry that is
// short, foreign, stale or damaged is removed and the picture rasterised afresh. Nothing is ever
// trusted that does not check out, and a folder that cannot be written only costs the speed.
//
// Safe to use from several threads at once (the renderer rasterises on a few).
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pimbo::engine {

// The part of a picture that holds pixels (see Renderer): the surface, where it lies in the whole
// picture in pixels and in fractions, and whether not one pixel of it shows.
struct KeptRaster {
    SDL_Surface* part = nullptr;
    SDL_Rect keep{0, 0, 0, 0};
    SDL_FRect crop{0, 0, 1, 1};
    bool empty = false;
};

class PictureCache {
public:
    explicit PictureCache(std::filesystem::path dir);

    // The picture `svg` drawn at `w` x `h` as stored, or nothing (a miss, or an entry that did not
    // check out, which is then removed). The caller owns the surface.
    std::optional<KeptRaster> load(const std::filesystem::path& svg, int w, int h);
    // Keeps a copy of `raster` (which stays the caller's); a failed write leaves no entry behind.
    void store(const std::filesystem::path& svg, int w, int h, const KeptRaster& raster);
    // Removes the least recently used entries until the folder holds at most `bytes` of them, and
    // any temporary file an interrupted write left.
    void prune(std::uintmax_t bytes);

    const std::filesystem::path& dir() const { return dir_; }
    int hits() const { return hits_; }
    int misses() const { return misses_; }
    int rebuilt() const { return rebuilt_; }  // entries that did not check out

private:
    struct Key {
        std::uint64_t svg = 0;  // the SVG's bytes
        std::uint32_t w = 0, h = 0, rasteriser = 0;
    };
    std::optional<Key> keyFor(const std::filesystem::path& svg, int w, int h);
    std::filesystem::path entryPath(const Key& key) const;

    std::filesystem::path dir_;
    std::mutex mutex_;
    std::map<std::string, std::uint64_t> svgHashes_;  // each SVG read once a run
    bool madeDir_ = false;
    std::atomic<int> hits_{0}, misses_{0}, rebuilt_{0}, writes_{0};
};

}  // namespace pimbo::engine
