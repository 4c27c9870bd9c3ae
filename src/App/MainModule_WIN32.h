// The program's application module: its start initialises the libraries in their order, registers
// the forms, file types, cursors and drag formats and runs the application object; its exit undoes
// all of it in reverse.
#pragma once

#include "AppModule_UIA.h"

#include <cstdint>

class MainModule : public QX::UIA::AppModule {
public:
    static constexpr const char* kApplicationName = "Tessorn 4";
    static constexpr const char* kCreatorTag = "QxTe";
    static constexpr unsigned kBuild = 0x00060031u;
    static constexpr int kMemoryReserveKib = 2048;
    // The font of the form library's popup menus (the button menus of the pages among them).
    static constexpr int32_t kPopupFont = 14;

    bool Init() override;
    void Exit(bool startResult) override;
};

// The form library's start with the program's defaults: the popup menus' look and draw mode 2 for
// the forms made from now on.
bool RegisterKGLForms();
