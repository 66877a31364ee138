/*
 * Plays a tap reaction with an animation and a temporary change of sound. OnTap clears isSound and
 * starts a routine that sets it again after the wait, so one flag keeps a single sound change in
 * progress.
 */
#include "game/menu_player.h"

#include "engine/platform/log.h"

namespace game {

CRADLE_REGISTER(MenuPlayer)

namespace {

void CheckData(const MenuPlayer& mp, std::vector<std::string>& faults) {
    if (!mp.GetComponent<engine::Animator>()) faults.push_back("the object has no Animator for the \"Cry\" animation");
    if (!mp.GetComponent<engine::AudioSource>()) faults.push_back("the object has no AudioSource to play its sounds");
}

}  // namespace

void MenuPlayer::reflect(engine::Reflection<MenuPlayer>& r) {
    r.field("normalSound", &MenuPlayer::normalSound)
        .field("clickSound", &MenuPlayer::clickSound)
        .field("isSound", &MenuPlayer::isSound)
        .check(&CheckData);
}

void MenuPlayer::Start() {
    // Both pointers may stay null; OnTap and PlayClip test them before use.
    animator_ = GetComponent<engine::Animator>();
    sound_ = GetComponent<engine::AudioSource>();
}

void MenuPlayer::OnTap() {
    if (animator_) animator_->SetTrigger("Cry");
    if (!isSound) return;  // the click sound is still on; only the animation answers
    // Cleared before the routine starts: a second tap at 1.5 s only animates, and the normal sound
    // still returns at 2 s.
    isSound = false;
    PlayClip(clickSound);
    StartRoutine(BackToNormal());
}

engine::Routine MenuPlayer::BackToNormal() {
    co_await engine::WaitSeconds{kClickSeconds};
    isSound = true;
    PlayClip(normalSound);
}

void MenuPlayer::PlayClip(const engine::SoundClip& clip) {
    if (!sound_) {
        engine::LogWarning("MenuPlayer " + gameObject().Path() + ": no sound source for \"" + clip.name + "\"");
        return;
    }
    sound_->Stop();
    sound_->clip = clip;
    sound_->Play();
}

}  // namespace game
