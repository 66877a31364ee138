/*
 * Reveals a string code point by code point in the Text label of its own object. Play resets the
 * progress, Update advances it by speed times unscaled frame time, and Skip jumps to the end; the
 * visible prefix reaches the label through Show.
 */
#include "engine/ui/text_animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"

namespace engine {

CRADLE_REGISTER(TextAnimator)

void TextAnimator::reflect(Reflection<TextAnimator>& r) {
    r.field("text", &TextAnimator::text)
        .field("charactersPerSecond", &TextAnimator::charactersPerSecond)
        .field("visibleCharacters", &TextAnimator::visibleCharacters)
        .op("SetText", &TextAnimator::SetText)
        .op("Play", &TextAnimator::Play)
        .op("Skip", &TextAnimator::Skip)
        .op("IsAnimating", &TextAnimator::IsAnimatingOp);
}

void TextAnimator::SetText(std::string value) {
    text = std::move(value);
    Play();
}

void TextAnimator::Play() {
    played_ = true;
    total_ = static_cast<int>(utf8::CodePointCount(text));
    progress_ = 0;
    visibleCharacters = 0;
    animating_ = total_ > 0;
    // A speed of zero, below zero or NaN would never finish, so the whole text appears at once.
    if (animating_ && !(charactersPerSecond > 0)) {
        Skip();
        return;
    }
    Show();
}

void TextAnimator::Skip() {
    played_ = true;
    total_ = static_cast<int>(utf8::CodePointCount(text));
    visibleCharacters = total_;
    progress_ = total_;
    animating_ = false;
    Show();
}

std::string TextAnimator::VisibleText() const {
    // Raised to 0 first, as a negative count cast to size_t would become huge and show everything.
    return std::string(utf8::Prefix(text, static_cast<size_t>(std::max(0, visibleCharacters))));
}

void TextAnimator::Start() {
    // Text set but not yet played is shown whole; played_ keeps this from cutting short a reveal
    // begun before Start.
    if (!played_ && !text.empty()) Skip();
}

void TextAnimator::Update() {
    if (!animating_) return;
    if (!(charactersPerSecond > 0)) {
        Skip();
        return;
    }
    // The fraction is kept between frames: at 30 characters a second and 0.05 s frames, progress
    // runs 1.5, 3.0 and the label shows 1, then 3.
    progress_ += static_cast<double>(charactersPerSecond) * Engine::Current().time().unscaledDeltaTime;
    // A hair of tolerance, so that 40 characters a second at 1/40 s frames reveal
    // one character per frame despite rounding.
    const int shown = static_cast<int>(std::floor(progress_ + 1e-6));
    if (shown >= total_) {
        Skip();
        return;
    }
    // Frames that reveal nothing new leave the label alone.
    if (shown != visibleCharacters) {
        visibleCharacters = shown;
        Show();
    }
}

void TextAnimator::Show() {
    // Without a label the reveal still advances and ends on time.
    if (auto* label = GetComponent<Text>()) label->SetText(VisibleText());
}

void TextAnimator::Describe(json& v) const {
    v["text"] = text;
    v["animating"] = animating_;
}

}  // namespace engine
