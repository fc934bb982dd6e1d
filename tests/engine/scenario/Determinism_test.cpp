/*
 * Plays a scenario twice in fresh engines with one seed and compares text dumps of the state it
 * leaves. play() runs a script and hands the engine to dumpState(), which writes the clock, the
 * objects with their transforms and the reflected fields of their components through putValue().
 * Floats are written as raw bits, so that even a difference in the last bit shows. A third run
 * that only loads the scene proves that the dump notices the script's work.
 */
#include "QuietLog.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scenario/ScenarioRunner.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>

using namespace pb;
using namespace pb::scenario;
namespace fs = std::filesystem;

namespace {

// Hex of the float's bits: 1.0 gives 3f800000. Rounded decimal text could make two close values
// look the same, and 0 and -0 differ here although they compare equal.
void putBits(std::string& out, float f) { out += fmt::format("{:08x}", std::bit_cast<uint32_t>(f)); }

void putVector(std::string& out, std::initializer_list<float> parts) {
    out += '(';
    for (float f : parts) {
        putBits(out, f);
        out += ' ';
    }
    out += ')';
}

// Every kind a field can hold, floats as their bits.
void putValue(std::string& out, const Value& value) {
    // References are written as object paths, not addresses, since addresses may differ between
    // two runs that are otherwise equal. A kind without a branch writes nothing, so a new one
    // needs its own.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) out += "none";
            else if constexpr (std::is_same_v<T, bool>) out += v ? "true" : "false";
            else if constexpr (std::is_same_v<T, int32_t>) out += std::to_string(v);
            else if constexpr (std::is_same_v<T, float>) putBits(out, v);
            else if constexpr (std::is_same_v<T, std::string>) out += '"' + v + '"';
            else if constexpr (std::is_same_v<T, Vec2>) putVector(out, {v.x, v.y});
            else if constexpr (std::is_same_v<T, Vec3>) putVector(out, {v.x, v.y, v.z});
            else if constexpr (std::is_same_v<T, Color>) putVector(out, {v.r, v.g, v.b, v.a});
            else if constexpr (std::is_same_v<T, Ref<GameObject>>) out += v ? "@" + v->path() : "null";
            else if constexpr (std::is_same_v<T, Ref<Component>>)
                out += v ? "@" + v->gameObject()->path() + ":" + v->typeInfo().name : "null";
            else if constexpr (std::is_same_v<T, ValueArray>) {
                // Elements go through putValue() again; the ints 1 and 2 give "[1, 2, ]".
                out += '[';
                for (const Value& e : v) {
                    putValue(out, e);
                    out += ", ";
                }
                out += ']';
            }
        },
        value.storage());
}

// Every live object with its transform, and every field of every component, one line each.
std::string dumpState(const Engine& engine) {
    std::string out =
        fmt::format("time {:016x} frames {}\n", std::bit_cast<uint64_t>(engine.time().time), engine.time().frameCount);
    // The order in which the engine lists its objects goes into the dump, so a changed order
    // counts as a difference.
    for (GameObject* g : engine.allObjects()) {
        const Transform& t = g->transform();
        const Quat q = t.localRotation();
        out += fmt::format("{} tag={} layer={} active={} ", g->path(), g->tag(), g->layer(), g->activeSelf());
        putVector(out, {t.localPosition().x, t.localPosition().y, t.localPosition().z});
        putVector(out, {q.x, q.y, q.z, q.w});
        putVector(out, {t.localScale().x, t.localScale().y, t.localScale().z});
        out += '\n';
        for (const auto& c : g->components()) {
            out += "  " + c->typeInfo().name + (c->enabled() ? "" : " (disabled)");
            // Starts at the component's own type and climbs to its bases, so inherited fields are
            // dumped too.
            for (const TypeInfo* type = &c->typeInfo(); type; type = type->base)
                for (const FieldInfo& f : type->fields) {
                    out += " " + f.name + "=";
                    putValue(out, f.get(*c));
                }
            out += '\n';
        }
    }
    return out;
}

std::string play(const std::string& script, const std::string& name, uint64_t seed) {
    Log::instance().clearHistory();  // the script's `log` checks see this run only
    // A new engine for the run, so that no object or clock carries over from the last one. The
    // checks below are EXPECT, because gtest's ASSERT macros need a function that returns void.
    Engine engine(EngineConfig{PAWBROOK_DATA, seed, true});
    EXPECT_TRUE(engine.scenes().loadCatalogue());
    std::ostringstream out, err;
    ScenarioRunner runner(engine, 1.0 / 60, out, err);
    EXPECT_TRUE(runner.load(script, name)) << err.str();
    EXPECT_EQ(runner.run(), 0) << out.str();
    return dumpState(engine);
}

// The sandbox scenario (a walker on a character controller, a falling crate, triggers, widgets)
// played twice with one seed leaves the same state, bit for bit.
TEST(Determinism, TheSandboxScenarioRepeatsBitForBit) {
    pbtest::QuietLog quiet;
    const fs::path file = fs::path(PAWBROOK_DATA).parent_path() / "tests/scenarios/sandbox.scn";
    std::ostringstream text;
    // A file that cannot be opened adds nothing to the text, which the check below catches.
    text << std::ifstream(file).rdbuf();
    ASSERT_FALSE(text.str().empty()) << file;

    const std::string first = play(text.str(), file.string(), 7);
    const std::string second = play(text.str(), file.string(), 7);
    const std::string loaded = play("load sandbox\n", "load.scn", 7);

    EXPECT_NE(first.find("/Walker "), std::string::npos) << first.substr(0, 500);
    EXPECT_NE(first, loaded) << "the dump does not show what the scenario changed";
    // The comparison ends with the shorter dump, so when the first is a prefix of the second only
    // the size check at the end fails. For a difference at byte 1000 the message shows up to 400
    // bytes of both dumps, from byte 800 on.
    const size_t at = static_cast<size_t>(
        std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first - first.begin());
    EXPECT_EQ(at, first.size()) << "the runs part at byte " << at << ":\n"
                                << first.substr(at > 200 ? at - 200 : 0, 400) << "\n---\n"
                                << second.substr(at > 200 ? at - 200 : 0, 400);
    EXPECT_EQ(first.size(), second.size());
}

}  // namespace
