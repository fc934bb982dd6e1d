#pragma once
// One promo tile of the online promo module: shows its entry's picture once there is one, and
// opens its entry's link when tapped. YourRawImage carries the picture (a UISprite) and its
// button; the element's first child is shown with the picture.
#include "engine/core/Component.h"

namespace pb {

class LoadCp : public Component {
    PB_COMPONENT(LoadCp)
public:
    int CpID = 0;
    Ref<GameObject> YourRawImage;
    std::string link;

    static void reflect(TypeBuilder<LoadCp>& t);
    void start() override;
    void OpenLink();

private:
    void show();
};

}  // namespace pb
