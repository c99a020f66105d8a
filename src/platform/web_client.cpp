#include "platform/web_client.h"

#include "platform/main_thread_queue.h"

namespace pimbo::platform {

bool isWebAddress(std::string_view url) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) {
            const char host = url[scheme.size()];
            return host != '/' && host != '?' && host != '#';
        }
    }
    return false;
}

void NetworkWebClient::setMode(Mode mode) {
    std::lock_guard lock(modeMutex_);
    mode_ = mode;
}

std::uint64_t NetworkWebClient::requestsSent() const {
    std::lock_guard lock(modeMutex_);
    return sent_;
}

void NetworkWebClient::get(const std::string& url, Done done) {
    Mode mode;
    {
        std::lock_guard lock(modeMutex_);
        ++sent_;
        mode = mode_;
    }
    switch (mode) {
        case Mode::Network:
            if (isWebAddress(url)) send(url, std::move(done));
            else queue_.post([done = std::move(done)] { done("not an http or https address"); });
            return;
        case Mode::Succeed: queue_.post([done = std::move(done)] { done(""); }); return;
        case Mode::Fail: queue_.post([done = std::move(done)] { done("no connection (scripted)"); }); return;
        case Mode::Hang: return;  // like a server that never answers: only the caller's own time-out ends it
    }
}

}  // namespace pimbo::platform
