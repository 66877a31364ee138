// The phone: memory size, screen size and density, network reachability, screen
// sleep and the installed packages, as the run config and the driver set them.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine_config.h"

namespace engine {

enum class SleepTimeout { SystemSetting, NeverSleep };

class Device {
public:
    explicit Device(const DeviceConfig& c) : config_(c) {}
    int memoryMB() const { return config_.memoryMB; }
    float dpi() const { return config_.dpi; }
    int screenWidth() const { return config_.screenWidth; }    // pixels
    int screenHeight() const { return config_.screenHeight; }
    bool online() const { return config_.online; }
    void SetOnline(bool on) { config_.online = on; }
    bool nativeAttach() const { return config_.nativeAttach; }
    const std::vector<std::string>& installedPackages() const { return config_.installedPackages; }
    SleepTimeout sleepTimeout() const { return sleep_; }
    void SetSleepTimeout(SleepTimeout s) { sleep_ = s; }

private:
    DeviceConfig config_;
    SleepTimeout sleep_ = SleepTimeout::SystemSetting;
};

}  // namespace engine
