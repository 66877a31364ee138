// BackgroundMusic: the gameplay scene's two loops, one for the house and one for
// the town, crossfaded (over each source's `fadeTime`) by where the family is:
// the first active object of `follow` (the mother on foot, else the car) is
// indoors while the floor under it (FloorSurface) is one of `indoorSurfaces`.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/audio_source.h"

namespace game {

class BackgroundMusic : public engine::Component {
    CRADLE_COMPONENT(BackgroundMusic)
public:
    engine::Ref<engine::AudioSource> house;  // indoors
    engine::Ref<engine::AudioSource> town;   // outdoors
    std::vector<engine::Ref<engine::GameObject>> follow;  // the first active one is where she is
    std::vector<std::string> indoorSurfaces{"wood", "tile"};
    bool indoors = false;  // what plays: the house (true) or the town (runtime)

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // Whether the followed object stands indoors; `known` false when none of them is active.
    bool Indoors(bool& known) const;
    void Switch(bool toHouse);

    bool started_ = false;
};

}  // namespace game
