// TextView: the panel view of the Text and Multi Text modules. A Text control shows its module's
// info text; a Multi Text control shows one of its holder's strings, the one whose index is the
// value at the module's input, following it on every tick of the form's timer. The text itself is a
// read-only text field (TessornPanelTextEdit) hosted on the view's sub-form over the picture area,
// left, centred or right by the record's style bits; the view draws the raised field or sunken box
// of its frame bits under it, and the label. The field exists while the text is shown. UI thread
// only.
#pragma once

#include "CtrlView.h"
#include "TessornKGLSubFormControl.h"
#include "TimerPolledView.h"

#include <cstdint>
#include <string>

class TessornPanelTextEdit;
class TextViewData;

class TextView : public TimerPolledView<TessornKGLSubFormControl<CtrlView>> {
public:
    // The text field's id on the hosted form.
    static constexpr int32_t kTextEditId = 1;
    // The text's fonts: in a sunken box, and otherwise.
    static constexpr int32_t kSunkenFont = 13;
    static constexpr int32_t kPlainFont = 11;
    // A framed picture area taller than this keeps the text 2 pixels off its top and bottom, a lower
    // one 1 pixel.
    static constexpr int32_t kTallArea = 13;

    TextView(int32_t panel, TessornKGLControlContainer* parent, TextViewData& data);
    ~TextView() override;

    CtrlViewData* GetCtrlViewData() const override;
    // The label and the frame; the text is the field's.
    void Draw(IDrawContext& context, const TArea& update) override;
    // The shown text is taken anew, then the code goes on as for every control.
    int32_t Notify(int32_t code) override;
    void LayoutGraphic() override;
    void ComputeBounds() override;
    // Makes, places and styles the text field, or removes it while the text is hidden.
    void UpdateChildren() override;
    void Detach() override;

    // One tick of the timer (Multi Text): the index from the input; true when it changed.
    bool Update();

    bool isTransparent() const override;
    bool getOpaqueRegion(QX::GP::Region& out) const override;

    // The text to show: the module's info text (Text), the string at the shown index (Multi Text),
    // or an empty text when the index is outside the strings.
    std::string GetShownText() const;
    int32_t GetShownIndex() const { return mIndex; }
    // The hosted text field; null while the text is hidden or before the view is on a form.
    TessornPanelTextEdit* GetTextEdit() const { return mpEdit; }

    // The string index of an input value for a list of count strings: the value truncated toward
    // zero, 0 below 0 (and for NaN), the last index at or above the count (and for +infinity); -1
    // without strings.
    static int32_t IndexOf(float value, int32_t count);

protected:
    void OnTimerTick() override { Update(); }

private:
    bool IsMultiText() const;
    int32_t StringCount() const;
    int32_t Frame() const;
    // The field takes the text to show.
    void UpdateText();
    void RemoveTextEdit();

    TextViewData* mpData;
    int32_t mIndex = 0;
    TessornPanelTextEdit* mpEdit = nullptr;
};
