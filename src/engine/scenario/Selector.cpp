/*
 * Splits an OBJECT argument into a base part and a chain of steps, then runs that chain against
 * the objects the engine holds at the time of the call. parse does the syntax work once; matches
 * starts from baseMatches and hands the result of one step to the next, applying #N after each
 * part. first, require and countActive go through matches, and no result is cached between calls.
 * The active-only filter sits in baseMatches alone, so a path or a later step can land on inactive
 * objects.
 */
#include "engine/scenario/Selector.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/scenario/ScriptError.h"

#include <algorithm>
#include <charconv>

namespace pb::scenario {

namespace {

// Skips null, so ".." may be applied to an object without a parent, and skips repeats: two
// siblings stepping to ".." give their parent once, which keeps #N and the counts right.
void appendUnique(std::vector<GameObject*>& out, GameObject* g) {
    if (g && std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
}

// Applies one step to the whole set and keeps the order in which results are first met. Children
// about to be destroyed are passed over, while inactive ones are kept.
std::vector<GameObject*> step(const std::vector<GameObject*>& from, const std::string& name) {
    std::vector<GameObject*> out;
    for (GameObject* g : from) {
        if (name == "..") {
            appendUnique(out, g->parent());
            continue;
        }
        for (Transform* c : g->transform().children())
            if (c->gameObject().name() == name && !c->gameObject().destroyPending())
                appendUnique(out, &c->gameObject());
    }
    return out;
}

}  // namespace

// Greedy matching that goes back to the latest star on a mismatch and lets it take one more
// character. With "*ab" on "aab", 'b' fails at the second 'a', so the star takes the first 'a' and
// the rest then fits.
bool globMatch(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        // Tested before the literal comparison; otherwise a '*' in the text would use up the
        // pattern's star as an ordinary character.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The text is used up here, so whatever remains of the pattern must have been stars: "ab" on
    // "a" stops with p at 1 of 2 and fails.
    return p == pattern.size();
}

// "name:Cage*#2/.." becomes the form Glob, the base "Cage*" with index 2 and one step ".." with
// index 0. Without a known prefix the form stays Name.
Selector Selector::parse(std::string_view text) {
    Selector s;
    s.text_ = std::string(text);
    auto bad = [&](const std::string& why) { return ScriptError("selector '" + s.text_ + "': " + why); };
    if (text.empty()) throw ScriptError("empty selector");

    std::string_view body = text;
    if (text[0] == '/') {
        s.form_ = Form::Path;
        body.remove_prefix(1);
    } else if (text.starts_with("name:")) {
        s.form_ = Form::Glob;
        body.remove_prefix(5);
    } else if (text.starts_with("tag:")) {
        s.form_ = Form::Tag;
        body.remove_prefix(4);
    } else if (text.starts_with("type:")) {
        s.form_ = Form::Type;
        body.remove_prefix(5);
    }

    std::vector<Part> parts;
    for (size_t pos = 0;;) {
        size_t slash = body.find('/', pos);
        std::string_view part =
            body.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
        Part p;
        size_t hash = part.rfind('#');
        // A '#' is an index only when nothing but digits follows it: "Bird#12" has 2 digits and is
        // cut to "Bird", while "Bird#" and "Bird#x" stay names as written.
        size_t digits = hash == std::string_view::npos ? 0 : part.size() - hash - 1;
        if (digits > 0 && part.find_first_not_of("0123456789", hash + 1) == std::string_view::npos) {
            auto [end, ec] = std::from_chars(part.data() + hash + 1, part.data() + part.size(), p.index);
            // Zero is refused because index 0 stands for "no #N" in Part; a number too large for
            // an int fails through ec.
            if (ec != std::errc() || p.index < 1) throw bad("#N counts matches from 1");
            part = part.substr(0, hash);
        }
        // Comes after the suffix is cut, so a bare "#2" counts as empty too, as does the part
        // after a trailing slash.
        if (part.empty()) throw bad(parts.empty() ? "names no object" : "has an empty step");
        if (part == ".." && (parts.empty() || p.index))
            throw bad(parts.empty() ? "starts with '..'" : "'..' takes no #N");
        p.name = std::string(part);
        parts.push_back(std::move(p));
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    s.base_ = parts.front();
    s.steps_.assign(parts.begin() + 1, parts.end());
    // Checked while parsing, so a misspelt type is reported as an error and not as an empty
    // result.
    if (s.form_ == Form::Type && !Registry::instance().find(s.base_.name))
        throw ScriptError("unknown component type '" + s.base_.name + "'");
    return s;
}

std::vector<GameObject*> Selector::baseMatches(const Engine& engine) const {
    std::vector<GameObject*> out;
    const std::string& key = base_.name;
    if (form_ == Form::Path) {
        for (GameObject* r : engine.roots())
            if (r->name() == key) out.push_back(r);
        return out;
    }
    // Looked up once for the whole scan; the Type case below dereferences it and relies on the
    // early return for null.
    const TypeInfo* type = form_ == Form::Type ? Registry::instance().find(key) : nullptr;
    if (form_ == Form::Type && !type) return out;
    for (GameObject* g : engine.allObjects()) {
        if (!g->activeInHierarchy()) continue;
        bool hit = false;
        switch (form_) {
            case Form::Name: hit = g->name() == key; break;
            case Form::Glob: hit = globMatch(key, g->name()); break;
            case Form::Tag: hit = g->tag() == key; break;
            case Form::Type: hit = g->getComponent(*type) != nullptr; break;
            case Form::Path: break;
        }
        if (hit) out.push_back(g);
    }
    return out;
}

std::vector<GameObject*> Selector::matches(const Engine& engine) const {
    // Index 0 leaves the list alone, and an index past the end empties it: #3 on two matches gives
    // none. It counts over the whole set, so "Cage/Bird#2" is the second bird of all cages
    // together, not the second in each.
    auto keep = [](std::vector<GameObject*>& found, int index) {
        if (index == 0) return;
        if (static_cast<size_t>(index) > found.size()) found.clear();
        else found = {found[index - 1]};
    };
    auto out = baseMatches(engine);
    keep(out, base_.index);
    for (const Part& p : steps_) {
        out = step(out, p.name);
        keep(out, p.index);
    }
    return out;
}

GameObject* Selector::first(const Engine& engine) const {
    auto m = matches(engine);
    return m.empty() ? nullptr : m.front();
}

GameObject& Selector::require(const Engine& engine) const {
    if (GameObject* g = first(engine)) return *g;
    std::string why = "no object matches '" + text_ + "'";
    if (form_ == Form::Name) {
        for (GameObject* g : engine.allObjects())
            if (g->name() == base_.name) {
                why += " (an inactive one has that name: only a path finds inactive objects)";
                break;
            }
    }
    throw ScriptError(why);
}

// Filters again because a path or a step may have ended on inactive objects, which matches keeps.
int Selector::countActive(const Engine& engine) const {
    auto m = matches(engine);
    return static_cast<int>(std::count_if(m.begin(), m.end(), [](GameObject* g) { return g->activeInHierarchy(); }));
}

}  // namespace pb::scenario
