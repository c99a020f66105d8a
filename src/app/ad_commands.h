#pragma once
// The automation commands that decide what the platform's services answer next. "ads", for the
// house advertisements:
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
class RatingDialog;
}  // namespace pimbo::services
namespace pimbo::platform {
class NetworkWebClient;
}

namespace pimbo::app {

class ScriptRunner;

void addAdCommands(ScriptRunner& runner, services::HouseAds& ads);

// "review ok" / "review error": whether the next review ticket requests are granted or refused.
void addReviewCommands(ScriptRunner& runner, services::RatingDialog& review);

// "net ok" / "net fail" / "net hang" / "net real": what the next connectivity probes answer:
// success, failure, no answer at all, or whatever the real network says (the start-up state).
void addNetCommands(ScriptRunner& runner, platform::NetworkWebClient& web);

}  // namespace pimbo::app
