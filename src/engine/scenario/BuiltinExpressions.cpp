/*
 * Supplies the values that `expect` and `print` read. Each entry turns its arguments into an
 * evaluator once, and the evaluator reads the engine afresh whenever it is called, so it reports
 * the state of that moment. Two small templates wrap a plain reader function, one for expressions
 * without arguments and one for those naming an object; the rest build their evaluators by hand.
 */
#include "engine/scenario/BuiltinExpressions.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scenario/FieldPath.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/ScriptError.h"
#include "engine/scenario/Selector.h"
#include "engine/scene/SceneManager.h"

namespace pb::scenario {

namespace {

// An expression of no arguments reading one thing from the engine.
template <typename F>
ExpressionInfo engineValue(F read) {
    // The outer lambda is the parse step and the inner one the evaluator. `read` is copied into
    // both, so the evaluator does not depend on anything that ends with this call.
    return {0, 0, "", [read](const ScenarioRunner&, const Args&) -> Evaluator {
                return [read](ScenarioRunner& r) { return read(r.engine()); };
            }};
}

// An expression of one OBJECT argument.
template <typename F>
ExpressionInfo objectValue(F read) {
    // The selector is parsed here, so bad syntax fails early, but finding the object is left to
    // `read`. That is what lets `exists` and `count` deal with a selector that matches nothing.
    return {1, 1, "OBJECT", [read](const ScenarioRunner&, const Args& a) -> Evaluator {
                return
                    [read, target = Selector::parse(a[0].text)](ScenarioRunner& r) { return read(target, r.engine()); };
            }};
}

Evaluator prefExpression(const ScenarioRunner&, const Args& a) {
    const std::string& type = a[0].text;
    std::string key = a[1].text;
    // Read the way the game reads them: a missing key or another type gives the default.
    if (type == "int") return [key](ScenarioRunner& r) { return Value(r.engine().prefs().getInt(key)); };
    if (type == "float") return [key](ScenarioRunner& r) { return Value(r.engine().prefs().getFloat(key)); };
    if (type == "string") return [key](ScenarioRunner& r) { return Value(r.engine().prefs().getString(key)); };
    throw ScriptError("pref type must be int, float or string, got '" + type + "'");
}

Evaluator fieldExpression(const ScenarioRunner&, const Args& a) {
    // Both captures are parsed when the evaluator is built; only the object lookup and the walk
    // along the path are repeated on each call.
    return [target = Selector::parse(a[0].text), path = FieldPath::parse(a[1].text)](ScenarioRunner& r) {
        return path.read(target.require(r.engine()));
    };
}

}  // namespace

void addBuiltinExpressions(ScenarioRunner& r) {
    r.addExpression("pref", {2, 2, "int|float|string KEY", prefExpression});
    // Tells a missing key from one that holds the default value, which `pref` reports alike.
    r.addExpression("haspref", {1, 1, "KEY", [](const ScenarioRunner&, const Args& a) -> Evaluator {
                                    return [key = a[0].text](ScenarioRunner& r) {
                                        return Value(r.engine().prefs().hasKey(key));
                                    };
                                }});
    r.addExpression("field", {2, 2, "OBJECT COMPONENT.PATH", fieldExpression});

    // Each name listed must be one that objectProperty() knows, because its result is dereferenced
    // without a check. Add a property there before adding it here.
    for (const char* property : {"active", "activeSelf", "name", "tag", "position", "layer"}) {
        r.addExpression(property, objectValue([p = std::string(property)](const Selector& s, const Engine& e) {
                            return *objectProperty(s.require(e), p);
                        }));
    }
    // Uses first() and a null test instead of require(), so a missing object gives false and not
    // an error.
    r.addExpression("exists",
                    objectValue([](const Selector& s, const Engine& e) { return Value(s.first(e) != nullptr); }));
    r.addExpression("count", objectValue([](const Selector& s, const Engine& e) {
                        return Value(static_cast<int32_t>(s.countActive(e)));
                    }));

    r.addExpression("scene", engineValue([](Engine& e) { return Value(e.scenes().activeScene().name); }));
    r.addExpression("timescale", engineValue([](Engine& e) { return Value(e.time().timeScale); }));
    r.addExpression("time", engineValue([](Engine& e) { return Value(e.time().time); }));
    r.addExpression("setting", {1, 1, "KEY", [](const ScenarioRunner&, const Args& a) -> Evaluator {
                                    return [key = a[0].text](ScenarioRunner& r) {
                                        return Value(r.engine().settings().getString(key));
                                    };
                                }});
    r.addExpression("log", engineValue([](Engine&) { return Value(Log::instance().history()); }));
}

}  // namespace pb::scenario
