/*
 * Collects coins on contact and keeps the counter text current. OnTriggerEnter() compares the two
 * numbers in the shared GameManager, then either adds one or posts the completion message, and
 * turns the coin off. Update() writes the same two numbers to the counter text, so a pickup need
 * not refresh it.
 */
#include "game/track_coins.h"

#include "engine/physics/collider.h"
#include "engine/platform/log.h"
#include "game/game_manager.h"
#include "game/state_keys.h"

namespace game {

CRADLE_REGISTER(TracKCoins)

void TracKCoins::reflect(engine::Reflection<TracKCoins>& r) {
    r.field("PaticleObject", &TracKCoins::PaticleObject).field("CoinsSound", &TracKCoins::CoinsSound);
}

void TracKCoins::Update() {
    GameManager* gm = GameManager::instance.Live();
    if (!gm || !gm->CoinsCounterText) return;
    gm->CoinsCounterText->SetText(keys::Decimal(gm->Parkcoins) + " / " + keys::Decimal(gm->totalcoins));
}

void TracKCoins::PlayEffect() {
    if (CoinsSound) CoinsSound->Play();
    if (PaticleObject) {
        // Raised above the coin, and restarted by a fresh activation.
        PaticleObject->transform().SetPosition(transform().position() + engine::Vec3{0, 1, 0});
        PaticleObject->SetActive(false);
        PaticleObject->SetActive(true);
    }
}

// With totalcoins at 10 and the count starting at 0, pickups 1 to 10 raise it and the 11th finds
// 10 == 10 and shows the message. Without a controller the coin still disappears, uncounted and
// with no effect.
void TracKCoins::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    GameManager* gm = GameManager::instance.Live();
    if (!gm) {
        engine::LogWarning("TracKCoins: no gameplay controller to count the coin");
    } else if (gm->Parkcoins == gm->totalcoins) {
        // The track is full: this pickup completes it; the counter stays.
        PlayEffect();
        if (gm->instructionText) gm->instructionText->SetText(kTrackCompleted);
        if (gm->LevelInfo) gm->LevelInfo->SetText(kTrackCompleted);
        if (gm->instractionsPanel) gm->instractionsPanel->SetActive(true);
    } else {
        ++gm->Parkcoins;
        PlayEffect();
    }
    gameObject().SetActive(false);  // each coin is collected once
}

}  // namespace game
