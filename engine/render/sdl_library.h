// SdlLibrary: SDL and SDL_ttf started once for the process and kept while any
// holder lives. The renderer, the window and the mixer each hold one; the first
// holder starts the libraries, the last one shuts them down.
#pragma once

#include <string>

namespace engine::render {

class SdlLibrary {
public:
    // `video`: also start SDL's video subsystem (a window); off-screen drawing needs
    // only the core and SDL_ttf.
    explicit SdlLibrary(bool video = false);
    ~SdlLibrary();
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;

    // False when SDL could not start; `error()` then says why, in one line.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

private:
    bool ok_ = false;
    bool video_ = false;
    std::string error_;
};

}  // namespace engine::render
