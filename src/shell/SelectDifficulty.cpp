/*
 * Keeps three toggles exclusive by rewriting the value of each one whenever a selection operation
 * runs.
 */
#include "shell/SelectDifficulty.h"

namespace pb {

PB_REGISTER(SelectDifficulty);

void SelectDifficulty::reflect(TypeBuilder<SelectDifficulty>& t) {
    t.field("easy", &SelectDifficulty::easy)
        .field("med", &SelectDifficulty::med)
        .field("hard", &SelectDifficulty::hard)
        .op("SelectEasy", &SelectDifficulty::SelectEasy)
        .op("SelectMed", &SelectDifficulty::SelectMed)
        .op("SelectHard", &SelectDifficulty::SelectHard);
}

void SelectDifficulty::select(const Ref<UIToggle>& on) {
    // Unassigned toggles are skipped; selecting an unassigned one turns the others off.
    for (const Ref<UIToggle>* t : {&easy, &med, &hard})
        if (*t) (*t)->setValue(t->get() == on.get());
}

}  // namespace pb
