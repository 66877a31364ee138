/*
 * Records each opened URL with a journal stamp before notifying the handler.
 */
#include "engine/platform/app.h"

namespace engine {

void App::OpenURL(std::string_view url) {
    urls_.push_back(OpenedUrl{journal_.Next(), std::string(url)});
    if (handler_) handler_(urls_.back().url);
}

}  // namespace engine
