/*
 * Publishes six package fields by name through reflection and never fills them itself, so they
 * stay empty or zero unless set from outside.
 */
#include "shell/PackageAppInfo.h"

namespace pb {

PB_REGISTER(PackageAppInfo);

void PackageAppInfo::reflect(TypeBuilder<PackageAppInfo>& t) {
    t.field("versionName", &PackageAppInfo::versionName)
        .field("versionCode", &PackageAppInfo::versionCode)
        .field("packageName", &PackageAppInfo::packageName)
        .field("sharedUserId", &PackageAppInfo::sharedUserId)
        .field("sharedUserLabel", &PackageAppInfo::sharedUserLabel)
        .field("lastUpdateTime", &PackageAppInfo::lastUpdateTime);
}

}  // namespace pb
