#pragma once
// Modules add their own scenario commands and expressions without touching the runner: a file
// defines, at namespace scope,
//   static const pb::app::ScenarioExtension physicsCommands(&addPhysicsCommands);
// and every runner built afterwards gets them, after the built-in entries.
namespace pb::app {

class ScenarioRunner;
using ScenarioExtensionFn = void (*)(ScenarioRunner&);

struct ScenarioExtension {
    explicit ScenarioExtension(ScenarioExtensionFn add);
};

void applyScenarioExtensions(ScenarioRunner& runner);

}  // namespace pb::app
