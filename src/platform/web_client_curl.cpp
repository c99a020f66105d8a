#include <curl/curl.h>

#include "platform/main_thread_queue.h"
#include "platform/web_client.h"

namespace pimbo::platform {

namespace {

// Shared once by every client: libcurl's global state is set up before any thread uses it.
void initCurlOnce() {
    static const bool ready = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)ready;
}

size_t dropBody(char*, size_t size, size_t count, void*) { return size * count; }

// Aborts a transfer in flight when the client is going away.
int keepGoing(void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic_bool*>(stopping)->load() ? 1 : 0;
}

}  // namespace

CurlWebClient::CurlWebClient(MainThreadQueue& queue, std::chrono::milliseconds timeout)
    : NetworkWebClient(queue), timeout_(timeout) {
    initCurlOnce();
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
    CURL* curl = curl_easy_init();
    if (!curl) return "the web client could not start";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout_.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals, safe on a thread
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, dropBody);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, keepGoing);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort_);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) return curl_easy_strerror(result);
    if (status >= 400) return "status " + std::to_string(status);
    return {};
}

std::unique_ptr<NetworkWebClient> makeNetworkWebClient(MainThreadQueue& queue, std::chrono::milliseconds timeout) {
    return std::make_unique<CurlWebClient>(queue, timeout);
}

}  // namespace pimbo::platform
