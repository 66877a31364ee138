/*
 * Feeds a list of messages to one text animator, either on a timer or one per call. Show() checks
 * that a message and a delay remain and starts AutoPlay(), which waits, displays the message,
 * moves both positions on and calls Show() again, so the chain ends itself when either list runs
 * out. InstantShow() moves the same currentMessage but leaves delayCounter alone. Start() must run
 * first, because it sets the total that both ways of playing compare with.
 */
#include "game/text_handler.h"

#include "engine/platform/log.h"

namespace game {

CRADLE_REGISTER(TextHandler)

namespace {

// Too few delays count as a fault only for automatic play, since InstantShow() reads none. With 3
// messages, 2 delays and both positions starting at 0, messages 0 and 1 appear and Show() then
// stops at position 2.
void CheckData(const TextHandler& th, std::vector<std::string>& faults) {
    if (!th.Text && !th.Messages.empty()) faults.push_back("Text: not set; the messages have nowhere to appear");
    if (th.isAutoAnimate && th.Delays.size() < th.Messages.size())
        faults.push_back("Delays: " + std::to_string(th.Delays.size()) + " entries for " +
                         std::to_string(th.Messages.size()) + " messages; automatic play waits Delays[i] before message i");
    for (size_t i = 0; i < th.Delays.size(); ++i)
        if (th.Delays[i] < 0) faults.push_back("Delays: entry " + std::to_string(i) + " is negative");
}

}  // namespace

void TextHandler::reflect(engine::Reflection<TextHandler>& r) {
    r.field("isAutoAnimate", &TextHandler::isAutoAnimate)
        .field("Text", &TextHandler::Text)
        .field("Delays", &TextHandler::Delays)
        .field("Messages", &TextHandler::Messages)
        .field("totalMessages", &TextHandler::totalMessages)
        .field("currentMessage", &TextHandler::currentMessage)
        .field("delayCounter", &TextHandler::delayCounter)
        .op("Show", &TextHandler::Show)
        .op("InstantShow", &TextHandler::InstantShow)
        .op("CurrentMessage", &TextHandler::CurrentMessage)
        .op("TotalMessages", &TextHandler::TotalMessages)
        .op("GetText", &TextHandler::GetText)
        .check(&CheckData);
}

void TextHandler::Start() {
    currentMessage = 0;
    totalMessages = static_cast<int>(Messages.size());
    if (isAutoAnimate)
        Show();
    else
        currentMessage = 1;  // manual play begins after the text the scene shows first
}

void TextHandler::OnDisable() {
    // Re-activation does not restart the sequence: only Show() does.
    if (routine_) StopRoutine(routine_);
    // An empty handle keeps a later disable from stopping the same routine again.
    routine_ = {};
}

// A missing text counts as not animating, so InstantShow() still moves the position on without
// one.
bool TextHandler::TextAnimating() const {
    const engine::TextAnimator* text = Text.Live();
    return text && text->IsAnimating();
}

void TextHandler::Show() {
    // The normal end is tested before the delays: after 2 messages with 2 delays both positions
    // are 2, and this returns before the error below could be logged.
    if (currentMessage >= totalMessages) return;
    if (delayCounter < 0 || delayCounter >= static_cast<int>(Delays.size())) {
        engine::LogError("TextHandler " + gameObject().Path() + ": no delay at position " + std::to_string(delayCounter) +
                         " for message " + std::to_string(currentMessage) + "; automatic play stops");
        return;
    }
    wait_ = Delays[delayCounter];
    routine_ = StartRoutine(AutoPlay());
}

engine::Routine TextHandler::AutoPlay() {
    co_await engine::WaitSeconds{wait_};
    // Tested again after the wait, because InstantShow() may have shown the last message
    // meanwhile.
    if (currentMessage >= totalMessages) co_return;
    Display(currentMessage);
    ++currentMessage;
    ++delayCounter;
    Show();
}

void TextHandler::InstantShow() {
    if (TextAnimating()) return;  // a tap during the reveal is ignored, not queued
    if (currentMessage >= 0 && currentMessage < totalMessages) Display(currentMessage);
    ++currentMessage;  // also past the end, which tells CamSwitch the sequence is over
}

// The index must be a valid position in Messages; it is not checked here.
void TextHandler::Display(int index) {
    engine::TextAnimator* text = Text.Live();
    if (!text) {
        engine::LogWarning("TextHandler " + gameObject().Path() + ": no text to show message " + std::to_string(index));
        return;
    }
    text->SetText(Messages[static_cast<size_t>(index)]);  // SetText plays the reveal from the first character
}

}  // namespace game
