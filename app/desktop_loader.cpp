// Finds the desktop module: linked in (the test program, which links everything),
// else libcradle_desktop.so in the executable's own folder, loaded once.
#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/desktop.h"

namespace cradle {

#ifdef CRADLE_DESKTOP_LINKED

// The module is part of this program, so its entry function is called directly and the error
// string stays untouched.
const DesktopEntry* Desktop(std::string&) { return cradle_desktop_entry(); }

#else

namespace {

constexpr const char* kModuleName = "libcradle_desktop.so";

// If the link cannot be read, the bare file name is returned, and dlopen then searches the
// system's library paths for it.
std::string ModulePath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(kModuleName) : (exe.parent_path() / kModuleName).string();
}

}  // namespace

const DesktopEntry* Desktop(std::string& error) {
    // Must stand before entry, whose initialiser writes to it.
    static std::string loadError;
    // A static local is initialised once, so a failed load is remembered and not tried again.
    static const DesktopEntry* entry = [] () -> const DesktopEntry* {
        const std::string path = ModulePath();
        // RTLD_NOW makes an unresolved symbol fail here instead of at a later call.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!module) {
            const char* why = ::dlerror();
            loadError = "cannot load the desktop module (window, renderer and sound): " +
                        std::string(why ? why : path);
            return nullptr;
        }
        using EntryFn = const DesktopEntry* (*)();
        auto fn = reinterpret_cast<EntryFn>(::dlsym(module, "cradle_desktop_entry"));
        if (!fn) {
            loadError = "the desktop module " + path + " has no entry point";
            return nullptr;
        }
        return fn();
    }();
    if (!entry) error = loadError;
    return entry;
}

#endif

}  // namespace cradle
