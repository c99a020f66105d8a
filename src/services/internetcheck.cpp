/*
 * Requests a web address again and again, and shows or hides a blocking canvas by the result.
 * start() settles the client and address and sends the first probe; update() gives up on a slow
 * one or sends the next when due. Replies and time-outs both end in answered(), which sets the
 * canvas and the time of the next probe.
 */
#include "services/internetcheck.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/web_client.h"

namespace pimbo::services {

void internetcheck::start() {
    if (!web) web = engine().service<platform::WebClient>();
    if (probeUrl.empty())
        if (const auto* settings = engine().service<platform::Settings>()) probeUrl = settings->probeUrl();
    if (internetcheckcanvas) internetcheckcanvas->setActive(false);
    if (probeUrl.empty() || !web) return;  // the check is off
    if (!platform::isWebAddress(probeUrl)) {
        platform::log("connectivity check off: the probe address is not an http or https address");
        return;
    }
    enabled_ = true;
    self_ = std::make_shared<internetcheck*>(this);
    probeNow();
}

void internetcheck::onDestroy() { self_.reset(); }

void internetcheck::probeNow() {
    if (!enabled_ || waiting_) return;
    // Set before the request goes out, so that a reply made inside get() would still be accepted
    // by answered().
    waiting_ = true;
    const std::uint64_t probe = ++probe_;
    sentAt_ = engine().time().unscaledTime;
    std::weak_ptr<internetcheck*> alive = self_;
    web->get(probeUrl, [alive, probe](const std::string& error) {
        if (auto self = alive.lock()) (*self)->answered(probe, error.empty());
    });
}

void internetcheck::answered(std::uint64_t probe, bool ok) {
    if (!waiting_ || probe != probe_) return;  // a late answer to a probe already given up on
    waiting_ = false;
    if (internetcheckcanvas) internetcheckcanvas->setActive(!ok);
    // Counted from the answer, not the sending: a probe sent at 0 s and answered at 1 s is
    // followed at 11 s, one that timed out at 6 s at 16 s.
    nextAt_ = engine().time().unscaledTime + kProbeEverySeconds;
}

void internetcheck::update() {
    if (!enabled_) return;
    const double now = engine().time().unscaledTime;
    if (waiting_ && now - sentAt_ >= kTimeoutSeconds) answered(probe_, false);
    else if (!waiting_ && now >= nextAt_) probeNow();
}

}  // namespace pimbo::services
