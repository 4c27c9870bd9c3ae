// TessornKGLSubForm: the form that a box view (TessornKGLSubFormControl<B>) hosts. Its background
// is the box view's own face: the painter view draws it through a draw context under the hosted
// controls. Without a painter nothing is drawn, not even a background colour.
#pragma once

#include "Form_KGL.h"

class TessornKGLControlBase;

class TessornKGLSubForm : public QX::KGL::Form {
public:
    // The form type name under which the form library makes it.
    static constexpr const char* kTypeName = "TessornKGLSubForm";

    TessornKGLSubForm() = default;

    void drawBackground(QX::UIA::Picture& picture, const QX::KGL::Rect& area,
                        const QX::KGL::Rect& clip) override;

    // The view that draws the background (not owned); null for none.
    void SetPainter(TessornKGLControlBase* painter) { mpPainter = painter; }
    TessornKGLControlBase* GetPainter() const { return mpPainter; }

private:
    TessornKGLControlBase* mpPainter = nullptr;
};

// Registers the form type "TessornKGLSubForm" with the form library; a second call adds nothing.
void RegisterViewFormTypes();
