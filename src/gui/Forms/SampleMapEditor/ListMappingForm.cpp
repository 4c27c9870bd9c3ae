#include "ListMappingForm.h"

ListMappingForm::ListMappingForm(MapEditorManager* manager) : MapEditorForm(manager) {}

ListMappingForm::~ListMappingForm() = default;

void ListMappingForm::updateAppearance() {
    Form::updateAppearance();
}

void ListMappingForm::SetModule(TSModul* module) {
    SamplerClient::SetModule(module);
}

void ListMappingForm::SetEntry(TAudioFileMapEntry* entry) {
    mEntry = entry;
}

int ListMappingForm::handleEvent(int code, void* record) {
    return Form::handleEvent(code, record);
}

bool ListMappingForm::OnControlEvent(int32_t, int32_t, void*) {
    return false;
}
