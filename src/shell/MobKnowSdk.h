#pragma once
// Hands the MobKnow SDK the current activity and the app's key when its scene starts, on a phone
// only (the setting `device.platform` is "android"). The key is the setting `mobknow.key` unless
// the scene sets MOBKNOWSDK_KEY; it is never logged.
#include "engine/core/Component.h"

#include <string>

namespace pb {

class MobKnowSdk : public Component {
    PB_COMPONENT(MobKnowSdk)
public:
    std::string MOBKNOWSDK_KEY;
    static void reflect(TypeBuilder<MobKnowSdk>& t);
    void start() override;
};

}  // namespace pb
