// The form manager of a window: the forms it shows, their painting and their events. For now the
// object that a manager container holds and owns.
#pragma once

namespace QX::KGL {

class FormManager {
public:
    FormManager() = default;
    virtual ~FormManager() = default;
    FormManager(const FormManager&) = delete;
    FormManager& operator=(const FormManager&) = delete;
};

} // namespace QX::KGL
