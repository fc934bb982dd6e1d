#pragma once
// A debugging component: loads a scene from its start, asynchronously with progress or at once.
#include "engine/core/Component.h"

#include <string>

namespace pb {

class SceneLoader : public Component {
    PB_COMPONENT(SceneLoader)
public:
    std::string scene;
    bool async = true;
    float delay = 0;
    float progress = 0;  // the load's progress as last seen

    static void reflect(TypeBuilder<SceneLoader>& t);

    void start() override;
    void load();

private:
    Routine run();
};

}  // namespace pb
