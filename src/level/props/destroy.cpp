#include "level/props/destroy.h"

#include "engine/core/Engine.h"
#include "level/props/PropSupport.h"
#include "platform/rooms/NetworkView.h"

namespace pb {

PB_REGISTER(destroy);

void destroy::reflect(TypeBuilder<destroy>& t) {
    t.field("lifetime", &destroy::lifetime).op("expire", &destroy::expire);
}

void destroy::start() {
    if (singlePlay(engine())) return;
    // Every player has a copy; only the owner's asks, so that the room hears it once.
    const NetworkView* view = gameObject()->getComponent<NetworkView>();
    if (view && view->isMine()) invoke("expire", lifetime);
}

void destroy::expire() {
    if (GameObject* room = engine().findWithTag("Room")) room->sendMessage("DestroyZradlo", Value(gameObject()));
}

}  // namespace pb
