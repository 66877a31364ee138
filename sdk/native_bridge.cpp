/*
 * Answers the game's calls into the Java layer from the device's settings, with no Java behind
 * them. A caller first fetches the class and activity handles and passes them back to the static
 * methods, which compare them with two fixed values and count a mismatch as refused. Packages and
 * density are read from the device at call time, while toasts and counters live in the bridge,
 * which the engine holds as a service.
 */
#include "sdk/native_bridge.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"

namespace sdk {

namespace {

constexpr JavaHandle kActivity{0xAC71};
constexpr JavaHandle kPluginClass{0xC1A5};
constexpr std::string_view kPluginClassName = "com.Pellam.PackageLister.PackageLister";

}  // namespace

int NativeBridge::AttachCurrentThread() {
    ++attachCalls_;
    return device_.nativeAttach() ? 0 : -1;
}

JavaHandle NativeBridge::CurrentActivity() { return kActivity; }

JavaHandle NativeBridge::FindClass(std::string_view name) {
    return name == kPluginClassName ? kPluginClass : JavaHandle{};
}

bool NativeBridge::Valid(JavaHandle cls, JavaHandle activity) {
    if (cls == kPluginClass && activity == kActivity) return true;
    ++refusedCalls_;
    return false;
}

std::optional<std::string> NativeBridge::GetPackageList(JavaHandle cls, JavaHandle activity,
                                                        std::string_view search) {
    ++packageListCalls_;
    if (!Valid(cls, activity)) return std::nullopt;
    // An empty result means that no name matched, while nullopt means refused handles. An empty
    // `search` matches every package.
    std::string out;
    for (const auto& package : device_.installedPackages())
        if (package.size() >= search.size() && package.compare(0, search.size(), search) == 0) {
            out += package;
            out += ',';
        }
    return out;
}

int NativeBridge::GetDensity(JavaHandle cls, JavaHandle activity) {
    ++densityCalls_;
    if (!Valid(cls, activity)) return 0;
    return static_cast<int>(std::lround(device_.dpi()));
}

void NativeBridge::DisplayToast(JavaHandle cls, JavaHandle activity, std::string_view text, int duration) {
    if (!Valid(cls, activity)) return;
    toasts_.push_back({std::string(text), duration});
    shown_ = toasts_.back();
}

void NativeBridge::ForceEndToast(JavaHandle cls) {
    // Valid needs an activity too, so the class is checked and the refusal counted here.
    if (cls != kPluginClass) {
        ++refusedCalls_;
        return;
    }
    ++toastCancels_;
    shown_.reset();
}

NativeBridge& nativeBridge() {
    auto& engine = engine::Engine::Current();
    return engine.Service<NativeBridge>(
        [&] { return std::make_unique<NativeBridge>(engine.platform().device); });
}

}  // namespace sdk
