// One line of an automation script, split into its words.
#include <cstdint>
#include <string>

#include "app/automation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)pimbo::app::splitScriptLine(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
