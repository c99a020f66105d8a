#include <curl/curl.h>
#include <dlfcn.h>

#include <type_traits>

#include "platform/main_thread_queue.h"
#include "platform/web_client.h"

namespace pimbo::platform {

namespace {

// libcurl, opened the first time a request is sent: it brings a TLS stack of some megabytes that
// most runs never use (the connectivity check is off until a probe address is set).
struct Curl {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*perform)(CURL*) = nullptr;
    CURLcode (*getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*cleanup)(CURL*) = nullptr;
    const char* (*strerror)(CURLcode) = nullptr;
    bool ready = false;
};

const Curl& curl() {
    // Opened once, before any request: libcurl's global state is set up before a thread uses it.
    static const Curl api = [] {
        Curl c;
        void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return c;
        auto get = [lib](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
            return fn != nullptr;
        };
        const bool all = get(c.globalInit, "curl_global_init") && get(c.easyInit, "curl_easy_init") &&
                         get(c.setopt, "curl_easy_setopt") && get(c.perform, "curl_easy_perform") &&
                         get(c.getinfo, "curl_easy_getinfo") && get(c.cleanup, "curl_easy_cleanup") &&
                         get(c.strerror, "curl_easy_strerror");
        c.ready = all && c.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return c;  // kept open for the life of the process, as libcurl expects
    }();
    return api;
}

size_t dropBody(char*, size_t size, size_t count, void*) { return size * count; }

// Aborts a transfer in flight when the client is going away.
int keepGoing(void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic_bool*>(stopping)->load() ? 1 : 0;
}

}  // namespace

CurlWebClient::CurlWebClient(MainThreadQueue& queue, std::chrono::milliseconds timeout)
    : NetworkWebClient(queue), timeout_(timeout) {
    worker_ = std::thread([this] { run(); });
}

CurlWebClient::~CurlWebClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        abort_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void CurlWebClient::send(const std::string& url, Done done) {
    std::lock_guard lock(mutex_);
    jobs_.push_back({url, std::move(done)});
    wake_.notify_one();
}

void CurlWebClient::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        std::string error = fetch(job.url);
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.post([done = std::move(job.done), error = std::move(error)] { done(error); });
    }
}

std::string CurlWebClient::fetch(const std::string& url) {
    const Curl& c = curl();
    if (!c.ready) return "libcurl is not installed";
    CURL* handle = c.easyInit();
    if (!handle) return "the web client could not start";
    c.setopt(handle, CURLOPT_URL, url.c_str());
    c.setopt(handle, CURLOPT_HTTPGET, 1L);
    c.setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    c.setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    c.setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    c.setopt(handle, CURLOPT_MAXREDIRS, 5L);
    c.setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
    c.setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout_.count()));
    c.setopt(handle, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals, safe on a thread
    c.setopt(handle, CURLOPT_WRITEFUNCTION, dropBody);
    c.setopt(handle, CURLOPT_NOPROGRESS, 0L);
    c.setopt(handle, CURLOPT_XFERINFOFUNCTION, keepGoing);
    c.setopt(handle, CURLOPT_XFERINFODATA, &abort_);
    const CURLcode result = c.perform(handle);
    long status = 0;
    c.getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    c.cleanup(handle);
    if (result != CURLE_OK) return c.strerror(result);
    if (status >= 400) return "status " + std::to_string(status);
    return {};
}

std::unique_ptr<NetworkWebClient> makeNetworkWebClient(MainThreadQueue& queue, std::chrono::milliseconds timeout) {
    return std::make_unique<CurlWebClient>(queue, timeout);
}

}  // namespace pimbo::platform
