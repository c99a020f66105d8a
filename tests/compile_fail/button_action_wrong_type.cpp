// Must not build: the button is named after the base type, but the object is of a type derived
// from it, so its name would not be the name of what it calls.
#include "engine/ui_builder.h"

namespace {
struct base {
    void go() {}
};
struct derived : base {};
}  // namespace

void authorWrongButton(pimbo::engine::GameObject& o, derived& d) { PIMBO_BUTTON(o, base, d, go); }
