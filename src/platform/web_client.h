#pragma once
// Web requests for the connectivity check: one GET at a time per call, sent off the frame loop
// and answered on it.
//
//   auto web = platform::makeNetworkWebClient(mainThread);
//   web->get("https://example.org/", [](const std::string& error) { online = error.empty(); });
//
// Only http:// and https:// addresses are fetched, redirects only to those two schemes, and a
// request that has not finished within the time-out fails. Success is a finished transfer with a
// status below 400; anything else answers with a short error text. The body is read and dropped.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/threads.h"

namespace pimbo::platform {

class MainThreadQueue;

// Whether an address may be fetched: it starts with http:// or https:// and has a host.
bool isWebAddress(std::string_view url);

class WebClient {
public:
    // Empty when the request succeeded, else what went wrong.
    using Done = std::function<void(const std::string& error)>;
    virtual ~WebClient() = default;
    // Sends a GET request; `done` runs once, later, on the frame loop.
    virtual void get(const std::string& url, Done done) = 0;
};

// The game's own client: a real request, or for automation a fixed answer. How a real request
// travels is the platform's (libcurl on a worker thread on the desktop, the page's fetch in a
// browser); what the modes answer is the same everywhere.
class NetworkWebClient : public WebClient {
public:
    // What the next requests answer, for automation: the real network, or a fixed answer
    // (success, failure, or no answer ever, as from a server that hangs).
    enum class Mode { Network, Succeed, Fail, Hang };

    explicit NetworkWebClient(MainThreadQueue& queue) : queue_(queue) {}
    void get(const std::string& url, Done done) final;

    void setMode(Mode mode);
    // Requests sent so far (real or answered by the mode), for tests.
    std::uint64_t requestsSent() const;

protected:
    // Sends a real request to an http:// or https:// address; `done` is to run on the frame loop
    // (through the queue).
    virtual void send(const std::string& url, Done done) = 0;
    MainThreadQueue& queue_;

private:
    mutable std::mutex modeMutex_;
    Mode mode_ = Mode::Network;
    std::uint64_t sent_ = 0;
};

// The platform's client with its real transport.
std::unique_ptr<NetworkWebClient> makeNetworkWebClient(MainThreadQueue& queue,
                                                       std::chrono::milliseconds timeout = std::chrono::seconds(5));

#if PIMBO_THREADS
class CurlWebClient final : public NetworkWebClient {
public:
    explicit CurlWebClient(MainThreadQueue& queue, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    ~CurlWebClient() override;  // stops a request in flight; no answer comes after it
    CurlWebClient(const CurlWebClient&) = delete;
    CurlWebClient& operator=(const CurlWebClient&) = delete;

private:
    struct Job {
        std::string url;
        Done done;
    };
    void send(const std::string& url, Done done) override;
    void run();
    std::string fetch(const std::string& url);

    std::chrono::milliseconds timeout_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::atomic_bool abort_{false};  // read by a transfer in flight
    std::thread worker_;
};
#endif

}  // namespace pimbo::platform
