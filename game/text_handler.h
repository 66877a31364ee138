// TextHandler: the short animated messages a level shows the player. It owns one
// animated text and an ordered list of messages, and either plays them by itself,
// each after its own delay (automatic play), or shows one more per InstantShow()
// from a button or an action list (manual play). CamSwitch reads its position to
// know when a guided sequence is over.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/text_animator.h"

namespace game {

class TextHandler : public engine::Component {
    CRADLE_COMPONENT(TextHandler)
public:
    bool isAutoAnimate = false;               // play the messages by themselves on start
    engine::Ref<engine::TextAnimator> Text;   // where the messages appear
    std::vector<float> Delays;                // automatic play: scaled seconds before each message, by position
    std::vector<std::string> Messages;
    int totalMessages = 0;                    // set on start
    int currentMessage = 0;                   // next message to show; may run past totalMessages
    int delayCounter = 0;                     // next entry of Delays

    void Start() override;
    void OnDisable() override;

    // Starts automatic play from the current position.
    void Show();
    // Shows the next message at once; ignored while the text is still animating.
    void InstantShow();
    int CurrentMessage() const { return currentMessage; }
    int TotalMessages() const { return totalMessages; }
    engine::Ref<engine::TextAnimator> GetText() const { return Text; }
    // Whether the text is still revealing its message.
    bool TextAnimating() const;

private:
    engine::Routine AutoPlay();
    // Sets the text to message `index` and plays its animation from the start.
    void Display(int index);

    engine::RoutineHandle routine_;  // the automatic-play routine last started
    float wait_ = 0;                 // the wait that routine performs
};

}  // namespace game
