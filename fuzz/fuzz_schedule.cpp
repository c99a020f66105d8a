// The notification schedule, any text.
#include "fuzz_folder.h"
#include "platform/local_notifications.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pimbo::fuzzing::layFile("notifications.json", data, size);
    pimbo::platform::SaveFolder folder(pimbo::fuzzing::scratchFolder());
    // A fixed time makes an input behave the same on whatever day it is replayed.
    pimbo::platform::FakeClock clock(pimbo::platform::LocalDateTime{2026, 12, 23, 12, 0, 0});
    // Building the schedule over the laid file is the whole exercise.
    pimbo::platform::FileLocalNotifications schedule(folder, clock);
    return 0;
}
