#pragma once
// A save folder in memory-backed temporary space, made once per fuzzing process; each input is
// written as the one file a reader opens.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log.h"
#include "platform/save_folder.h"

namespace pimbo::fuzzing {

inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path dir = [] {
        std::string pattern =
            (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm") : std::filesystem::temp_directory_path().string()) +
            "/pimbo-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        platform::setLogSink(nullptr);  // the readers' lines would only slow the fuzzer down
        return std::filesystem::path(pattern);
    }();
    return dir;
}

// Empties the folder and lays `name` (e.g. "preferences.json") in it holding the input.
inline void layFile(const std::string& name, const uint8_t* data, size_t size) {
    const auto& dir = scratchFolder();
    for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace pimbo::fuzzing
