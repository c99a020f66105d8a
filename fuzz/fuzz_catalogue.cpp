// A language catalogue (.po), any text: its entries, and its plural rule evaluated for a few counts.
#include <string_view>

#include "platform/texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto cat = pimbo::parseCatalogue(text))
        for (unsigned long long n : {0ULL, 1ULL, 2ULL, 5ULL, 11ULL, 101ULL, ~0ULL}) {
            int form = cat->plural.formFor(n);
            if (form < 0 || form >= cat->plural.forms()) __builtin_trap();
        }
    // The rule alone, as a header line holds it.
    if (auto rule = pimbo::PluralRule::parse(text)) (void)rule->formFor(size);
    return 0;
}
