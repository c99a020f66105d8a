#include "engine/picture_cache.h"

#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace pimbo::engine {

namespace {
// Bumped whenever what an entry holds, or how a picture is rasterised, changes.
constexpr char kMagic[8] = {'P', 'I', 'M', 'B', 'O', 'P', 'X', '1'};
constexpr int kLargestSide = 16384;

struct Header {
    char magic[8];
    std::uint64_t svg;
    std::uint32_t w, h, rasteriser, format;
    std::int32_t keepX, keepY, keepW, keepH;
    float crop[4];
    std::uint32_t empty;
    std::uint32_t partW, partH;
    std::uint32_t unused;
    std::uint64_t pixels;  // checksum of the header and the pixel rows that follow, each partW * 4 bytes
};
static_assert(sizeof(Header) == 88);

// A checksum against torn and damaged files, not against forgery: four lanes of eight bytes a
// step, so a picture of a few megabytes is checked in about a millisecond.
std::uint64_t checksum(const void* data, size_t size, std::uint64_t seed = 0x243F6A8885A308D3ull) {
    constexpr std::uint64_t kMul[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                       0x27D4EB2F165667C5ull};
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint64_t lane[4] = {seed, seed + 1, seed + 2, seed + 3};
    size_t i = 0;
    for (; i + 32 <= size; i += 32)
        for (int k = 0; k < 4; ++k) {
            std::uint64_t v;
            std::memcpy(&v, p + i + 8 * k, 8);
            lane[k] = (lane[k] ^ v) * kMul[k];
            lane[k] ^= lane[k] >> 29;
        }
    std::uint64_t h = size;
    for (int k = 0; k < 4; ++k) h = (h ^ lane[k]) * kMul[(k + 1) & 3], h ^= h >> 31;
    for (; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

std::uint32_t rasteriserVersion() {
    const SDL_version* image = IMG_Linked_Version();
    SDL_version sdl;
    SDL_GetVersion(&sdl);
    return static_cast<std::uint32_t>(image->major) << 24 | static_cast<std::uint32_t>(image->minor) << 16 |
           static_cast<std::uint32_t>(image->patch) << 8 |
           static_cast<std::uint32_t>((sdl.major * 7 + sdl.minor * 13 + sdl.patch) & 0xFF);
}

// Of the header (its own checksum left out) and the pixel rows: a damaged size or place is caught too.
std::uint64_t entryChecksum(Header head, const SDL_Surface* s) {
    head.pixels = 0;
    std::uint64_t h = checksum(&head, sizeof head);
    const size_t row = static_cast<size_t>(s->w) * 4;
    for (int y = 0; y < s->h; ++y) h = checksum(static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch, row, h);
    return h;
}
}  // namespace

PictureCache::PictureCache(fs::path dir) : dir_(std::move(dir)) {}

std::optional<PictureCache::Key> PictureCache::keyFor(const fs::path& svg, int w, int h) {
    if (w <= 0 || h <= 0 || w > kLargestSide || h > kLargestSide) return std::nullopt;
    Key key;
    key.w = static_cast<std::uint32_t>(w);
    key.h = static_cast<std::uint32_t>(h);
    key.rasteriser = rasteriserVersion();
    const std::string name = svg.string();
    {
        std::lock_guard lock(mutex_);
        if (auto it = svgHashes_.find(name); it != svgHashes_.end()) {
            key.svg = it->second;
            return key;
        }
    }
    std::ifstream in(svg, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    key.svg = checksum(bytes.data(), bytes.size());
    std::lock_guard lock(mutex_);
    svgHashes_[name] = key.svg;
    return key;
}

fs::path PictureCache::entryPath(const Key& key) const {
    std::uint64_t k = key.svg;
    for (std::uint32_t part : {key.w, key.h, key.rasteriser}) k = (k ^ part) * 0x9E3779B97F4A7C15ull, k ^= k >> 29;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.px", static_cast<unsigned long long>(k));
    return dir_ / name;
}

std::optional<KeptRaster> PictureCache::load(const fs::path& svg, int w, int h) {
    const std::optional<Key> key = keyFor(svg, w, h);
    if (!key) return std::nullopt;
    const fs::path path = entryPath(*key);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        ++misses_;
        return std::nullopt;
    }
    Header head{};
    SDL_Surface* part = nullptr;
    bool good = std::fread(&head, sizeof head, 1, f) == 1 && std::memcmp(head.magic, kMagic, sizeof kMagic) == 0 &&
                head.svg == key->svg && head.w == key->w && head.h == key->h && head.rasteriser == key->rasteriser &&
                head.partW >= 1 && head.partH >= 1 && head.partW <= key->w + 1 && head.partH <= key->h + 1 &&
                head.keepW == static_cast<std::int32_t>(head.partW) && head.keepH == static_cast<std::int32_t>(head.partH) &&
                head.keepX >= 0 && head.keepY >= 0 && head.keepX + head.keepW <= static_cast<std::int32_t>(key->w) + 1 &&
                head.keepY + head.keepH <= static_cast<std::int32_t>(key->h) + 1 &&
                SDL_BITSPERPIXEL(head.format) == 32 && SDL_ISPIXELFORMAT_ALPHA(head.format) && !SDL_ISPIXELFORMAT_INDEXED(head.format);
    if (good) part = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(head.partW), static_cast<int>(head.partH), 32, head.format);
    good = good && part;
    const size_t row = static_cast<size_t>(head.partW) * 4;
    for (int y = 0; good && y < static_cast<int>(head.partH); ++y)
        good = std::fread(static_cast<Uint8*>(part->pixels) + static_cast<size_t>(y) * part->pitch, row, 1, f) == 1;
    good = good && std::fgetc(f) == EOF && entryChecksum(head, part) == head.pixels;
    std::fclose(f);
    if (!good) {
        if (part) SDL_FreeSurface(part);
        std::error_code ec;
        fs::remove(path, ec);
        ++rebuilt_;
        ++misses_;
        return std::nullopt;
    }
    std::error_code ec;
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);  // kept longer by prune()
    ++hits_;
    KeptRaster r;
    r.part = part;
    r.keep = {head.keepX, head.keepY, head.keepW, head.keepH};
    r.crop = {head.crop[0], head.crop[1], head.crop[2], head.crop[3]};
    r.empty = head.empty != 0;
    return r;
}

void PictureCache::store(const fs::path& svg, int w, int h, const KeptRaster& raster) {
    const SDL_Surface* s = raster.part;
    if (!s || s->format->BytesPerPixel != 4 || !SDL_ISPIXELFORMAT_ALPHA(s->format->format) || s->w != raster.keep.w ||
        s->h != raster.keep.h)
        return;
    const std::optional<Key> key = keyFor(svg, w, h);
    if (!key) return;
    {
        std::lock_guard lock(mutex_);
        if (!madeDir_) {
            std::error_code ec;
            fs::create_directories(dir_, ec);
            madeDir_ = true;
        }
    }
    Header head{};
    std::memcpy(head.magic, kMagic, sizeof kMagic);
    head.svg = key->svg;
    head.w = key->w;
    head.h = key->h;
    head.rasteriser = key->rasteriser;
    head.format = s->format->format;
    head.keepX = raster.keep.x;
    head.keepY = raster.keep.y;
    head.keepW = raster.keep.w;
    head.keepH = raster.keep.h;
    head.crop[0] = raster.crop.x;
    head.crop[1] = raster.crop.y;
    head.crop[2] = raster.crop.w;
    head.crop[3] = raster.crop.h;
    head.empty = raster.empty ? 1 : 0;
    head.partW = static_cast<std::uint32_t>(s->w);
    head.partH = static_cast<std::uint32_t>(s->h);
    head.pixels = entryChecksum(head, s);

    // Written aside and moved into place whole, so a reader (another run, too) never sees half of it.
    const fs::path path = entryPath(*key);
    const fs::path temp = dir_ / (".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(writes_++) + "-" +
                                  path.filename().string());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return;
    bool good = std::fwrite(&head, sizeof head, 1, f) == 1;
    const size_t row = static_cast<size_t>(s->w) * 4;
    for (int y = 0; good && y < s->h; ++y)
        good = std::fwrite(static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch, row, 1, f) == 1;
    good = std::fclose(f) == 0 && good;
    std::error_code ec;
    if (good) fs::rename(temp, path, ec);
    if (!good || ec) fs::remove(temp, ec);
}

void PictureCache::prune(std::uintmax_t bytes) {
    struct Entry {
        fs::path path;
        std::uintmax_t size;
        fs::file_time_type used;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (!it->is_regular_file(e)) continue;
        const std::string name = it->path().filename().string();
        const auto used = it->last_write_time(e);
        if (e) continue;
        if (name.starts_with(".tmp-")) {
            // Another run may be writing it this moment; one left for a minute was cut short.
            if (now - used > std::chrono::minutes(1)) fs::remove(it->path(), e);
            continue;
        }
        if (!name.ends_with(".px")) continue;
        const std::uintmax_t size = it->file_size(e);
        if (!e) entries.push_back({it->path(), size, used});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used > b.used; });
    std::uintmax_t total = 0;
    for (const Entry& e : entries) {
        total += e.size;
        if (total > bytes) fs::remove(e.path, ec);
    }
}

}  // namespace pimbo::engine
