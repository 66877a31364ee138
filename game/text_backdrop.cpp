/*
 * Matches the image's enabled state to whether the label has text, once at Start and again in
 * every LateUpdate, so text changed during a frame's Update is seen in that same frame.
 */
#include "game/text_backdrop.h"

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

CRADLE_REGISTER(TextBackdrop)

namespace {

void CheckData(const TextBackdrop& b, std::vector<std::string>& faults) {
    if (!b.gameObject().GetComponent<engine::Image>()) faults.push_back("its object has no Image to show behind the text");
    if (!b.gameObject().GetComponent<engine::Text>()) faults.push_back("its object has no Text label");
}

}  // namespace

void TextBackdrop::reflect(engine::Reflection<TextBackdrop>& r) { r.check(&CheckData); }

void TextBackdrop::Fit() {
    auto* image = gameObject().GetComponent<engine::Image>();
    const auto* label = gameObject().GetComponent<engine::Text>();
    if (!image || !label) return;
    const bool shown = !label->text.empty();
    // SetEnabled is called only when the state changes, not on each frame.
    if (image->enabled() != shown) image->SetEnabled(shown);
}

}  // namespace game
