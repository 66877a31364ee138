// HTTP downloads of text, bytes and images on libcurl's multi interface, polled
// once per frame by the engine (no thread touches game state), awaitable from
// routines. Addresses may be http://, https:// or file:///. Errors read as a
// player-facing engine reports them: transport errors, and HTTP statuses of 400
// and above ("HTTP/1.1 404 Not Found"). The device's network reachability
// applies: while it is off, network addresses fail at once.
#pragma once

#include <coroutine>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/assets.h"
#include "engine/time/routine.h"

namespace engine {

enum class HttpKind { Text, Bytes, Image };

// One request. Shared between its owner and the transfer; safe to drop at any time.
class HttpRequest {
public:
    const std::string& url() const { return url_; }
    bool done() const { return done_; }
    bool ok() const { return done_ && error_.empty(); }
    const std::string& error() const { return error_; }  // empty when it succeeded
    long status() const { return status_; }              // HTTP status, 0 for files and transport errors
    const std::string& text() const { return body_; }
    std::vector<uint8_t> bytes() const { return {body_.begin(), body_.end()}; }
    // Image requests, decoded to RGBA by DecodeImage (PNG and JPEG within its size
    // limits). A failed request, or bytes it refuses, yields an 8 x 8 opaque white
    // texture whose source is the URL, and a refusal logs one line.
    const TextureRef& texture() const { return texture_; }

    // co_await request; in a routine: resumes once the request is done.
    bool await_ready() const noexcept { return done_; }
    void await_suspend(RoutineCoroutine h);
    void await_resume() const noexcept {}

private:
    friend class Http;
    std::string url_;
    HttpKind kind_ = HttpKind::Text;
    bool done_ = false;
    std::string error_;
    long status_ = 0;
    std::string body_;
    TextureRef texture_;
    void* handle_ = nullptr;  // the transfer while it runs
    // The request as Http made it. A compiler may await a copy of `*request`; the
    // wait then still watches the original.
    std::weak_ptr<HttpRequest> self_;
};
using HttpRequestRef = std::shared_ptr<HttpRequest>;

class Http {
public:
    Http();
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    HttpRequestRef Get(std::string url, HttpKind kind);
    HttpRequestRef GetText(std::string url) { return Get(std::move(url), HttpKind::Text); }
    HttpRequestRef GetBytes(std::string url) { return Get(std::move(url), HttpKind::Bytes); }
    HttpRequestRef GetImage(std::string url) { return Get(std::move(url), HttpKind::Image); }
    // Advances every transfer; called by the frame loop once per frame.
    void Poll();
    size_t active() const;

private:
    struct Impl;
    // Makes the request; false when it needs no network: a file address, or one that
    // fails before any transfer (a bad address, no connection), its error set.
    static bool Open(std::string url, HttpKind kind, HttpRequestRef& r);
    // Finishes the requests that needed no network, in the order they were made.
    static void FinishLocal(std::deque<HttpRequestRef>& queue);
    static void Finish(HttpRequest& r);  // a request's answer is in: decode it, mark it done
    bool StartTransferEngine();  // on the first download; false when it cannot start
    std::unique_ptr<Impl> impl_;
};

// The current engine's HTTP client.
Http& http();

}  // namespace engine
