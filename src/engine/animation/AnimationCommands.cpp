// Scenario expressions for animation and sound:
//   euler OBJECT           the object's world rotation as Euler angles in degrees (x, y, z)
//   state OBJECT [LAYER]   the current state of its Animator on a layer (default 0)
//   animbool OBJECT NAME   a bool parameter of its Animator
//   playing OBJECT         whether its AudioSource plays its clip
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/scenario/ScenarioExtensions.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/ScriptError.h"
#include "engine/scenario/ScriptValue.h"
#include "engine/scenario/Selector.h"

namespace pb::scenario {

namespace {

Evaluator eulerExpression(const ScenarioRunner&, const Args& a) {
    return [target = Selector::parse(a[0].text)](ScenarioRunner& r) {
        return Value(target.require(r.engine()).transform().eulerAngles());
    };
}

Evaluator stateExpression(const ScenarioRunner&, const Args& a) {
    int layer = 0;
    if (a.size() > 1) {
        auto n = a[1].quoted ? std::nullopt : parseInteger(a[1].text);
        if (!n || *n < 0 || *n > 1000)
            throw ScriptError("the layer must be a whole number from 0, got '" + a[1].text + "'");
        layer = static_cast<int>(*n);
    }
    return [target = Selector::parse(a[0].text), layer](ScenarioRunner& r) {
        Animator& an = target.requireComponent<Animator>(r.engine());
        if (!an.graphData())
            throw ScriptError("the Animator of '" + an.name() + "' has no usable graph \"" + an.graph + "\"");
        if (layer >= an.layerCount())
            throw ScriptError("graph \"" + an.graph + "\" has no layer " + std::to_string(layer) + " (it has " +
                              std::to_string(an.layerCount()) + ")");
        return Value(an.currentState(layer));
    };
}

Evaluator animboolExpression(const ScenarioRunner&, const Args& a) {
    return [target = Selector::parse(a[0].text), name = a[1].text](ScenarioRunner& r) {
        Animator& an = target.requireComponent<Animator>(r.engine());
        if (!an.hasParameter(name)) throw ScriptError("graph \"" + an.graph + "\" has no parameter \"" + name + "\"");
        return Value(an.getBool(name));
    };
}

Evaluator playingExpression(const ScenarioRunner&, const Args& a) {
    return [target = Selector::parse(a[0].text)](ScenarioRunner& r) {
        return Value(target.requireComponent<AudioSource>(r.engine()).isPlaying());
    };
}

void addAnimationCommands(ScenarioRunner& r) {
    r.addExpression("euler", {1, 1, "OBJECT", eulerExpression});
    r.addExpression("state", {1, 2, "OBJECT [LAYER]", stateExpression});
    r.addExpression("animbool", {2, 2, "OBJECT NAME", animboolExpression});
    r.addExpression("playing", {1, 1, "OBJECT", playingExpression});
}

}  // namespace

static const ScenarioExtension animationCommands(&addAnimationCommands);

}  // namespace pb::scenario
