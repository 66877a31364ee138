/*
 * Chooses between two loops by polling the floor under the followed object, and fades only when
 * the answer changes. OnEnable clears started_, so the first unpaused Update picks a loop
 * unconditionally; later ones call Switch only on a known change.
 */
#include "game/sound/background_music.h"

#include <algorithm>

#include "engine/time/time.h"
#include "game/sound/floor_surface.h"

namespace game {

CRADLE_REGISTER(BackgroundMusic)

void BackgroundMusic::reflect(engine::Reflection<BackgroundMusic>& r) {
    r.field("house", &BackgroundMusic::house)
        .field("town", &BackgroundMusic::town)
        .field("follow", &BackgroundMusic::follow)
        .field("indoorSurfaces", &BackgroundMusic::indoorSurfaces)
        .field("indoors", &BackgroundMusic::indoors);
}

void BackgroundMusic::OnEnable() { started_ = false; }

void BackgroundMusic::OnDisable() {
    // Both are faded because a crossfade may still be under way with the two of them sounding.
    for (auto* s : {house.Live(), town.Live()})
        if (s) s->FadeOut();
    started_ = false;
}

bool BackgroundMusic::Indoors(bool& known) const {
    for (const auto& ref : follow) {
        const engine::GameObject* go = ref.Live();
        if (!go || !go->activeInHierarchy()) continue;
        known = true;
        const std::string_view floor = FloorSurface::Under(go->transform().position());
        // Only the first active object decides, even if later ones stand elsewhere.
        return std::find(indoorSurfaces.begin(), indoorSurfaces.end(), floor) != indoorSurfaces.end();
    }
    known = false;
    // With nobody to follow, the last state is returned, so the music carries on through a gap
    // between walker and car.
    return indoors;
}

void BackgroundMusic::Switch(bool toHouse) {
    indoors = toHouse;
    engine::AudioSource* on = (toHouse ? house : town).Live();
    engine::AudioSource* off = (toHouse ? town : house).Live();
    if (off) off->FadeOut();
    if (on) on->FadeIn();
}

void BackgroundMusic::Update() {
    if (engine::Time::timeScale() == 0) return;  // a paused game holds the loops where they are
    bool known = false;
    const bool in = Indoors(known);
    if (!started_) {
        started_ = true;
        // Runs even when the place is unknown; the stored indoors value then picks the opening
        // loop.
        Switch(in);
        return;
    }
    if (known && in != indoors) Switch(in);
}

}  // namespace game
