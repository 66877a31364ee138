/*
 * Counts the holders of SDL and SDL_ttf under one mutex, with a separate count for video, so that
 * the first holder starts a part and the last one stops it.
 */
#include "engine/render/sdl_library.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <mutex>

namespace engine::render {

namespace {

std::mutex gMutex;
int gHolders = 0;
int gVideoHolders = 0;

}  // namespace

SdlLibrary::SdlLibrary(bool video) : video_(video) {
    std::lock_guard lock(gMutex);
    if (gHolders == 0) {
        if (SDL_Init(0) != 0) {
            error_ = std::string("SDL could not start: ") + SDL_GetError();
            return;
        }
        if (TTF_Init() != 0) {
            error_ = std::string("SDL_ttf could not start: ") + TTF_GetError();
            SDL_Quit();
            return;
        }
    }
    if (video_ && gVideoHolders == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = std::string("no display: ") + SDL_GetError();
        // With no other holder, the core and SDL_ttf were started just above and must be undone
        // here.
        if (gHolders == 0) {
            TTF_Quit();
            SDL_Quit();
        }
        return;
    }
    ++gHolders;
    if (video_) ++gVideoHolders;
    ok_ = true;
}

SdlLibrary::~SdlLibrary() {
    // A failed constructor added nothing to the counts, so there is nothing to give back.
    if (!ok_) return;
    std::lock_guard lock(gMutex);
    if (video_ && --gVideoHolders == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (--gHolders == 0) {
        TTF_Quit();
        SDL_Quit();
    }
}

}  // namespace engine::render
