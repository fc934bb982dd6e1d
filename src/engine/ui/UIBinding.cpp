/*
 * Checks and runs the calls that widgets hold as names. check() tests a binding against the type
 * registry and returns the reason it fails as text, while fireBindings() looks up the target and
 * component again on each call, since both can vanish after loading.
 */
#include "engine/ui/UIBinding.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace pb {

void UIBinding::reflect(StructBuilder<UIBinding>& s) {
    s.member("target", &UIBinding::target)
        .member("component", &UIBinding::component)
        .member("operation", &UIBinding::operation)
        .member("argument", &UIBinding::argument);
}

namespace {
std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }
}  // namespace

// Each test relies on the one before it, so only the first failure is reported. Whether the target
// really carries the component is not tested here; fireBindings() finds that out.
std::string UIBinding::check(const UIBinding& b) {
    std::string opName = b.component + "." + b.operation + ": ";
    if (!b.target) return opName + "no target";
    const TypeInfo* type = Registry::instance().find(b.component);
    if (!type) return opName + "unknown component type " + quoted(b.component);
    const OpInfo* op = type->op(b.operation);
    if (!op) return opName + b.component + " has no operation " + quoted(b.operation);
    if (b.argument.isNone()) return {};
    if (op->arg == Kind::None) return opName + "takes no argument, got " + quoted(b.argument.toString());
    if (!coerceArgument(b.argument, op->arg))
        return opName + "takes " + kindName(op->arg) + ", got " + kindName(b.argument.kind()) + " " +
               quoted(b.argument.toString());
    return {};
}

void fireBindings(const UIBindings& list, const Value& passed, std::string_view who) {
    // A copy: an operation may change the widget that is calling it.
    const UIBindings calls = list;
    for (size_t i = 0; i < calls.size(); ++i) {
        const UIBinding& b = calls[i];
        // Resolved just before its own call, because an earlier binding in the list may have
        // destroyed this target. A skipped binding does not stop those after it.
        GameObject* target = b.target.get();
        if (!target) {
            logf("{}[{}]: target of {}.{} no longer exists; skipped", who, i, b.component, b.operation);
            continue;
        }
        Component* c = target->getComponent(b.component);
        if (!c) {
            logf("{}[{}]: {} has no {}; {} skipped", who, i, target->path(), b.component, b.operation);
            continue;
        }
        // The binding's own argument wins. Otherwise the kinds must match exactly: a slider's
        // float reaches an operation that takes a float, and one that takes another kind is called
        // with none.
        Value arg = b.argument;
        if (arg.isNone() && !passed.isNone())
            if (const OpInfo* op = c->typeInfo().op(b.operation); op && op->arg == passed.kind()) arg = passed;
        c->call(b.operation, arg);
    }
}

}  // namespace pb
