// Test ads drawn as ordinary UI objects, so the desktop renderer shows them and its
// pointer clicks their buttons with no code of its own. Made by the ad world when
// its overlay is on; every object lives in the persistent scene and is made after
// the game's own, so it is drawn above them.
//
// - A full-screen ad on screen: a root "TestAdOverlay" covering the canvas with
//   "Title" ("Test ad"), "Network", "Format", "Countdown" and "CloseButton". With
//   closeByPlayer the close button appears when the countdown has run out; a
//   rewarded ad has it from the start as "Skip", which closes it unpaid.
//   Headless the countdown runs down and the ad closes by itself.
// - Banners and medium rectangles on screen: boxes under one root "TestAdBanners",
//   each at its spot and size with a "Test banner" label.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "sdk/ad_world.h"

namespace engine {
class Text;
}

namespace sdk {

// The component of one full-screen test ad: keeps its countdown and close button
// up to date and closes its display when the button is pressed.
class TestAdOverlay : public engine::Component {
    CRADLE_COMPONENT(TestAdOverlay)
public:
    int displayId = 0;  // the ad world's display this overlay shows

    void Update() override;
    // The close button: ends the display (watched only after the countdown).
    void Close();
    // Sets the texts and the close button for the time left now.
    void Refresh();
};

class AdOverlay {
public:
    explicit AdOverlay(AdWorld& world) : world_(world) {}
    ~AdOverlay();
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    void DisplayBegan(const AdDisplay& display);
    void DisplayEnded(uint64_t id);
    // A banner or medium rectangle put on or taken off the screen.
    void ViewShown(const AdShownEntry& entry);
    void ViewHidden(const AdShownEntry& entry);

    // The overlay object of display `id`, or null.
    engine::GameObject* DisplayObject(uint64_t id) const;

private:
    engine::GameObject& BannerRoot();

    AdWorld& world_;
    std::map<uint64_t, engine::Ref<engine::GameObject>> displays_;
    engine::Ref<engine::GameObject> bannerRoot_;
    std::map<std::string, engine::Ref<engine::GameObject>> boxes_;  // by network, format and unit
};

// "Direct network", "Rewarded video", ...: the words the test ads show.
std::string OverlayNetworkText(AdNetwork network);
std::string OverlayFormatText(AdFormat format);

}  // namespace sdk
