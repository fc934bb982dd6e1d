#include "menu/skriptnahvezdy.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"

#include <algorithm>

namespace pb {

PB_REGISTER(skriptnahvezdy);

void skriptnahvezdy::reflect(TypeBuilder<skriptnahvezdy>& t) { t.field("hvezdy", &skriptnahvezdy::hvezdy); }

void skriptnahvezdy::start() {
    const int v = engine().prefs().getInt("level" + name());
    // 1 to 3 stars earned; the first-run mark 4 of a level not opened yet reads as unplayed.
    const int shown = v >= 1 && v <= 3 ? std::min(v, static_cast<int>(hvezdy.size())) : 0;
    for (int i = 0; i < shown; ++i)
        if (hvezdy[static_cast<size_t>(i)]) hvezdy[static_cast<size_t>(i)]->setActive(true);
}

}  // namespace pb
