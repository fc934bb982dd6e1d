#include "platform/device/ShareSheet.h"

#include "engine/core/Log.h"
#include "platform/device/DesktopDevice.h"

namespace pb {

void DesktopShareSheet::share(const ShareRequest& r) {
    logf("share \"{}\": {} [picture {}, app {}]", printable(r.subject), printable(r.text), printable(r.picture),
         printable(r.targetPackage));
    if (presenter) presenter(r);
}

std::unique_ptr<ShareSheet> ShareSheet::makeDesktop(Engine&) { return std::make_unique<DesktopShareSheet>(); }

}  // namespace pb
