#pragma once
// The device's services beyond its facts (rate pop-up, notifications, share sheet, phone
// bridge, fetching): one of each per engine, the desktop one made on first use unless the app or
// a test installed another, so that a phone build or a test swaps only that service.
#include "engine/core/Engine.h"

#include <memory>

namespace pb {

template <typename S>
struct ServiceSlot : EngineModule {
    explicit ServiceSlot(Engine&) {}
    std::unique_ptr<S> service;
};

// S declares static std::unique_ptr<S> makeDesktop(Engine&).
template <typename S>
S& service(Engine& engine) {
    ServiceSlot<S>& slot = engine.module<ServiceSlot<S>>();
    if (!slot.service) slot.service = S::makeDesktop(engine);
    return *slot.service;
}

template <typename S>
S& installService(Engine& engine, std::unique_ptr<S> replacement) {
    ServiceSlot<S>& slot = engine.module<ServiceSlot<S>>();
    slot.service = std::move(replacement);
    return *slot.service;
}

}  // namespace pb
