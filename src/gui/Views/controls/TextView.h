// TextView: the panel view of the Text and Multi Text modules. A Text control shows its module's
// info text; a Multi Text control shows one of its holder's strings, the one whose index is the
// value at the module's input, following it on every tick of the form's timer. The text sits in the
// picture area, left, centred or right by the record's style bits, inside a raised field, a sunken
// box or no frame by its frame bits. UI thread only.
#pragma once

#include "CtrlView.h"
#include "TessornKGLControl.h"

#include <cstdint>
#include <string>

class TextViewData;

class TextView : public TessornKGLControl<CtrlView> {
public:
    TextView(int32_t panel, TessornKGLControlContainer* parent, TextViewData& data);
    ~TextView() override;

    CtrlViewData* GetCtrlViewData() const override;
    void Draw(IDrawContext& context, const TArea& update) override;
    // The shown text is taken anew, then the code goes on as for every control.
    int32_t Notify(int32_t code) override;
    void LayoutGraphic() override;
    void ComputeBounds() override;
    void OnValueChanged() override;

    // One tick of the timer (Multi Text): the index from the input; true when it changed.
    bool Update();

    void attach(QX::KGL::Form* form) override;
    void detach() override;
    int handleEvent(int code, void* record) override;
    bool isTransparent() const override;
    bool getOpaqueRegion(QX::GP::Region& out) const override;

    // The text shown: the module's info text (Text), the string at the shown index (Multi Text), or
    // an empty text when the index is outside the strings.
    std::string GetShownText() const;
    int32_t GetShownIndex() const { return mIndex; }

    // The string index of an input value for a list of count strings: the value truncated toward
    // zero, 0 below 0 (and for NaN), the last index at or above the count (and for +infinity); -1
    // without strings.
    static int32_t IndexOf(float value, int32_t count);

private:
    bool IsMultiText() const;
    int32_t StringCount() const;
    int32_t Frame() const;
    void UpdateText();

    TextViewData* mpData;
    int32_t mIndex = 0;
    std::string mText;
    bool mTimerJoined = false;
};
