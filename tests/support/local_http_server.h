/*
 * A background thread accepts connections one at a time, reads each request's head and answers by
 * the reply mode in force at that moment. A test may change the mode from its own thread between
 * requests: the mutex covers the mode with its status and location, while the stop flag and
 * request count are atomics. The constructor listens before it starts the thread, so url() can be
 * used as soon as it returns.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 for tests of the web client: it answers every request with the
// status it is told (or a redirect, or nothing at all), on a port of its own, until it is destroyed.
// Only this machine's loopback address is ever used.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pimbo::testing {

class LocalHttpServer {
public:
    enum class Reply { Status, Redirect, Silent };

    LocalHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port; getsockname then reads the choice back for
        // url().
        addr.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalHttpServer() {
        // The join comes before the closing, because the thread still uses the listener and adds
        // to held_ until it ends.
        stop_ = true;
        thread_.join();
        for (int c : held_) ::close(c);
        ::close(listener_);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void answer(int status) {
        std::lock_guard lock(mutex_);
        reply_ = Reply::Status;
        status_ = status;
    }
    void redirectTo(const std::string& location) {
        std::lock_guard lock(mutex_);
        reply_ = Reply::Redirect;
        location_ = location;
    }
    void staySilent() {
        std::lock_guard lock(mutex_);
        reply_ = Reply::Silent;
    }
    int requests() const { return requests_; }

    // A loopback port that nothing listens on (bound, then closed at once).
    static int refusedPort() {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(s);
        return ntohs(addr.sin_port);
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms timeout lets an idle thread see stop_ soon, so the destructor's join does
            // not hang in accept.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) continue;
            // Read the request head (bounded), then answer.
            std::string head;
            char buf[1024];
            // The size is checked before each read, so a head can end at up to 16383 + 1024 =
            // 17407 bytes. A client that sends nothing for a second is answered on what has come
            // so far.
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 1000) <= 0) break;
                ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            // Counted before the reply is chosen, so a client holding its answer is already in
            // requests(), and silent requests count too.
            ++requests_;
            std::string response;
            {
                std::lock_guard lock(mutex_);
                if (reply_ == Reply::Silent) {
                    held_.push_back(c);  // never answered; closed when the server goes
                    // Skips the close below: the client is left waiting on an open connection
                    // instead of seeing it end.
                    continue;
                }
                if (reply_ == Reply::Redirect)
                    response = "HTTP/1.1 302 Found\r\nLocation: " + location_ + "\r\nContent-Length: 0\r\n";
                else
                    response = "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Length: 2\r\n";
                response += "Connection: close\r\n\r\n";
                // These two bytes match the Content-Length of 2 above; a redirect announces 0 and
                // has no body.
                if (reply_ == Reply::Status) response += "ok";
            }
            ssize_t sent = ::write(c, response.data(), response.size());
            (void)sent;
            ::close(c);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic_bool stop_{false};
    std::atomic_int requests_{0};
    std::mutex mutex_;
    Reply reply_ = Reply::Status;
    int status_ = 200;
    std::string location_;
    std::vector<int> held_;
    std::thread thread_;
};

}  // namespace pimbo::testing
