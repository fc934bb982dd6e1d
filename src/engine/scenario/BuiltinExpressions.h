#pragma once
// The expressions `expect` and `print` start with: pref, haspref, field, active, activeSelf,
// name, tag, position, layer, exists, count, scene, timescale, time,
// setting and log.
namespace pb::scenario {

class ScenarioRunner;
void addBuiltinExpressions(ScenarioRunner& runner);

}  // namespace pb::scenario
