#pragma once
// The automation command "ads", which decides what the house advertisements do next:
//
//   ads fill      every later load finds an advertisement
//   ads nofill    every later load finds none
//   ads random    later loads fail now and then, at the service's fail rate (the start-up state)
//   ads close     the next advertisement shown is closed early, a second after it appears, with no
//                 reward (one on screen now is closed at once)
//   ads watch     the next advertisement shown runs to the end and earns its reward (the default)
//
// It may come before the first scene. The close button of a shown advertisement can also be
// pressed as "press housead.close".
namespace pimbo::services {
class HouseAds;
}

namespace pimbo::app {

class ScriptRunner;

void addAdCommands(ScriptRunner& runner, services::HouseAds& ads);

}  // namespace pimbo::app
