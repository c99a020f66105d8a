#include "platform/rewarded_ads.h"

namespace pimbo::platform {

// Defined here so the interface's type information lives in one object file.
RewardedAds::~RewardedAds() = default;

}  // namespace pimbo::platform
