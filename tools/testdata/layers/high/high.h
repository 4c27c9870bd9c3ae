#pragma once
int High();

// The small tree's document: the views (top) read it only through its accessors.
class Doc {
public:
    int Value() const { return mValue; }
    int mValue = 0;
    Doc* mpNext{nullptr};
    int mCells[4] = {};

private:
    int mHidden = 0;
};
