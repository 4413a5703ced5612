// The shared image list used from several threads at once: per-request copies of server methods
// make and free header buttons (glyphs of the shared list) on connection threads while the UI
// thread paints glyphs of the same list.
#include "ContainerParts.h"
#include "GlobalDataModule.h"
#include "GlyphBase.h"
#include "ImageList.h"
#include "LabelBase.h"
#include "Layout.h"
#include "Render.h"
#include "XBaseTagContiner.h"

#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(SharedImageList, GlyphsMadeAndFreedOnWorkersWhileTheUIThreadPaints)
{
    CreateGlobalDataModule();
    TCustomImageList *List = SharedImageList();
    ASSERT_NE(List, nullptr);
    const int Before = List->LinkCount();

    // What the UI thread shows: a row of buttons of the shared list.
    TLayout Shown;
    Shown.SetSize(200, 24);
    for (int i = 0; i < 8; ++i) {
        THeaderButton *Button = MakeHeaderButton(&Shown, &Shown, QStringLiteral("TXTimer"), QString());
        Button->Position()->SetX(i * 20);
    }
    ASSERT_EQ(List->LinkCount(), Before + 8);

    constexpr int Workers = 8;
    constexpr int Rounds = 150;
    std::atomic<int> Done{0};
    std::atomic<int> Pictured{0};
    std::vector<std::thread> Threads;
    for (int w = 0; w < Workers; ++w)
        Threads.emplace_back([&] {
            for (int r = 0; r < Rounds; ++r) {
                // A container makes its header buttons, as every method copy does.
                auto Box = std::make_unique<TXBaseTagContiner>();
                Box->CaptionLabel()->SetVisible(true);
                TGlyphBase Glyph;
                SetSharedButtonImage(&Glyph, QStringLiteral("TXScheme"));
                if (Glyph.BitmapExists())
                    Pictured.fetch_add(1);
            }
            Done.fetch_add(1);
        });
    int Paints = 0;
    while (Done.load() < Workers || Paints == 0) {
        const QImage Image = RenderControl(&Shown);
        ASSERT_FALSE(Image.isNull());
        ++Paints;
    }
    for (std::thread &T : Threads)
        T.join();
    EXPECT_EQ(Pictured.load(), Workers * Rounds);
    // Every link made on a worker left again, and the list still knows the ones it shows.
    EXPECT_EQ(List->LinkCount(), Before + 8);
    const QImage Last = RenderControl(&Shown);
    EXPECT_NE(Last.pixel(8, 12), 0u);
}

} // namespace
