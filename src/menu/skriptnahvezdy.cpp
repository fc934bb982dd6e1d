#include "menu/skriptnahvezdy.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"

#include <algorithm>

namespace pb {

PB_REGISTER(skriptnahvezdy);

void skriptnahvezdy::reflect(TypeBuilder<skriptnahvezdy>& t) { t.field("hvezdy", &skriptnahvezdy::hvezdy); }

void skriptnahvezdy::start() {
    const int v = engine().prefs().getInt("level" + name());
    // At most three; the first-run mark 4 shows three as well.
    const int shown = std::min({v, 3, static_cast<int>(hvezdy.size())});
    for (int i = 0; i < shown; ++i)
        if (hvezdy[static_cast<size_t>(i)]) hvezdy[static_cast<size_t>(i)]->setActive(true);
}

}  // namespace pb
