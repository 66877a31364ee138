// A real HTTP server inside the test process, on 127.0.0.1 with a port the system
// picks. Tests put documents under paths and can make any path misbehave: a
// status of 400 or above, a slow answer, a body cut off before its announced
// length. Every request is counted by path. The server stops when the test ends,
// and by itself after a bounded lifetime should a test hang.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace engine::testing {

class TestHttpServer {
public:
    enum class Fault { None, Status, Slow, Truncated };

    explicit TestHttpServer(std::chrono::seconds lifetime = std::chrono::seconds(120)) {
        server_.set_read_timeout(5, 0);
        server_.set_keep_alive_max_count(1);  // one request a connection: stopping never waits on an idle one
        server_.set_write_timeout(5, 0);
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ > 0) {
            thread_ = std::thread([this] { server_.listen_after_bind(); });
            // stop() does nothing until the accept loop runs, so a server stopped
            // right after it was made would otherwise never stop.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        watchdog_ = std::thread([this, lifetime] {
            std::unique_lock lock(stopMutex_);
            stopCv_.wait_for(lock, lifetime, [this] { return stopping_; });
            server_.stop();
        });
    }
    ~TestHttpServer() {
        {
            std::lock_guard lock(stopMutex_);
            stopping_ = true;
        }
        stopCv_.notify_all();
        if (watchdog_.joinable()) watchdog_.join();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    // The full address of `path` ("/ad/1.json").
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Serves `body` at `path` (the query is not part of the path).
    void Put(const std::string& path, std::string body, std::string contentType = "application/octet-stream") {
        std::lock_guard lock(mutex_);
        routes_[path] = Route{std::move(body), std::move(contentType), Fault::None, 0, 0};
    }
    // Answers `path` with `status` and a short body.
    void PutStatus(const std::string& path, int status) {
        std::lock_guard lock(mutex_);
        routes_[path] = Route{"error page", "text/plain", Fault::Status, status, 0};
    }
    // Answers `path` with `body` after `delayMs` milliseconds.
    void PutSlow(const std::string& path, std::string body, int delayMs) {
        std::lock_guard lock(mutex_);
        routes_[path] = Route{std::move(body), "application/octet-stream", Fault::Slow, 0, delayMs};
    }
    // Announces `body` plus 1000 bytes, sends `body` and closes the connection.
    void PutTruncated(const std::string& path, std::string body) {
        std::lock_guard lock(mutex_);
        routes_[path] = Route{std::move(body), "application/octet-stream", Fault::Truncated, 0, 0};
    }

    int Hits(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto it = hits_.find(path);
        return it == hits_.end() ? 0 : it->second;
    }
    int TotalHits() const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& [path, count] : hits_) n += count;
        return n;
    }

private:
    struct Route {
        std::string body;
        std::string contentType;
        Fault fault = Fault::None;
        int status = 0;
        int delayMs = 0;
    };

    void Serve(const httplib::Request& req, httplib::Response& res) {
        Route route;
        bool found = false;
        {
            std::lock_guard lock(mutex_);
            ++hits_[req.path];
            auto it = routes_.find(req.path);
            if (it != routes_.end()) {
                route = it->second;
                found = true;
            }
        }
        if (!found) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        switch (route.fault) {
            case Fault::None: res.set_content(route.body, route.contentType.c_str()); break;
            case Fault::Status:
                res.status = route.status;
                res.set_content(route.body, route.contentType.c_str());
                break;
            case Fault::Slow:
                std::this_thread::sleep_for(std::chrono::milliseconds(route.delayMs));
                res.set_content(route.body, route.contentType.c_str());
                break;
            case Fault::Truncated: {
                auto body = std::make_shared<std::string>(route.body);
                res.set_content_provider(body->size() + 1000, route.contentType.c_str(),
                                         [body](size_t offset, size_t, httplib::DataSink& sink) {
                                             if (offset >= body->size()) return false;  // closes the connection
                                             sink.write(body->data() + offset, body->size() - offset);
                                             return true;
                                         });
                break;
            }
        }
    }

    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    std::thread watchdog_;
    std::mutex stopMutex_;
    std::condition_variable stopCv_;
    bool stopping_ = false;
    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
};

}  // namespace engine::testing
