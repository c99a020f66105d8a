// The shop's catalogue, any text.
#include <cstdint>
#include <string_view>

#include "platform/log.h"
#include "shop/shop_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comma expression silences the log, then yields true to initialise the static, once per
    // process.
    static const bool quiet = (pimbo::platform::setLogSink(nullptr), true);
    (void)quiet;
    (void)pimbo::shop::parseShopCatalogue(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
