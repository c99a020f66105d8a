// The browser build's web requests: the page's own fetch, which answers on the page's one thread,
// between frames. The browser follows redirects itself; a request to another site that does not
// allow it (no CORS headers) fails like one with no connection.
#include <emscripten/fetch.h>

#include <cstring>

#include "platform/main_thread_queue.h"
#include "platform/web_client.h"

namespace pimbo::platform {

namespace {

class FetchWebClient final : public NetworkWebClient {
public:
    FetchWebClient(MainThreadQueue& queue, std::chrono::milliseconds timeout)
        : NetworkWebClient(queue), timeout_(timeout), alive_(std::make_shared<bool>(true)) {}
    // A request in flight when the client goes answers nobody.
    ~FetchWebClient() override { *alive_ = false; }

private:
    struct Request {
        FetchWebClient* client;
        std::shared_ptr<bool> alive;
        Done done;
    };

    void send(const std::string& url, Done done) override {
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned long>(timeout_.count());
        attr.userData = new Request{this, alive_, std::move(done)};
        attr.onsuccess = &FetchWebClient::finished;
        attr.onerror = &FetchWebClient::finished;
        emscripten_fetch(&attr, url.c_str());
    }

    static void finished(emscripten_fetch_t* f) {
        auto* request = static_cast<Request*>(f->userData);
        std::string error;
        if (f->status == 0) error = "no connection";
        else if (f->status >= 400) error = "status " + std::to_string(f->status);
        if (*request->alive)
            request->client->queue_.post([done = std::move(request->done), error = std::move(error)] { done(error); });
        emscripten_fetch_close(f);
        delete request;
    }

    std::chrono::milliseconds timeout_;
    std::shared_ptr<bool> alive_;
};

}  // namespace

std::unique_ptr<NetworkWebClient> makeNetworkWebClient(MainThreadQueue& queue, std::chrono::milliseconds timeout) {
    return std::make_unique<FetchWebClient>(queue, timeout);
}

}  // namespace pimbo::platform
