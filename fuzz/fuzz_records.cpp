// The four save records, read from any text.
#include <cstdint>
#include <string_view>

#include "data/records.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (pimbo::platform::setLogSink(nullptr), true);
    (void)quiet;
    // The input has no terminating zero, so the view carries its length.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    // Fresh records for each input keep one run from depending on the last. All four readers get
    // the same text, whether or not an earlier one refused it.
    pimbo::data::information infos;
    pimbo::data::foodcount food;
    pimbo::data::highscores scores;
    pimbo::data::buyeditems items;
    (void)pimbo::data::fromJson(text, infos, &why);
    (void)pimbo::data::fromJson(text, food, &why);
    (void)pimbo::data::fromJson(text, scores, &why);
    (void)pimbo::data::fromJson(text, items, &why);
    return 0;
}
