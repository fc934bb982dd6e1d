/*
 * Turns the arguments of script commands into actions, in two phases. A command function first
 * checks what it can and throws ScriptError for text that cannot work, then returns a closure that
 * does the work on the runner handed to it. Game objects are looked up inside the closure, because
 * a selector's target may not exist until earlier commands have run. The table at the end pairs
 * each name with its argument limits, and the functions index their arguments relying on those
 * limits.
 */
#include "engine/scenario/BuiltinCommands.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scenario/FieldPath.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scenario/ScriptError.h"
#include "engine/scenario/ScriptValue.h"
#include "engine/scenario/Selector.h"
#include "engine/scene/SceneManager.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

namespace pb::scenario {

namespace {

// Both bounds are inclusive, and the default lower bound of 0 refuses negatives. A quoted token is
// never taken as a number, and a value out of range gets the same message as one that is not a
// number.
int64_t wholeNumber(const Token& t, const char* what, int64_t lo = 0,
                    int64_t hi = std::numeric_limits<int64_t>::max()) {
    auto n = t.quoted ? std::nullopt : parseInteger(t.text);
    if (!n || *n < lo || *n > hi)
        throw ScriptError(std::string(what) + " must be a whole number, got '" + t.text + "'");
    return *n;
}

double number(const Token& t, const char* what) {
    auto n = t.quoted ? std::nullopt : parseNumber(t.text);
    if (!n) throw ScriptError(std::string(what) + " must be a number, got '" + t.text + "'");
    return *n;
}

// "COMPONENT.MEMBER" of call and set-like commands.
std::pair<std::string, std::string> componentMember(const Token& t, const char* member) {
    // Exactly one dot with text on both sides passes: `Door.open` splits into `Door` and `open`,
    // while `Door.`, `.open` and `a.b.c` are refused.
    size_t dot = t.text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == t.text.size() ||
        t.text.find('.', dot + 1) != std::string::npos)
        throw ScriptError("expected COMPONENT." + std::string(member) + ", got '" + t.text + "'");
    return {t.text.substr(0, dot), t.text.substr(dot + 1)};
}

// An argument for an operation taking `kind`: objects are named by selectors, the rest are literals.
Value argumentFor(Kind kind, const Token& t, const Engine& engine) {
    // Kind::None also lands here, so an argument whose receiver is unknown is read as a literal.
    if (kind != Kind::Object) return parseLiteral(t);
    // Only the bare word means no object; a quoted "null" goes on to be read as a selector.
    if (!t.quoted && t.text == "null") return Value(Ref<GameObject>());
    return Value(&Selector::parse(t.text).require(engine));
}

Action seedCommand(const ScenarioRunner&, const Args& a) {
    uint64_t seed = static_cast<uint64_t>(wholeNumber(a[0], "the seed"));
    return [seed](ScenarioRunner& r) { r.engine().random().reseed(seed); };
}

Action prefsCommand(const ScenarioRunner&, const Args& a) {
    if (a[0].text != "reset") throw ScriptError("prefs takes 'reset', got '" + a[0].text + "'");
    return [](ScenarioRunner& r) { r.engine().prefs().deleteAll(); };
}

Action prefCommand(const ScenarioRunner&, const Args& a) {
    const std::string& sub = a[0].text;
    if (sub == "delete") {
        // The table admits two to four arguments for the whole command, so each subcommand checks
        // its own exact count before reading further.
        if (a.size() != 2) throw ScriptError("usage: pref delete KEY");
        return [key = a[1].text](ScenarioRunner& r) { r.engine().prefs().deleteKey(key); };
    }
    if (sub != "set") throw ScriptError("pref takes 'set' or 'delete', got '" + sub + "'");
    if (a.size() != 4) throw ScriptError("usage: pref set int|float|string KEY VALUE");
    const std::string& type = a[1].text;
    std::string key = a[2].text;
    if (type == "int") {
        // The limits are applied to the 64-bit number, so the narrowing cast cannot change its
        // value.
        auto v = static_cast<int32_t>(wholeNumber(a[3], "an int pref", INT32_MIN, INT32_MAX));
        return [key, v](ScenarioRunner& r) { r.engine().prefs().setInt(key, v); };
    }
    if (type == "float") {
        auto v = a[3].quoted ? std::nullopt : parseFloat(a[3].text);
        if (!v) throw ScriptError("a float pref must be a number within the float range, got '" + a[3].text + "'");
        return [key, v = *v](ScenarioRunner& r) { r.engine().prefs().setFloat(key, v); };
    }
    if (type == "string") return [key, v = a[3].text](ScenarioRunner& r) { r.engine().prefs().setString(key, v); };
    throw ScriptError("pref type must be int, float or string, got '" + type + "'");
}

Action loadCommand(const ScenarioRunner&, const Args& a) {
    return [scene = a[0].text](ScenarioRunner& r) {
        // The runner is told of the scene before the load starts, and one frame runs after it, so
        // the next command meets a scene that has already had a frame.
        r.beforeLoad(scene);
        if (!r.engine().scenes().loadSceneNow(scene)) throw ScriptError("cannot load scene '" + scene + "'");
        r.runFrames(1);
    };
}

Action spawnCommand(const ScenarioRunner&, const Args& a) {
    std::string prefab = a[0].text;
    // Left empty when no name is written, in which case the object keeps the name it was
    // instantiated with.
    std::optional<std::string> name;
    if (a.size() > 1) name = a[1].text;
    return [prefab, name](ScenarioRunner& r) {
        GameObject* g = r.engine().scenes().instantiate(prefab);
        if (!g) throw ScriptError("cannot instantiate prefab '" + prefab + "'");
        if (name) g->setName(*name);
    };
}

Action framesCommand(const ScenarioRunner&, const Args& a) {
    int64_t n = wholeNumber(a[0], "the frame count");
    return [n](ScenarioRunner& r) { r.runFrames(n); };
}

// The frame count is fixed at parse time from the runner's dt: 1 s at a dt of 0.02 is 50 frames,
// and a part of a frame rounds up. Taking off 1e-9 first keeps rounding noise from adding a frame,
// so a quotient of 3.0000000000000004 gives 3 and not 4.
Action waitCommand(const ScenarioRunner& runner, const Args& a) {
    double seconds = number(a[0], "the wait");
    if (seconds < 0) throw ScriptError("the wait must not be negative");
    // Frames rather than game time, so that a stopped clock cannot hang the script.
    double frames = std::ceil(seconds / runner.dt() - 1e-9);
    // 2^63 is the first double too large for int64_t, so the cast below needs this check. Written
    // as a negation, it also refuses NaN, which compares false with everything.
    if (!(frames < 0x1p63)) throw ScriptError("the wait of " + a[0].text + " s is more frames than a run can count");
    return [n = static_cast<int64_t>(frames)](ScenarioRunner& r) { r.runFrames(n); };
}

Action timescaleCommand(const ScenarioRunner&, const Args& a) {
    double scale = number(a[0], "the time scale");
    if (scale < 0 || scale > kMaxTimeScale)
        throw ScriptError(fmt::format("the time scale must be from 0 to {}, got '{}'", kMaxTimeScale, a[0].text));
    return [scale](ScenarioRunner& r) { r.engine().setTimeScale(scale); };
}

// The component type must be registered when the line is parsed, but an operation the named type
// does not declare is let through, to be looked up again on the component found at run time.
Action callCommand(const ScenarioRunner&, const Args& a) {
    Selector target = Selector::parse(a[0].text);
    auto [type, op] = componentMember(a[1], "OPERATION");
    if (!Registry::instance().find(type)) throw ScriptError("unknown component type '" + type + "'");
    std::optional<Token> arg;
    if (a.size() > 2) arg = a[2];
    // When the named type declares the operation, a selector or number that can never work is
    // rejected now rather than when the line is reached.
    if (const OpInfo* declared = Registry::instance().find(type)->op(op); declared && arg) {
        // The selector and literal are parsed only for the error they may throw; the results are
        // dropped and the token is read again when the action runs. A bare null is a legal object
        // argument, so it skips the selector check.
        if (declared->arg == Kind::Object) {
            if (arg->quoted || arg->text != "null") Selector::parse(arg->text);
        } else if (declared->arg != Kind::String) {
            parseLiteral(*arg);
        }
    }
    return [target, type = type, op = op, arg](ScenarioRunner& r) {
        GameObject& g = target.require(r.engine());
        Component* c = g.getComponent(type);
        if (!c) throw ScriptError("'" + g.name() + "' has no component " + type);
        // The type info of the component actually found decides, both for whether the operation
        // exists and for the kind of argument it takes.
        const OpInfo* info = c->typeInfo().op(op);
        if (!info) throw ScriptError(type + " has no operation '" + op + "'");
        Value value;
        // Argument and operation must agree both ways: one too many is an error just like one
        // missing. Without an argument, `value` stays empty.
        if (info->arg == Kind::None) {
            if (arg) throw ScriptError(type + "." + op + " takes no argument");
        } else {
            if (!arg) throw ScriptError(type + "." + op + " needs an argument (" + kindName(info->arg) + ")");
            // The token is first read according to the declared kind, then fitted to it; an empty
            // result means the two do not match.
            auto fitted = coerceArgument(argumentFor(info->arg, *arg, r.engine()), info->arg);
            if (!fitted)
                throw ScriptError("'" + arg->text + "' does not fit " + type + "." + op + " (" + kindName(info->arg) +
                                  ")");
            value = *fitted;
        }
        if (!c->call(op, value)) throw ScriptError(type + "." + op + " could not be called");
    };
}

Action sendCommand(const ScenarioRunner&, const Args& a) {
    Selector target = Selector::parse(a[0].text);
    std::string message = a[1].text;
    std::optional<Token> arg;
    if (a.size() > 2) arg = a[2];
    return [target, message, arg](ScenarioRunner& r) {
        GameObject& g = target.require(r.engine());
        Value value;
        if (arg) {
            // A receiver that takes an object decides how the argument reads.
            Kind kind = Kind::None;
            // The first component, in the object's order, that declares an operation of this name
            // settles the kind. If none does, the kind stays None and the argument is read as a
            // literal.
            for (auto& c : g.components())
                if (const OpInfo* op = c->typeInfo().op(message)) {
                    kind = op->arg;
                    break;
                }
            value = argumentFor(kind, *arg, r.engine());
        }
        // Reaching no receiver is an error, so a misspelt message cannot pass unnoticed. The
        // inactive hint is added because that may be the cause.
        if (g.sendMessage(message, value) == 0)
            throw ScriptError("nothing on '" + g.name() + "' received '" + message + "'" +
                              (g.activeInHierarchy() ? "" : " (the object is inactive)"));
    };
}

// A malformed path or unregistered component type fails at parse time. Whether the field exists
// and the value fits is known only once the object is found, so the raw token is kept until then.
Action setCommand(const ScenarioRunner&, const Args& a) {
    Selector target = Selector::parse(a[0].text);
    FieldPath path = FieldPath::parse(a[1].text);
    Token value = a[2];
    return [target, path, value](ScenarioRunner& r) { path.write(target.require(r.engine()), value, r.engine()); };
}

Action activateCommand(const ScenarioRunner&, const Args& a) {
    Selector target = Selector::parse(a[0].text);
    auto on = a[1].quoted ? std::nullopt : parseBool(a[1].text);
    if (!on) throw ScriptError("activate takes true or false, got '" + a[1].text + "'");
    return [target, active = *on](ScenarioRunner& r) { target.require(r.engine()).setActive(active); };
}

Action moveCommand(const ScenarioRunner&, const Args& a) {
    Selector target = Selector::parse(a[0].text);
    std::optional<Vec3> to;
    std::optional<Selector> toObject;
    // Text in vector form is a position and anything else is a selector; quoting forces the
    // selector reading. Exactly one of `to` and `toObject` is therefore set, which the action
    // relies on when it dereferences toObject.
    if (!a[1].quoted && writtenAsVector(a[1].text)) {
        auto v = parseVector(a[1].text);
        if (!v || v->kind() != Kind::Vec3)
            throw ScriptError("a position is x,y,z within the float range, got '" + a[1].text + "'");
        to = v->toVec3();
    } else {
        toObject = Selector::parse(a[1].text);
    }
    return [target, to, toObject](ScenarioRunner& r) {
        GameObject& g = target.require(r.engine());
        // The other object's position is read once, when the command runs, so the moved object
        // does not follow it afterwards.
        Vec3 where = to ? *to : toObject->require(r.engine()).transform().position();
        g.transform().setPosition(where);
    };
}

Action expectCommand(const ScenarioRunner& runner, const Args& a) {
    // Operator and value are counted from the end because the expression varies in length: `pref
    // int coins == 5` splits into the expression `pref int coins`, the operator `==` and the value
    // `5`.
    const Token& opToken = a[a.size() - 2];
    auto op = opToken.quoted ? std::nullopt : parseCompareOp(opToken.text);
    if (!op)
        throw ScriptError("expect needs EXPR OP VALUE with OP one of == != < <= > >= contains; got '" + opToken.text +
                          "' where OP goes");
    Evaluator eval = runner.parseExpression(Args(a.begin(), a.end() - 2));
    Token expected = a.back();
    return [eval, op = *op, expected](ScenarioRunner& r) {
        Value actual = eval(r);
        // The expected token is read only now because parseExpected needs the actual value beside
        // it. A mismatch is reported through fail() instead of being thrown as a ScriptError.
        if (compareValues(actual, op, parseExpected(expected, actual))) r.pass();
        else r.fail(formatValue(actual));
    };
}

Action printCommand(const ScenarioRunner& runner, const Args& a) {
    Evaluator eval = runner.parseExpression(a);
    // The label is joined from the arguments while they are still at hand, since the closure keeps
    // only its own copies.
    return [eval, text = joinRaw(a)](ScenarioRunner& r) {
        Value v = eval(r);
        r.out() << text << " = " << formatValue(v) << std::endl;
    };
}

}  // namespace

// The two numbers are the fewest and most arguments. Lowering a minimum needs a matching check in
// the command: expect, for one, needs three so that an operator, a value and at least one word of
// expression are there.
void addBuiltinCommands(ScenarioRunner& r) {
    r.addCommand("seed", {1, 1, "N", seedCommand});
    r.addCommand("prefs", {1, 1, "reset", prefsCommand});
    r.addCommand("pref", {2, 4, "set int|float|string KEY VALUE | delete KEY", prefCommand});
    r.addCommand("load", {1, 1, "SCENE", loadCommand});
    r.addCommand("spawn", {1, 2, "PREFAB [NAME]", spawnCommand});
    r.addCommand("frames", {1, 1, "N", framesCommand});
    r.addCommand("wait", {1, 1, "SECONDS", waitCommand});
    r.addCommand("timescale", {1, 1, "SCALE", timescaleCommand});
    r.addCommand("call", {2, 3, "OBJECT COMPONENT.OPERATION [VALUE]", callCommand});
    r.addCommand("send", {2, 3, "OBJECT MESSAGE [VALUE]", sendCommand});
    r.addCommand("set", {3, 3, "OBJECT COMPONENT.FIELD VALUE", setCommand});
    r.addCommand("activate", {2, 2, "OBJECT true|false", activateCommand});
    r.addCommand("move", {2, 2, "OBJECT x,y,z|OBJECT", moveCommand});
    r.addCommand("expect", {3, kAnyCount, "EXPR OP VALUE", expectCommand});
    r.addCommand("print", {1, kAnyCount, "EXPR", printCommand});
}

}  // namespace pb::scenario
