#include "frontend/language_helper.h"

#include <string>
#include <utility>

#include "game/state_keys.h"

namespace frontend {

CRADLE_REGISTER(LanguageHelper)

namespace {

// The stored language names, in the order they are compared, with their texts.
constexpr std::pair<const char*, std::string LanguageHelper::*> kLanguages[] = {
    {"English", &LanguageHelper::English},   {"Chinese", &LanguageHelper::Chinese},
    {"Hindi", &LanguageHelper::Hindi},       {"Indonesian", &LanguageHelper::Indonesian},
    {"Japanese", &LanguageHelper::Japanese}, {"Russian", &LanguageHelper::Russian},
    {"Spanish", &LanguageHelper::Spanish},   {"Turkish", &LanguageHelper::Turkish},
    {"Veitnamese", &LanguageHelper::Veitnamese},
};

// A label that a stored language would blank is a gap in the scene's table.
void CheckData(const LanguageHelper& h, std::vector<std::string>& faults) {
    if (!h.GetComponent<engine::Text>()) faults.push_back("the object has no Text label to translate");
    for (const auto& [name, text] : kLanguages)
        if ((h.*text).empty()) faults.push_back(std::string(name) + ": no text for this language");
}

}  // namespace

void LanguageHelper::reflect(engine::Reflection<LanguageHelper>& r) {
    r.field("languageText", &LanguageHelper::languageText);
    for (const auto& [name, text] : kLanguages) r.field(name, text);
    r.check(&CheckData);
}

void LanguageHelper::OnEnable() {
    languageText = engine::Ref<engine::Text>(GetComponent<engine::Text>());
    if (!languageText) return;  // reported by the data check
    const std::string language = game::keys::GetString(game::keys::Language);
    for (const auto& [name, text] : kLanguages)
        if (language == name) {
            languageText->SetText(this->*text);
            return;
        }
}

}  // namespace frontend
