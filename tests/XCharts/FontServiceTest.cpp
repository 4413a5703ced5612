// The font-family list: filled once at start, a repeat of the previous entry dropped, looked up
// without regard to case.
#include "CXPlatform.h"
#include "Strings.h"
#include <QFontDatabase>
#include <gtest/gtest.h>

TEST(FontService, ListsInstalledFamiliesOnce)
{
    TStrings *fonts = SystemFontsService()->GetFonts();
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(SystemFontsService()->GetFonts(), fonts);
    // The test fonts are installed, so the list is not empty and finds them in any case.
    EXPECT_GE(fonts->IndexOf(QStringLiteral("dejavu sans")), 0);
    EXPECT_EQ(fonts->IndexOf(QStringLiteral("DEJAVU SANS")), fonts->IndexOf(QStringLiteral("DejaVu Sans")));
    EXPECT_LE(fonts->Count(), QFontDatabase::families().size());

    // Repeats only of the entry just before are dropped; a second fill changes nothing.
    TCXPlatformServices service;
    service.Fill({QStringLiteral("Alpha"), QStringLiteral("ALPHA"), QStringLiteral("Beta"), QStringLiteral("alpha")});
    service.Fill({QStringLiteral("Gamma")});
    TStrings *list = service.GetFonts();
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Strings(0), "Alpha");
    EXPECT_EQ(list->Strings(1), "Beta");
    EXPECT_EQ(list->Strings(2), "alpha");
}
