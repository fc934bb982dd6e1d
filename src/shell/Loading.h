#pragma once
// The loading scene: loads "menu" asynchronously and fills the progress sprite as it goes.
#include "engine/core/AsyncOperation.h"
#include "engine/core/Component.h"
#include "engine/ui/UISprite.h"

namespace pb {

class Loading : public Component {
    PB_COMPONENT(Loading)
public:
    AsyncOperationPtr async;
    bool nacitani = false;  // held; nothing reads it
    Ref<UISprite> loadingUI;

    static void reflect(TypeBuilder<Loading>& t);
    void start() override;
    void update() override;
};

}  // namespace pb
