// IAS_Handler: one cross-promotion banner on screen. It sits on an object with a
// raw image and a button, names one banner of one set of IAS_Manager, stays
// hidden until that set is ready, then shows the banner's image, takes up every
// later selection of the set within two frames, and opens the promoted game's
// store page when tapped (the button's action is FncBtnPress).
#pragma once

#include "engine/core/component.h"
#include "engine/ui/raw_image.h"

namespace crosspromo {

class IAS_Handler : public engine::Component {
    CRADLE_COMPONENT(IAS_Handler)
public:
    int bannerID = 1;            // 1-based banner of the set: the screen number for the main set
    bool backscreen_ad = false;  // true: a backscreen banner
    bool textureSet = false;     // the view shows the image of the set's latest state
    float LastUpdated = 0;       // when the view last took note of an update of its set
    engine::Ref<engine::RawImage> TextureIas;  // the raw image on this object

    // The button's action: opens the banner's store URL while the set is ready.
    void FncBtnPress();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void LoadTexture();
    bool SetReady() const;
    float SetUpdated() const;
};

}  // namespace crosspromo
