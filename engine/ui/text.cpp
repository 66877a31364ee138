/*
 * Exposes the label's text and layout fields by name through reflection; the description carries
 * only the text, not its styling.
 */
#include "engine/ui/text.h"

namespace engine {

CRADLE_REGISTER(Text)

void Text::reflect(Reflection<Text>& r) {
    r.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment)
        .field("wrap", &Text::wrap)
        .op("SetText", &Text::SetText)
        .op("SetEnabled", &Component::SetEnabled);
}

void Text::Describe(json& v) const { v["text"] = text; }

}  // namespace engine
