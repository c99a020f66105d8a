#!/usr/bin/env bash
# Builds the libraries of the browser build from third_party/ with emscripten, as static
# Release libraries with CMake package files, into PREFIX:
#   scripts/build-web-deps.sh build/web-deps/prefix
# Each library builds in PREFIX/../build/NAME. A library whose sources, build options (this
# script) and emscripten are unchanged since its last install is skipped, so a second run is free.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 PREFIX" >&2
    exit 2
fi

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SRC=$ROOT/third_party
mkdir -p "$1"
PREFIX=$(cd "$1" && pwd)
BUILD=$(dirname "$PREFIX")/build
STAMPS=$PREFIX/share/web-deps
JOBS=${JOBS:-$(nproc)}

# Debian's emscripten needs Debian's acorn for its JS optimiser.
export NODE_PATH=/usr/share/nodejs

for tool in emcmake emcc cmake sha256sum; do
    command -v "$tool" >/dev/null || { echo "$0: $tool not found" >&2; exit 1; }
done

# The build's options: this script and the configure results it hands SDL.
SCRIPT_HASH=$(cat "${BASH_SOURCE[0]}" "$ROOT"/web/sdl2-checks-*.cmake 2>/dev/null | sha256sum | cut -d' ' -f1)
EMCC_VERSION=$(emcc --version 2>/dev/null | head -n1)

# What a library's build depends on: its sources, this script, the compiler, and the stamps of
# the libraries it was built against.
stamp_of() {
    local name=$1
    shift
    {
        echo "$SCRIPT_HASH"
        echo "$EMCC_VERSION"
        (cd "$SRC/$name" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
        local dep
        for dep in "$@"; do
            cat "$STAMPS/$dep.stamp"
        done
    } | sha256sum | cut -d' ' -f1
}

# build NAME "DEPS..." CMAKE_ARGS...
build() {
    local name=$1 deps=$2
    shift 2
    local want
    # shellcheck disable=SC2086 # deps is a word list
    want=$(stamp_of "$name" $deps)
    if [ -f "$STAMPS/$name.stamp" ] && [ "$(cat "$STAMPS/$name.stamp")" = "$want" ]; then
        echo "web-deps: $name up to date"
        return
    fi
    echo "web-deps: building $name"
    local dir=$BUILD/$name log=$BUILD/$name.log
    # A fresh folder: options dropped from this script must not linger in an old cache.
    rm -rf "$dir" "$STAMPS/$name.stamp"
    mkdir -p "$dir"
    if ! {
        emcmake cmake -S "$SRC/$name" -B "$dir" \
            -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
            -DCMAKE_INSTALL_PREFIX="$PREFIX" \
            -DCMAKE_PREFIX_PATH="$PREFIX" \
            -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
            -DBUILD_SHARED_LIBS=OFF \
            -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
            "$@" &&
            cmake --build "$dir" -j "$JOBS" &&
            cmake --install "$dir"
    } >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "web-deps: $name failed, full log in $log" >&2
        exit 1
    fi
    mkdir -p "$STAMPS"
    echo "$want" >"$STAMPS/$name.stamp"
}

# The game runs on one thread and the page has no cross-origin isolation, so no pthreads;
# SDL's CMake keeps its generic thread stubs for emscripten when threads are off. Without git
# SDL names its revision after its version, not after this repository's history.
# SDL's configure runs some 160 checks, each a whole program linked with emcc: nearly five minutes
# on two cores. With the emscripten they were found with, their results are given instead
# (web/sdl2-checks-emscripten-VERSION.cmake); it makes the same SDL_config.h, flags and sources.
sdl_checks=()
EMCC_NUMBER=$(echo "$EMCC_VERSION" | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | head -n1)
if [ -f "$ROOT/web/sdl2-checks-emscripten-$EMCC_NUMBER.cmake" ]; then
    sdl_checks=(-C "$ROOT/web/sdl2-checks-emscripten-$EMCC_NUMBER.cmake")
fi
build SDL2 "" "${sdl_checks[@]}" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Git=ON

# Only the TrueType rasteriser SDL_ttf drives; no compressed or colour-bitmap fonts.
build freetype "" \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

build SDL2_ttf "SDL2 freetype" \
    -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF

# PNG and SVG only: stb_image loads PNG and the bundled miniz writes it, so no libpng or zlib.
# VENDORED is ON although nothing vendored is built with these formats: with it OFF the
# installed SDL2_imageConfig.cmake looks for a system libpng the stb backend never uses, and
# find_package(SDL2_image) fails.
build SDL2_image "SDL2" \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_SVG=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
    -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

build box2d "" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

echo "web-deps: installed in $PREFIX"
