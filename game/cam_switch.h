// CamSwitch: the change of view inside a guided sequence. Each Switch() flips
// between two cameras while its TextHandler still has messages to give; once the
// messages are used up, Switch() runs the `Finished` actions instead (restore the
// view, close the guide, let the level carry on).
#pragma once

#include "engine/core/component.h"
#include "engine/data/action_list.h"
#include "engine/ui/camera.h"
#include "game/text_handler.h"

namespace game {

class CamSwitch : public engine::Component {
    CRADLE_COMPONENT(CamSwitch)
public:
    engine::Ref<engine::Camera> cam_1, cam_2;  // the two views; one of them enabled at a time
    engine::Ref<TextHandler> handler;          // the message sequence that gates the switch
    engine::ActionList Finished;               // run once the messages are used up, or on Finish()

    // Flips the cameras, or runs `Finished` once the handler is past its last message.
    // Ignored while the handler's text is still animating.
    void Switch();
    // Runs `Finished` at once.
    void Finish();
};

}  // namespace game
