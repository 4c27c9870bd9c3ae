// KGLDrawContext: the draw context on a picture of the form library, opened for one paint pass on
// the painter's stack. Every colour is drawn opaque (the cell's alpha is ignored). Closing puts the
// picture's origin and clip back as they were at opening.
#pragma once

#include "IDrawContext.h"

namespace QX::UIA {
class Picture;
}

class KGLDrawContext : public virtual IDrawContext {
public:
    // Records the picture's origin and clip; changes nothing on the picture.
    explicit KGLDrawContext(QX::UIA::Picture& picture);
    ~KGLDrawContext() override;
    KGLDrawContext(const KGLDrawContext&) = delete;
    KGLDrawContext& operator=(const KGLDrawContext&) = delete;

    void GetOffset(TPoint& out) const override { out = mOffset; }
    void SetOffset(const TPoint& offset) override;
    void DrawBitmap(IBmp* picture, const TPoint& position, int32_t frame, const TArea* source) override;
    void MoveTo(int32_t x, int32_t y) override { mCurrent = TPoint(x, y); }
    // Horizontal and vertical runs cover the start point and stop one pixel short of the end.
    void LineTo(int32_t x, int32_t y, const uint32_t& colour) override;
    void FillRect(const TArea& rect, const uint32_t& colour) override;
    void DrawBitmapInRect(const TArea& target, IBmp* picture, int32_t frame, const TArea* source) override;
    void DrawText(const TPoint& position, const TArea& box, IFnt& font, const uint32_t* background,
                  const TStr& text) override;
    void DrawTextRight(const TPoint& position, const TArea& box, IFnt& font, const uint32_t* background,
                       const TStr& text) override;
    void DrawTextCentered(int32_t y, const TArea& box, IFnt& font, const uint32_t* background,
                          const TStr& text) override;

    const TPoint& GetCurrentPoint() const { return mCurrent; }
    QX::UIA::Picture& GetPicture() const { return mPicture; }

private:
    static bool IsNoFill(const uint32_t* cell);
    // Fills left <= x < right, top <= y < bottom (drawing coordinates).
    void FillSpan(int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t colour);
    // The font draws the text at (x, y) within a box of the width and height.
    void DrawChars(int32_t x, int32_t y, int32_t width, int32_t height, IFnt& font, const TStr& text);

    QX::UIA::Picture& mPicture;
    TPoint mCurrent;
    TPoint mOffset;
    // The picture's state at opening.
    int32_t mOriginX;
    int32_t mOriginY;
    bool mClipping;
    TArea mClip;
};
