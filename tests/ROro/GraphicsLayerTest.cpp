// The canvas drawing layer: visibility, textures, setters, saved states and bitmap placement.
#include "Form.h"
#include "RecordingContext.h"
#include "pdfBitmapContainer.h"
#include "pdfUtils.h"
#include <gtest/gtest.h>

namespace {
// Drives the drawing layer, which decides whether and what to paint and hands the work to the
// context beneath it. Shapes first pass the fill and stroke rules, bitmaps are looked up, sized
// and placed, and property changes are pushed down to the context. The tests watch this through
// the recorded calls, lines and bitmap rectangles, and through pixels where a scene is open or has
// ended. Setters are recorded too, so a test that compares the whole call list clears it first.
// The scope member precedes the graphics because it must exist when the graphics is created.
struct Surface
{
    explicit Surface(int W = 200, int H = 100) : g(TpdfGraphics::CreateNativeBitmapCanvas(W, H)) {}
    RecordingContextScope scope;
    std::unique_ptr<TpdfGraphics> g;
    RecordingContext *context = RecordingContextScope::Of(*g);
    TAlphaColor At(int X, int Y) const { return g->Bitmap()->Pixel(X, Y); }
};

// The caller owns the result. Many tests pass a temporary's pointer, which dies at the end of that
// statement, so a callee that needs the picture later has to have copied it.
std::unique_ptr<TpdfBitmap> Picture(int W, int H, TAlphaColor Color)
{
    auto b = std::make_unique<TpdfBitmap>(W, H);
    b->Clear(Color);
    return b;
}

constexpr TAlphaColor Red = 0xFFFF0000, Blue = 0xFF0000FF, Green = 0xFF00FF00;
} // namespace

TEST(PdfGraphicsLayer, ColourZeroSwitchesPaintingOff)
{
    Surface s;
    s.g->Stroke()->SetColor(0);
    s.g->DrawRectangle(0, 0, 10, 10);
    // The counts accumulate: the default fill is painted here, and the same total of 1 further
    // down means that the second rectangle added none.
    EXPECT_EQ(s.context->Count("FillRect"), 1);
    EXPECT_EQ(s.context->Count("DrawRect"), 0);

    s.g->Stroke()->SetColor(Blue);
    s.g->Fill()->SetKind(TpdfGraphicsFillKind::gfkNone);
    s.g->DrawRectangle(0, 0, 10, 10);
    EXPECT_EQ(s.context->Count("FillRect"), 1);
    EXPECT_EQ(s.context->Count("DrawRect"), 1);

    s.g->Stroke()->SetKind(TpdfGraphicsStrokeKind::gskNone);
    // The setters above were recorded as well, so the list is emptied before checking that four
    // shapes produce no call.
    s.context->Calls.clear();
    s.g->DrawRectangle(0, 0, 10, 10);
    s.g->DrawEllipse(0, 0, 10, 10);
    s.g->DrawArc(TPointF(5, 5), TPointF(5, 5), 0, 90);
    s.g->DrawLine(TPointF(0, 0), TPointF(5, 5));
    EXPECT_TRUE(s.context->Calls.isEmpty()) << s.context->Calls.join(',').toStdString();
}

TEST(PdfGraphicsLayer, TexturesFollowRulesAAndB)
{
    Surface s;
    s.g->BeginScene();
    s.g->Stroke()->SetKind(TpdfGraphicsStrokeKind::gskNone);
    s.g->Fill()->SetKind(TpdfGraphicsFillKind::gfkTexture);
    s.g->Fill()->SetColor(0);
    // The temporary picture is gone after this line, yet the drawing below still shows it, so the
    // fill holds its own copy.
    s.g->Fill()->SetTexture(Picture(10, 10, Red).get());
    s.g->DrawRectangle(10, 10, 50, 50);
    EXPECT_EQ(s.At(30, 30), Red); // rule A: a texture paints whatever the colour
    EXPECT_EQ(s.At(60, 30), 0u);

    // The texture is still set here; for an arc it does not stand in for a missing colour.
    s.g->DrawArc(TPointF(150, 50), TPointF(30, 30), 0, 360); // rule B: colour 0, no fill
    EXPECT_EQ(s.At(150, 50), 0u);
    EXPECT_EQ(s.context->Count("FillArc"), 0);

    // A colour is needed for the ellipse, but green never shows, because the texture takes its
    // place.
    s.g->Fill()->SetColor(Green);
    s.g->DrawEllipse(100, 10, 140, 50); // the texture covers the bounding box, corners too
    // The ellipse has centre (120, 30) and radius 20, while (101, 11) is about 27 away, so only a
    // picture filling the whole box reaches it.
    EXPECT_EQ(s.At(101, 11), Red);
    EXPECT_EQ(s.context->Count("FillEllipse"), 0);

    // The green colour is still set, so an empty texture does not fall back to a solid fill.
    s.g->Fill()->SetTexture(Picture(0, 0, 0).get()); // an empty texture paints nothing
    s.g->DrawRectangle(60, 60, 90, 90);
    EXPECT_EQ(s.At(75, 75), 0u);
    s.g->EndScene();
}

TEST(PdfGraphicsLayer, SidesAndOneContextCallPerChange)
{
    Surface s;
    // TRectF takes a width and height, so the top side runs from x 10 to 50. No half pixel is
    // added in this call.
    s.g->DrawRectangle(TRectF(10, 10, 40, 40), {TpdfGraphicsSide::gsTop});
    ASSERT_EQ(s.context->Lines.size(), 1);
    EXPECT_EQ(s.context->Lines[0], qMakePair(TPointF(10, 10), TPointF(50, 10)));
    s.context->Lines.clear();
    // Without a list of sides the four are drawn.
    s.g->DrawRectangle(QRect(10, 10, 40, 40));
    EXPECT_EQ(s.context->Lines.size(), 4);

    s.context->Calls.clear();
    // Changing the object sends the whole fill to the context through its change notification.
    s.g->Fill()->SetColor(Red);
    EXPECT_EQ(s.context->Calls, QStringList{"SetFill"});
    s.context->Calls.clear();
    // The direct setter also updates the fill object, but must not trigger a second SetFill
    // through that object's notification.
    s.g->SetFillColor(Blue);
    EXPECT_EQ(s.context->Calls, QStringList{"SetFillColor"});
    EXPECT_EQ(s.g->Fill()->Color(), Blue);
    s.context->Calls.clear();
    s.g->Font()->SetSize(30);
    s.g->Stroke()->SetWidth(4);
    EXPECT_EQ(s.context->Calls, (QStringList{"SetFont", "SetStroke"}));
    EXPECT_EQ(s.g->Canvas()->Stroke()->Thickness(), 4);
}

TEST(PdfGraphicsLayer, SavedStatesAndConstruction)
{
    // With canvasOnly the later changes to fill, stroke and font survive the restore; without it
    // they return to the saved values.
    for (bool canvasOnly : {true, false}) {
        Surface s;
        s.g->Fill()->SetColor(Red);
        auto state = s.g->SaveState(canvasOnly);
        s.g->Fill()->SetColor(Blue);
        s.g->Stroke()->SetColor(Green);
        s.g->Font()->SetFamily(QStringLiteral("DejaVu Serif"));
        // The state is moved in, so it is used up by the restore and cannot be applied twice.
        s.g->RestoreState(std::move(state), canvasOnly);
        EXPECT_EQ(s.g->Fill()->Color(), canvasOnly ? Blue : Red);
        // The stroke was untouched before the save, so the restored colour is its default.
        EXPECT_EQ(s.g->Stroke()->Color(), canvasOnly ? Green : 0xFFC0C0C0);
        EXPECT_EQ(s.g->Font()->Family() == QStringLiteral("DejaVu Serif"), canvasOnly);
        if (!canvasOnly) { // the context follows
            EXPECT_EQ(s.g->Canvas()->Fill()->Color(), Red);
        }
    }

    TBitmap target(10, 10);
    // Built on a canvas it was given, the graphics has no bitmap of its own. The target is
    // declared first and therefore outlives it.
    TpdfGraphics onCanvas(target.Canvas());
    EXPECT_EQ(onCanvas.HighlightColor(), 0xFF0000FFu);
    EXPECT_EQ(onCanvas.HighlightTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(onCanvas.URLColor(), 0xFF0000FFu);
    EXPECT_TRUE(onCanvas.URLUnderline());
    EXPECT_EQ(onCanvas.Canvas(), target.Canvas());
    EXPECT_EQ(onCanvas.Bitmap(), nullptr);
    EXPECT_TRUE(dynamic_cast<TpdfGraphicsContextGeneral *>(onCanvas.Context()));
    auto onBitmap = TpdfGraphics::CreateBitmapCanvas(20, 10);
    // The bitmap factory leaves the highlight colours at 0, unlike the constructor that takes a
    // canvas.
    EXPECT_EQ(onBitmap->HighlightColor(), 0u);
    EXPECT_EQ(onBitmap->HighlightTextColor(), 0u);
    EXPECT_EQ(onBitmap->Bitmap()->Width(), 20);

    onBitmap->Fill()->SetColor(Red);
    // Assigning null leaves the fill as it was.
    onBitmap->Assign(nullptr);
    EXPECT_EQ(onBitmap->Fill()->Color(), Red);
    // The source still has its default white fill, which replaces the red.
    onBitmap->Assign(&onCanvas);
    EXPECT_EQ(onBitmap->Fill()->Color(), 0xFFFFFFFFu);
}

TEST(PdfGraphicsLayer, AspectSizesAndPlacement)
{
    // The natural size is 100 x 50. Keeping the aspect in 400 x 400 uses the smaller ratio, 4
    // rather than 8, giving 400 x 200, but only with Stretch; without it a picture is never
    // enlarged. It still shrinks: a 50 x 50 box gives 50 x 25. Without Aspect, Stretch takes the
    // box as it is. A zero width gives 0 x 0.
    const struct
    {
        float NW, NH;
        bool Aspect, Stretch, Crop;
        float W, H;
    } sizes[] = {{400, 400, true, false, false, 100, 50}, {400, 400, true, true, false, 400, 200},
                 {50, 50, true, false, false, 50, 25},    {400, 400, false, true, false, 400, 400},
                 {400, 400, false, false, false, 100, 50}, {400, 400, false, false, true, 100, 50},
                 {0, 400, true, true, false, 0, 0}};
    for (const auto &c : sizes) {
        // Starting at -1 exposes a result that was never written, even where 0 is expected.
        float w = -1, h = -1;
        TpdfGraphics::GetAspectSize(w, h, 100, 50, c.NW, c.NH, c.Aspect, c.Stretch, c.Crop);
        EXPECT_EQ(w, c.W) << c.NW << c.Aspect << c.Stretch;
        EXPECT_EQ(h, c.H) << c.NW << c.Aspect << c.Stretch;
    }

    Surface s;
    auto bitmap = Picture(100, 50, Red);
    // Centred: (400 - 100) / 2 = 150 and (400 - 50) / 2 = 175, both added to the offset of 10. The
    // four numbers are edges, not a width and height.
    EXPECT_EQ(s.g->GetBitmapDrawRectangle(10, 10, 410, 410, bitmap.get(), true, false, true, false), pdfRect(160, 185, 260, 235));
    EXPECT_EQ(s.g->GetBitmapDrawRectangle(10, 10, 410, 410, bitmap.get(), true, false, false, false), pdfRect(10, 10, 110, 60));
    // Halves round to the even neighbour, so 150.5 goes down and 151.5 goes up.
    EXPECT_EQ(s.g->GetBitmapDrawRectangle(0, 0, 401, 50, bitmap.get(), true, false, true, false).left(), 150); // 150.5
    EXPECT_EQ(s.g->GetBitmapDrawRectangle(0, 0, 403, 50, bitmap.get(), true, false, true, false).left(), 152); // 151.5
    // A null bitmap yields an empty rectangle.
    EXPECT_EQ(s.g->GetBitmapDrawRectangle(0, 0, 10, 10, nullptr), pdfRect(0, 0, 0, 0));
    // The integer overload works in width and height, so 400 x 400 here is the same box as 10 to
    // 410 above.
    EXPECT_EQ(s.g->GetBitmapDrawRectangle(QRect(10, 10, 400, 400), bitmap.get(), true, false, false, false),
              QRect(10, 10, 100, 50));

    s.g->DrawBitmap(0, 0, 10, 10, nullptr);
    EXPECT_EQ(s.context->Count("DrawBitmap"), 0);
    s.g->BeginScene();
    // Without a right and bottom edge the bitmap's own 30 x 40 sets them: 10 + 30 = 40 and 20 + 40
    // = 60.
    s.g->DrawBitmap(10, 20, Picture(30, 40, Blue).get());
    s.g->EndScene();
    EXPECT_EQ(s.context->Bitmaps.last(), pdfRect(10, 20, 40, 60));
    // The last painted pixel is one short of the right and bottom edges.
    EXPECT_EQ(s.At(39, 59), Blue);
    EXPECT_EQ(s.At(41, 30), 0u);
}

TEST(PdfGraphicsLayer, TextureModes)
{
    // Tiles of a 30 x 30 picture over (0, 0, 100, 50) start at x 0, 30, 60, 90 and y 0, 30 and are
    // drawn whole.
    Surface tile;
    tile.g->BeginScene();
    tile.g->FillTexture(pdfRect(0, 0, 100, 50), Picture(30, 30, Red).get(), TpdfGraphicsTextureMode::gtmTile);
    tile.g->EndScene();
    QList<QPointF> corners;
    for (const TRectF &r : tile.context->Bitmaps)
        corners << r.topLeft();
    // Eight entries together with eight distinct corners found below rule out duplicate tiles.
    EXPECT_EQ(corners.size(), 8);
    for (double x : {0, 30, 60, 90})
        for (double y : {0, 30})
            EXPECT_TRUE(corners.contains(QPointF(x, y))) << x << "," << y;
    // The last tile starts at (90, 30) and ends at (120, 60), past the rectangle on both sides.
    EXPECT_EQ(tile.At(119, 59), Red);
    EXPECT_EQ(tile.At(121, 10), 0u);
    EXPECT_EQ(tile.At(10, 61), 0u);

    // Original: the picture at its own size, its columns past the rectangle's right edge cut off.
    Surface original;
    TpdfBitmap halves(30, 30);
    halves.Clear(Red);
    {
        TCanvas *c = halves.Canvas();
        c->BeginScene();
        // Columns 20 to 29 turn blue, exactly the part that the 20 wide rectangle must cut off.
        c->ClearRect(TRectF(20, 0, 10, 30), Blue);
        c->EndScene();
    }
    original.g->BeginScene();
    original.g->FillTexture(pdfRect(0, 0, 20, 100), &halves, TpdfGraphicsTextureMode::gtmOriginal);
    original.g->EndScene();
    EXPECT_EQ(original.At(10, 10), Red);
    // Squeezing 30 columns into 20 would put blue at column 19, so red proves that the picture was
    // cut, not scaled.
    EXPECT_EQ(original.At(19, 29), Red);
    EXPECT_EQ(original.At(25, 10), 0u);
    // The rectangle reaches down to 100 but the picture ends at 30; it is neither repeated nor
    // stretched.
    EXPECT_EQ(original.At(10, 40), 0u);

    // Stretch, fit and centre.
    const struct
    {
        TpdfGraphicsTextureMode Mode;
        QPoint Inside, Outside;
    } modes[] = {{TpdfGraphicsTextureMode::gtmStretch, {5, 95}, {105, 50}},
                 {TpdfGraphicsTextureMode::gtmFit, {50, 50}, {50, 5}},
                 {TpdfGraphicsTextureMode::gtmCenter, {50, 50}, {30, 50}}};
    for (const auto &m : modes) {
        Surface s;
        s.g->BeginScene();
        s.g->FillTexture(pdfRect(0, 0, 100, 100), Picture(20, 10, Green).get(), m.Mode);
        s.g->EndScene();
        EXPECT_EQ(s.At(m.Inside.x(), m.Inside.y()), Green) << int(m.Mode);
        EXPECT_EQ(s.At(m.Outside.x(), m.Outside.y()), 0u) << int(m.Mode);
    }
}

TEST(PdfGraphicsLayer, NamedAndScaledBitmaps)
{
    TpdfBitmapContainer container;
    TpdfBitmapItem *icon = container.Items()->Add();
    icon->SetName(QStringLiteral("icon"));
    icon->Bitmap()->Assign(Picture(4, 4, Red).get());
    // The suffix after the underscore carries the scale the picture is meant for.
    TpdfBitmapItem *icon2 = container.Items()->Add();
    icon2->SetName(QStringLiteral("icon_2"));
    icon2->Bitmap()->Assign(Picture(4, 4, Blue).get());
    TpdfBitmapItem *half = container.Items()->Add();
    half->SetName(QStringLiteral("icon_1.5"));
    half->Bitmap()->Assign(Picture(4, 4, Green).get());

    // Scale 2 finds icon_2 and 1.5 finds icon_1.5. Scale 3 has no entry and falls back to the
    // plain name, which is also used when Apply is false.
    const struct
    {
        bool Apply;
        float Scale;
        TAlphaColor Color;
    } cases[] = {{true, 2, Blue}, {true, 3, Red}, {false, 2, Red}, {true, 1.5f, Green}};
    for (const auto &c : cases) {
        Surface s;
        s.g->SetBitmapContainer(&container);
        s.g->BeginScene();
        s.g->DrawBitmapWithName(0, 0, 10, 10, QStringLiteral("icon"), c.Apply, c.Scale);
        s.g->EndScene();
        EXPECT_EQ(s.At(5, 5), c.Color) << c.Apply << c.Scale;
    }
    // A null container or an empty name gives null, while scale 0 behaves like the plain name.
    EXPECT_EQ(TpdfGraphics::GetBitmapFromBitmapContainer(nullptr, QStringLiteral("icon")), nullptr);
    EXPECT_EQ(TpdfGraphics::GetBitmapFromBitmapContainer(&container, QString()), nullptr);
    EXPECT_EQ(TpdfGraphics::GetBitmapFromBitmapContainer(&container, QStringLiteral("icon"), true, 0), icon->Bitmap());

    // A scaled item without a picture of its own draws the container's bitmap of its name.
    TpdfScaledBitmaps scaled;
    // This item has only a name, so the lookup applies its scale to that name and ends at icon_2.
    scaled.AddBitmapName(QStringLiteral("icon"), 2);
    scaled.AddBitmap(Picture(4, 4, Green).get(), 1);
    EXPECT_EQ(TpdfGraphics::GetScaledBitmap(&scaled, 2, &container), icon2->Bitmap());
    // An item with its own picture wins over the container, whose plain icon is red.
    EXPECT_EQ(TpdfGraphics::GetScaledBitmap(&scaled, 1, &container)->Pixel(0, 0), Green);
    EXPECT_EQ(TpdfGraphics::GetScaledBitmap(nullptr, 1, &container), nullptr);
    Surface s;
    s.g->SetBitmapContainer(&container);
    s.g->BeginScene();
    s.g->DrawScaledBitmap(0, 0, 10, 10, &scaled, 2);
    s.g->DrawScaledBitmap(20, 0, 30, 10, &scaled, 1);
    s.g->EndScene();
    EXPECT_EQ(s.At(5, 5), Blue);
    EXPECT_EQ(s.At(25, 5), Green);
}

TEST(PdfGraphicsLayer, BitmapPartAndScreenHelpers)
{
    TpdfBitmap quarters(20, 20);
    quarters.Clear(Red);
    {
        TCanvas *c = quarters.Canvas();
        c->BeginScene();
        c->ClearRect(TRectF(10, 10, 10, 10), Blue);
        c->EndScene();
    }
    Surface s;
    s.g->BeginScene();
    // The source is the blue quarter alone. With stretch on and aspect off it fills the 40 x 40
    // target, so red at (5, 5) would mean the whole picture was drawn.
    s.g->DrawBitmapPart(pdfRect(10, 10, 20, 20), pdfRect(0, 0, 40, 40), &quarters, false, true, false, false);
    s.g->DrawBitmapPart(pdfRect(0, 0, 0, 0), pdfRect(50, 0, 90, 40), &quarters); // empty source: nothing
    s.g->EndScene();
    EXPECT_EQ(s.At(5, 5), Blue);
    EXPECT_EQ(s.At(35, 35), Blue);
    EXPECT_EQ(s.At(70, 20), 0u);

    // The library bitmap draws itself whole into a rectangle.
    TBitmap target(30, 30);
    target.Canvas()->BeginScene();
    quarters.Draw(target.Canvas(), pdfRect(0, 0, 30, 30));
    target.Canvas()->EndScene();
    EXPECT_EQ(target.Pixel(2, 2), Red);
    // Scaled from 20 to 30, the blue quarter begins at 15; unscaled, the picture would end at 20
    // and leave this pixel empty.
    EXPECT_EQ(target.Pixel(28, 28), Blue);

    EXPECT_EQ(TpdfUtils::GetDPIScale(), 1.0f);
    EXPECT_FALSE(TpdfUtils::IsHighDPIScale());
    // The form is declared first, so the stack objects that refer to it are destroyed before it.
    TForm form;
    TComponent owned(&form);
    TFmxObject child(&form);
    TFmxObject grandChild(&form);
    child.SetParent(&form);
    grandChild.SetParent(&child);
    // Owner and parent are separate relations: the first lookup follows owners and the form itself
    // has none, while the second climbs from grandchild through child to the form.
    EXPECT_EQ(TpdfUtils::GetOwnerForm(&owned), &form);
    EXPECT_EQ(TpdfUtils::GetOwnerForm(&form), nullptr);
    EXPECT_EQ(TpdfUtils::GetParentForm(&grandChild), &form);
    EXPECT_EQ(TpdfUtils::GetParentForm(nullptr), nullptr);
}
