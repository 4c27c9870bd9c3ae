/*
 * Supplies the two default port names, which ignore the port number, and two dialog helpers that
 * check for a null owner so that callers need not, then pass on the owner's answer.
 */
#include "DocumentObserver.h"

#include "TStr.h"

void DocumentObserver::GetMidiInPortName(TStr& text, int32_t port) const {
    (void)port;
    text = "invalid";
}

void DocumentObserver::GetMidiOutPortName(TStr& text, int32_t port) const {
    (void)port;
    text = "invalid";
}

bool ShowOpenFileDialog(DocumentObserver* owner, const char* title, QX::GP::FileName& name,
                        int32_t fileType) {
    return owner != nullptr && owner->OpenFileDialog(title, name, fileType);
}

bool ShowSaveFileDialog(DocumentObserver* owner, const char* title, QX::GP::FileName& name,
                        int32_t fileType) {
    return owner != nullptr && owner->SaveFileDialog(title, name, fileType);
}
