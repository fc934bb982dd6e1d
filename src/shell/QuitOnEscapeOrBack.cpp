/*
 * Polls the Escape key on each update and asks the device layer, not the engine, to quit.
 */
#include "shell/QuitOnEscapeOrBack.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "platform/device/Device.h"

namespace pb {

PB_REGISTER(QuitOnEscapeOrBack);

void QuitOnEscapeOrBack::reflect(TypeBuilder<QuitOnEscapeOrBack>&) {}

void QuitOnEscapeOrBack::update() {
    if (engine().module<Input>().pressed(Key::Escape)) device(engine()).quit();
}

}  // namespace pb
