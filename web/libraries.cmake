# The browser build's libraries, included by the top CMakeLists.txt when building with emscripten.
# SDL2, SDL2_image, SDL2_ttf (with FreeType) and Box2D are found in the prefix that
# scripts/build-web-deps.sh fills from third_party/; nlohmann-json is a header, Debian's own.

# The static SDL packages name their targets "-static"; the layers link the ordinary names.
foreach(pair "SDL2::SDL2|SDL2::SDL2-static" "SDL2_image::SDL2_image|SDL2_image::SDL2_image-static"
             "SDL2_ttf::SDL2_ttf|SDL2_ttf::SDL2_ttf-static")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 wanted)
  list(GET pair 1 static)
  if(NOT TARGET ${wanted} AND TARGET ${static})
    add_library(${wanted} ALIAS ${static})
  endif()
endforeach()

# Only the JSON header's own folder goes on the include path, never the rest of /usr/include.
set(PIMBO_JSON_VIEW ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${PIMBO_JSON_VIEW})
if(NOT EXISTS ${PIMBO_JSON_VIEW}/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${PIMBO_JSON_VIEW}/nlohmann SYMBOLIC)
endif()
add_library(nlohmann_json_header INTERFACE)
target_include_directories(nlohmann_json_header SYSTEM INTERFACE ${PIMBO_JSON_VIEW})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json_header)

# Exceptions are part of the game's error handling (bad save files, bad tuning); without this a
# throw would end the page.
add_compile_options(-fexceptions)
# Its C++ library has the coroutine types only under std::experimental (src/engine/sequence.h),
# which its compiler takes with a warning at every coroutine.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
