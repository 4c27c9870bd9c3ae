// The main window as the controller's placement functions reach it: it stores its placement into a
// window record and takes one back. The program's main window implements it beside its window
// class; the controller finds it behind the window it was given.
#pragma once

class TWndProperty;

class IMainWindowPlacement {
public:
    // Position, size as the rectangle (0, 0, width, height), show mode (0 normal, 1 maximised, 2
    // minimised), stored flag set.
    virtual void StorePlacement(TWndProperty& property) = 0;
    // Nothing unless the record is stored; show mode 1 maximises, 0 places and sizes the window,
    // any other changes nothing.
    virtual void ApplyPlacement(const TWndProperty& property) = 0;

protected:
    ~IMainWindowPlacement() = default;
};
