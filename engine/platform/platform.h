// The platform services of one engine, and shortcuts to the current engine's.
#pragma once

#include <memory>

#include "engine/core/engine_config.h"
#include "engine/platform/app.h"
#include "engine/platform/clock.h"
#include "engine/platform/device.h"
#include "engine/platform/files.h"
#include "engine/platform/http.h"
#include "engine/platform/journal.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/random.h"

namespace engine {

struct TimeState;

class Platform {
public:
    Platform(const EngineConfig& config, const TimeState& time);
    Journal journal;
    std::unique_ptr<Files> files;  // null when the run keeps no data directory
    Logger log;
    Prefs prefs;
    Clock clock;
    Device device;
    App app;
    Random random;
    Http http;  // downloads, advanced once per frame
};

Prefs& prefs();
Clock& clock();
Device& device();
App& app();
Random& random();
Journal& journal();
Files* files();

}  // namespace engine
