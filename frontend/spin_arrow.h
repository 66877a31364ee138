// SpinArrow: the lucky wheel's fixed pointer. It carries a 2D trigger collider;
// once the wheel has stopped and armed it, the first wheel segment reported in
// its trigger names the prize (the segment's object name, a decimal number of
// coins), which it hands to the wheel.
#pragma once

#include "engine/core/component.h"

namespace frontend {

class SpinArrow : public engine::Component {
    CRADLE_COMPONENT(SpinArrow)
public:
    bool isSpin = false;  // armed to read one segment

    void OnTriggerStay2D(engine::Collider2D& other) override;
};

}  // namespace frontend
