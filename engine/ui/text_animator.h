// TextAnimator: a typewriter reveal. It shows `text` one character (UTF-8 code
// point) at a time, `charactersPerSecond` of them per second, and writes the
// revealed part into the Text label of its own object when there is one.
//
// The reveal runs on unscaled (real) time, so that instructions keep typing while
// the game is paused with a time scale of 0. A text set in the scene shows in full
// at start, without a reveal; SetText and Play start one.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {

class TextAnimator : public Component {
    CRADLE_COMPONENT(TextAnimator)
public:
    std::string text;                 // the full text
    float charactersPerSecond = 40;   // 0 or less: everything at once
    int visibleCharacters = 0;        // characters revealed so far (runtime)

    // Sets the text and reveals it from the first character.
    void SetText(std::string value);
    // Reveals the current text again from the first character.
    void Play();
    // Ends the reveal, showing the whole text.
    void Skip();
    bool IsAnimating() const { return animating_; }
    // The revealed part of the text.
    std::string VisibleText() const;

    void Start() override;
    void Update() override;
    void Describe(json& v) const override;

private:
    bool IsAnimatingOp() { return animating_; }  // operations are registered from non-const members
    void Show();  // writes the revealed part into the label

    bool animating_ = false;
    bool played_ = false;   // a reveal has been asked for (before Start too)
    double progress_ = 0;   // characters revealed, with the fraction of the next one
    int total_ = 0;         // characters of `text`
};

}  // namespace engine
