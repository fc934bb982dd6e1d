#pragma once
// A network view: gives its object a view id known to every client in the room, an owner, and
// a stream written by the owner's copy from the observed components and read by every other
// copy. Calls by name sent through a view reach the components of its object on each client.
#include "engine/core/Component.h"
#include "rooms/Wire.h"

#include <string>
#include <vector>

namespace pb {

class RoomService;

class NetworkView : public Component {
    PB_COMPONENT(NetworkView)
public:
    int viewId = 0;      // 1..999 in a scene file (scene views, the master's); set by the service otherwise
    int ownerActor = 0;  // 0 for a scene view
    std::vector<Ref<Component>> observed;  // each also a NetworkObserved; written and read in this order

    static void reflect(TypeBuilder<NetworkView>& t);

    // Whether the local client controls this view: it owns it, or it is a scene view and this
    // client is the master.
    bool isMine() const;
    // The owner's nickname ("" when unknown, and for a scene view).
    std::string ownerNickname() const;
    // The first view id of the network creation this view came from (0 for scene views).
    int creationId() const { return creationId_; }

    // Sends a call by name to this view's object on the clients `target` names.
    bool rpc(const std::string& name, rooms::Target target, const rooms::Values& args = {});

    void awake() override;
    void onDestroy() override;

private:
    friend class RoomService;
    int registeredId_ = 0;
    int creationId_ = 0;
};

}  // namespace pb
