// The two table dialogs of a table module: "Set Table Size" (TableSizeForm, form 116) sets the
// number of columns and rows of the module's table, or makes the table when the module has none;
// "Processing Table Data" (TableProcessingForm, form 115) adds to, rotates and scales the region
// selected in the module's table view and sets the view's 2D draw value. Both act on the table at
// once through its own operations (which replace the values under the block hold) and record no
// undo step. The forms are platform-neutral; the modal dialogs that host them are Windows units.
//
// UI thread only.
#pragma once

#include "Control_KGL.h"
#include "Form_KGL.h"

#include <cstdint>

class TSModul;
class TRealArray;

namespace QX::KGL {
class Dialog;
class SwitchControl;
class ValueEditControl;
} // namespace QX::KGL

namespace table_dialogs {

// The table's dimensions as a product that cannot overflow, and whether a table can hold them.
int64_t CellCount(int32_t x, int32_t y);
bool FitsTable(int32_t x, int32_t y);

// A value edit's value as the dialogs read it: mode 0 the value, modes 1 to 3 the value cut
// towards zero, any other mode 0.
float EditValue(const QX::KGL::ValueEditControl* edit);

} // namespace table_dialogs

class TableSizeForm : public QX::KGL::Form, public QX::KGL::ControlListener {
public:
    static constexpr int32_t kFormId = 116;
    static constexpr int32_t kX = 30;
    static constexpr int32_t kY = 32;
    static constexpr int32_t kApply = 34;
    static constexpr int32_t kCancel = 35;

    // The module whose table is sized and the dialog that hosts the form (null: none).
    TableSizeForm(TSModul* module, QX::KGL::Dialog* dialog);
    ~TableSizeForm() override;

    void updateAppearance() override { OnLoad(); }
    void OnLoad();
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return OnControlEvent(controlId, code, data);
    }
    bool OnControlEvent(int32_t controlId, int32_t code, void* data);

    // Whether Apply or Cancel closed the dialog.
    bool WasClosed() const { return mClosed; }

private:
    void Apply();
    void Close();

    QX::KGL::ValueEditControl* mpX = nullptr;
    QX::KGL::ValueEditControl* mpY = nullptr;
    QX::KGL::SwitchControl* mpApply = nullptr;
    QX::KGL::SwitchControl* mpCancel = nullptr;
    TSModul* mpModule;
    QX::KGL::Dialog* mpDialog;
    bool mClosed = false;
};

class TableProcessingForm : public QX::KGL::Form, public QX::KGL::ControlListener {
public:
    static constexpr int32_t kFormId = 115;
    static constexpr int32_t kLink = 3;
    static constexpr int32_t kAddValue = 22;
    static constexpr int32_t kScaleFactor = 24;
    static constexpr int32_t kEndFactor = 25;
    static constexpr int32_t kAdd = 26;
    static constexpr int32_t kScale = 27;
    static constexpr int32_t kRotateX = 30;
    static constexpr int32_t kRotateY = 32;
    static constexpr int32_t kRotate = 34;
    static constexpr int32_t kDrawValue = 35;
    static constexpr int32_t kClose = 37;

    TableProcessingForm(TSModul* module, QX::KGL::Dialog* dialog);
    ~TableProcessingForm() override;

    void updateAppearance() override { OnLoad(); }
    void OnLoad();
    bool controlChanged(int32_t controlId, int32_t code, void* data) override {
        return OnControlEvent(controlId, code, data);
    }
    bool OnControlEvent(int32_t controlId, int32_t code, void* data);

    bool WasClosed() const { return mClosed; }

private:
    TRealArray* Table() const;
    void Close();

    QX::KGL::ValueEditControl* mpAddValue = nullptr;
    QX::KGL::ValueEditControl* mpRotateX = nullptr;
    QX::KGL::ValueEditControl* mpRotateY = nullptr;
    QX::KGL::ValueEditControl* mpScaleFactor = nullptr;
    QX::KGL::ValueEditControl* mpEndFactor = nullptr;
    QX::KGL::ValueEditControl* mpDrawValue = nullptr;
    QX::KGL::SwitchControl* mpClose = nullptr;
    QX::KGL::SwitchControl* mpAdd = nullptr;
    QX::KGL::SwitchControl* mpRotate = nullptr;
    QX::KGL::SwitchControl* mpScale = nullptr;
    QX::KGL::SwitchControl* mpLink = nullptr;
    TSModul* mpModule;
    QX::KGL::Dialog* mpDialog;
    bool mClosed = false;
};

// The modal dialogs (Windows; on the host they show nothing): each hosts its form for the module
// with the resource manager of the module's ensemble and returns when the dialog closes.
void RunTableSizeDialog(TSModul& module);
void RunTableProcessingDialog(TSModul& module);
// Closes the hosting dialog (the Windows unit; nothing on the host).
void CloseTableDialog(QX::KGL::Dialog* dialog);
// Installs the processing dialog as the table views' dialog (the program's start-up).
void InstallTableDialogs();
