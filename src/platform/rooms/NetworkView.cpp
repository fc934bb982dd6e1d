/*
 * Ties a view to the engine's RoomService: awake enters it under its scene id, onDestroy takes it
 * out, and calls and ownership questions go to the service.
 */
#include "platform/rooms/NetworkView.h"

#include "engine/core/Engine.h"
#include "platform/rooms/RoomService.h"

namespace pb {

PB_REGISTER(NetworkView);

void NetworkView::reflect(TypeBuilder<NetworkView>& t) {
    t.field("viewId", &NetworkView::viewId)
        .field("ownerActor", &NetworkView::ownerActor)
        .field("observed", &NetworkView::observed);
}

bool NetworkView::isMine() const {
    const RoomService* rooms = engine().findModule<RoomService>();
    if (!rooms || !rooms->inRoom()) return ownerActor == 0;  // offline, the scene's views are this client's
    // In a room, owner 0 leaves control to the master; with owner 3 the view belongs to the client
    // whose local actor is 3.
    return ownerActor == 0 ? rooms->isMasterClient() : ownerActor == rooms->localActor();
}

std::string NetworkView::ownerNickname() const {
    const RoomService* rooms = engine().findModule<RoomService>();
    return rooms ? rooms->nicknameOf(ownerActor) : std::string();
}

bool NetworkView::rpc(const std::string& name, rooms::Target target, const rooms::Values& args) {
    return engine().module<RoomService>().rpc(*this, name, target, args);
}

void NetworkView::awake() {
    // Id 0 means the service numbers the view later, in assignViews.
    if (viewId != 0) engine().module<RoomService>().registerView(*this, viewId);
}

void NetworkView::onDestroy() {
    if (RoomService* rooms = engine().findModule<RoomService>()) rooms->unregisterView(*this);
}

}  // namespace pb
