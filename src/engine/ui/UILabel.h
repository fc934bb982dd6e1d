#pragma once
// A text label. Its default animation is a pulse: play() scales it up and back once.
#include "engine/ui/UIWidget.h"

#include <string>

namespace pb {

class UILabel : public UIWidget {
    PB_COMPONENT(UILabel)
public:
    std::string text;
    std::string font;
    int fontSize = 20;
    Color color;
    bool pulse = true;         // the default animation is a pulse; false: play() does nothing
    float pulseSpeed = 2;      // pulses per second
    float pulseScale = 1.25f;  // the scale at the top of a pulse

    static void reflect(TypeBuilder<UILabel>& t);

    void update() override;
    void setText(const std::string& t) { text = t; }
    void play();  // plays the default animation from its start
    void stop();
    bool isPlaying() const { return pulseTime_ >= 0; }
    // What a renderer scales the text by: 1 at rest.
    float scale() const;

private:
    float pulseTime_ = -1;  // 0..1 through the pulse; -1 at rest
};

}  // namespace pb
