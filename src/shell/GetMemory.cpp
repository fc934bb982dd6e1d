/*
 * Asks the device for its memory at start and stores the number in the preferences, overwriting
 * the value from an earlier run.
 */
#include "shell/GetMemory.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "platform/device/Device.h"

namespace pb {

PB_REGISTER(GetMemory);

void GetMemory::reflect(TypeBuilder<GetMemory>& t) { t.field("memory", &GetMemory::memory); }

void GetMemory::start() {
    memory = device(engine()).memoryMegabytes();
    engine().prefs().setInt("ram", memory);
}

}  // namespace pb
