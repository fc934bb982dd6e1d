/*
 * Marks its object on waking to outlive scene switches, then raises a count and logs the scene's
 * name at each scene-loaded call.
 */
#include "samples/Persistent.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"

namespace pb {

PB_REGISTER(Persistent);

void Persistent::reflect(TypeBuilder<Persistent>& t) { t.field("loads", &Persistent::loads); }

void Persistent::awake() { engine().dontDestroyOnLoad(gameObject()); }

void Persistent::onSceneLoaded(const Scene& scene) {
    ++loads;
    logf("scene loaded {}", scene.name);
}

}  // namespace pb
