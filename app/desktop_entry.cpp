// The desktop module's entry point: the table of what the executable may call.
#include "app/desktop.h"
#include "engine/render/screenshot.h"

extern "C" const cradle::DesktopEntry* cradle_desktop_entry() {
    static const cradle::DesktopEntry entry{
        &cradle::DesktopPlay,
        [](engine::Engine& engine, const std::string& path, int width, int height, std::string& error) {
            return engine::render::SaveScreenshot(engine, path, width, height, error);
        },
    };
    return &entry;
}
