/*
 * Registers the two probe components and wires action-list calls by hand. A test builds its
 * objects, then `AddCall` resolves the target path in the current engine's scene and appends the
 * call; when the list runs, the operation adds a line to `heard` for the test to read. The target
 * must exist before `AddCall`, because the lookup happens there.
 */
#include "tests/engine/ui/ui_probe.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/ui/slider.h"

namespace ui_test {

CRADLE_REGISTER(UiTestListener)

void UiTestListener::reflect(engine::Reflection<UiTestListener>& r) {
    r.op("Bump", &UiTestListener::Bump).op("ReadSlider", &UiTestListener::ReadSlider);
}

void UiTestListener::ReadSlider() {
    auto* slider = GetComponent<engine::Slider>();
    std::ostringstream s;
    // An object without a slider records "Slider -999", which a test sees as a wrong text instead
    // of a null access.
    s << "Slider " << (slider ? slider->value : -999.0f);
    heard.push_back(s.str());
}

CRADLE_REGISTER(UiTestIKProbe)

void UiTestIKProbe::reflect(engine::Reflection<UiTestIKProbe>&) {}

bool AddCall(engine::ActionList& list, const std::string& target, const std::string& call, engine::json arg) {
    engine::ActionCall c;
    c.targetPath = target;
    c.call = call;
    c.argJson = std::move(arg);
    std::string fault;
    auto& eng = engine::Engine::Current();
    const bool ok = engine::ActionList::Wire(c, [&](const std::string& p) { return eng.FindObject(p); }, fault);
    if (!ok) {
        // `ADD_FAILURE` marks the test as failed but does not stop it, so the function returns
        // here and leaves the list unchanged.
        ADD_FAILURE() << "cannot wire " << call << " on " << target << ": " << fault;
        return false;
    }
    list.calls.push_back(std::move(c));
    return true;
}

}  // namespace ui_test
