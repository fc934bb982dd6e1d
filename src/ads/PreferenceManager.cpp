/*
 * Reads and writes the ads-removed setting directly in the engine's preferences, keeping no copy
 * of its own.
 */
#include "ads/PreferenceManager.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"

namespace pb {

bool PreferenceManager::GetAdsStatus(Engine& engine) { return engine.prefs().getInt(RemoveAds) == 0; }

void PreferenceManager::SetAdsStatus(Engine& engine, int value) { engine.prefs().setInt(RemoveAds, value); }

}  // namespace pb
