// The platform's file types, started once for the whole test program as the program starts them:
// a stream opens and creates its files as the type their names give.
#pragma once

#include "Files/FileTypeManager_GP.h"

#include <gtest/gtest.h>

class DiskStreamFileTypes : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QX::GP::FileTypeManager::isStarted()) {
            ASSERT_TRUE(QX::GP::FileTypeManager::init());
            mStarted = true;
        }
    }
    void TearDown() override {
        if (mStarted) QX::GP::FileTypeManager::exit();
        mStarted = false;
    }

private:
    bool mStarted = false;
};

inline ::testing::Environment* const gDiskStreamFileTypes =
    ::testing::AddGlobalTestEnvironment(new DiskStreamFileTypes);
