// A tuning override of any text over the shipped table. A text that is not a tuning table is
// refused with an exception, which the program reports; anything else must hold.
#include <cstdint>
#include <exception>
#include <string_view>

#include "engine/tuning.h"
#include "platform/builtin_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string builtin(pimbo::builtinText("tuning").value_or("{}"));
    try {
        auto t = pimbo::engine::Tuning::fromTexts(builtin, std::string_view(reinterpret_cast<const char*>(data), size));
        (void)t.number("game1", "timertime", 1);
    } catch (const std::exception&) {
    }
    return 0;
}
