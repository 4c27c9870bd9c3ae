#include "TessornKGLSubForm.h"

#include "Init_KGL.h"
#include "KGLDrawContext.h"
#include "Picture_UIA.h"
#include "TessornKGLControlBase.h"

#include <algorithm>

namespace {

QX::KGL::Form* CreateSubForm() {
    return new TessornKGLSubForm;
}

} // namespace

void TessornKGLSubForm::drawBackground(QX::UIA::Picture& picture, const QX::KGL::Rect& area,
                                       const QX::KGL::Rect& /*clip*/) {
    if (mpPainter == nullptr) return;
    KGLDrawContext context(picture);
    if (picture.isClipping()) {
        const QX::KGL::Rect& in = picture.getClipRect();
        QX::KGL::Rect clip{std::max(area.left, in.left), std::max(area.top, in.top),
                           std::min(area.right, in.right), std::min(area.bottom, in.bottom)};
        if (clip.isEmpty()) clip = {};
        picture.setClipRect(clip);
    } else {
        picture.setClipRect(area);
    }
    mpPainter->Draw(context, TArea(area.left, area.top, area.right, area.bottom));
}

void RegisterViewFormTypes() {
    if (QX::KGL::Form* probe = QX::KGL::CreateFormByName(TessornKGLSubForm::kTypeName)) {
        const bool ours = dynamic_cast<TessornKGLSubForm*>(probe) != nullptr;
        delete probe;
        if (ours) return;
    }
    QX::KGL::RegisterFormType(TessornKGLSubForm::kTypeName, &CreateSubForm);
}
