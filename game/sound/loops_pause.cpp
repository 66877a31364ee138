/*
 * Update compares the time scale with holding and acts only on the frame where they differ. On a
 * pause, Hold walks down the object tree and notes each source it stops in held_; on a resume,
 * exactly those are released and the list is emptied.
 */
#include "game/sound/loops_pause.h"

#include "engine/time/time.h"

namespace game {

CRADLE_REGISTER(LoopsPause)

void LoopsPause::reflect(engine::Reflection<LoopsPause>& r) { r.field("holding", &LoopsPause::holding); }

void LoopsPause::Hold(engine::GameObject& go) {
    // The isPlaying test keeps loops that were paused earlier out of held_, so the resume does not
    // start them.
    if (auto* s = go.GetComponent<engine::AudioSource>(); s && s->loop && s->isPlaying) {
        s->Pause();
        held_.emplace_back(s);
    }
    for (const auto& child : go.children()) Hold(*child);
}

void LoopsPause::OnDisable() {
    held_.clear();
    holding = false;
}

void LoopsPause::Update() {
    const bool paused = engine::Time::timeScale() == 0;
    if (paused == holding) return;
    holding = paused;
    if (paused) {
        Hold(gameObject());
        return;
    }
    for (const auto& ref : held_)
        if (engine::AudioSource* s = ref.Live()) s->UnPause();
    held_.clear();
}

}  // namespace game
