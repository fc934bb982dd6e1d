#pragma once
// An image by sprite name, tinted, filled to a fraction (a progress bar fills from its left).
#include "engine/ui/UIWidget.h"

#include <string>

namespace pb {

class UISprite : public UIWidget {
    PB_COMPONENT(UISprite)
public:
    std::string sprite;
    float fillAmount = 1;  // 0..1
    Color color;

    static void reflect(TypeBuilder<UISprite>& t);

    void awake() override { setFillAmount(fillAmount); }
    void setSprite(const std::string& name) { sprite = name; }
    void setFillAmount(float f);
};

}  // namespace pb
