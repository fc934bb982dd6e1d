/*
 * One background thread takes loopback connections one at a time, reads each request up to its
 * blank line and looks the path up in tables it shares with the test under a mutex. It then sends
 * one reply and closes, or keeps the socket open for a stalled path. The constructor is already
 * listening when it returns, so url() can be used at once, and routes or stalls added later count
 * from the next lookup.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 for tests: it answers each GET by path from a table, and a path
// it is told to stall on gets no answer until the server stops.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pbtest {

class LocalHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string location;  // a redirect target
    };

    LocalHttpServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads it back for url().
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalHttpServer() {
        stop_ = true;
        // Joined before the closes, because the thread uses fd_ and appends to held_ without the
        // lock.
        thread_.join();
        for (int c : held_) ::close(c);
        ::close(fd_);
    }

    void route(const std::string& path, Reply r) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(r);
    }
    void stall(const std::string& path) {
        std::lock_guard lock(mutex_);
        stalls_[path] = true;
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int hits() const { return hits_; }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms limit lets an idle loop notice stop_ without a connection to wake it.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string req;
            char buf[2048];
            while (req.find("\r\n\r\n") == std::string::npos) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 1000) <= 0) break;
                ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, static_cast<size_t>(n));
            }
            // Counted before the lookup, so stalled and unknown paths count too.
            ++hits_;
            size_t sp = req.find(' ');
            // For "GET /a.png HTTP/1.1" sp is 3 and the next space is at 10, so substr(4, 6) gives
            // "/a.png". A query string stays in the path and must match the table key.
            std::string path = sp == std::string::npos ? "" : req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
            Reply r{404, "not found", ""};
            bool stalled = false;
            {
                std::lock_guard lock(mutex_);
                // Copied out, so the lock isn't held while sending.
                if (auto it = routes_.find(path); it != routes_.end()) r = it->second;
                stalled = stalls_.count(path) > 0;
            }
            if (stalled) {
                held_.push_back(c);  // answered never; closed when the server stops
                continue;
            }
            std::string head = "HTTP/1.1 " + std::to_string(r.status) +
                               " X\r\nContent-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n";
            if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
            std::string out = head + "\r\n" + r.body;
            ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> hits_{0};
    std::mutex mutex_;
    std::map<std::string, Reply> routes_;
    std::map<std::string, bool> stalls_;
    std::vector<int> held_;
    std::thread thread_;
};

}  // namespace pbtest
