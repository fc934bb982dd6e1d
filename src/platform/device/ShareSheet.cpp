/*
 * Stands in for a system share by logging the request and, unless the engine is headless, opening
 * a dialog with it.
 */
#include "platform/device/ShareSheet.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/device/DesktopDevice.h"
#include "platform/device/DeviceDialogs.h"

namespace pb {

void DesktopShareSheet::share(const ShareRequest& r) {
    logf("share \"{}\": {} [picture {}, app {}]", printable(r.subject), printable(r.text), printable(r.picture),
         printable(r.targetPackage));
    // The dialog gets no callback, and the picture and target app appear only in the log line.
    if (!engine_.config().headless) engine_.module<DeviceDialogs>().open({r.subject, r.text, {"OK"}, nullptr});
}

std::unique_ptr<ShareSheet> ShareSheet::makeDesktop(Engine& engine) {
    return std::make_unique<DesktopShareSheet>(engine);
}

}  // namespace pb
