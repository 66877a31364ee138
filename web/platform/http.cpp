// Downloads in the browser: the same Http as the desktop's, on the browser's
// fetch. Answers arrive on the page's event loop and are handed to their requests
// at the next poll of the frame loop, so no game state changes between frames.
// file:/// addresses read the packed assets; errors read as on the desktop.
#include <emscripten/fetch.h>

#include <deque>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/platform/http.h"
#include "engine/platform/http_common.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"

namespace engine {

using namespace http_common;

// One fetch on its way: filled by the browser's callbacks, read at the next poll.
struct WebTransfer {
    HttpRequestRef request;
    emscripten_fetch_t* fetch = nullptr;
    bool finished = false;
    long status = 0;
    std::string statusText;
    std::string body;
};

struct Http::Impl {
    std::unordered_map<emscripten_fetch_t*, std::unique_ptr<WebTransfer>> transfers;
    std::deque<HttpRequestRef> local;

    static void OnDone(emscripten_fetch_t* fetch) {
        auto* t = static_cast<WebTransfer*>(fetch->userData);
        if (!t) return;  // its transfer was dropped
        t->finished = true;
        t->status = fetch->status;
        t->statusText = fetch->statusText;
        if (fetch->data && fetch->numBytes > 0 && static_cast<uint64_t>(fetch->numBytes) <= kMaxBodyBytes)
            t->body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        else if (fetch->numBytes > 0)
            t->status = -1;  // too large
    }
};

Http::Http() : impl_(std::make_unique<Impl>()) {}

Http::~Http() {
    for (auto& [fetch, t] : impl_->transfers) {
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
        t->request->handle_ = nullptr;
    }
}

bool Http::StartTransferEngine() { return true; }

HttpRequestRef Http::Get(std::string url, HttpKind kind) {
    HttpRequestRef r;
    if (!Open(std::move(url), kind, r)) {
        impl_->local.push_back(r);
        return r;
    }
    auto t = std::make_unique<WebTransfer>();
    t->request = r;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = &Impl::OnDone;
    attr.onerror = &Impl::OnDone;
    attr.userData = t.get();
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, r->url_.c_str());
    if (!fetch) {
        r->error_ = "Unable to start the download";
        impl_->local.push_back(r);
        return r;
    }
    t->fetch = fetch;
    r->handle_ = fetch;
    impl_->transfers.emplace(fetch, std::move(t));
    return r;
}

void Http::Poll() {
    FinishLocal(impl_->local);
    for (auto it = impl_->transfers.begin(); it != impl_->transfers.end();) {
        WebTransfer& t = *it->second;
        if (!t.finished && t.request.use_count() > 1) {
            ++it;
            continue;
        }
        HttpRequest& r = *t.request;
        if (t.finished) {
            if (t.status == -1) {
                r.error_ = "Response too large";
            } else if (t.status == 0) {
                r.error_ = "Could not connect to server";  // the browser tells no more about a failed fetch
            } else {
                r.status_ = t.status;
                r.body_ = std::move(t.body);
                if (t.status >= 400)
                    r.error_ = "HTTP/1.1 " + std::to_string(t.status) + " " +
                               (t.statusText.empty() ? ReasonPhrase(t.status) : t.statusText);
            }
            r.handle_ = nullptr;
            Finish(r);
        }
        it->first->userData = nullptr;  // a fetch still under way is aborted and reports nothing more
        emscripten_fetch_close(it->first);
        it = impl_->transfers.erase(it);
    }
}

size_t Http::active() const { return impl_->transfers.size() + impl_->local.size(); }

}  // namespace engine
