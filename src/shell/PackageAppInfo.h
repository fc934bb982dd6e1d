#pragma once
// A plain record of the installed package's facts; nothing reads it.
#include "engine/core/Component.h"

#include <cstdint>
#include <string>

namespace pb {

class PackageAppInfo : public Component {
    PB_COMPONENT(PackageAppInfo)
public:
    std::string versionName, versionCode, packageName, sharedUserId, sharedUserLabel;
    int64_t lastUpdateTime = 0;
    static void reflect(TypeBuilder<PackageAppInfo>& t);
};

}  // namespace pb
