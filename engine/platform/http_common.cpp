/*
 * Settles whatever part of a download needs no network transfer. Open sorts an address into three
 * cases: a local file, an immediate failure, or a request left for a transfer. FinishLocal later
 * completes the first two from a queue, reading files through ReadLocal, and Finish gives a
 * request its final state. The steps share the request's error text: while it is empty the request
 * still stands, and once it is set, later steps skip reading and decoding.
 */
#include "engine/platform/http_common.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/platform/http.h"
#include "engine/platform/image_decoder.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"

namespace engine {

namespace http_common {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

const char* ReasonPhrase(long status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        // Expects 400 or above: 418 gives "Client Error" and 599 "Server Error".
        default: return status < 500 ? "Client Error" : "Server Error";
    }
}

TextureRef ErrorTexture(const std::string& url) {
    auto t = MakeBlankTexture(8, 8);
    t->source = url;
    return t;
}

void ReadLocal(const std::string& url, std::string& body, std::string& error) {
    const std::string_view address = std::string_view(url).substr(7);
    const std::filesystem::path path(address.substr(0, address.find('?')));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = kFileError;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = kFileError;
        return;
    }
    const auto size = std::filesystem::file_size(path, ec);
    // Checked before the body is sized, so an oversized file takes no memory. `ec` picks the
    // message first, because a failed file_size returns the largest value and would pass for a
    // huge file.
    if (ec || size > kMaxBodyBytes) {
        error = ec ? kFileError : "Response too large";
        return;
    }
    body.resize(static_cast<size_t>(size));
    // An empty file succeeds with an empty body. A short read, as when the file shrinks after it
    // was measured, leaves no partial body.
    if (size > 0 && !in.read(body.data(), static_cast<std::streamsize>(size))) {
        body.clear();
        error = kFileError;
    }
}

}  // namespace http_common

bool Http::Open(std::string url, HttpKind kind, HttpRequestRef& r) {
    r = std::make_shared<HttpRequest>();
    r->self_ = r;
    r->url_ = std::move(url);
    r->kind_ = kind;
    const std::string& u = r->url_;
    // Tested before the connection, so local files still load while the device is offline.
    if (http_common::StartsWithNoCase(u, "file://")) return false;
    if (!http_common::StartsWithNoCase(u, "http://") && !http_common::StartsWithNoCase(u, "https://")) {
        r->error_ = u.empty() ? "Malformed URL" : "Unsupported protocol";
        return false;
    }
    if (Engine::HasCurrent() && !device().online()) {
        r->error_ = http_common::kOfflineError;
        return false;
    }
    return true;
}

// Requests made while this runs (by nothing here) would wait for the next poll.
void Http::FinishLocal(std::deque<HttpRequestRef>& queue) {
    if (queue.empty()) return;
    std::deque<HttpRequestRef> local;
    local.swap(queue);
    for (auto& r : local) {
        // A request that Open failed arrives with its error set and is never read as a file.
        if (r->error_.empty()) http_common::ReadLocal(r->url_, r->body_, r->error_);
        if (!r->error_.empty()) r->body_.clear();
        Finish(*r);
    }
}

// Decodes an image body into the request's texture, or turns it into an error:
// one log line per refused image, and the error texture as for any failure.
void Http::Finish(HttpRequest& r) {
    // Expects body and error to be final.
    if (r.kind_ == HttpKind::Image) {
        if (r.error_.empty()) {
            DecodedImage image;
            std::string why;
            const auto* data = reinterpret_cast<const uint8_t*>(r.body_.data());
            if (DecodeImage({data, r.body_.size()}, image, why)) {
                auto t = std::make_shared<Texture>();
                t->source = r.url_;
                t->width = image.width;
                t->height = image.height;
                t->rgba = std::move(image.rgba);
                r.texture_ = std::move(t);
            } else {
                r.error_ = "Failed to decode the image: " + why;
                LogWarning("Http: image " + r.url_ + " refused: " + why);
            }
        }
        // Tests the error again because decoding may just have set it.
        if (!r.error_.empty()) r.texture_ = http_common::ErrorTexture(r.url_);
    }
    r.done_ = true;
}

void HttpRequest::await_suspend(RoutineCoroutine h) {
    // The frame loop resumes the routine in the first frame after the request is done.
    auto& p = h.promise();
    p.wait = WaitKind::Until;
    p.waitFrame = Engine::Current().time().frameCount;
    // The weak pointer keeps no request alive: if the last owner drops it, the lock fails and the
    // wait ends instead of lasting forever.
    p.until = [self = self_] {
        auto r = self.lock();
        return !r || r->done_;
    };
}

Http& http() { return Engine::Current().platform().http; }

}  // namespace engine
