// The settings file, any text.
#include "fuzz_folder.h"
#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pimbo::fuzzing::layFile("settings.json", data, size);
    // Settings takes the folder's path itself, with no SaveFolder between.
    pimbo::platform::Settings settings(pimbo::fuzzing::scratchFolder());
    (void)settings.musicVolume();
    (void)settings.probeUrl();
    return 0;
}
