/*
 * Requests the scene at build index 1 as soon as the component starts.
 */
#include "shell/SplashLoading.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"

namespace pb {

PB_REGISTER(SplashLoading);

void SplashLoading::reflect(TypeBuilder<SplashLoading>&) {}

void SplashLoading::start() { engine().scenes().loadScene(1); }

}  // namespace pb
