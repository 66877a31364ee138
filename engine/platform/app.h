// The app: package identifier, display name, store and site addresses, opened
// URLs (recorded; a desktop build may hand http(s) links to the browser) and quit.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_config.h"
#include "engine/platform/journal.h"

namespace engine {

struct OpenedUrl {
    Stamp stamp;
    std::string url;
};

class App {
public:
    App(const AppConfig& c, Journal& journal) : config_(c), journal_(journal) {}
    const std::string& identifier() const { return config_.identifier; }
    const std::string& displayName() const { return config_.displayName; }
    const std::string& storeBase() const { return config_.storeBase; }
    const std::string& siteBase() const { return config_.siteBase; }

    void OpenURL(std::string_view url);
    const std::vector<OpenedUrl>& openedUrls() const { return urls_; }
    // Called for every opened URL (the desktop build opens http(s) links in the browser).
    void SetUrlHandler(std::function<void(const std::string&)> h) { handler_ = std::move(h); }

    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

private:
    AppConfig config_;
    Journal& journal_;
    std::vector<OpenedUrl> urls_;
    std::function<void(const std::string&)> handler_;
    bool quitRequested_ = false;
};

}  // namespace engine
