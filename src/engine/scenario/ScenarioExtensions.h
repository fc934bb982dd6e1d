#pragma once
// Modules add their own scenario commands and expressions without touching the runner: a file
// defines, at namespace scope,
//   static const pb::scenario::ScenarioExtension physicsCommands(&addPhysicsCommands);
// and every runner built afterwards gets them, after the built-in entries.
namespace pb::scenario {

class ScenarioRunner;
using ScenarioExtensionFn = void (*)(ScenarioRunner&);

struct ScenarioExtension {
    explicit ScenarioExtension(ScenarioExtensionFn add);
};

void applyScenarioExtensions(ScenarioRunner& runner);

}  // namespace pb::scenario
