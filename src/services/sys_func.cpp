/*
 * Passes each message straight to the platform's toast call, with the long duration.
 */
#include "services/sys_func.h"

#include "platform/toast/toast.h"

namespace ot {

SysFunc& SysFunc::GetInstance() {
    static SysFunc instance;
    return instance;
}

void SysFunc::ShowToast(std::string_view str) {
    showToast(str, ToastLength::Long);
}

}  // namespace ot
