// The preference store opening any file.
#include "fuzz_folder.h"
#include "platform/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file has to be in place before the store is built on the folder. Laying it also clears
    // whatever an earlier input left.
    pimbo::fuzzing::layFile("preferences.json", data, size);
    pimbo::platform::SaveFolder folder(pimbo::fuzzing::scratchFolder());
    pimbo::platform::FilePreferenceStore store(folder);
    (void)store.getInt("gamesplayed");
    return 0;
}
