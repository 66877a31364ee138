/*
 * Draws one banner of a manager's set on a raw image and opens its store page on a tap. Awake
 * finds and hides the image; Start and Update then ask the manager through LoadTexture until the
 * set is ready and holds a texture for this banner. Nothing is pushed to the view: it learns of a
 * newer selection by comparing its own LastUpdated with the set's update time.
 */
#include "crosspromo/ias_handler.h"

#include "crosspromo/feed_selection.h"
#include "crosspromo/ias_manager.h"
#include "engine/platform/platform.h"
#include "engine/time/time.h"

namespace crosspromo {

CRADLE_REGISTER(IAS_Handler)

namespace {

constexpr engine::Color kHidden{1, 1, 1, 0};
constexpr engine::Color kShown{1, 1, 1, 1};

void CheckHandler(const IAS_Handler& h, std::vector<std::string>& faults) {
    if (h.bannerID < 1) faults.push_back("bannerID: must be 1 or more");
    // Awake fills TextureIas from this same object, so the check looks there and not at the field.
    if (!h.gameObject().GetComponent<engine::RawImage>())
        faults.push_back("TextureIas: the banner's object needs a RawImage to draw on");
}

}  // namespace

void IAS_Handler::reflect(engine::Reflection<IAS_Handler>& r) {
    r.field("bannerID", &IAS_Handler::bannerID)
        .field("backscreen_ad", &IAS_Handler::backscreen_ad)
        .field("textureSet", &IAS_Handler::textureSet)
        .field("LastUpdated", &IAS_Handler::LastUpdated)
        .field("TextureIas", &IAS_Handler::TextureIas)
        .op("FncBtnPress", &IAS_Handler::FncBtnPress)
        .op("LoadTexture", &IAS_Handler::LoadTexture)
        .check(&CheckHandler);
}

bool IAS_Handler::SetReady() const {
    const IAS_Manager* m = IAS_Manager::Instance.Live();
    return m && (backscreen_ad ? m->Backscreen_IASReady() : m->Main_IASReady());
}

float IAS_Handler::SetUpdated() const {
    const IAS_Manager* m = IAS_Manager::Instance.Live();
    if (!m) return -1;  // no manager: no update to take note of
    return backscreen_ad ? m->BackscreenLastUpdated() : m->MainLastUpdated();
}

void IAS_Handler::Awake() {
    TextureIas = engine::Ref<engine::RawImage>(GetComponent<engine::RawImage>());
    if (!textureSet && TextureIas) TextureIas->SetColor(kHidden);
}

void IAS_Handler::Start() {
    if (!textureSet) LoadTexture();
}

void IAS_Handler::Update() {
    if (!textureSet) LoadTexture();
    // A set finished at 12.0 against a note taken at 10.0 clears textureSet here, and the next
    // frame's LoadTexture swaps the image; the old one stays visible meanwhile.
    if (LastUpdated <= SetUpdated()) {
        textureSet = false;
        LastUpdated = engine::Time::realtimeSinceStartup();
    }
}

void IAS_Handler::LoadTexture() {
    if (!SetReady() || !TextureIas) return;
    IAS_Manager& m = *IAS_Manager::Instance;
    // A null texture leaves textureSet false, so Update tries again each frame.
    if (!m.GetAdTexture(bannerID, backscreen_ad)) return;
    TextureIas->SetTexture(m.GetAdTexture(bannerID, backscreen_ad));
    textureSet = true;
    TextureIas->SetColor(kShown);
}

void IAS_Handler::FncBtnPress() {
    engine::Log(name() + ": I am clicked.");
    if (!SetReady()) return;
    const std::string url = IAS_Manager::Instance->GetAdURL(bannerID, backscreen_ad);
    if (url.empty()) return;
    // Only web and store pages open; a feed cannot make a tap start anything else.
    if (!IsOpenableUrl(url)) {
        engine::LogWarning(name() + ": refused to open \"" + url + "\": only http, https and store links open");
        return;
    }
    engine::app().OpenURL(url);
}

}  // namespace crosspromo
