// mainmenu: the ten language buttons, the automatic choice and the menu's caption sets.
#include "menu/mainmenu.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "platform/device/Device.h"
#include "shell/Language.h"

namespace pb {

// The index is checked before the array is read, so a language that languageAt does not know gives
// a null pointer, not a read past the ten entries. The list is returned as a pointer to the member
// itself, and changes made through it stay in the menu.
Labels* mainmenu::labelList(int language) {
    // In language index order (see shell/Language.h).
    Labels mainmenu::*const lists[] = {
        &mainmenu::labelyENG, &mainmenu::labelyRU,  &mainmenu::labelyBRA, &mainmenu::labelyESP, &mainmenu::labelyTUR,
        &mainmenu::labelyPOL, &mainmenu::labelyITA, &mainmenu::labelyGER, &mainmenu::labelyIND, &mainmenu::labelyFRA};
    return languageAt(language) ? &(this->*lists[language]) : nullptr;
}

// The choice is saved first, because showCaptions and nastavCoiny, reached through nastavitJazyk,
// read the language back from the preferences.
void mainmenu::chooseLanguage(int language) {
    engine().prefs().setInt("language", language);
    nastavitJazyk();
}

// When the device's language name gives no pick, neither the saved language nor the captions
// change.
void mainmenu::SetLangAuto() {
    if (std::optional<int> picked = automaticLanguage(device(engine()).language().name)) chooseLanguage(*picked);
}

void mainmenu::showLanguages() { applyScreen("showLanguages"); }

void mainmenu::nastavitJazyk() {
    if (okno.size() > 2 && okno[2] && okno[2]->activeSelf()) okno[2]->setActive(false);
    engine().prefs().setInt("languageOkno", 0);
    applyScreen("languageApplied");
    showCaptions();
}

// Hides the captions of all languages before showing the chosen ones, so nothing of the previous
// language stays on screen. If the saved language has no list, the captions stay hidden.
void mainmenu::showCaptions() {
    for (const LanguageEntry& l : languages())
        for (const Ref<UILabel>& label : *labelList(l.index))
            if (label) label->gameObject()->setActive(false);
    if (Labels* chosen = labelList(engine().prefs().getInt("language")))
        for (const Ref<UILabel>& label : *chosen)
            if (label) label->gameObject()->setActive(true);
    nastavCoiny();
}

// Russian keeps its coin caption in slot 0 of a separate list, the other languages in slot 9 of
// their own. A list too short for the slot, or an empty slot, is passed over.
void mainmenu::nastavCoiny() {
    const int language = engine().prefs().getInt("language");
    const std::optional<std::string> caption = coinCaption(language, engine().prefs().getInt("coins"));
    if (!caption) return;
    Labels& target = language == kRussian ? labelyProRu : *labelList(language);
    const size_t slot = language == kRussian ? 0 : 9;
    if (slot < target.size() && target[slot]) target[slot]->setText(*caption);
}

}  // namespace pb
