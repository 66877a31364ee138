#include "engine/platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/platform/http_common.h"
#include "engine/platform/log.h"
#include "engine/platform/platform.h"

namespace engine {

using namespace http_common;

namespace {

// A connection that cannot be made within this time fails; an answer that is only
// slow is never cut short, only one that stalls completely for kStallSeconds.
constexpr long kConnectTimeoutSeconds = 10;
constexpr long kStallSeconds = 60;

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

void EnsureCurlGlobal() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// One network transfer: its easy handle, the request it fills and what curl
// reports about it while it runs.
struct Transfer {
    CURL* easy = nullptr;
    HttpRequestRef request;
    std::string statusLine;  // the last "HTTP/..." line of the answer's headers
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

struct Http::Impl {
    CURLM* multi = nullptr;
    bool multiFailed = false;  // the transfer engine could not be started (said once)
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
    std::deque<HttpRequestRef> local;  // file reads and immediate failures, finished at the next poll

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (t->request->body_.size() + n > kMaxBodyBytes) {
            t->tooLarge = true;
            return 0;  // aborts the transfer
        }
        t->request->body_.append(data, n);
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        std::string_view line(data, n);
        if (StartsWith(line, "HTTP/")) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
                line.remove_suffix(1);
            t->statusLine.assign(line);
        }
        return n;
    }
};

namespace {

// The status line a player-facing engine reports: the server's own when it gave
// a reason phrase, else "HTTP/1.1 CODE Reason".
std::string StatusError(long status, const std::string& statusLine) {
    const auto firstSpace = statusLine.find(' ');
    if (firstSpace != std::string::npos) {
        const auto secondSpace = statusLine.find(' ', firstSpace + 1);
        if (secondSpace != std::string::npos && secondSpace + 1 < statusLine.size()) return statusLine;
    }
    return "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status);
}

}  // namespace

// The transfer engine (and the TLS library behind it, costly to start) waits for
// the first download, so a run that downloads nothing never starts it.
Http::Http() : impl_(std::make_unique<Impl>()) {}

bool Http::StartTransferEngine() {
    if (impl_->multi) return true;
    if (impl_->multiFailed) return false;
    EnsureCurlGlobal();
    impl_->multi = curl_multi_init();
    if (!impl_->multi) {
        impl_->multiFailed = true;
        LogError("Http: the transfer engine could not be started; every download will fail");
    }
    return impl_->multi != nullptr;
}

Http::~Http() {
    for (auto& [easy, t] : impl_->transfers) {
        if (impl_->multi) curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
        t->request->handle_ = nullptr;
    }
    impl_->transfers.clear();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

HttpRequestRef Http::Get(std::string url, HttpKind kind) {
    HttpRequestRef r;
    if (!Open(std::move(url), kind, r)) {
        impl_->local.push_back(r);
        return r;
    }
    CURL* easy = StartTransferEngine() ? curl_easy_init() : nullptr;
    if (!easy) {
        r->error_ = "Unable to start the download";
        impl_->local.push_back(r);
        return r;
    }
    auto t = std::make_unique<Transfer>();
    t->easy = easy;
    t->request = r;
    curl_easy_setopt(easy, CURLOPT_URL, r->url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    if (curl_multi_add_handle(impl_->multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        r->error_ = "Unable to start the download";
        impl_->local.push_back(r);
        return r;
    }
    r->handle_ = easy;
    impl_->transfers.emplace(easy, std::move(t));
    return r;
}

void Http::Poll() {
    FinishLocal(impl_->local);

    if (!impl_->multi || impl_->transfers.empty()) return;

    // A transfer whose request nobody holds any more is dropped.
    for (auto it = impl_->transfers.begin(); it != impl_->transfers.end();) {
        if (it->second->request.use_count() == 1) {
            curl_multi_remove_handle(impl_->multi, it->first);
            curl_easy_cleanup(it->first);
            it = impl_->transfers.erase(it);
        } else {
            ++it;
        }
    }

    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        const CURLcode result = msg->data.result;
        auto it = impl_->transfers.find(easy);
        if (it == impl_->transfers.end()) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        impl_->transfers.erase(it);
        HttpRequest& r = *t->request;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        r.status_ = status;
        if (result != CURLE_OK) {
            if (t->tooLarge)
                r.error_ = "Response too large";
            else
                r.error_ = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(result);
            r.status_ = 0;
        } else if (status >= 400) {
            r.error_ = StatusError(status, t->statusLine);
        }
        if (!r.error_.empty() && result != CURLE_OK) r.body_.clear();
        curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
        r.handle_ = nullptr;
        Finish(r);
    }
}

size_t Http::active() const { return impl_->transfers.size() + impl_->local.size(); }

}  // namespace engine
