// LanguageHelper: gives a text label its text in nine languages. Each time its
// object becomes active it shows the text of the language stored under
// "Language"; any other stored value, none included, leaves the label's text.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/text.h"

namespace frontend {

class LanguageHelper : public engine::Component {
    CRADLE_COMPONENT(LanguageHelper)
public:
    std::string English;
    std::string Chinese;
    std::string Hindi;
    std::string Indonesian;
    std::string Japanese;
    std::string Russian;
    std::string Spanish;
    std::string Turkish;
    std::string Veitnamese;

    void OnEnable() override;

private:
    engine::Ref<engine::Text> languageText;  // the label of this object
};

}  // namespace frontend
