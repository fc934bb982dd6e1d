/*
 * Holds one device per engine in a module slot and hands it out by reference, creating the desktop
 * one only when the slot is still empty.
 */
#include "platform/device/Device.h"

#include "engine/core/Engine.h"
#include "platform/device/DesktopDevice.h"

namespace pb {

namespace {

// The engine keeps modules by type; this one holds whichever device the session uses.
struct DeviceSlot : EngineModule {
    explicit DeviceSlot(Engine&) {}
    std::unique_ptr<Device> device;
};

}  // namespace

const char* reachabilityName(Reachability r) {
    switch (r) {
        case Reachability::None: return "none";
        case Reachability::Carrier: return "carrier";
        case Reachability::Wifi: return "wifi";
    }
    // Reached only by a value outside the enumerators.
    return "none";
}

Device& device(Engine& engine) {
    DeviceSlot& slot = engine.module<DeviceSlot>();
    if (!slot.device) slot.device = std::make_unique<DesktopDevice>(engine);
    return *slot.device;
}

Device& installDevice(Engine& engine, std::unique_ptr<Device> replacement) {
    DeviceSlot& slot = engine.module<DeviceSlot>();
    // Destroys the previous device, so references obtained from device() before this must not be
    // used again.
    slot.device = std::move(replacement);
    return *slot.device;
}

}  // namespace pb
