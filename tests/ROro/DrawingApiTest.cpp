// The drawing API: the service registry and the facades, the drawing font, the operators each
// shape, line and picture writes, and a page drawn through the API, assembled, checked by qpdf and
// rendered by poppler.
#include "GeneralPDFGraphicsLib.h"
#include "GeneralPDFLib.h"
#include "PDFLibPlatformServices.h"
#include "ToolRun.h"
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A page of the given height bound to an output writer that collects the operators.
struct Page
{
    // Tests draw with y measured down from the top, while the operators carry y measured up from
    // the bottom, so Height decides every expected y: at 842 a y of 20 is written as 822. The
    // callbacks capture this, so a Page must stay where it was built and not be copied or moved.
    explicit Page(float Height = 842)
    {
        // The stream is opened without a document object, because these tests read the bare
        // operators back from memory through Lines().
        Writer.StartNewStream(nullptr);
        Init = Facade.GetPDFInitializationLib();
        Lib = Facade.GetPDFGraphicsLib();
        Init->SetOutput(&Writer);
        Init->SetPageWidth(595);
        Init->SetPageHeight(Height);
        // Answers in place of a document that owns pattern resources. The name returned here is
        // the one the writer puts before scn, and each request appends its two colours as a pair.
        Writer.OnNotifyShading = [this](auto *, TAlphaColor From, TAlphaColor To, TpdfGraphicsFillOrientation, QString &Name) {
            ShadingColors << From << To;
            Name = QStringLiteral("/PT0");
        };
        Writer.OnNotifyShadingRect = [this](auto *, const TRectF &R) { ShadingRects << R; };
        Writer.OnNotifyBitmap = [this](auto *, TBitmap *, TpdfPDFGraphicsLibImageType, float, TAlphaColor, QString &Name) {
            ++Bitmaps;
            Name = QStringLiteral("/IM0");
        };
    }
    // Operators end in CRLF, so the split leaves one empty piece at the end, which is dropped. An
    // untouched or cleared stream therefore gives an empty list, not a list holding one empty
    // string.
    QStringList Lines() const
    {
        QStringList lines = Writer.Stream()->DataString().split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // Empties only the operators. Recorded shadings, the bitmap count and the current fill and
    // stroke settings carry over to the next drawing.
    void Clear() { Writer.Stream()->SetSize(0); }

    // Init is handed the raw address of this writer. Declared first, it is destroyed after the
    // facade and both interfaces.
    TpdfPDFGraphicsLibOutputWriter Writer;
    TpdfPDFGraphicsLib Facade;
    IpdfCustomPDFInitializationLibPtr Init;
    IpdfCustomPDFGraphicsLibPtr Lib;
    QList<TAlphaColor> ShadingColors;
    QList<TRectF> ShadingRects;
    int Bitmaps = 0;
};

// A service for the registry's tests.
class ITestService : public virtual IInterface
{
public:
    static constexpr const char *GUID = "{11111111-2222-3333-4444-555555555555}";
};
class TestService : public TpdfInterfacedObject<ITestService>
{
};
// Implements a different service interface, so it is a valid object that cannot answer the GUID of
// ITestService.
class OtherObject : public TpdfInterfacedObject<IpdfPDFRichTextLibService>
{
public:
    IpdfCustomPDFRichTextLibPtr CreatePDFRichTextLib() override { return nullptr; }
};
} // namespace

TEST(PdfServiceRegistry, FirstRegistrationWinsAndForeignServicesAreRefused)
{
    // The registry is shared by the whole process, so whatever this test adds under its GUID has
    // to be removed again before it ends.
    TpdfPDFLibPlatformServices *registry = TpdfPDFLibPlatformServices::Current();
    ASSERT_NE(registry, nullptr);
    const QString guid = QLatin1String(ITestService::GUID);
    // A service that does not answer the GUID is not stored.
    registry->AddPlatformService(guid, std::make_shared<OtherObject>());
    EXPECT_FALSE(registry->SupportsPlatformService(guid));
    // Starts out non-null on purpose: the failed lookup must reset the output pointer, not merely
    // leave it alone.
    IInterfacePtr found = std::make_shared<TestService>();
    EXPECT_FALSE(registry->SupportsPlatformService(guid, found));
    EXPECT_EQ(found, nullptr);

    auto first = std::make_shared<TestService>(), second = std::make_shared<TestService>();
    registry->AddPlatformService(guid, first);
    // A second registration under a taken GUID is ignored and does not replace the first; the
    // lookups below must keep returning first.
    registry->AddPlatformService(guid, second);
    EXPECT_EQ(registry->GetPlatformService(guid), first);
    EXPECT_TRUE(registry->SupportsPlatformService(guid, found));
    EXPECT_EQ(found, first);
    // Removing a GUID that was never registered must leave the other entries in place.
    registry->RemovePlatformService(QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    EXPECT_EQ(registry->GetPlatformService(guid), first);
    registry->RemovePlatformService(guid);
    EXPECT_FALSE(registry->SupportsPlatformService(guid));
    // found is an owner too. Only once it lets go does a use count of 1 prove that the registry
    // kept no reference.
    found.reset();
    EXPECT_EQ(first.use_count(), 1); // the registry released it
}

TEST(PdfServiceRegistry, ShutDownClearsTheRegistryAndFacadesThenHoldNothing)
{
    // Held weakly, since a shared pointer here would itself keep the service alive and the expiry
    // check after the shutdown could not succeed.
    std::weak_ptr<IInterface> service = TpdfPDFLibPlatformServices::Current()->GetPlatformService(
        QLatin1String(IpdfPDFGraphicsLibGeneralService::GUID));
    ASSERT_FALSE(service.expired());
    UnregisterPdfLibServices();
    EXPECT_EQ(TpdfPDFLibPlatformServices::Current(), nullptr);
    EXPECT_TRUE(service.expired());
    {
        // Facades built while there is no registry must still construct, and answer null for each
        // interface instead of failing.
        TpdfPDFGraphicsLib facade;
        EXPECT_EQ(facade.GetPDFGraphicsLib(), nullptr);
        EXPECT_EQ(facade.GetPDFGraphicsExLib(), nullptr);
        EXPECT_EQ(facade.GetPDFInitializationLib(), nullptr);
        TpdfPDFRichTextLib richText;
        EXPECT_EQ(richText.GetPDFRichTextLib(), nullptr);
    }
    // Restores the global state, because later tests in the same process need the services to
    // build their facades.
    RegisterPdfLibServices();
    ASSERT_NE(TpdfPDFLibPlatformServices::Current(), nullptr);
    TpdfPDFGraphicsLib facade(false);
    EXPECT_NE(facade.GetPDFGraphicsLib(), nullptr);
    EXPECT_NE(facade.GetPDFGraphicsExLib()->GetPDFRichTextLib(), nullptr);
}

TEST(PdfDrawingFacade, ImplementationLivesAsLongAsItsInterfacesAndStartsWithItsDefaults)
{
    // Observes the implementation without owning it. Inside the block it is held by the facade and
    // lib; when both are gone it must expire, which would fail if something created there kept a
    // reference cycle.
    std::weak_ptr<IpdfCustomPDFGraphicsLib> weak;
    {
        TpdfPDFGraphicsLib facade;
        IpdfCustomPDFGraphicsLibPtr lib = facade.GetPDFGraphicsLib();
        weak = lib;
        EXPECT_EQ(lib->GetFont()->Name(), QStringLiteral("Arial"));
        EXPECT_EQ(lib->GetFont()->Size(), 12);
        EXPECT_EQ(lib->GetFont()->Color(), 0xFF000000u);
        // Colours are ARGB with alpha in the top byte, so this is opaque blue, and the stroke's
        // 0xFFC0C0C0 below is opaque light grey.
        EXPECT_EQ(lib->GetURLFont()->Color(), 0xFF0000FFu);
        EXPECT_EQ(lib->GetURLFont()->Style(), TFontStyles{TFontStyle::fsUnderline});
        EXPECT_EQ(lib->GetFill()->Kind(), TpdfGraphicsFillKind::gfkSolid);
        EXPECT_EQ(lib->GetFill()->Color(), 0xFFFFFFFFu);
        EXPECT_EQ(lib->GetStroke()->Kind(), TpdfGraphicsStrokeKind::gskSolid);
        EXPECT_EQ(lib->GetStroke()->Color(), 0xFFC0C0C0u);
        EXPECT_EQ(lib->GetAlignment(), TpdfGraphicsTextAlign::gtaLeading);
        EXPECT_EQ(lib->GetLineBreakMode(), TpdfPDFGraphicsLibLineBreakMode::bmLineBreakModeWordWrap);
        // Without an output writer nothing is drawn.
        EXPECT_EQ(lib->DrawText(QStringLiteral("x"), TPointF(1, 1), false), TRectF());
        EXPECT_EQ(lib->DrawText(QStringLiteral("x"), TpdfPDFGraphicsLibRectArray{TRectF(0, 0, 9, 9)}, 0, false), 0);
        // The new-page request reaches its handler; without one nothing happens.
        facade.GetPDFInitializationLib()->NotifyNewPage();
        int requests = 0;
        facade.GetPDFInitializationLib()->SetOnNotifyNewPage([&](IInterface *) { ++requests; });
        facade.GetPDFInitializationLib()->NotifyNewPage();
        EXPECT_EQ(requests, 1);
        // Only a document writer binds.
        EXPECT_THROW(facade.GetPDFInitializationLib()->SetPDFLib(std::make_shared<TestService>()), EIntfCastError);
    }
    EXPECT_TRUE(weak.expired());
}

TEST(PdfDrawingFont, SizeRulesBatchedNotificationsAndAssign)
{
    TpdfPDFGraphicsLibFont font;
    int changes = 0;
    font.OnChanged = [&](QObject *) { ++changes; };
    // SetSize normalises its input: 0 becomes the default 12, and fractions go down to a whole
    // number, 13.9 to 13 and -2.5 to -3. SetSizeNoScale keeps the fraction. Each of the four calls
    // notifies once.
    font.SetSize(0);
    EXPECT_EQ(font.Size(), 12);
    font.SetSize(13.9f);
    EXPECT_EQ(font.Size(), 13);
    font.SetSize(-2.5f);
    EXPECT_EQ(font.Size(), -3);
    font.SetSizeNoScale(13.9f);
    EXPECT_FLOAT_EQ(font.Size(), 13.9f);
    EXPECT_EQ(changes, 4);

    changes = 0;
    // Between BeginUpdate and EndUpdate changes are only remembered, so the three setters produce
    // a single notification, sent by the closing call.
    font.BeginUpdate();
    font.SetName(QStringLiteral("DejaVu Sans"));
    font.SetColor(0xFF102030);
    font.SetStyle(TFontStyles{TFontStyle::fsBold});
    EXPECT_EQ(changes, 0);
    font.EndUpdate();
    EXPECT_EQ(changes, 1);

    TpdfPDFGraphicsLibFont copy;
    int copies = 0;
    copy.OnChanged = [&](QObject *) { ++copies; };
    font.SetFileName(QStringLiteral("/x.ttf"));
    // Assign copies all attributes as one change. The size arrives as 13.9, so it cannot have
    // passed through the rounding of SetSize, which would have left 13.
    copy.Assign(&font);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(copy.Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_FLOAT_EQ(copy.Size(), 13.9f);
    EXPECT_EQ(copy.FileName(), QStringLiteral("/x.ttf"));
    // A fill is not a font, so assigning it must neither alter the copy nor notify.
    TpdfPDFGraphicsFill other;
    copy.Assign(&other);
    EXPECT_EQ(copies, 1);

    // Every change of the drawing font reaches the writer at once.
    Page page;
    int notified = 0;
    page.Writer.OnFontChanged = [&](TpdfPDFGraphicsLibOutputWriter *) { ++notified; };
    page.Lib->GetFont()->SetSize(20);
    // Handing over a whole font counts as one change, whatever number of attributes differ, which
    // makes two together with the SetSize before it.
    page.Lib->SetFont(&font);
    EXPECT_EQ(notified, 2);
}

TEST(PdfDrawingApi, RectangleWritesItsPathAndThePaintingOfFillAndStroke)
{
    Page page;
    // The top edge 20 becomes 842 - 20 = 822 and the bottom edge 70 becomes 772. The stroke grey
    // 0xC0 is 192/255, written as 0.75. The q and Q pair keeps the colours and width from leaking
    // into later drawing.
    page.Lib->DrawRectangle(pdfRect(10, 20, 110, 70));
    EXPECT_EQ(page.Lines(), (QStringList{"q", "n", "0.75 0.75 0.75 RG", "1 1 1 rg", "1 w", "[] 0 d", "10 822 m", "110 822 l",
                                         "110 772 l", "10 772 l", "h", "B", "Q"}));
    EXPECT_TRUE(page.ShadingRects.isEmpty());

    // Last is the operator that ends the path. A stroke colour of 0 is fully transparent and
    // counts as no stroke; with no fill either, the path is closed by h but not painted. A texture
    // fill still paints with f.
    struct Case
    {
        TpdfGraphicsFillKind Fill;
        TAlphaColor Stroke;
        QString Last;
    } cases[] = {
        {TpdfGraphicsFillKind::gfkNone, 0xFFC0C0C0, "S"},
        {TpdfGraphicsFillKind::gfkSolid, 0, "f"},
        {TpdfGraphicsFillKind::gfkNone, 0, "h"},
        {TpdfGraphicsFillKind::gfkTexture, 0, "f"},
    };
    for (const Case &c : cases) {
        page.Clear();
        page.Lib->GetFill()->SetKind(c.Fill);
        page.Lib->GetStroke()->SetColor(c.Stroke);
        page.Lib->DrawRectangle(pdfRect(10, 20, 110, 70));
        const QStringList lines = page.Lines();
        ASSERT_GE(lines.size(), 2);
        // The very last line is Q, so the painting operator is the one before it.
        EXPECT_EQ(lines[lines.size() - 2], c.Last) << int(c.Fill);
        EXPECT_EQ(lines.contains(QStringLiteral("0.75 0.75 0.75 RG")), c.Stroke != 0);
    }
}

TEST(PdfDrawingApi, GradientFillAsksForAPatternAndReportsItsAreaOnce)
{
    Page page;
    TpdfPDFGraphicsFill fill;
    fill.SetKind(TpdfGraphicsFillKind::gfkGradient);
    fill.SetColor(0xFFFF0000);
    fill.SetColorTo(0xFF0000FF);
    page.Lib->SetFill(&fill);
    // A gradient selects the pattern colour space and the name supplied by the callback, so no
    // plain rg for the start colour may appear.
    page.Lib->DrawRectangle(pdfRect(10, 20, 110, 70));
    const QStringList lines = page.Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("/Pattern cs")));
    EXPECT_TRUE(lines.contains(QStringLiteral("/PT0 scn")));
    EXPECT_FALSE(lines.contains(QStringLiteral("1 0 0 rg")));
    EXPECT_EQ(page.ShadingColors, (QList<TAlphaColor>{0xFFFF0000, 0xFF0000FF}));
    ASSERT_EQ(page.ShadingRects.size(), 1);
    // The area is reported in page coordinates, already flipped: 842 - 70 = 772 and 842 - 20 =
    // 822.
    EXPECT_EQ(page.ShadingRects[0], pdfRect(10, 772, 110, 822));

    // Equal colours are a solid fill.
    page.Clear();
    page.ShadingRects.clear();
    page.Lib->GetFill()->SetColorTo(0xFFFF0000);
    page.Lib->DrawEllipse(pdfRect(10, 20, 110, 70));
    EXPECT_TRUE(page.Lines().contains(QStringLiteral("1 0 0 rg")));
    EXPECT_TRUE(page.ShadingRects.isEmpty());
}

TEST(PdfDrawingApi, LinesCarryTheirDashPatternAndPathsTheirOperators)
{
    Page page;
    page.Lib->GetStroke()->SetKind(TpdfGraphicsStrokeKind::gskDash);
    // A line is written without the q and Q that surround a rectangle, and it sets the fill colour
    // although it is only stroked. Its end y of 42 becomes 800.
    page.Lib->DrawLine(TPointF(0, 0), TPointF(100, 42));
    EXPECT_EQ(page.Lines(), (QStringList{"n", "0.75 0.75 0.75 RG", "1 1 1 rg", "1 w", "[4] 1 d", "0 842 m", "100 800 l", "h", "S"}));
    page.Clear();
    page.Lib->GetStroke()->SetKind(TpdfGraphicsStrokeKind::gskNone);
    // With no stroke there is nothing to show for a line, so not even the state operators may be
    // written.
    page.Lib->DrawLine(TPointF(0, 0), TPointF(100, 42));
    EXPECT_TRUE(page.Lines().isEmpty());

    // A single point makes no line, so the call must leave the stream untouched.
    page.Lib->AddLines({TPointF(1, 1)});
    EXPECT_TRUE(page.Lines().isEmpty());
    page.Lib->BeginPath();
    page.Lib->AddLines({TPointF(1, 2), TPointF(3, 4), TPointF(5, 6)});
    // The re operator takes the lower left corner and a size: y is 842 - 60 = 782, the width 30 -
    // 10 = 20 and the height 60 - 20 = 40.
    page.Lib->AddRectangle(pdfRect(10, 20, 30, 60));
    page.Lib->CurveTo(TPointF(0, 0), TPointF(1, 1), TPointF(2, 2));
    // The mode passed here chooses the painting, not the stroke kind, which is still gskNone: B
    // fills and strokes all the same. The unknown mode 9 on the next call adds no operator.
    page.Lib->DrawPath(std::uint8_t(TpdfPDFGraphicsLibDrawPathMode::dpmFillStrokeClose));
    page.Lib->DrawPath(9);
    // The first four lines are state set ahead of the first point, so the comparison starts after
    // them.
    EXPECT_EQ(page.Lines().mid(4), (QStringList{"1 840 m", "3 838 l", "5 836 l", "10 782 20 40 re", "0 842 1 841 2 840 c", "h", "B"}));
    // The bounds count the points passed, not the curve's.
    const auto bounds = static_cast<TpdfGeneralPDFGraphicsLib *>(page.Lib.get())->PathRect();
    // The line points give x from 1 to 5 and y from 836 to 840, the rectangle x from 10 to 30 and
    // y from 782 to 822. Had the curve counted, its point at 0, 842 would have made Left 0 and
    // Bottom 842.
    EXPECT_EQ(bounds.Left, 1);
    EXPECT_EQ(bounds.Top, 782);
    EXPECT_EQ(bounds.Right, 30);
    EXPECT_EQ(bounds.Bottom, 840);
}

TEST(PdfDrawingApi, PicturesAreFittedPlacedAndNamed)
{
    Page page;
    TBitmap bitmap(100, 50);
    // The bitmap is 100 by 50 in a 400 by 400 area. Unstretched and centred it starts at (400 -
    // 100) / 2 = 150 and (400 - 50) / 2 = 175. Stretched with its aspect kept, the smaller factor
    // 4 gives 400 by 200, centred at y 100. Without the aspect it fills the area.
    struct Case
    {
        bool Stretch, Aspect, Center;
        TRectF Expected;
    } cases[] = {
        {false, true, true, pdfRect(150, 175, 250, 225)},
        {true, true, true, pdfRect(0, 100, 400, 300)},
        {true, false, false, pdfRect(0, 0, 400, 400)},
        {false, false, false, pdfRect(0, 0, 100, 50)},
        {false, true, false, pdfRect(0, 0, 100, 50)},
    };
    for (const Case &c : cases) {
        const TRectF r = page.Lib->DrawImage(&bitmap, pdfRect(0, 0, 400, 400), c.Stretch, c.Aspect,
                                             TpdfPDFGraphicsLibImageType::itOriginal, 1, c.Center);
        EXPECT_EQ(r, c.Expected) << c.Stretch << c.Aspect << c.Center;
    }
    // Each draw asks for the bitmap's name again, even for the same picture.
    EXPECT_EQ(page.Bitmaps, int(std::size(cases)));
    page.Clear();
    // The returned rectangle stays in the caller's top-down coordinates, while the matrix below
    // uses the flipped lower edge, 842 - 60 = 782, with the picture's size as its scale.
    EXPECT_EQ(page.Lib->DrawImage(&bitmap, TPointF(10, 10), TpdfPDFGraphicsLibImageType::itJPG, 0.8f), pdfRect(10, 10, 110, 60));
    EXPECT_EQ(page.Lines(), (QStringList{"q", "100 0 0 50 10 782 cm", "/IM0 Do", "Q"}));
    // No picture, an unknown name or no container: nothing.
    page.Clear();
    EXPECT_EQ(page.Lib->DrawImage(nullptr, TPointF(10, 10), TpdfPDFGraphicsLibImageType::itJPG, 1), TRectF());
    EXPECT_EQ(page.Lib->DrawImageFromContainer(QStringLiteral("x"), TPointF(0, 0), TpdfPDFGraphicsLibImageType::itJPG, 1), TRectF());
    EXPECT_TRUE(page.Lines().isEmpty());
    // Unlike a null bitmap, a file that cannot be loaded is reported by an exception.
    EXPECT_THROW(page.Lib->DrawImageFromFile(QStringLiteral("/no/such/file.png"), TPointF(0, 0),
                                             TpdfPDFGraphicsLibImageType::itJPG, 1),
                 Exception);
}

TEST(PdfRichTextLib, KeepsThePlainTextAndAnswersDefaults)
{
    TpdfPDFGraphicsLib facade;
    IpdfCustomPDFRichTextLibPtr lib = facade.GetPDFGraphicsExLib()->GetPDFRichTextLib();
    ASSERT_NE(lib, nullptr);
    lib->SetText(QStringLiteral("abc"));
    EXPECT_EQ(lib->GetText(), QStringLiteral("abc"));
    EXPECT_EQ(lib->GetTextLength(), 0);
    EXPECT_EQ(lib->GetAllText(), QString());
    lib->Clear();
    EXPECT_EQ(lib->GetText(), QString());
    // Attribute setters are accepted without effect: bold stays false, and the size reads back as
    // 12 after 20 was set.
    lib->SetBold(true, 0, 1);
    EXPECT_FALSE(lib->GetBold(0, 1));
    lib->SetFontSize(20, 0, 1);
    EXPECT_EQ(lib->GetFontSize(0, 1), 12);
    const TpdfPDFRichTextLibAttributeValue font = lib->GetFont(0, 1);
    EXPECT_EQ(font.FontName, QStringLiteral("Roboto"));
    EXPECT_EQ(font.FontSize, 12);
    EXPECT_TRUE(font.FontFamily.isEmpty());
    EXPECT_EQ(lib->GetParagraphStyle(0, 0).Alignment, TpdfGraphicsTextAlign::gtaLeading);
    EXPECT_EQ(facade.GetPDFGraphicsExLib()->DrawRichText(pdfRect(0, 0, 90, 90), false), TRectF());
    EXPECT_EQ(facade.GetPDFGraphicsExLib()->DrawRichText(pdfRect(0, 0, 90, 90), 3, 0, false), 0);
}

TEST(PdfDrawingApi, PageDrawnThroughTheApiPassesQpdfAndRenders)
{
    TpdfGeneralPDFLib lib;
    TpdfPDFGraphicsLibOutputWriter *writer = lib.OutputWriter();
    // An object has to be started before its text is written, so both steps are tied together
    // here.
    auto write = [&](TpdfGeneralPDFLibObject *Object, const QString &Text) {
        lib.StartObject(Object);
        writer->WriteString(Text);
    };
    // Entry 0 of a PDF cross-reference table is the free one. Registering it first makes the
    // catalog, pages and info objects 1, 2 and 3, the numbers typed into the texts below, so their
    // order must not change.
    lib.RegisterFreeEntry();
    lib.WriteHeader();
    write(lib.RegisterObject(std::make_unique<TpdfGeneralPDFLibCatalog>(&lib)), "1 0 obj\r\n<</Type/Catalog/Pages 2 0 R>>\r\nendobj\r\n");
    write(lib.RegisterObject(std::make_unique<TpdfGeneralPDFLibPages>(&lib)),
          "2 0 obj\r\n<</Type/Pages/Kids[{PDFPAGECHILDREFERENCE}]/Count {PDFPAGECOUNTREFERENCE}>>\r\nendobj\r\n");
    TpdfGeneralPDFLibInfo *info = lib.RegisterObject(std::make_unique<TpdfGeneralPDFLibInfo>(&lib));
    lib.SetInfo(info);
    write(info, "3 0 obj\r\n<</Producer (test)>>\r\nendobj\r\n");
    auto *page = lib.RegisterObject(std::make_unique<TpdfGeneralPDFLibPage>(&lib));
    write(page, "{PDFPAGEREFERENCE} 0 obj\r\n<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]"
                "/Contents {PDFPAGECONTENTREFERENCE} 0 R/Resources<<>>>>\r\nendobj\r\n");
    auto *content = lib.RegisterObject(std::make_unique<TpdfGeneralPDFLibContent>(&lib));
    // Page and content are linked both ways before any drawing; FinishPageContent below is given
    // only the page.
    content->Page = page;
    page->Content = content;
    write(content, "{PDFPAGECONTENTREFERENCE} 0 obj\r\n<<{PDFPAGECONTENTLENGTHREFERENCE}>>\r\nstream\r\n");
    // From here on the operators go into this content object, so this must precede the first
    // drawing call.
    writer->StartContentStream(content);
    lib.SetPageCount(1);

    TpdfPDFGraphicsLib facade;
    facade.GetPDFInitializationLib()->SetOutput(writer);
    facade.GetPDFInitializationLib()->SetPageWidth(200);
    facade.GetPDFInitializationLib()->SetPageHeight(200);
    // The reference owns nothing; the facade keeps the implementation alive for as long as draw is
    // used.
    IpdfCustomPDFGraphicsLib &draw = *facade.GetPDFGraphicsLib();
    draw.GetFill()->SetColor(0xFF00CC00);
    draw.GetStroke()->SetColor(0xFF000000);
    draw.DrawRectangle(pdfRect(10, 10, 60, 60));
    draw.GetFill()->SetColor(0xFF0000FF);
    draw.GetStroke()->SetKind(TpdfGraphicsStrokeKind::gskNone);
    draw.DrawEllipse(pdfRect(100, 100, 180, 180));
    // The ellipse switched the stroke off, so a visible kind has to be set again or the line would
    // write nothing.
    draw.GetStroke()->SetKind(TpdfGraphicsStrokeKind::gskDash);
    draw.GetStroke()->SetWidth(2);
    draw.DrawLine(TPointF(10, 190), TPointF(190, 190));
    // The page's content must be complete before the document is finished.
    lib.FinishPageContent(page);
    const QByteArray file = lib.FinishDocument(QString(), false)->data();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    // Closing flushes the buffered bytes, so that the external tools read a complete file.
    out.close();
    const ToolRun check = Execute(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    EXPECT_FALSE(check.Output.contains(QStringLiteral("WARNING"))) << check.Output.toStdString();
    // At 72 dpi one point is one pixel, so the 200 by 200 page gives an image of that size and
    // pixels can be addressed with the drawing's own top-down coordinates. The singlefile option
    // keeps a page number out of the output name.
    const ToolRun render = Execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                               QStringLiteral("-singlefile"), path, dir.filePath(QStringLiteral("page"))});
    ASSERT_EQ(render.ExitCode, 0) << render.Output.toStdString();
    const QImage image(dir.filePath(QStringLiteral("page.png")));
    ASSERT_EQ(image.size(), QSize(200, 200));
    EXPECT_EQ(QColor(image.pixel(35, 35)), QColor(0, 204, 0));  // inside the rectangle
    // The border is one point wide and centred on x = 10, so smoothing may blend it with its
    // neighbours; a lightness limit is used instead of exact black.
    EXPECT_LT(QColor(image.pixel(10, 35)).lightness(), 100);    // its black border
    EXPECT_EQ(QColor(image.pixel(140, 140)), QColor(0, 0, 255)); // the ellipse's centre
    // The circle has radius 40 around 140, 140. This pixel is 37 away on both axes, about 52 in
    // all, so it must stay unpainted.
    EXPECT_EQ(QColor(image.pixel(103, 103)), QColor(Qt::white)); // its bounding box's corner
    // The line starts at x = 10 and its width of 2 covers y from 189 to 191, so this pixel lies
    // just inside the first dash.
    EXPECT_LT(QColor(image.pixel(12, 190)).lightness(), 128);    // the dash starting the line
}
