/*
 * Paints a hosted form's background through its painter view, and makes the form type known to the
 * form library, which then creates such forms by name.
 */
#include "TessornKGLSubForm.h"

#include "Init_KGL.h"
#include "KGLDrawContext.h"
#include "Picture_UIA.h"
#include "TessornKGLControlBase.h"
#include "ViewGeometry.h"

namespace {

QX::KGL::Form* CreateSubForm() {
    return new TessornKGLSubForm;
}

} // namespace

void TessornKGLSubForm::drawBackground(QX::UIA::Picture& picture, const QX::KGL::Rect& /*area*/,
                                       const QX::KGL::Rect& update) {
    if (mpPainter == nullptr) return;
    // The context puts the picture's origin and clip back when it closes.
    KGLDrawContext context(picture);
    // An existing clip is only narrowed, so drawing cannot spill past what the caller allowed.
    picture.setClipRect(picture.isClipping() ? ViewGeometry::Intersect(update, picture.getClipRect())
                                             : update);
    mpPainter->Draw(context, ViewGeometry::ToArea(update));
}

void RegisterViewFormTypes() {
    if (QX::KGL::Form* probe = QX::KGL::CreateFormByType(TessornKGLSubForm::kTypeName)) {
        // A form of another class under this name does not count, so registration still goes
        // ahead.
        const bool ours = dynamic_cast<TessornKGLSubForm*>(probe) != nullptr;
        delete probe;
        if (ours) return;
    }
    QX::KGL::RegisterFormType(TessornKGLSubForm::kTypeName, &CreateSubForm);
}
