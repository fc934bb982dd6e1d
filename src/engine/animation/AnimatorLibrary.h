#pragma once
// Animator graphs by name, read from <data>/animators/NAME.json once per engine and shared by
// every animator that names them. A failed read is remembered too, so its error repeats exactly.
#include "engine/animation/AnimatorGraph.h"
#include "engine/core/Engine.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace pb {

class AnimatorLibrary : public EngineModule {
public:
    explicit AnimatorLibrary(Engine& engine) : engine_(engine) {}

    // Null with the reason in `error` when the name is not a plain file name, the file is missing
    // or the graph is bad.
    std::shared_ptr<const AnimatorGraph> get(std::string_view name, std::string& error);
    std::string fileFor(std::string_view name) const;

private:
    struct Entry {
        std::shared_ptr<const AnimatorGraph> graph;
        std::string error;
    };
    Engine& engine_;
    std::map<std::string, Entry, std::less<>> cache_;
};

}  // namespace pb
