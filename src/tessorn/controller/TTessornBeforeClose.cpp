// The question before the ensemble is replaced or the program ends: save the changes?

#include "TTessorn.h"

#include "Common/Message_GP.h"
#include "TEnsemble.h"
#include "TMessageText.h"
#include "TStr.h"

namespace {

// "Save changes to $1 ?"
constexpr unsigned kMsgSaveChanges = 20052;

} // namespace

bool TTessorn::AskSaveChanges() {
    if (mpAttachedEnsemble == nullptr || mpAttachedEnsemble->IsSaved()) return true;
    TMessageText message(kMsgSaveChanges);
    message.SetArg(1, TStr(mEnsembleFile.path().c_str()));
    switch (MessageBoxMsg(message, QX::GP::kButtonsYesNoCancel)) {
    case QX::GP::kResultYes:
        return SaveEnsemble();
    case QX::GP::kResultNo:
        return true;
    default:
        return false;
    }
}
