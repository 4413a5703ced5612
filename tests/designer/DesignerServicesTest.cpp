/*
 * Checks which class serves as the designer's services, and how file filters in bar-separated form
 * are turned into Qt's dialog form.
 */
#include "DesignerServices.h"
#include "DesignerWindows.h"

#include <gtest/gtest.h>

TEST(DesignerServices, TheDesignerInstallsItsWindows)
{
    EXPECT_NE(dynamic_cast<TDesignerWindows *>(DesignerServices()), nullptr);
}

TEST(DesignerServices, FileFiltersBecomeDialogFilters)
{
    // Leading spaces go, and a caption without patterns gains them: "*.pas;*.js" is appended as
    // "(*.pas *.js)".
    const struct
    {
        const char *Filter;
        const char *Expected;
    } Cases[] = {
        {" Files (*.txt)|*.txt|All files (*.*)|*.*", "Files (*.txt);;All files (*.*)"},
        {"Script files|*.pas;*.js", "Script files (*.pas *.js)"},
        {" Scada Project Files (*.xPrj)|*.xPrj", "Scada Project Files (*.xPrj)"},
        {"", ""},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(FileDialogFilter(QString::fromUtf8(Case.Filter)), QString::fromUtf8(Case.Expected)) << Case.Filter;
}
