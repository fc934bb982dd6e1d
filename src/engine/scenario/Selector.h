#pragma once
// OBJECT arguments of scenario scripts:
//   /Root/Child     a path from a root; walks inactive objects too
//   NAME            active objects with exactly that name
//   name:PATTERN    active objects whose name matches a glob ('*' is any run of characters)
//   tag:TAG         active objects with that tag
//   type:COMPONENT  active objects carrying that component (or one derived from it)
// Any form may go on with /Child steps and /.. for the parent, and each part may end in #N to keep
// only the N-th match so far (from 1): `Cage#2/Bird`, `/Zoo/Cage#2`. Matches are in creation
// order (steps in child order); a step applies to every match so far, so `count tag:Enemy/Hat`
// counts the enemies' hats.
#include "engine/core/GameObject.h"
#include "engine/scenario/ScriptError.h"

#include <string>
#include <string_view>
#include <vector>

namespace pb {
class Engine;
}  // namespace pb

namespace pb::scenario {

class Selector {
public:
    // Throws ScriptError when the text is not a selector or names an unknown component type.
    static Selector parse(std::string_view text);

    // Every match, in order.
    std::vector<GameObject*> matches(const Engine& engine) const;
    GameObject* first(const Engine& engine) const;
    // The first match; throws ScriptError saying why there is none.
    GameObject& require(const Engine& engine) const;
    // The first match's component of type T; throws ScriptError when there is no match or no T.
    template <typename T>
    T& requireComponent(const Engine& engine) const {
        GameObject& g = require(engine);
        T* c = g.getComponent<T>();
        if (!c) throw ScriptError("'" + g.name() + "' has no " + T::kTypeName);
        return *c;
    }
    // The matches that are active in the hierarchy.
    int countActive(const Engine& engine) const;

    const std::string& text() const { return text_; }

private:
    enum class Form { Path, Name, Glob, Tag, Type };

    struct Part {
        std::string name;  // the base's name, pattern, tag or type (a path's root); a child or ".."
        int index = 0;     // #N; 0 when every match counts
    };

    std::vector<GameObject*> baseMatches(const Engine& engine) const;

    std::string text_;
    Form form_ = Form::Name;
    Part base_;
    std::vector<Part> steps_;
};

// '*' matches any run of characters, everything else itself.
bool globMatch(std::string_view pattern, std::string_view text);

}  // namespace pb::scenario
