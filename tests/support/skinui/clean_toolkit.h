#pragma once
// A fixture for toolkit tests: every test starts and ends with an empty toolkit (no instance, skin folder,
// archive entries, strings, shared tables, image cache or theme file).
#include <gtest/gtest.h>

#include "skinui/core/paint_manager.h"
#include "skinui/render/color_theme.h"
#include "skinui/render/render_image.h"
#include "skinui/resources/language_table.h"

namespace toolkit_test {

class CleanToolkit : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        SkinUI::CPaintManagerUI::ResetSkinResources();
        SkinUI::CPaintManagerUI::RemoveAllShared();
        SkinUI::CImageTable::Shared().Clear();
        SkinUI::ClearLanguageStrings();
        SkinUI::LoadThemeColors();
    }
};

}  // namespace toolkit_test
