// A tuning override of any text over the shipped table, as --tuning reads it: first checked (the
// message must stay short, whatever the text), then laid over the table. A text that is not a
// tuning table is refused with an exception, which the program reports; anything else must hold.
#include <cstdint>
#include <exception>
#include <string_view>

#include "engine/tuning.h"
#include "platform/builtin_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string builtin(pimbo::builtinText("tuning").value_or("{}"));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto problem = pimbo::engine::Tuning::overrideProblem(builtin, text))
        if (problem->size() > 4096) __builtin_trap();  // the keys of the table, and a short excerpt
    try {
        auto t = pimbo::engine::Tuning::fromTexts(builtin, text);
        (void)t.number("game1", "timertime", 1);
    } catch (const std::exception&) {
    }
    return 0;
}
