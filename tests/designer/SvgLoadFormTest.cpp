// The SVG loader: its caption and filter, the element tree with a visibility box per element, the
// single-element and path previews of a selected row, loading and saving through the designer's
// file dialogs, errors in the Messages pane; OK and Cancel through the services; and, from the
// designer's property grid, an SVG Document's "LoadSvg" button changing the picture on the scene.
#include "DesignDataModule.h"
#include "DesignerServices.h"
#include "DesignerWindows.h"
#include "DesignHost.h"
#include "FakeDesignerServices.h"
#include "Form.h"
#include "GlobalDataModule.h"
#include "LogChannel.h"
#include "MainForm.h"
#include "ModalDriver.h"
#include "PropertyInspector.h"
#include "Render.h"
#include "SVGDocument.h"
#include "SVGDocumentComponent.h"
#include "SVGElementControls.h"
#include "SVGImageControl.h"
#include "SVGPath.h"
#include "ShowMessage.h"
#include "SvgLoadForm.h"
#include "TreeViewRoutines.h"
#include "WaitUntil.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "XSvgDocument.h"
#include "XSvgImage.h"
#include "XTreeViewItem.h"

#include <QFile>
#include <QGraphicsView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The fixed drawing the tests compare against. r1 covers (0,0) to (40,40), c1 is centred on
// (70,20) with radius 15 and starts hidden, and p1 is the triangle (10,60), (90,60), (90,90).
// Expected rows, click points and colour shares below are worked out from these numbers, so
// changing a shape means recalculating them.
const QString Picture = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">\n"
    "<g id=\"g1\"><rect id=\"r1\" width=\"40\" height=\"40\" fill=\"#0000FF\"/>"
    "<circle id=\"c1\" cx=\"70\" cy=\"20\" r=\"15\" visibility=\"hidden\"/></g>\n"
    "<path id=\"p1\" d=\"M10 60 L90 60 L90 90 Z\"/>\n</svg>");

// Builds a request with a fixed caption suffix and filter, so the tests can expect those strings
// literally. Options stays unset unless a test fills it in.
TSvgLoaderRequest RequestFor(const QString &Text)
{
    TSvgLoaderRequest request;
    request.CaptionSuffix = QStringLiteral(": SVG Loader");
    request.OpenFilter = QStringLiteral("*.svg  files|*.svg");
    request.Text = Text;
    return request;
}

// Gives an empty string when the file cannot be opened, so a missing file fails a content check
// instead of stopping the test.
QString ReadFile(const QString &Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// ASSERT_TRUE returns from the function it stands in, which is why this helper is void. A failed
// open is reported, but the calling test carries on.
void WriteFile(const QString &Name, const QString &Text)
{
    QFile f(Name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Text.toUtf8());
}

struct SvgLoadFormTest : ::testing::Test
{
    TFakeDesignerServices Services;
    QTemporaryDir Folder;
    // A loader that is never run modally: the tests call Open, the editor methods and the buttons
    // directly.
    std::unique_ptr<TSvgLoadForm> Form = std::make_unique<TSvgLoadForm>();
    QStringList Messages;
    // Collects only the lines sent by this form, so messages of other objects do not upset the
    // counts. The handler uses Form and Messages; being declared after both, the subscription is
    // destroyed before them.
    TLogSubscription Log{[this](QObject *Sender, const QString &Text) {
        if (Sender == Form.get())
            Messages << Text;
    }};

    QTreeWidgetItem *Row(const QString &Id) const { return FindItemByText(Form->TreeView1, Id); }
    // Looks the element up in the document behind the preview at the moment of the call. Don't
    // keep the pointer across a new text, since the elements belong to the document parsed from
    // it.
    TSVGElement *Element(const QString &Id) const
    {
        return Form->LoadSVGDocument()->SVG()->AllItems().GetItem(Id);
    }
    // Null when the element is no graphic element. The callers dereference it at once, so they
    // pass only ids of drawn elements.
    TSVGGraphicElement *Graphic(const QString &Id) const { return qobject_cast<TSVGGraphicElement *>(Element(Id)); }
    // The rows as "id type checked" lines, depth first, indented by level.
    QStringList Rows() const
    {
        QStringList lines;
        // A std::function rather than an auto lambda, because the lambda has to call itself by
        // name for the children.
        std::function<void(QTreeWidgetItem *, int)> add = [&](QTreeWidgetItem *Item, int Level) {
            // For r1, one level below g1, this gives two spaces, the id and type, then the mark: "
            // r1 rect +". Anything other than fully checked, a partly checked row included, counts
            // as " -".
            lines << QString(Level * 2, u' ') + Item->text(0) + ItemExText(Item)
                         + (Item->checkState(0) == Qt::Checked ? QStringLiteral(" +") : QStringLiteral(" -"));
            for (int i = 0; i < Item->childCount(); ++i)
                add(Item->child(i), Level + 1);
        };
        for (int i = 0; i < Form->TreeView1->topLevelItemCount(); ++i)
            add(Form->TreeView1->topLevelItem(i), 0);
        return lines;
    }
};

} // namespace

// Open is expected to set caption, filter, options, editor text and tree in one call. The labels
// are checked before it, as they come from the constructor.
TEST_F(SvgLoadFormTest, OpenShowsTheCaptionAndListsEveryElementCheckedAndShown)
{
    EXPECT_EQ(Form->objectName(), QStringLiteral("SvgLoadForm"));
    EXPECT_EQ(Form->size(), QSize(764, 664));
    EXPECT_EQ(Form->OkButton->text(), QStringLiteral("Ok"));
    EXPECT_EQ(Form->CancelButton->text(), QStringLiteral("   Cancel"));
    EXPECT_EQ(Form->LoadButton->text(), QStringLiteral(" Load "));
    EXPECT_EQ(Form->SaveButton->text(), QStringLiteral(" Save "));
    EXPECT_EQ(Form->mnuOIColapseAllButton->toolTip(), QStringLiteral("Colapse All"));
    EXPECT_EQ(Form->mnuOIExpandAllButton->toolTip(), QStringLiteral("Expand All"));
    EXPECT_EQ(Form->TabControl1->tabText(0), QStringLiteral("XML Text"));
    EXPECT_EQ(Form->TabControl1->tabText(1), QStringLiteral("Path"));
    EXPECT_EQ(Form->LoadSVGImage->Hint(), QStringLiteral("Click To Select SVG Element"));

    TSvgLoaderRequest request = RequestFor(Picture);
    // Passed as a QVariant and compared with the document's options afterwards, which shows that
    // the request's options reach the parsed document.
    request.Options = QVariant::fromValue(SVGOptionsOf(SVGSceneOptions));
    Form->Open(request);
    // The suffix is appended to the form's own name: "SvgLoadForm" plus ": SVG Loader".
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("SvgLoadForm: SVG Loader"));
    EXPECT_EQ(Form->OpenDialogFilter, QStringLiteral("*.svg  files|*.svg"));
    EXPECT_TRUE(Form->LoadSVGDocument()->Options() == SVGOptionsOf(SVGSceneOptions));
    EXPECT_EQ(Form->EditorText(), Picture);
    // c1 has visibility="hidden" in the text and is listed as checked all the same. Listing makes
    // every element visible, so box and drawing agree from the start.
    EXPECT_EQ(Rows(), (QStringList{"g1 g +", "  r1 rect +", "  c1 circle +", "p1 path +"}));
    EXPECT_TRUE(Graphic(QStringLiteral("c1"))->Visible()) << "a hidden element is shown once listed";
    EXPECT_TRUE(Messages.isEmpty());
}

// Three rows are selected in turn, a circle, a path and a group, and each selection must replace
// what the one before it left in the previews.
TEST_F(SvgLoadFormTest, ARowShowsItsElementAloneAndAPathItsDataToo)
{
    Form->Open(RequestFor(Picture));
    Form->TreeView1->setCurrentItem(Row(QStringLiteral("c1")));
    EXPECT_EQ(Form->SellectedSVGImage->SVGRootID(), QStringLiteral("c1"));
    // The same object, not an equal one: the small preview draws an element of the loaded document
    // rather than a copy of it.
    EXPECT_EQ(Form->SellectedSVGImage->SVGRoot(), Element(QStringLiteral("c1")));
    // At scale 1 over opaque white. c1 has no fill attribute, so it is painted in SVG's default
    // black and stands out from the background.
    const QImage alone = ControlScreenshot(Form->SellectedSVGImage, 1, 0xFFFFFFFF);
    EXPECT_EQ(qGray(alone.pixel(alone.width() / 2, alone.height() / 2)), 0) << "the circle fills the small preview";
    // A circle fitted into the picture does not reach its corners, so these pixels stay background
    // unless r1 or p1 is drawn too. The points lie two pixels inside the edge.
    for (QPoint corner : {QPoint(2, 2), QPoint(alone.width() - 3, alone.height() - 3)})
        EXPECT_EQ(alone.pixel(corner), 0xFFFFFFFFu) << "and nothing else is there";
    EXPECT_TRUE(Form->PathText().isEmpty());
    EXPECT_TRUE(Form->SellectedSVGPath->Data()->IsEmpty());

    Form->TreeView1->setCurrentItem(Row(QStringLiteral("p1")));
    const auto *path = qobject_cast<TSVGPath *>(Element(QStringLiteral("p1")));
    // Compared with the parsed element's own text, not with the d attribute in Picture, so the
    // check does not depend on how the path data is written back.
    EXPECT_EQ(Form->PathText(), path->Data()->Data());
    EXPECT_EQ(Form->SellectedSVGPath->Data()->PointList(), path->Data()->PointList());
    EXPECT_EQ(Form->SellectedSVGPath->WrapMode(), TPathWrapMode::Fit);

    // This has to follow the selection of p1: only then does an empty path text prove that the old
    // path was cleared.
    Form->TreeView1->setCurrentItem(Row(QStringLiteral("g1")));
    EXPECT_TRUE(Form->PathText().isEmpty()) << "a group has no path";
    EXPECT_TRUE(Form->SellectedSVGPath->Data()->IsEmpty());
}

// The check box acts on the element's Visible flag, not on the text. Since Save and OK take the
// editor's text, an unchecked row does not remove anything from the result.
TEST_F(SvgLoadFormTest, UncheckingARowHidesItsElementInThePreviewOnly)
{
    Form->Open(RequestFor(Picture));
    Row(QStringLiteral("g1"))->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(Graphic(QStringLiteral("g1"))->Visible());
    // The flag is set for g1 alone. Its children vanish from the picture with their parent but
    // keep their own state, so checking g1 again brings back the earlier view.
    EXPECT_EQ(Row(QStringLiteral("r1"))->checkState(0), Qt::Checked) << "the children's rows stay checked";
    EXPECT_EQ(Form->EditorText(), Picture) << "the text is not touched";
    Row(QStringLiteral("g1"))->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(Graphic(QStringLiteral("g1"))->Visible());
}

// Works from the picture back to the tree: the point clicked is turned into an element, and that
// element's id into a row.
TEST_F(SvgLoadFormTest, AClickOnThePreviewSelectsTheRowOfTheElementUnderIt)
{
    // Works on a copy, because replace changes the string it is called on and Picture is shared.
    // The two rectangles go in front of the closing tag, so they come last in the document and
    // become top-level rows 2 and 3, after g1 and p1.
    const QString unnamed = QString(Picture).replace(QStringLiteral("</svg>"),
                                                     QStringLiteral("<rect y=\"45\" width=\"20\" height=\"10\"/>"
                                                                    "<rect x=\"60\" width=\"40\" height=\"20\"/>\n</svg>"));
    Form->Open(RequestFor(unnamed));
    Form->show();
    // The viewport has its real size only once the window is on screen, and the click positions
    // below are calculated from that size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    // The 100 x 100 picture is fitted into the preview: a square in its middle.
    QWidget *preview = qobject_cast<QGraphicsView *>(Form->PreviewForm()->Handle())->viewport();
    // The shorter side limits the fit, and the rest is split evenly on both sides. A viewport of
    // 300 x 200 gives side 200 and origin (50, 0).
    const double side = std::min(preview->width(), preview->height());
    const QPointF origin((preview->width() - side) / 2, (preview->height() - side) / 2);
    auto click = [&](double X, double Y) {
        // Maps picture units to pixels. With that same viewport, picture point (20, 20) becomes
        // (50 + 40, 0 + 40) = (90, 40).
        QTest::mouseClick(preview, Qt::LeftButton, {}, (origin + QPointF(X, Y) * side / 100).toPoint());
    };
    // The middle of r1. The row chosen is that of the innermost element, r1, not that of its group
    // g1.
    click(20, 20);
    EXPECT_EQ(Form->TreeView1->currentItem(), Row(QStringLiteral("r1")));
    EXPECT_EQ(Form->SellectedSVGImage->SVGRootID(), QStringLiteral("r1"));
    // Inside the triangle: at x = 80 it reaches from y = 60 down to 86.25, so y = 70 is well
    // within.
    click(80, 70);
    EXPECT_EQ(Form->TreeView1->currentItem(), Row(QStringLiteral("p1")));
    EXPECT_EQ(Form->PathText(), qobject_cast<TSVGPath *>(Element(QStringLiteral("p1")))->Data()->Data());
    // No shape covers this point. The first added rectangle ends at x = 20 and the triangle starts
    // at y = 60, so the row of the previous click must stay current.
    click(50, 50);
    EXPECT_EQ(Form->TreeView1->currentItem(), Row(QStringLiteral("p1"))) << "a click beside them changes nothing";

    // Elements without an id are listed by the one the document gives them, and found by it.
    click(80, 10);
    EXPECT_EQ(Form->TreeView1->currentItem(), Form->TreeView1->topLevelItem(3));
    // The first added rectangle spans x 0 to 20 and y 45 to 55. No other shape covers this point.
    click(10, 50);
    EXPECT_EQ(Form->TreeView1->currentItem(), Form->TreeView1->topLevelItem(2));
}

// The file dialog is answered by the fake services, so the test decides which name Load receives
// and can look at the request the form made.
TEST_F(SvgLoadFormTest, LoadTakesAFileIntoTheEditorAndTheTree)
{
    Form->Open(RequestFor(Picture));
    const QString file = Folder.filePath(QStringLiteral("other.svg"));
    const QString other = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">\n<ellipse id=\"e1\" rx=\"3\" ry=\"2\"/>\n</svg>");
    WriteFile(file, other);
    // The answer holds a reference to the local file name, so it must not be called after the test
    // body has ended.
    Services.OpenFiles.Answer = [&](const TFileDialogRequest &) { return file; };
    QTest::mouseClick(Form->LoadButton, Qt::LeftButton);
    // ASSERT rather than EXPECT, because the next line reads entry 0.
    ASSERT_EQ(Services.OpenFiles.Requests.size(), 1);
    EXPECT_EQ(Services.OpenFiles.Requests[0].Filter, QStringLiteral("*.svg  files|*.svg"));
    EXPECT_EQ(Form->EditorText(), other);
    // The single row shows that the tree is rebuilt, not added to: nothing of Picture remains.
    EXPECT_EQ(Rows(), QStringList{"e1 ellipse +"});

    // A file that cannot be read, then one that does not parse: reported, the window stays.
    Services.OpenFiles.Answer = [&](const TFileDialogRequest &) { return Folder.filePath(QStringLiteral("none.svg")); };
    QTest::mouseClick(Form->LoadButton, Qt::LeftButton);
    // Exactly one message in total, so the successful load before it reported nothing.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("SvgLoadForm:Cannot open file"))) << Messages[0].toStdString();
    // A file that cannot be opened leaves the editor with the text loaded last.
    EXPECT_EQ(Form->EditorText(), other);
}

// Save takes the text from the editor, parses it, and writes it only when that works. The name
// given by the dialog does not decide the extension.
TEST_F(SvgLoadFormTest, SaveWritesTheEditorsTextToAnSvgFileOnceItParses)
{
    Form->Open(RequestFor(Picture));
    // Typed since the last preview: the text saved is the editor's.
    QString edited = Picture;
    edited.replace(QStringLiteral("p1"), QStringLiteral("p2"));
    // Only the editor changes here; the tree still lists p1 until Save parses the new text.
    Form->SetEditorText(edited);
    // Answers with a .txt name on purpose. The file must appear as export.svg, so the extension is
    // replaced rather than added.
    Services.SaveFiles.Answer = [&](const TFileDialogRequest &) { return Folder.filePath(QStringLiteral("export.txt")); };
    QTest::mouseClick(Form->SaveButton, Qt::LeftButton);
    ASSERT_EQ(Services.SaveFiles.Requests.size(), 1);
    const TFileDialogRequest asked = Services.SaveFiles.Requests[0];
    EXPECT_EQ(asked.Filter, QStringLiteral("*.svg  files|*.svg"));
    // The proposed name ends in a number of one or two digits that is not fixed, hence a pattern
    // instead of a literal.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ExportSVG_[0-9]{1,2}$")).match(asked.FileName).hasMatch())
        << asked.FileName.toStdString();
    EXPECT_FALSE(QFile::exists(Folder.filePath(QStringLiteral("export.txt"))));
    const QString saved = ReadFile(Folder.filePath(QStringLiteral("export.svg")));
    EXPECT_TRUE(saved.contains(QStringLiteral("id=\"p2\""))) << saved.toStdString();
    // p2 occurs only in the edited text, so its row proves that Save refreshed the tree as well.
    EXPECT_NE(Row(QStringLiteral("p2")), nullptr) << "the saved text is the one previewed";

    // A text that does not parse is reported and not written.
    Form->SetEditorText(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect"));
    // The dialog answer still points to export.txt, so a write would land in the same export.svg.
    // Its unchanged content shows that nothing was written.
    QTest::mouseClick(Form->SaveButton, Qt::LeftButton);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(ReadFile(Folder.filePath(QStringLiteral("export.svg"))), saved);
}

// A failed parse returns false, logs one message and leaves no stale rows behind, so the tree does
// not show elements of an earlier text.
TEST_F(SvgLoadFormTest, ATextThatDoesNotParseIsReportedAndEmptiesTheTree)
{
    Form->Open(RequestFor(Picture));
    Form->SetEditorText(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect"));
    EXPECT_FALSE(Form->FillFromText());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("SvgLoadForm:XML error in line "))) << Messages[0].toStdString();
    EXPECT_EQ(Form->TreeView1->topLevelItemCount(), 0);
    EXPECT_TRUE(Form->FillFromText() == false);
    // The failure is not lasting: a good text afterwards fills the tree again with the four rows
    // of Picture.
    Form->SetEditorText(Picture);
    EXPECT_TRUE(Form->FillFromText());
    EXPECT_EQ(Rows().size(), 4);
}

// The loader is run here as the services run it: SvgLoader opens its own form, separate from the
// fixture's, and returns when that form is closed.
TEST_F(SvgLoadFormTest, OkHandsBackTheEditorsTextAndCancelNothing)
{
    TDesignerWindows Windows;
    QString Caption;
    // Registered before the call, because SvgLoader does not return until the dialog closes.
    // Caption is copied out in the callback and checked afterwards.
    OnNextModal<TSvgLoadForm>([&](TSvgLoadForm *F) {
        Caption = F->windowTitle();
        // This is not SVG at all. OK hands back the text as it stands, without parsing it, unlike
        // Save.
        F->SetEditorText(QStringLiteral("never previewed"));
        QTest::mouseClick(F->OkButton, Qt::LeftButton);
    });
    EXPECT_EQ(Windows.SvgLoader(RequestFor(Picture)), QStringLiteral("never previewed"));
    EXPECT_EQ(Caption, QStringLiteral("SvgLoadForm: SVG Loader"));
    OnNextModal<TSvgLoadForm>([&](TSvgLoadForm *F) { QTest::mouseClick(F->CancelButton, Qt::LeftButton); });
    // Cancel gives nullopt, which a caller can tell apart from an accepted empty text.
    EXPECT_EQ(Windows.SvgLoader(RequestFor(Picture)), std::nullopt);
}

namespace {

// The designer's windows with the open-file dialog answering at once.
class TSvgTestWindows : public TDesignerWindows
{
public:
    // Installs itself for its lifetime and keeps the services it replaced. Objects of this kind
    // must end in reverse order of creation, or a stale pointer would be put back.
    TSvgTestWindows() : FPrevious(SetDesignerServices(this)) {}
    ~TSvgTestWindows() override { SetDesignerServices(FPrevious); }
    // Whatever OpenAnswer holds counts as a choice. Left empty it is still an accepted empty name,
    // not a cancelled dialog.
    std::optional<QString> OpenFile(const TFileDialogRequest &) override { return OpenAnswer; }
    QString OpenAnswer;

private:
    TDesignerServices *FPrevious;
};

// The share of the picture's pixels that are mostly Color.
double Share(const QImage &Image, QRgb Color)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QRgb p = Image.pixel(x, y);
            // Each channel may differ by less than 60, so blended edge pixels close to the colour
            // still count. Pure red and pure blue differ by 255 in two channels and cannot be
            // confused.
            if (std::abs(qRed(p) - qRed(Color)) < 60 && std::abs(qGreen(p) - qGreen(Color)) < 60
                && std::abs(qBlue(p) - qBlue(Color)) < 60)
                ++n;
        }
    // The cast keeps the division from being an integer one. An empty image gives 0/0, a NaN,
    // which fails both the "greater" and the "less" checks.
    return double(n) / (Image.width() * Image.height());
}

} // namespace

// The whole route in the real main window: select the document, press its button in the grid, work
// the modal loader, then compare the scene's image before and after.
TEST(SvgLoadFormInDesigner, TheLoadSvgButtonOfTheGridOpensTheLoaderAndOkChangesThePicture)
{
    CreateGlobalDataModule();
    CreateDesignDataModule();
    // Empty handlers take beeps and messages while the test runs, so a message does not wait for
    // someone to close it.
    SetBeepHandler([] {});
    SetShowMessageHandler([](const QString &) {});
    TSvgTestWindows Windows;
    QTemporaryDir Folder;
    auto Form = std::make_unique<TMainForm>();
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    // Room for the scheme beside the side panels.
    Form->resize(1400, 900);
    QWidget *View = Form->DesignForm()->View();
    // The resize takes effect through the event loop, so the test waits until the view has really
    // grown.
    ASSERT_TRUE(WaitUntil([&] { return View->width() > 700; }));
    TXScheme *Scheme = Form->ActiveScheme();
    auto *Document = new TXSvgDocument(Scheme);
    Document->SetName(QStringLiteral("SvgDocument1"));
    Document->SetParent(Scheme);
    Document->SetData(Picture);
    auto *Image = new TXSvgImage(Scheme);
    Image->SetName(QStringLiteral("SvgImage1"));
    Image->SetParent(Scheme);
    Image->SetBounds(100, 100, 100, 100);
    // The image draws what the document holds. This link is what lets a change of Data show up on
    // the scene.
    Image->SetSvgDoc(Document);
    const QImage Before = RenderControl(Image);
    // The blue square covers 40 x 40 of 100 x 100, a share of 0.16, so 0.1 leaves room for scaling
    // and edges.
    EXPECT_GT(Share(Before, 0xFF0000FF), 0.1) << "the blue square";

    Form->MainScene()->SetSelectedObject(Document);
    QPushButton *Button = nullptr;

    // The grid may fill in after the selection, so this polls until the row exists and its editor
    // is a push button. Button is assigned inside the condition and is valid once the wait
    // succeeds.
    ASSERT_TRUE(WaitUntil([&] {
        TPropTreeItem *Row = Form->PropertyInspector()->FindRow(QStringLiteral("LoadSvg"));
        return Row && (Button = qobject_cast<QPushButton *>(Row->EditObject));
    }));

    // Cancel leaves Data as it was, also after a file was loaded.
    const QString Red = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
        "<rect id=\"red\" width=\"100\" height=\"100\" fill=\"#FF0000\"/></svg>");
    Windows.OpenAnswer = Folder.filePath(QStringLiteral("red.svg"));
    WriteFile(Windows.OpenAnswer, Red);
    QStringList Shown;
    // Records the text before and after Load: first the document's own data, then the file's.
    // Together they show that the loader started from Data and that the file was in the editor
    // when Cancel was pressed.
    OnNextModal<TSvgLoadForm>([&](TSvgLoadForm *F) {
        Shown << F->EditorText();
        QTest::mouseClick(F->LoadButton, Qt::LeftButton);
        Shown << F->EditorText();
        QTest::mouseClick(F->CancelButton, Qt::LeftButton);
    });
    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_EQ(Shown, (QStringList{Picture, Red}));

    EXPECT_EQ(Document->Data(), Picture);

    // OK: the loaded file becomes Data, and the image on the scene shows it.
    OnNextModal<TSvgLoadForm>([&](TSvgLoadForm *F) {
        QTest::mouseClick(F->LoadButton, Qt::LeftButton);
        QTest::mouseClick(F->OkButton, Qt::LeftButton);
    });
    QTest::mouseClick(Button, Qt::LeftButton);
    EXPECT_EQ(Document->Data(), Red);
    const QImage After = RenderControl(Image);
    // The red rectangle covers the whole picture, so even with margins more than half must be red,
    // and no blue may be left beyond a trace.
    EXPECT_GT(Share(After, 0xFFFF0000), 0.5) << "the red picture";
    EXPECT_LT(Share(After, 0xFF0000FF), 0.01);

    // The window goes first, while the empty handlers and the replaced services are still in
    // place; Windows leaves at the end of the scope.
    Form.reset();
    SetShowMessageHandler(nullptr);
    SetBeepHandler(nullptr);
}

// The same button without a window: the fake services answer in place of the loader, and the
// scene's NeedSave flag tells whether the project counts as changed.
TEST(SvgLoadFormInDesigner, OkChangesTheProjectAndCancelDoesNot)
{
    TDesignHost Host;
    TFakeDesignerServices Services;
    auto *Document = new TXSvgDocument(Host.Scheme());
    Document->SetParent(Host.Scheme());
    // Cleared after the document was added, so that the checks below concern the button alone.
    Host.Scene()->SetNeedSave(false);
    // No answer is set yet, which stands for Cancel. The result is still true: it says that the
    // button was handled, not that Data changed.
    EXPECT_TRUE(Document->IDClickPropertyButton(QStringLiteral("LoadSvg")));
    EXPECT_FALSE(Host.Scene()->NeedSave());
    Services.SvgLoaders.Answer = [](const TSvgLoaderRequest &) { return Picture; };
    EXPECT_TRUE(Document->IDClickPropertyButton(QStringLiteral("LoadSvg")));
    EXPECT_TRUE(Host.Scene()->NeedSave());
    EXPECT_EQ(Document->Data(), Picture);
}
