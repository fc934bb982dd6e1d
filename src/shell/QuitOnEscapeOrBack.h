#pragma once
// Quits the app when Back (Escape) is pressed.
#include "engine/core/Component.h"

namespace pb {

class QuitOnEscapeOrBack : public Component {
    PB_COMPONENT(QuitOnEscapeOrBack)
public:
    static void reflect(TypeBuilder<QuitOnEscapeOrBack>& t);
    void update() override;
};

}  // namespace pb
