/*
 * Resolves a scene given by name or number, saves single play before a level starts outside a
 * room, and stops game time while an overlay panel is up.
 */
#include "app/DirectStart.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scenario/ScriptValue.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Overlays.h"
#include "platform/rooms/RoomService.h"
#include "shell/LevelCatalogue.h"
#include "shell/SavedState.h"

#include <string>

namespace pb::app {

// A name wins over a number, and text matching neither comes back unchanged, so the result does
// not prove that the scene exists.
std::string sceneName(const SceneManager& scenes, const std::string& name) {
    if (scenes.buildIndexOf(name) >= 0) return name;
    auto index = scenario::parseInteger(name);
    if (index && *index >= 0 && *index < static_cast<int64_t>(scenes.catalogue().size()))
        return scenes.catalogue()[static_cast<size_t>(*index)];
    return name;
}

void prepareDirectStart(Engine& engine, std::string_view scene) {
    if (!levelByScene(sceneName(engine.scenes(), std::string(scene)))) return;
    const RoomService* rooms = engine.findModule<RoomService>();
    // Without a RoomService module the game counts as being in no room.
    if (rooms && rooms->inRoom()) return;
    engine.prefs().setInt(keys::single, 1);
}

double windowFrameTime(Engine& engine, double realDelta) {
    const Overlays* overlays = engine.findModule<Overlays>();
    return overlays && overlays->panel ? 0 : realDelta;
}

}  // namespace pb::app
