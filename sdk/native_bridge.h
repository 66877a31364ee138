// The phone's native Java layer, as the game reaches it: attaching the calling
// thread to the virtual machine, the current activity, class look-up and the
// static methods of the package-lister plug-in. The installed packages, the
// screen density and whether the attach succeeds come from the run config
// (device.installedPackages, device.dpi, device.nativeAttach); every call is
// recorded so tests and the driver can see what the game asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Device;
}

namespace sdk {

// An opaque reference to a Java object or class; 0 is none.
struct JavaHandle {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const JavaHandle&) const = default;
};

struct NativeToast {
    std::string text;
    int duration = 0;
};

class NativeBridge {
public:
    explicit NativeBridge(const engine::Device& device) : device_(device) {}

    // 0 on success, negative when the native layer refuses the attach.
    int AttachCurrentThread();
    JavaHandle CurrentActivity();
    // The class of that name, or none when the plug-in does not have it.
    JavaHandle FindClass(std::string_view name);

    // The plug-in's static methods. A call with a handle that is not the plug-in
    // class or the activity is refused (none, 0 or no effect) and counted.
    // Installed packages whose names start with `search`, each followed by ",".
    std::optional<std::string> GetPackageList(JavaHandle cls, JavaHandle activity, std::string_view search);
    int GetDensity(JavaHandle cls, JavaHandle activity);  // the screen's dots per inch, nearest integer
    void DisplayToast(JavaHandle cls, JavaHandle activity, std::string_view text, int duration);
    void ForceEndToast(JavaHandle cls);

    // What was asked, for tests and the driver.
    int attachCalls() const { return attachCalls_; }
    int packageListCalls() const { return packageListCalls_; }
    int densityCalls() const { return densityCalls_; }
    int refusedCalls() const { return refusedCalls_; }
    const std::vector<NativeToast>& toasts() const { return toasts_; }
    int toastCancels() const { return toastCancels_; }
    const std::optional<NativeToast>& shownToast() const { return shown_; }  // the toast on screen

private:
    bool Valid(JavaHandle cls, JavaHandle activity);

    const engine::Device& device_;
    int attachCalls_ = 0;
    int packageListCalls_ = 0;
    int densityCalls_ = 0;
    int refusedCalls_ = 0;
    std::vector<NativeToast> toasts_;
    int toastCancels_ = 0;
    std::optional<NativeToast> shown_;
};

// The current engine's native layer (one per engine run).
NativeBridge& nativeBridge();

}  // namespace sdk
