// The saved look, read from any text.
#include <cstdint>
#include <string_view>

#include "platform/log.h"
#include "shop/customizations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs once per process, so the log is silenced on the first input and
    // not set again for later ones.
    static const bool quiet = (pimbo::platform::setLogSink(nullptr), true);
    (void)quiet;
    pimbo::shop::customizations look = pimbo::shop::defaultLook();
    std::string why;
    (void)pimbo::shop::fromJson(std::string_view(reinterpret_cast<const char*>(data), size), look, &why);
    return 0;
}
