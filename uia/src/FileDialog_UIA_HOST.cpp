// Without a windowing system only the seam answers a file dialog.
#include "FileDialog_UIA.h"

#include <unistd.h>

#include <climits>

namespace QX::UIA {

bool FileDialog::run(int kind, WindowBase* /*owner*/) {
    mResult.clear();
    return showDialog(kind, nullptr);
}

bool FileDialog::runSystemDialog(FileDialogRequest& /*request*/, FileDialogAnswer& /*answer*/) {
    return false;
}

std::string FileDialog::currentDirectory() {
    char buffer[kPathBufferSize];
    if (!getcwd(buffer, sizeof(buffer))) return std::string();
    return buffer;
}

} // namespace QX::UIA
