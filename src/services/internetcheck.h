#pragma once
// The connectivity check: probes the configured address every 10 s and covers the screen with a
// blocking canvas while the probe fails. Nothing in the game needs the network, so with no address
// set (the default) it does nothing at all.
//
// The wait between probes runs on unscaled time and a request that does not answer within the
// time-out counts as a failure, so neither a paused scene nor a hung server keeps the canvas up.
// An answer that comes after its component is gone is dropped.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/component.h"

namespace pimbo::platform {
class WebClient;
}

namespace pimbo::services {

class internetcheck : public engine::Component {
public:
    static constexpr double kProbeEverySeconds = 10.0;
    static constexpr double kTimeoutSeconds = 6.0;  // a little over the client's own 5 s

    engine::GameObject* internetcheckcanvas = nullptr;
    platform::WebClient* web = nullptr;  // the engine's service when unset
    std::string probeUrl;                // the setting's value when unset at start

    void start() override;
    void update() override;
    void onDestroy() override;
    // Probes now, unless a probe is already on its way ("Try again").
    void probeNow();

    bool enabled() const { return enabled_; }

private:
    void answered(std::uint64_t probe, bool ok);

    bool enabled_ = false;
    bool waiting_ = false;
    std::uint64_t probe_ = 0;  // the probe being waited for
    double sentAt_ = 0, nextAt_ = 0;
    std::shared_ptr<internetcheck*> self_;  // answers hold it weakly
};

}  // namespace pimbo::services
