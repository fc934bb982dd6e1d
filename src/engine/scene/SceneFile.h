#pragma once
// Reading scene and prefab files into descriptions. Everything that can be checked without the
// objects existing is checked here, so that a load running off the main thread fails before it
// touches the running scene. Pure and thread-safe: reads only the registry and files.
//
// Every error is one line naming the file, the object path ("/Root/Child") and what was wrong:
//   data/scenes/park.json: /Player: Mover.speed: expected a number, got "fast"
#include "engine/scene/SceneDesc.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pb {

class PrefabLibrary;
struct PrefabChain;

// Bounds that keep a broken or hostile file from exhausting the stack or memory. They count the
// tree after prefab instances are expanded.
inline constexpr int kMaxObjectDepth = 64;
inline constexpr size_t kMaxObjectsPerFile = 100000;

// `progress`, when given, moves through 0..0.9: 0.1 once read, 0.6 once the JSON is parsed,
// 0.9 once every object is checked.
std::shared_ptr<const SceneDesc> parseSceneFile(const std::string& path, PrefabLibrary& prefabs, std::string& error,
                                                std::atomic<float>* progress = nullptr);
std::shared_ptr<const SceneDesc> parseSceneText(std::string_view json, const std::string& fileLabel,
                                                PrefabLibrary& prefabs, std::string& error);

// A prefab file: one object tree whose root is not itself an instance, read as part of `chain`.
std::shared_ptr<const PrefabDesc> parsePrefabText(std::string_view json, const std::string& fileLabel,
                                                  std::string prefabName, PrefabLibrary& prefabs, PrefabChain& chain,
                                                  std::string& error);

}  // namespace pb
