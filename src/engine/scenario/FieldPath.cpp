/*
 * Parses paths such as `Door.items[2].name` and follows them from a game object. parse() splits
 * the text into a component type and a list of steps, and walk() carries one value along those
 * steps. Reading walks to the end; writing stops one step short, to get the component that holds
 * the field, and then calls that field's setter. Field values on their way out pass through
 * presentable(), and script tokens on their way in through fieldValue().
 */
#include "engine/scenario/FieldPath.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/scenario/ScriptError.h"
#include "engine/scenario/ScriptLexer.h"
#include "engine/scenario/ScriptValue.h"
#include "engine/scenario/Selector.h"

#include <charconv>

namespace pb::scenario {

namespace {

bool isNameChar(char c) { return c != '.' && c != '[' && c != ']'; }

// Field values as scripts see them: enums by name, element by element for arrays.
Value presentable(Value v, const FieldType& type) {
    // A number that has no name in the enum falls through and is shown as the number.
    if (type.kind == Kind::Enum && type.enumInfo) {
        if (auto i = v.getIf<int32_t>())
            if (auto* n = type.enumInfo->nameOf(*i)) return Value(*n);
    } else if (type.kind == Kind::Array && type.element) {
        if (auto* a = v.getIf<ValueArray>()) {
            ValueArray out;
            // Recursion carries the element type along, so an array of enums comes out as an array
            // of names.
            for (auto& e : *a) out.push_back(presentable(e, *type.element));
            return Value(std::move(out));
        }
    }
    return v;
}

// An empty result means the value has no such member, which walk() turns into an error.
std::optional<Value> member(const Value& v, const std::string& name) {
    if (auto a = v.getIf<ValueArray>(); a && name == "length") return Value(static_cast<int32_t>(a->size()));
    if (name.size() != 1) return std::nullopt;
    char n = name[0];
    // The letter doubles as the index: 'y' - 'x' is 1.
    if (auto x = v.getIf<Vec2>(); x && (n == 'x' || n == 'y')) return Value((*x)[n - 'x']);
    if (auto x = v.getIf<Vec3>(); x && n >= 'x' && n <= 'z') return Value((*x)[n - 'x']);
    if (auto c = v.getIf<Color>()) {
        if (n == 'r') return Value(c->r);
        if (n == 'g') return Value(c->g);
        if (n == 'b') return Value(c->b);
        if (n == 'a') return Value(c->a);
    }
    return std::nullopt;
}

// Converts a script token to what the field's setter takes.
Value fieldValue(const FieldType& type, const Token& token, const Engine& engine, const std::string& where) {
    auto misfit = [&] {
        return ScriptError("'" + token.text + "' does not fit " + where + " (" + type.describe() + ")");
    };
    // Text fields take the token as written, whatever it looks like; references take selectors.
    switch (type.kind) {
        case Kind::String: return Value(token.text);
        case Kind::Enum: {
            // A bare whole number within the int32 range is passed as the enum's number. Anything
            // else, a quoted number included, is passed as text for the setter to judge.
            auto index = token.quoted ? std::nullopt : parseInteger(token.text);
            return index && *index >= INT32_MIN && *index <= INT32_MAX ? Value(static_cast<int32_t>(*index))
                                                                       : Value(token.text);
        }
        case Kind::Object:
        case Kind::Component: {
            if (!token.quoted && token.text == "null") return Value();
            GameObject& target = Selector::parse(token.text).require(engine);
            if (type.kind == Kind::Object) return Value(&target);
            // The script names the object, and the component of the field's declared type is taken
            // from it.
            Component* c = type.componentType ? target.getComponent(type.componentType()) : nullptr;
            if (!c)
                throw ScriptError("'" + target.name() + "' has no " +
                                  (type.componentType ? type.componentType().name : "component") + " for " + where);
            return Value(c);
        }
        default: break;
    }
    Value literal = parseLiteral(token);
    switch (type.kind) {
        case Kind::Int:
            if (literal.kind() != Kind::Int) throw misfit();
            return literal;
        case Kind::Float:
            // A whole number is accepted for a float field, while the Int case above takes no
            // Float literal.
            if (literal.kind() != Kind::Int && literal.kind() != Kind::Float) throw misfit();
            return literal;
        case Kind::Bool:
            if (literal.kind() != Kind::Bool) throw misfit();
            return literal;
        case Kind::Array: throw ScriptError(where + " is an array; a script cannot set it whole");
        default: return literal;
    }
}

}  // namespace

std::optional<Value> objectProperty(GameObject& g, std::string_view name) {
    if (name == "name") return Value(g.name());
    if (name == "tag") return Value(g.tag());
    if (name == "active") return Value(g.activeInHierarchy());
    if (name == "activeSelf") return Value(g.activeSelf());
    if (name == "position") return Value(g.transform().position());
    if (name == "layer") return Value(static_cast<int32_t>(g.layer()));
    return std::nullopt;
}

// `Door.items[2]` gives the component `Door` and the steps {"items", 0} and {"", 2}. An empty name
// is what marks an index step, so an empty name after a dot has to be refused.
FieldPath FieldPath::parse(std::string_view text) {
    FieldPath p;
    p.text_ = std::string(text);
    size_t i = 0;
    while (i < text.size() && isNameChar(text[i])) ++i;
    p.component_ = std::string(text.substr(0, i));
    if (p.component_.empty()) throw ScriptError("'" + p.text_ + "' does not start with a component type");
    // Only the component type is checked here; field names depend on the values met along the way
    // and are checked by walk().
    if (!Registry::instance().find(p.component_)) throw ScriptError("unknown component type '" + p.component_ + "'");
    while (i < text.size()) {
        if (text[i] == '.') {
            size_t start = ++i;
            while (i < text.size() && isNameChar(text[i])) ++i;
            if (i == start) throw ScriptError("empty name after '.' in '" + p.text_ + "'");
            p.steps_.push_back({std::string(text.substr(start, i - start)), 0});
        } else if (text[i] == '[') {
            size_t close = text.find(']', i);
            if (close == std::string_view::npos) throw ScriptError("missing ']' in '" + p.text_ + "'");
            int index = -1;
            auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + close, index);
            // The number must fill the brackets completely, so `[]`, `[2x]` and `[-1]` are all
            // refused.
            if (ec != std::errc() || end != text.data() + close || index < 0)
                throw ScriptError("array index in '" + p.text_ + "' must be a number from 0");
            p.steps_.push_back({"", index});
            i = close + 1;
        } else {
            // Reached by a stray `]` or by a name straight after an index, as in `items[1]name`.
            throw ScriptError("unexpected '" + std::string(1, text[i]) + "' in '" + p.text_ + "'");
        }
    }
    return p;
}

// Rebuilds the path up to the given number of steps so that errors can name the place reached; 0
// gives the component type alone.
std::string FieldPath::prefix(size_t steps) const {
    std::string out = component_;
    for (size_t i = 0; i < steps && i < steps_.size(); ++i)
        out += steps_[i].name.empty() ? "[" + std::to_string(steps_[i].index) + "]" : "." + steps_[i].name;
    return out;
}

Value FieldPath::walk(GameObject& object, size_t steps) const {
    Component* root = object.getComponent(component_);
    if (!root) throw ScriptError("'" + object.name() + "' has no component " + component_);
    Value cur(root);
    // The kind of the current value decides how the next step reads: a component offers its
    // fields, an object its properties and components, and other values what member() knows.
    for (size_t i = 0; i < steps; ++i) {
        const Step& s = steps_[i];
        std::string here = prefix(i);
        if (s.name.empty()) {
            auto* a = cur.getIf<ValueArray>();
            if (!a) throw ScriptError(here + " is not an array");
            // parse() admits no negative index, so the cast cannot wrap.
            if (static_cast<size_t>(s.index) >= a->size())
                throw ScriptError(prefix(i + 1) + " is out of range: " + here + " has " + std::to_string(a->size()) +
                                  " elements");
            cur = Value((*a)[s.index]);
            continue;
        }
        if (cur.kind() == Kind::Component) {
            Component* c = cur.toComponent();
            if (!c) throw ScriptError(here + " is null");
            const FieldInfo* f = c->typeInfo().field(s.name);
            if (!f) throw ScriptError(c->typeInfo().name + " has no field '" + s.name + "'");
            cur = presentable(f->get(*c), f->type);
        } else if (cur.kind() == Kind::Object) {
            GameObject* g = cur.toObject();
            if (!g) throw ScriptError(here + " is null");
            // Built-in properties win over a component type of the same name.
            if (auto p = objectProperty(*g, s.name)) cur = *p;
            else if (Component* c = g->getComponent(s.name)) cur = Value(c);
            else
                throw ScriptError("object '" + g->name() + "' has no component " + s.name +
                                  " (an object offers name, tag, active, activeSelf, position, layer)");
        } else if (auto m = member(cur, s.name)) {
            cur = *m;
        } else {
            throw ScriptError(here + " is " + std::string(kindName(cur.kind())) + " and has no '." + s.name + "'");
        }
    }
    return cur;
}

Value FieldPath::read(GameObject& object) const { return walk(object, steps_.size()); }

void FieldPath::write(GameObject& object, const Token& value, const Engine& engine) const {
    // This refuses a path that is only a component type and one that ends in an index, so single
    // array elements cannot be set.
    if (steps_.empty() || steps_.back().name.empty()) throw ScriptError("'" + text_ + "' does not end in a field name");
    Value holder = walk(object, steps_.size() - 1);
    Component* c = holder.toComponent();
    // For `Body.velocity.x`, with a vector field, the walk ends on the vector and stops here:
    // vectors can be set only as a whole. A path ending in an object's own property, such as its
    // name, is refused too.
    if (holder.kind() != Kind::Component || !c)
        throw ScriptError(prefix(steps_.size() - 1) + " is not a component, so it has no fields to set");
    const FieldInfo* f = c->typeInfo().field(steps_.back().name);
    if (!f) throw ScriptError(c->typeInfo().name + " has no field '" + steps_.back().name + "'");
    Value v = fieldValue(f->type, value, engine, text_);
    // The setter has the last word, since fieldValue() lets enum text and literals of the
    // remaining kinds through unchecked.
    if (!f->set(*c, v))
        throw ScriptError("'" + value.text + "' does not fit " + text_ + " (" + f->type.describe() + ")");
}

}  // namespace pb::scenario
