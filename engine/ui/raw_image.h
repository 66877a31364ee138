// RawImage: a UI picture drawn from a texture (a decoded file or download, or a
// blank one made at run time), tinted by `color`. An alpha of 0 hides it.
#pragma once

#include "engine/core/component.h"

namespace engine {

class RawImage : public Component {
    CRADLE_COMPONENT(RawImage)
public:
    TextureRef texture;  // null: nothing to draw
    Color color;

    void SetTexture(TextureRef t) { texture = std::move(t); }
    void SetColor(Color c) { color = c; }

    void Describe(json& v) const override;
};

}  // namespace engine
