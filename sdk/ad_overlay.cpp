/*
 * Draws test ads as small trees of UI objects and finds them again by display id or box name.
 * DisplayBegan() builds a full-screen root whose TestAdOverlay component asks the ad world for the
 * time left at each update. Its button only requests the close; the ad world later calls
 * DisplayEnded() with the same id, which destroys the root. ViewShown() and ViewHidden() add and
 * remove boxes under one shared root.
 */
#include "sdk/ad_overlay.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/action_list.h"
#include "engine/platform/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace sdk {

CRADLE_REGISTER(TestAdOverlay)

void TestAdOverlay::reflect(engine::Reflection<TestAdOverlay>& r) {
    r.field("displayId", &TestAdOverlay::displayId).op("Close", &TestAdOverlay::Close);
}

namespace {

using engine::Color;
using engine::GameObject;
using engine::UIRect;
using engine::Vec2;

// Both roots take this size, so children anchored by AtSpot() land on the edges of this area.
constexpr Vec2 kCanvas{1280, 720};

UIRect Centered(Vec2 position, Vec2 size) {
    UIRect r;
    r.position = position;
    r.size = size;
    return r;
}

// A rect of `size` in the corner or edge of its parent that `spot` names.
UIRect AtSpot(AdSpot spot, Vec2 size) {
    // Fractions of the parent with y pointing up, so {0, 1} is the top left. The starting value
    // centres the rect if no case matches.
    Vec2 a{0.5f, 0.5f};
    switch (spot) {
        case AdSpot::TopLeft: a = {0, 1}; break;
        case AdSpot::TopCenter: a = {0.5f, 1}; break;
        case AdSpot::TopRight: a = {1, 1}; break;
        case AdSpot::Center: a = {0.5f, 0.5f}; break;
        case AdSpot::BottomLeft: a = {0, 0}; break;
        case AdSpot::BottomCenter: a = {0.5f, 0}; break;
        case AdSpot::BottomRight: a = {1, 0}; break;
    }
    UIRect r;
    // One value for both anchors and the pivot pins the rect's own corner to the same corner of
    // the parent. TopRight thus keeps the whole rect inside the parent without an offset that
    // depends on its size.
    r.anchorMin = r.anchorMax = r.pivot = a;
    r.size = size;
    return r;
}

GameObject& Label(GameObject& parent, const char* name, const std::string& text, int fontSize, UIRect rect,
                  Color color = {1, 1, 1, 1}) {
    auto go = GameObject::Create(name, &parent);
    go->rect = rect;
    auto* label = go->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    return *go;
}

// Accepts null so that the result of Find() can be passed straight in; null also comes back when
// the object has no text.
engine::Text* TextOf(GameObject* go) { return go ? go->GetComponent<engine::Text>() : nullptr; }

// ViewShown() and ViewHidden() must build the same name to meet at the same box. A direct-network
// banner with unit "a/b" becomes "direct-banner-a_b".
std::string BoxName(const AdShownEntry& e) {
    std::string unit = e.unit;
    for (char& c : unit)
        if (c == '/') c = '_';  // object names hold no slash
    return std::string(Name(e.network)) + "-" + Name(e.format) + "-" + unit;
}

// Makes `go` a root of the persistent scene placed after every root there, so it
// is drawn above everything and takes the pointer first.
void KeepOnTop(GameObject& go) { engine::DontDestroyOnLoad(go); }

}  // namespace

std::string OverlayNetworkText(AdNetwork network) {
    return network == AdNetwork::Direct ? "Direct network" : "Mediation network";
}

std::string OverlayFormatText(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::Rewarded: return "Rewarded video";
        case AdFormat::RewardedInterstitial: return "Rewarded interstitial";
        case AdFormat::AppOpen: return "App open";
        case AdFormat::Banner: return "Banner";
        case AdFormat::Mrec: return "Medium rectangle";
    }
    return "Ad";
}

// --- One full-screen test ad ----------------------------------------------------------

void TestAdOverlay::Update() { Refresh(); }

// The ad world finishes the display on a later tick, so this object is not destroyed in the middle
// of its own button's click.
void TestAdOverlay::Close() { adWorld().CloseDisplay(static_cast<uint64_t>(displayId)); }

void TestAdOverlay::Refresh() {
    AdWorld& world = adWorld();
    const uint64_t id = static_cast<uint64_t>(displayId);
    bool rewarded = false;
    for (const auto& d : world.displays())
        if (d.id == id) rewarded = d.format == AdFormat::Rewarded || d.format == AdFormat::RewardedInterstitial;
    const double left = world.Remaining(id);
    // Rounded up, so 2.1 s reads as 3 and the count never shows 0 while time is left. The small
    // subtraction keeps a rounding error such as 3.0000000001 from reading as 4.
    const int seconds = static_cast<int>(std::ceil(left - 1e-9));
    GameObject& root = gameObject();
    if (auto* countdown = TextOf(root.Find("Countdown"))) {
        if (left > 0) {
            const std::string what = !world.closeByPlayer() ? "Ends in " : rewarded ? "Reward in " : "Close in ";
            countdown->SetText(what + std::to_string(seconds) + " s");
        } else {
            countdown->SetText(rewarded ? "Reward earned" : "");
        }
    }
    GameObject* button = root.Find("CloseButton");
    if (!button) return;
    // Headless the ad closes by itself; for the player a rewarded ad can be skipped
    // (unpaid) at any time, any other ad closed once its countdown is over.
    const bool offered = world.closeByPlayer() && (rewarded || left <= 0);
    // With 2 s left and closing by the player, a rewarded ad offers "Skip" while an interstitial
    // has no button yet; at 0 both offer "Close".
    button->SetActive(offered);
    if (auto* label = TextOf(button->Find("Text"))) label->SetText(left > 0 ? "Skip" : "Close");
}

// --- The overlay ----------------------------------------------------------------------

AdOverlay::~AdOverlay() = default;

void AdOverlay::DisplayBegan(const AdDisplay& display) {
    auto root = GameObject::Create("TestAdOverlay");
    root->rect = Centered({0, 0}, kCanvas);
    auto* back = root->AddComponent<engine::Image>();
    back->color = {0.08f, 0.09f, 0.12f, 0.97f};  // takes every click: nothing below is reachable
    auto* overlay = root->AddComponent<TestAdOverlay>();
    overlay->displayId = static_cast<int>(display.id);
    Label(*root, "Title", "Test ad", 72, Centered({0, 150}, {900, 110}), {1, 0.85f, 0.2f, 1});
    Label(*root, "Network", OverlayNetworkText(display.network), 40, Centered({0, 50}, {900, 60}));
    Label(*root, "Format", OverlayFormatText(display.format), 40, Centered({0, -10}, {900, 60}));
    Label(*root, "Countdown", "", 36, Centered({0, -110}, {900, 60}), {0.8f, 0.8f, 0.85f, 1});

    auto close = GameObject::Create("CloseButton", root.Get());
    close->rect = AtSpot(AdSpot::TopRight, {180, 72});
    // Measured from the top right corner, so negative values move the button 24 units left and
    // down, into the canvas.
    close->rect->position = {-24, -24};
    auto* image = close->AddComponent<engine::Image>();
    image->color = {0.85f, 0.2f, 0.2f, 1};
    auto* button = close->AddComponent<engine::Button>();
    button->targetGraphic = image;
    engine::ActionCall call;
    call.targetPath = "TestAdOverlay";
    call.call = "TestAdOverlay.Close";
    std::string fault;
    // The resolver returns this root whatever path it is given, so the button reaches its own
    // overlay even if another root has the same name.
    GameObject* self = root.Get();
    if (engine::ActionList::Wire(call, [self](const std::string&) { return self; }, fault))
        button->onClick.calls.push_back(std::move(call));
    else
        engine::LogError("Test ad overlay: " + fault);
    Label(*close, "Text", "Close", 32, Centered({0, 0}, {180, 72}));

    // Refresh() finds the countdown and the button by name, so it must follow their creation.
    // Calling it now sets the right state at once instead of leaving an active "Close" button
    // until the first Update().
    overlay->Refresh();
    KeepOnTop(*root);
    displays_[display.id] = root;
}

// An unknown id is ignored. If the object was already destroyed elsewhere, only the map entry is
// removed.
void AdOverlay::DisplayEnded(uint64_t id) {
    auto it = displays_.find(id);
    if (it == displays_.end()) return;
    if (GameObject* go = it->second.Live()) engine::Destroy(go);
    displays_.erase(it);
}

GameObject* AdOverlay::DisplayObject(uint64_t id) const {
    auto it = displays_.find(id);
    return it == displays_.end() ? nullptr : it->second.Live();
}

// Made for the first box and again if the root has been destroyed. It goes on top only when it is
// made, so a full-screen ad begun later covers the banners.
GameObject& AdOverlay::BannerRoot() {
    if (GameObject* root = bannerRoot_.Live()) return *root;
    auto root = GameObject::Create("TestAdBanners");
    root->rect = Centered({0, 0}, kCanvas);
    KeepOnTop(*root);
    bannerRoot_ = root;
    return *root;
}

void AdOverlay::ViewShown(const AdShownEntry& entry) {
    const std::string name = BoxName(entry);
    // Showing the same view again keeps the existing box, with the spot and size it was made with.
    if (auto it = boxes_.find(name); it != boxes_.end() && it->second) return;
    const AdSize size = entry.size.value_or(AdSize{320, 50});
    auto box = GameObject::Create(name, &BannerRoot());
    box->rect = AtSpot(entry.spot.value_or(AdSpot::BottomCenter),
                       {static_cast<float>(size.width), static_cast<float>(size.height)});
    auto* image = box->AddComponent<engine::Image>();
    image->color = entry.format == AdFormat::Mrec ? Color{0.25f, 0.55f, 0.9f, 1} : Color{0.95f, 0.75f, 0.2f, 1};
    const float h = static_cast<float>(size.height);
    // The font follows the box height: 250 gives 32, 50 gives 22 and anything below 50 gives 16.
    Label(*box, "Text", "Test banner", h >= 90 ? 32 : h >= 50 ? 22 : 16,
          Centered({0, 0}, {static_cast<float>(size.width), h}), {0.1f, 0.1f, 0.1f, 1});
    boxes_[name] = box;
}

// Only network, format and unit have to match the earlier show; size and spot play no part. Hiding
// a view that has no box does nothing.
void AdOverlay::ViewHidden(const AdShownEntry& entry) {
    auto it = boxes_.find(BoxName(entry));
    if (it == boxes_.end()) return;
    if (GameObject* go = it->second.Live()) engine::Destroy(go);
    boxes_.erase(it);
}

}  // namespace sdk
