// The scheme's SVG document and SVG image objects: project texts loaded by a run window and run
// through the run phases (an operator field choosing the element an image shows, a selection
// running value links and a logic block that recolours the document), the element operations,
// Data through saving and reading, and the designer's registrations and answers.
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "CoreRegistries.h"
#include "DesignerRegistries.h"
#include "ChartRegistration.h"
#include "HmiRegistration.h"
#include "ListBox.h"
#include "LogicRegistration.h"
#include "PopUpMenuForm.h"
#include "ReferenceTree.h"
#include "Form.h"
#include "Dispatcher.h"
#include "EventFixtures.h"
#include "FakeDesignerServices.h"
#include "FormatSettings.h"
#include "InputRouter.h"
#include "KeyCodes.h"
#include "Layout.h"
#include "LogChannel.h"
#include "Render.h"
#include "SVGDocument.h"
#include "SVGDocumentComponent.h"
#include "SVGGraphicElement.h"
#include "Strings.h"
#include "TestMainForm.h"
#include "WaitUntil.h"
#include "XEditS.h"
#include "XLabel.h"
#include "XSvgDocument.h"
#include "XSvgImage.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The values are alpha, red, green, blue with full alpha. Green is 0x80 and not 0xFF because the
// fixtures fill with #008000, so a pixel inside a shape can be compared for equality.
constexpr QRgb Blue = 0xFF0000FF, Green = 0xFF008000, Red = 0xFFFF0000;

// A blue square r1 on the left half and a green circle c1 on the right half of 100 x 50.
const QString TwoShapes = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">"
    "<rect id=\"r1\" x=\"0\" y=\"0\" width=\"50\" height=\"50\" fill=\"#0000FF\"/>"
    "<circle id=\"c1\" cx=\"75\" cy=\"25\" r=\"20\" fill=\"#008000\"/></svg>");

QString Quoted(const QString &Text)
{
    QString q = Text;
    // Doubling comes before the outer quotes are added, else those would be doubled too: zu'x
    // becomes 'zu''x'. Line breaks and characters beyond ASCII pass through unchanged, so the
    // texts given here are single-line ASCII; ProjectString below covers the others.
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// The line feed stands between the lines only, so a text built here ends with its last line and
// has no closing line break. The comparisons of Data depend on exactly that text.
QString Lines(std::initializer_list<QString> List) { return QStringList(List).join(QLatin1Char('\n')); }

// A Method Call rung without a result: Object.Method('c1', $FFFF0000).
QString ColourRungText()
{
    // The rung holds the method reference, and the reference holds the two arguments in the order
    // of the call. The first is a bracket with the text directly in it, the second a bracket
    // around a constant object.
    return ObjectText(QStringLiteral("RungMet1"), QStringLiteral("TXLangRungMet"), {},
                      ObjectText(QStringLiteral("MetRef1"), QStringLiteral("TXLangMetRef"),
                                 {QStringLiteral("ToObject = SvgDocument1"), QStringLiteral("MethodName = 'ElementBColor'")},
                                 BracketText(QStringLiteral("Arg1"), {}, QStringLiteral("'c1'"), QStringLiteral("_a_"))
                                     + ObjectText(QStringLiteral("Arg2"), QStringLiteral("TXLangBracket"), {},
                                                  ObjectText(QStringLiteral("Colour"), QStringLiteral("TXLangConstant"),
                                                             {QStringLiteral("ValueType = vHexadecimal"),
                                                              QStringLiteral("ConstantValue = '$FFFF0000'")}))));
}

// Two images of one document, an operator field choosing what SvgImage1 shows, and SvgImage2
// tracking the cursor with a link to a label and an event command running Block1.
QString ProjectText()
{
    return SchemeText(
        ObjectText(QStringLiteral("SvgDocument1"), QStringLiteral("TXSvgDocument"),
                   {QStringLiteral("Position.X = 380"), QStringLiteral("Data = ") + Quoted(TwoShapes)})
        + ObjectText(QStringLiteral("SvgImage1"), QStringLiteral("TXSvgImage"),
                     {QStringLiteral("Size.Width = 200"), QStringLiteral("Size.Height = 100"),
                      QStringLiteral("SvgDoc = SvgDocument1")})
        + ObjectText(QStringLiteral("SvgImage2"), QStringLiteral("TXSvgImage"),
                     {QStringLiteral("Position.Y = 120"), QStringLiteral("Size.Width = 200"),
                      QStringLiteral("Size.Height = 100"), QStringLiteral("CursorTracking = True"),
                      QStringLiteral("SvgDoc = SvgDocument1")},
                     ObjectText(QStringLiteral("Link2"), QStringLiteral("TXLinkToValue"),
                                {QStringLiteral("ToObject = Label1")})
                         + EventCommandText(QStringLiteral("EventCommad1"), QStringLiteral("OnSelectElement"),
                                            QStringLiteral("Block1"), QStringLiteral("Run")))
        + ObjectText(QStringLiteral("Label1"), QStringLiteral("TXLabel"), {QStringLiteral("Position.Y = 240")})
        + ObjectText(QStringLiteral("EditS1"), QStringLiteral("TXEditS"),
                     {QStringLiteral("Position.X = 220"), QStringLiteral("Size.Width = 100")},
                     ObjectText(QStringLiteral("Link1"), QStringLiteral("TXLinkToValue"),
                                {QStringLiteral("ToObject = SvgImage1")}))
        + ObjectText(QStringLiteral("Block1"), QStringLiteral("TXLangRungBlock"), {QStringLiteral("Position.X = 340")},
                     ColourRungText()));
}

// One format for every screenshot: the pixels compare with the opaque constants above, and two
// pictures can be compared as a whole with ==.
QImage Picture(TControl *Control) { return ControlScreenshot(Control).convertToFormat(QImage::Format_ARGB32); }

// Works for ASCII letters and digits only, since the key is computed from the character: for "c1"
// the keys are vkA + 2 and vk0 + 1. The character goes along in its own case, while the key is
// that of the capital letter.
void Type(TInputRouter *Router, const QString &Text)
{
    for (QChar ch : Text) {
        const int key = ch.isDigit() ? vk0 + ch.digitValue() : vkA + (ch.toUpper().unicode() - 'A');
        Router->KeyDown(key, ch);
    }
}

// Return carries its character 13; other keys carry a null character, so Backspace has to be
// recognised by its key code alone.
void Press(TInputRouter *Router, int Key) { Router->KeyDown(Key, Key == vkReturn ? QChar(13) : QChar()); }

// Each test gets a project of its own, so recolouring, hiding or replacing the document in one
// test does not reach the next.
class SvgSceneRun : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // Run without checking it for null.
    void SetUp() override { ASSERT_NO_THROW(Run = std::make_unique<TRunningProject>(ProjectText())); }

    template <class T>
    T *Get(const char *Name) const
    {
        return Run->Get<T>(QString::fromLatin1(Name));
    }

    // Members are destroyed in reverse order of declaration, so the project goes while the
    // invariant settings are still pinned. Keep Pin ahead of Run.
    TFormatSettingsPin Pin{TFormatSettings::Invariant()};
    std::unique_ptr<TRunningProject> Run;
};

} // namespace

TEST_F(SvgSceneRun, AnOperatorFieldChoosesTheElementAnImageShows)
{
    auto *document = Get<TXSvgDocument>("SvgDocument1");
    auto *image = Get<TXSvgImage>("SvgImage1");
    auto *edit = Get<TXEditS>("EditS1");
    ASSERT_TRUE(document && image && edit);
    EXPECT_FALSE(document->Visible()) << "the run start hides the document object";
    // Both sides hold the same object and not a copy. This sharing is what lets one change of the
    // document show in both images.
    EXPECT_EQ(image->SVG(), document->GetDocument());
    EXPECT_EQ(Run->Errors(), QStringList());

    QImage picture = Picture(image);
    EXPECT_EQ(picture.pixel(50, 50), Blue);
    EXPECT_EQ(picture.pixel(150, 50), Green);

    TInputRouter *router = edit->InputRouter();
    // The keys go through the router as an operator's would, so the field needs the focus before
    // the first one is sent.
    edit->SetFocus();
    Type(router, QStringLiteral("c1"));
    Press(router, vkReturn);
    EXPECT_EQ(image->Value().toString(), QStringLiteral("c1"));
    picture = Picture(image);
    // The circle's box is 40 x 40, and 200 x 100 limits it by height to a scale of 2.5. It becomes
    // 100 x 100 in the middle, from x = 50 to 150, which leaves x = 20 and x = 180 transparent.
    EXPECT_EQ(picture.pixel(100, 50), Green) << "the circle alone fills the height";
    EXPECT_EQ(qAlpha(picture.pixel(20, 50)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(180, 50)), 0);

    // One Backspace for each of the two characters typed. The image hears of the empty text
    // through the link after Return, just as it did with "c1".
    Press(router, vkBack);
    Press(router, vkBack);
    Press(router, vkReturn);
    EXPECT_EQ(image->Value().toString(), QString());
    picture = Picture(image);
    EXPECT_EQ(picture.pixel(50, 50), Blue) << "an empty text shows the whole picture";
    EXPECT_EQ(picture.pixel(150, 50), Green);
}

TEST_F(SvgSceneRun, ASelectionRunsTheLinksAndALogicBlockThatRecoloursEveryImage)
{
    auto *first = Get<TXSvgImage>("SvgImage1");
    auto *second = Get<TXSvgImage>("SvgImage2");
    auto *label = Get<TXLabel>("Label1");
    ASSERT_TRUE(first && second && label);
    int selections = 0;
    // The handler the event command bound is kept and called from the counting one. Putting a
    // counter in its place alone would cut off Block1, and the circle would never turn red.
    const TXLangEvent bound = second->OnSelectElement();
    ASSERT_TRUE(bound.IsAssigned()) << "the event command binds the block";
    second->SetOnSelectElement(TXLangEvent(nullptr, [&, bound] {
        ++selections;
        bound.Fire();
    }));

    // An operator's click, through the run window's mouse handling, at a point of the image.
    auto click = [](TXSvgImage *Image, TPointF Local) {
        // The router takes points of the window, so the image's own point is converted first.
        // Press and release at the same point make up the click.
        const TPointF p = Image->LocalToAbsolute(Local);
        Image->InputRouter()->MouseDown(p);
        Image->InputRouter()->MouseUp(p);
    };
    // The picture fills 200 x 100: the circle's centre is at (150, 50).
    click(second, TPointF(150, 50));
    EXPECT_EQ(second->Value().toString(), QStringLiteral("c1"));
    EXPECT_TRUE(second->SVGRootID().isEmpty()) << "a selection does not change what is shown";
    EXPECT_EQ(label->Value().toString(), QStringLiteral("c1"));
    EXPECT_EQ(selections, 1);
    // The recolouring is not expected to be done when the click returns, so the dispatcher is
    // served until the pixel turns red, for at most 20 seconds. The image watched is the one that
    // was not clicked, which shows that the change went through the shared document.
    ASSERT_TRUE(TDispatcher::WaitServing([&] { return Picture(first).pixel(150, 50) == Red; }, 20s))
        << std::hex << Picture(first).pixel(150, 50) << " " << Run->Errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Picture(second).pixel(150, 50), Red);
    // The square keeps its colour: the block's call named c1 and must touch no other element.
    EXPECT_EQ(Picture(first).pixel(50, 50), Blue);
    ASSERT_NE(second->SelectedElement(), nullptr);

    // Beside every element: the event fires, the selection and the value stay.
    click(second, TPointF(105, 5));
    // The point (105, 5) is (52.5, 2.5) in the SVG. That is right of the square, which ends at 50,
    // and about 32 from the circle's centre, whose radius is 20.
    EXPECT_EQ(selections, 2);
    ASSERT_NE(second->SelectedElement(), nullptr);
    EXPECT_EQ(second->SelectedElement()->ID(), QStringLiteral("c1"));
    EXPECT_EQ(second->Value().toString(), QStringLiteral("c1"));

    // Without cursor tracking neither a click nor SelectElement selects or fires.
    first->SetOnSelectElement(TXLangEvent(nullptr, [&] { ++selections; }));
    // The point lies inside r1, so a hit would be possible; CursorTracking, which the project sets
    // for SvgImage2 only, is what makes the difference. The counter therefore stays at the 2
    // reached above.
    click(first, TPointF(50, 50));
    first->SelectElement(QStringLiteral("r1"));
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(first->SelectedElement(), nullptr);
    EXPECT_TRUE(first->Value().toString().isEmpty());

    // SelectElement acts as a click on the element.
    second->SelectElement(QStringLiteral("r1"));
    EXPECT_EQ(selections, 3);
    EXPECT_EQ(second->Value().toString(), QStringLiteral("r1"));
    EXPECT_EQ(label->Value().toString(), QStringLiteral("r1"));
    // Puts c1 back as the selection, so that the failed call below has something to leave alone
    // and the new Data after it has something to drop.
    second->SelectElement(QStringLiteral("c1"));

    // An unknown id raises before the selection is touched, so the element selected earlier is
    // still there afterwards.
    EXPECT_THROW(second->SelectElement(QStringLiteral("nothing")), EListError);
    EXPECT_EQ(second->SelectedElement()->ID(), QStringLiteral("c1"));
    // The selection goes with its element.
    Get<TXSvgDocument>("SvgDocument1")->SetData(TwoShapes);
    // The new text is the same and holds a c1 again, yet the selection is gone: it belongs to the
    // element object and not to the id, and the old objects are replaced when Data is set.
    EXPECT_EQ(second->SelectedElement(), nullptr);
}

TEST_F(SvgSceneRun, ElementOperationsChangeTheDocumentOnceAndReportUnknownIds)
{
    auto *document = Get<TXSvgDocument>("SvgDocument1");
    ASSERT_NE(document, nullptr);
    TSVGDocument *svg = document->GetDocument()->SVG();
    TSVGElement *found = nullptr;
    ASSERT_TRUE(svg->AllItems().TryGetValue(QStringLiteral("r1"), found));
    auto *rect = qobject_cast<TSVGGraphicElement *>(found);
    ASSERT_TRUE(svg->AllItems().TryGetValue(QStringLiteral("c1"), found));
    auto *circle = qobject_cast<TSVGGraphicElement *>(found);
    int changes = 0;
    // Counts the notifications of the document. Every operation below is expected to send exactly
    // one, whether it succeeds or raises.
    document->GetDocument()->OnChange = [&](QObject *) { ++changes; };

    document->ElementRotate(QStringLiteral("r1"), 25, 25, 10);
    // The centre is given once as a number and once as text: the arguments are variants and are
    // converted by the operation.
    document->ElementRotate(QStringLiteral("r1"), QStringLiteral("25"), 25, 20);
    // Angles are given in degrees and the expected matrix is built from radians. Were the turns
    // added up, the matrix would be one of 30 degrees and not 20.
    EXPECT_TRUE(SameMatrix(rect->Matrix(), RotateAroundPoint(TPointF(25, 25), 20 * M_PI / 180), 1e-5))
        << "the second angle replaces the first";
    EXPECT_EQ(changes, 2);

    // The flag is accepted as a number or as text: 0 hides, "true" shows. With the two rotations
    // this makes four operations and four notifications.
    document->ElementVisible(QStringLiteral("c1"), 0);
    EXPECT_FALSE(circle->Visible());
    document->ElementVisible(QStringLiteral("c1"), QStringLiteral("true"));
    EXPECT_TRUE(circle->Visible());
    EXPECT_EQ(changes, 4);

    // One row per operation, each with an id the document lacks. The name is printed on failure,
    // as all rows share the same checks.
    const struct
    {
        const char *What;
        std::function<void()> Call;
    } unknown[] = {
        {"colour", [&] { document->ElementBColor(QStringLiteral("x9"), 0xFFFF0000u); }},
        {"rotate", [&] { document->ElementRotate(QStringLiteral("x9"), 0, 0, 5); }},
        {"visible", [&] { document->ElementVisible(QStringLiteral("x9"), 1); }},
    };
    for (const auto &u : unknown) {
        changes = 0;
        // Caught by hand and not with EXPECT_THROW because the message is checked as well as the
        // type.
        try {
            u.Call();
            ADD_FAILURE() << u.What << " did not raise";
        } catch (const EListError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Item not found")) << u.What;
        }
        // The operation raises after it has opened its update, so the closing has to happen on the
        // way out of the exception too; the single notification is the sign of that.
        EXPECT_EQ(changes, 1) << u.What << ": the bracket is closed";
    }
    changes = 0;
    // Here the id exists and the conversion of "abc" to a number fails. It is a different
    // exception from a different step, and it must leave the update closed in the same way.
    EXPECT_THROW(document->ElementRotate(QStringLiteral("r1"), QStringLiteral("abc"), 0, 5), EVariantError);
    EXPECT_EQ(changes, 1);

    // A link value means nothing to the document object, and links read nothing from it.
    document->IRSetLinkToValue(QStringLiteral("r1"));
    EXPECT_FALSE(document->IRGetLinkToValue().isValid());
}

TEST(SvgSceneProjectFile, PicturesTheSvgNamesAreFoundBesideTheProject)
{
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    // Declared ahead of the window, so the folder with the picture and the project is removed only
    // after the window is gone.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage red(10, 10, QImage::Format_ARGB32);
    red.fill(Red);
    ASSERT_TRUE(red.save(folder.filePath(QStringLiteral("valve.png"))));
    // The link names the picture without a folder, so it can be found only if the document is
    // given the project's folder to look in.
    const QString svg = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"20\" "
        "height=\"20\"><image x=\"0\" y=\"0\" width=\"20\" height=\"20\" xlink:href=\"valve.png\"/></svg>");
    const QString project = SchemeText(
        ObjectText(QStringLiteral("SvgDocument1"), QStringLiteral("TXSvgDocument"), {QStringLiteral("Data = ") + Quoted(svg)})
        + ObjectText(QStringLiteral("SvgImage1"), QStringLiteral("TXSvgImage"),
                     {QStringLiteral("SvgDoc = SvgDocument1")}));
    const QString file = folder.filePath(QStringLiteral("Valves.xPrj"));
    {
        // The file is closed at the end of this block, so the whole text is on disk before the
        // window reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(project.toUtf8());
    }
    TTestMainForm window;
    // Loaded from a file and not from text as in the other tests, because the folder to search
    // comes from where the project file lies.
    window.loadFromFile(file);
    TXScheme *scheme = window.TestMainProject()->MainScene()->ActiveScheme();
    ASSERT_NE(scheme, nullptr);
    auto *image = qobject_cast<TXSvgImage *>(scheme->FindComponent(QStringLiteral("SvgImage1")));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Picture(image).pixel(50, 50), Red);
}

TEST(SvgSceneProjectFile, AnImageOfHugeGeometryPaintsWhatShows)
{
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    const QString svg = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">"
        "<rect width=\"10\" height=\"1e9\" fill=\"#008000\"/>"
        "<svg width=\"1e9\" height=\"1e9\" viewBox=\"0 0 1 1\" x=\"20\"><rect width=\"1\" height=\"1\" fill=\"#FF0000\"/></svg>"
        "<circle cx=\"150\" cy=\"50\" r=\"30\" fill=\"#0000FF\"/></svg>");
    const QString project = SchemeText(
        ObjectText(QStringLiteral("SvgDocument1"), QStringLiteral("TXSvgDocument"), {QStringLiteral("Data = ") + Quoted(svg)})
        + ObjectText(QStringLiteral("SvgImage1"), QStringLiteral("TXSvgImage"),
                     {QStringLiteral("Size.Width = 200"), QStringLiteral("Size.Height = 100"),
                      QStringLiteral("SvgDoc = SvgDocument1")}));
    TRunningProject run(project);
    auto *image = run.Get<TXSvgImage>(QStringLiteral("SvgImage1"));
    ASSERT_NE(image, nullptr);
    QImage picture;
    // The picture is taken anew on each try, and the last one stays in the variable, so the checks
    // below read the same picture that satisfied the wait.
    EXPECT_TRUE(WaitUntil([&] {
        picture = Picture(image);
        return picture.pixel(150, 50) == Blue;
    }));
    // The image has the size of the SVG, so the scale is 1. x = 5 lies in the green bar 10 wide, x
    // = 50 in the nested picture that starts at 20, and x = 150 in the circle, which is drawn last
    // and so covers the red.
    EXPECT_EQ(picture.pixel(5, 50), Green);
    EXPECT_EQ(picture.pixel(50, 50), Red);
    EXPECT_EQ(run.Errors(), QStringList());
}

TEST(SvgSceneText, DataKeepsEveryCharacterThroughSaveAndRead)
{
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    // The text mixes what a save could spoil: both kinds of quotes, leading spaces, line breaks
    // and characters beyond ASCII. Data has to come back as written and not as a fresh output of
    // the parsed document.
    const QString data =
        Lines({QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
               QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"),
               QStringLiteral("  <title>Ventil \u00C4 \u20AC 'zu'</title>"),
               QStringLiteral("  <rect id='r1' width='10' height=\"10\"/>"), QStringLiteral("</svg>")});
    TLayout root;
    root.SetName(QStringLiteral("Root"));
    // The layout owns the document from here on, so the test does not delete it. SetParent is a
    // separate step that places it in the tree.
    auto *document = new TXSvgDocument(&root);
    document->SetName(QStringLiteral("SvgDocument1"));
    document->SetParent(&root);
    document->SetData(data);
    const QString text = ComponentToText(&root);
    // LoadSvg is the name of a button in the property list and carries no value, so it must not
    // turn up in a saved text.
    EXPECT_FALSE(text.contains(QStringLiteral("LoadSvg")));

    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *read = qobject_cast<TXSvgDocument *>(copy->FindComponent(QStringLiteral("SvgDocument1")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Data(), data);
    EXPECT_EQ(read->GetDocument()->SVG()->Title(), QStringLiteral("Ventil \u00C4 \u20AC 'zu'"));
    EXPECT_EQ(read->Options(), SVGOptionsOf(SVGSceneOptions));

    // Pictures the SVG names are looked for beside the project.
    const QString folder = ProjectFolder();
    // The project folder is global, so it is put back straight after SetData and ahead of the
    // check. That the base folder still holds the other path shows it is taken over when Data is
    // set and not looked up later.
    SetProjectFolder(QStringLiteral("/srv/plant/"));
    document->SetData(data);
    SetProjectFolder(folder);
    EXPECT_EQ(document->GetDocument()->SVG()->BaseFolder(), QStringLiteral("/srv/plant/"));
}

TEST(SvgSceneText, DataThatDoesNotParseSurvivesLoadingAndSavingWithAMessage)
{
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    const QString broken = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'><rect id='r1'");
    const QString text = QStringLiteral("object Root: TLayout\n  object SvgDocument1: TXSvgDocument\n    Data = ")
        + Quoted(broken) + QStringLiteral("\n  end\nend\n");
    // The subscription has to exist before the text is read, since the message is sent during
    // loading. Messages can come without a sender, hence the test for null ahead of the name.
    QStringList messages;
    TLogSubscription listen([&](QObject *Sender, const QString &Text) {
        if (Sender && Sender->objectName() == QLatin1String("SvgDocument1"))
            messages << Text;
    });
    std::unique_ptr<TComponent> root(ComponentFromText(text));
    auto *document = qobject_cast<TXSvgDocument *>(root->FindComponent(QStringLiteral("SvgDocument1")));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Data(), broken);
    // The document behind the object is empty and not partly filled, while Data next to it still
    // holds the text as it was.
    EXPECT_EQ(document->GetDocument()->SVG()->Count(), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("SvgDocument1:XML error"))) << messages[0].toStdString();

    // Saving writes the kept text and not the empty document, so a project with a faulty picture
    // can be opened and saved without losing it.
    std::unique_ptr<TComponent> again(ComponentFromText(ComponentToText(root.get())));
    EXPECT_EQ(qobject_cast<TXSvgDocument *>(again->FindComponent(QStringLiteral("SvgDocument1")))->Data(), broken);
    // Outside loading the writer hears of it.
    EXPECT_ANY_THROW(document->SetData(broken));
    EXPECT_EQ(document->Data(), broken);
}

namespace {

// A text in the project file's notation: printable ASCII quoted, every other character as #code.
QString ProjectString(const QString &Text)
{
    // Tells whether a quote is open in the output. A quote mark is written only where the kind of
    // character changes, and the same mark opens and closes: a, line feed, b gives 'a'#10'b'.
    QString out;
    bool quoted = false;
    for (QChar c : Text) {
        const bool plain = c.unicode() >= 32 && c.unicode() < 127;
        if (plain != quoted) {
            out += QLatin1Char('\'');
            quoted = plain;
        }
        // A code is written for each UTF-16 unit, so Ä becomes #196 and €, #8364, while a
        // character outside the basic plane gives two codes. An apostrophe counts as printable and
        // is doubled inside the quotes.
        if (!plain)
            out += QLatin1Char('#') + QString::number(c.unicode());
        else
            out += c == u'\'' ? QStringLiteral("''") : QString(c);
    }
    // Closes the quote when the text ends in a printable character. An empty text gives an empty
    // result without any quotes.
    if (quoted)
        out += QLatin1Char('\'');
    return out;
}

} // namespace

TEST(SvgSceneRunText, TheRunWindowKeepsDataAsWrittenAndABrokenTextWithItsMessage)
{
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    const QString data =
        Lines({QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"),
               QStringLiteral("  <title>Ventil \u00C4 \u20AC \"auf\" 'zu'</title>"),
               QStringLiteral("  <rect id=\"r1\" width='50' height='50' fill='#0000FF'/>"), QStringLiteral("</svg>")});
    // The line break ahead of the unfinished tag matters: it is written as #10, so the reader has
    // to join several pieces into one value even for a text that is not valid XML.
    const QString broken = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'>\n<rect id='r1'");
    QStringList messages;
    TLogSubscription listen([&](QObject *Sender, const QString &Text) {
        if (Sender && Sender->objectName() == QLatin1String("SvgDocument2"))
            messages << Text;
    });
    const QString project = SchemeText(
        ObjectText(QStringLiteral("SvgDocument1"), QStringLiteral("TXSvgDocument"),
                   {QStringLiteral("Data = ") + ProjectString(data)})
        + ObjectText(QStringLiteral("SvgDocument2"), QStringLiteral("TXSvgDocument"),
                     {QStringLiteral("Data = ") + ProjectString(broken)})
        + ObjectText(QStringLiteral("SvgImage1"), QStringLiteral("TXSvgImage"),
                     {QStringLiteral("Size.Width = 200"), QStringLiteral("Size.Height = 100"),
                      QStringLiteral("SvgDoc = SvgDocument1")}));
    // Declared outside the block so that it outlives the first run window, which is closed before
    // the second one opens from it.
    QString saved;
    {
        TRunningProject run(project);
        auto *good = run.Get<TXSvgDocument>(QStringLiteral("SvgDocument1"));
        auto *bad = run.Get<TXSvgDocument>(QStringLiteral("SvgDocument2"));
        ASSERT_TRUE(good && bad);
        EXPECT_EQ(good->Data(), data);
        EXPECT_EQ(good->GetDocument()->SVG()->Title(), QStringLiteral("Ventil \u00C4 \u20AC \"auf\" 'zu'"));
        EXPECT_EQ(Picture(run.Get<TXSvgImage>(QStringLiteral("SvgImage1"))).pixel(50, 50), Blue);
        EXPECT_EQ(bad->Data(), broken) << "the project reader did not drop the line";
        EXPECT_EQ(bad->GetDocument()->SVG()->Count(), 0);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("SvgDocument2:XML error"))) << messages[0].toStdString();
        saved = ComponentToText(run.Scheme());
    }
    TRunningProject again(saved);
    EXPECT_EQ(again.Get<TXSvgDocument>(QStringLiteral("SvgDocument1"))->Data(), data);
    EXPECT_EQ(again.Get<TXSvgDocument>(QStringLiteral("SvgDocument2"))->Data(), broken);
    // The listener stays subscribed over both windows: one message from each load of SvgDocument2,
    // and none from saving.
    EXPECT_EQ(messages.size(), 2);
}

// A picture holding an element of 40,000 attributes: the run window opens at once with the
// refusal on the alarm and the text kept; one at the limit is drawn.
TEST(SvgSceneRunText, AnElementOfManyAttributesIsRefusedAtOnceAndOneAtTheLimitDrawn)
{
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    const auto picture = [](int Attributes) {
        QString s = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'><rect");
        // Three attributes are written after the loop, so the element has exactly the number asked
        // for: 2045 + 3 = 2048 at the limit. The names are numbered because repeated ones would
        // make the XML invalid and the text would be refused for another reason.
        for (int i = 0; i < Attributes - 3; ++i)
            s += QStringLiteral(" data-a%1='%1'").arg(i);
        return s + QStringLiteral(" width='50' height='50' fill='#0000FF'/></svg>");
    };
    const QString many = picture(40000), atLimit = picture(2048);
    QStringList messages;
    TLogSubscription listen([&](QObject *Sender, const QString &Text) {
        if (Sender && Sender->objectName() == QLatin1String("SvgDocument1"))
            messages << Text;
    });
    const QString project = SchemeText(
        ObjectText(QStringLiteral("SvgDocument1"), QStringLiteral("TXSvgDocument"), {QStringLiteral("Data = ") + ProjectString(many)})
        + ObjectText(QStringLiteral("SvgDocument2"), QStringLiteral("TXSvgDocument"),
                     {QStringLiteral("Data = ") + ProjectString(atLimit)})
        + ObjectText(QStringLiteral("SvgImage1"), QStringLiteral("TXSvgImage"),
                     {QStringLiteral("Size.Width = 200"), QStringLiteral("Size.Height = 100"),
                      QStringLiteral("SvgDoc = SvgDocument2")}));
    // Kept outside the block below, so the deadline covers only the loading while the project
    // stays open for the checks.
    std::unique_ptr<TRunningProject> run;
    {
        const TDeadlockGuard deadline("the project of 40,000 attributes loaded", 5s);
        run = std::make_unique<TRunningProject>(project);
    }
    auto *refused = run->Get<TXSvgDocument>(QStringLiteral("SvgDocument1"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Data(), many);
    EXPECT_EQ(refused->GetDocument()->SVG()->Count(), 0);
    ASSERT_EQ(messages.size(), 1);
    // The whole message is compared, so the refusal is known to come from the limit on attributes
    // and not from some other error.
    EXPECT_EQ(messages[0], QStringLiteral("SvgDocument1:SVG element has more than 2048 attributes"));
    // The limit itself is allowed: an element of exactly 2048 attributes is loaded, and the next
    // check finds it drawn.
    EXPECT_EQ(run->Get<TXSvgDocument>(QStringLiteral("SvgDocument2"))->GetDocument()->SVG()->Count(), 1);
    EXPECT_EQ(Picture(run->Get<TXSvgImage>(QStringLiteral("SvgImage1"))).pixel(50, 50), Blue);
}

namespace {

// Hands the registrations to the base class as a function, so that the base runs them as part of
// setting up the designer's lists. While no such object exists, ClassCaptionMap() is null.
class DesignerMode : public TDesignerRegistries
{
public:
    DesignerMode()
        : TDesignerRegistries([] {
              RegisterHmiClasses();
              RegisterLogicClasses();
              RegisterChartClasses();
          })
    {
    }
};

} // namespace

TEST(SvgSceneDesign, RegistrationsInTheDesignerAndStreamingOnlyInTheRunner)
{
    EXPECT_EQ(ClassCaptionMap(), nullptr);
    // Without the designer the lists for the property editor lack these entries, while the classes
    // themselves must be known, or a run window could not create them from a project.
    EXPECT_FALSE(SpecialPropertyList()->IndexOf(QStringLiteral("TXSvgDocument.Data")) >= 0);
    for (const char *cls : {"TXSvgDocument", "TXSvgImage", "TCXFmxSVGDocument", "TCXSVGImage"})
        EXPECT_NE(FindClass(QString::fromLatin1(cls)), nullptr) << cls;

    DesignerMode designer;
    const QList<std::pair<QString, QString>> entries = {{"TXSvgDocument", "SVG Document"},
                                                        {"TXSvgImage", "SVG Image"}};
    for (const auto &[cls, caption] : entries) {
        EXPECT_EQ(ClassCaptionMap()->Values(cls), caption);
        for (TXPlatform platform : {TXPlatform::pfAndroid, TXPlatform::pfWindows, TXPlatform::pfLinux})
            EXPECT_GE(PlatformClassList(platform)->IndexOf(cls), 0) << cls.toStdString();
        EXPECT_EQ(AllowedChildrenMap()->IndexOfName(cls), -1);
        EXPECT_EQ(AllowedParentsMap()->IndexOfName(cls), -1);
    }
    EXPECT_GE(SpecialPropertyList()->IndexOf(QStringLiteral("TXSvgDocument.Data")), 0);
    EXPECT_GE(SpecialPropertyList()->IndexOf(QStringLiteral("TXSvgImage.Value")), 0);

    TXSvgDocument document;
    EXPECT_GE(document.IDGetInvisiblePePropertyes()->IndexOf(QStringLiteral("Data")), 0);
    // The answer is false because no services object exists here; the next test makes one and gets
    // true for the same button.
    EXPECT_FALSE(document.IDClickPropertyButton(QStringLiteral("LoadSvg"))) << "no designer services";
    TXSvgImage image;
    // The order is part of the check, and each name, the last one too, ends with a line break.
    EXPECT_EQ(image.IDGetFastPropertyes()->Text(), QStringLiteral("Value\nRotationAngle\nPosition\nSize\n"));
    // ScaleOriginal has a meaning only in the mode iwOriginal, so it is hidden in the others. The
    // list follows each change of the mode, there and back, and is not worked out only once.
    EXPECT_GE(image.IDGetInvisiblePePropertyes()->IndexOf(QStringLiteral("ScaleOriginal")), 0);
    image.SetWrapMode(TSVGImageWrapMode::iwOriginal);
    EXPECT_EQ(image.IDGetInvisiblePePropertyes()->IndexOf(QStringLiteral("ScaleOriginal")), -1);
    image.SetWrapMode(TSVGImageWrapMode::iwStretch);
    EXPECT_GE(image.IDGetInvisiblePePropertyes()->IndexOf(QStringLiteral("ScaleOriginal")), 0);
}

TEST(SvgSceneDesign, TheLoadSvgButtonHandsTheTextToTheLoaderAndOkMakesItData)
{
    DesignerMode designer;
    TFakeDesignerServices services;
    TXSvgDocument document;
    document.SetName(QStringLiteral("SvgDocument1"));
    document.SetData(TwoShapes);
    QStringList posted;
    const TLogSubscription log([&](QObject *Sender, const QString &Text) {
        if (Sender == &document)
            posted << Text;
    });

    // Cancelled: nothing changes.
    EXPECT_TRUE(document.IDClickPropertyButton(QStringLiteral("LoadSvg")));
    // No answer is set yet, which stands for a cancelled dialog. The button still reports true: it
    // tells that the click was handled and not that something changed.
    ASSERT_EQ(services.SvgLoaders.Requests.size(), 1);
    const TSvgLoaderRequest asked = services.SvgLoaders.Requests[0];
    EXPECT_EQ(asked.CaptionSuffix, QStringLiteral(": SVG Loader"));
    EXPECT_EQ(asked.OpenFilter, QStringLiteral("*.svg  files|*.svg"));
    EXPECT_EQ(asked.Text, TwoShapes);
    EXPECT_TRUE(asked.Options.value<TSVGOptions>() == document.Options());
    EXPECT_EQ(document.Data(), TwoShapes);

    // OK: the loader's text is Data and the picture.
    const QString circle = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><circle id=\"c9\" r=\"4\"/></svg>");
    // Setting an answer stands for OK, and what it returns is the text the loader hands back. It
    // stays in force until it is replaced.
    services.SvgLoaders.Answer = [&](const TSvgLoaderRequest &) { return circle; };
    EXPECT_TRUE(document.IDClickPropertyButton(QStringLiteral("LoadSvg")));
    EXPECT_EQ(document.Data(), circle);
    EXPECT_TRUE(document.GetDocument()->SVG()->AllItems().ContainsKey(QStringLiteral("c9")));

    // A text that does not parse is kept, with its error posted; the picture is empty.
    services.SvgLoaders.Answer = [&](const TSvgLoaderRequest &) { return QStringLiteral("<svg"); };
    // Setting Data directly with such a text raises outside loading. Through the button the error
    // ends up in the log instead, and the click counts as handled.
    EXPECT_TRUE(document.IDClickPropertyButton(QStringLiteral("LoadSvg")));
    EXPECT_EQ(document.Data(), QStringLiteral("<svg"));
    EXPECT_EQ(document.GetDocument()->SVG()->Count(), 0);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(posted[0].startsWith(QStringLiteral("SvgDocument1:XML error"))) << posted[0].toStdString();

    // Other buttons, and the runner, open nothing.
    EXPECT_FALSE(document.IDClickPropertyButton(QStringLiteral("Data")));
    SetProgramMode(TProgramMode::pmRunner);
    // Designer mode comes back even if a check below ends the test early. The guard is destroyed
    // ahead of the registries above, so those are taken down in the mode they were set up in.
    const auto back = qScopeGuard([] { SetProgramMode(TProgramMode::pmDesigner); });
    EXPECT_FALSE(document.IDClickPropertyButton(QStringLiteral("LoadSvg")));
    // The three requests are the cancelled one, the good text and the broken one; the last two
    // clicks added none.
    EXPECT_EQ(services.SvgLoaders.Requests.size(), 3);
}

TEST(SvgSceneDesign, StateDotsAndTheDocumentGoingFirst)
{
    DesignerMode designer;
    TLayout root;
    root.SetSize(200, 200);
    auto *document = new TXSvgDocument(&root);
    auto *image = new TXSvgImage(&root);
    for (TControl *c : std::initializer_list<TControl *>{document, image}) {
        // The dots belong to the designer's drawing, so both objects are put into the design state
        // before they are drawn.
        c->SetState(TComponentStateFlag::csDesigning);
        c->SetParent(&root);
    }
    // The middle of the dot: dark red without a target, forest green with one.
    auto dot = [](TControl *C) {
        const QRgb p = ControlScreenshot(C).convertToFormat(QImage::Format_ARGB32).pixel(14, 2);
        // A difference of 40 between the channels is asked for and not an exact colour, so
        // smoothing at the dot's edge does no harm. Anything else gives "?", which fails against
        // either name.
        return qRed(p) > qGreen(p) + 40 ? "red" : qGreen(p) > qRed(p) + 40 ? "green" : "?";
    };
    EXPECT_STREQ(dot(document), "red") << "no SVG";
    EXPECT_STREQ(dot(image), "red") << "no document";
    document->SetData(TwoShapes);
    image->SetSvgDoc(document);
    EXPECT_STREQ(dot(document), "green");
    EXPECT_STREQ(dot(image), "green");

    // Sent by hand, as the designer does ahead of a deletion. The image has to let go while the
    // document still exists, since afterwards its pointer would lead nowhere.
    image->IDDoNotification(document, TXNotificationType::ntBeforeOtherDelete, {});
    EXPECT_EQ(image->SvgDoc(), nullptr);
    delete document;
    EXPECT_EQ(image->SVG(), nullptr);
    EXPECT_EQ(image->SVGRoot(), nullptr);
}

namespace {

// A blue square p1, and a group g1 of a green square p2 and a group holding a green square p3.
const QString Paths = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">"
    "<path id=\"p1\" d=\"M5 5 H45 V45 H5 Z\" fill=\"#0000FF\"/>"
    "<g id=\"g1\"><path id=\"p2\" d=\"M55 5 H70 V45 H55 Z\" fill=\"#008000\"/>"
    "<g><path id=\"p3\" d=\"M80 5 H95 V45 H80 Z\" fill=\"#008000\"/></g></g></svg>");

// Shared set-up of the selection tests. Root is declared ahead of the two pointers because it is
// passed to their constructors, and it owns both objects, so nothing is deleted here.
struct SelectionPicture
{
    TFormatSettingsPin Pin{TFormatSettings::Invariant()};
    TLayout Root;
    TXSvgDocument *Document = new TXSvgDocument(&Root);
    TXSvgImage *Image = new TXSvgImage(&Root);

    SelectionPicture()
    {
        Document->SetParent(&Root);
        Image->SetParent(&Root);
        Document->SetData(Paths);
        // Twice the size of the SVG: p1 covers x = 10 to 90, p2 110 to 140 and p3 160 to 190, so x
        // = 50, 125 and 175 at y = 50 lie inside one path each.
        Image->SetSize(200, 100);
        Image->SetSvgDoc(Document);
        // Needed for every test here: without cursor tracking SelectElement selects nothing.
        Image->SetCursorTracking(true);
    }
    // The options given replace the earlier ones and are set ahead of the selection, so the
    // picture shows this call's options only. An empty list means that no selection is painted.
    QImage Select(const QString &Id, std::initializer_list<TSVGSelectOption> Options)
    {
        Image->SetSelectOptions(TSVGSelectOptions(Options));
        Image->SelectElement(Id);
        return Picture(Image);
    }
    // Gives null for an unknown id, since the pointer starts as null and the cast passes null on,
    // and also for an element that is not a graphic one.
    TSVGGraphicElement *Element(const QString &Id) const
    {
        TSVGElement *e = nullptr;
        Document->GetDocument()->SVG()->AllItems().TryGetValue(Id, e);
        return qobject_cast<TSVGGraphicElement *>(e);
    }
};

// Lighter than the pure colour: the white selection fill lies over it.
bool Whitened(QRgb P, QRgb Pure) { return P != Pure && qRed(P) + qGreen(P) + qBlue(P) > qRed(Pure) + qGreen(Pure) + qBlue(Pure) + 60; }

} // namespace

TEST(SvgSceneSelection, APathOrTheDirectPathsOfAGroupAreFilledAndOutlined)
{
    SelectionPicture s;
    QImage picture = s.Select(QStringLiteral("p1"), {TSVGSelectOption::soUseSelectFill});
    EXPECT_TRUE(Whitened(picture.pixel(50, 50), Blue)) << std::hex << picture.pixel(50, 50);
    EXPECT_EQ(s.Element(QStringLiteral("p1"))->Color(), 0xFFFF0000u) << "a selected path's current colour";
    EXPECT_EQ(picture.pixel(125, 50), Green);

    picture = s.Select(QStringLiteral("g1"), {TSVGSelectOption::soUseSelectFill});
    EXPECT_EQ(picture.pixel(50, 50), Blue) << "the previous selection is gone";
    EXPECT_TRUE(Whitened(picture.pixel(125, 50), Green)) << std::hex << picture.pixel(125, 50);
    // Only the paths directly in g1 are marked. p3 sits in a group inside it and keeps its pure
    // colour.
    EXPECT_EQ(picture.pixel(175, 50), Green) << "a path nested deeper is not outlined";
}

TEST(SvgSceneSelection, AnElementShownAloneIsOutlinedWhereItIsShown)
{
    SelectionPicture s;
    // p1 alone: its 40 x 40 fitted into the middle 100 x 100 of the image.
    s.Image->SetValue(QStringLiteral("p1"));
    // Taken before the selection, as the measure for what must stay the same afterwards.
    const QImage plain = Picture(s.Image);
    ASSERT_EQ(plain.pixel(100, 50), Blue);
    const QImage picture = s.Select(QStringLiteral("p1"), {TSVGSelectOption::soUseSelectFill});
    EXPECT_TRUE(Whitened(picture.pixel(100, 50), Blue)) << std::hex << picture.pixel(100, 50);
    // In the whole picture p1 would cover x = 10 to 90. An outline placed by that scale and not by
    // the one of the element shown alone would therefore be seen at x = 20.
    for (const QPoint &p : {QPoint(20, 50), QPoint(180, 50)})
        EXPECT_EQ(picture.pixel(p), plain.pixel(p)) << "nothing beside the element at " << p.x() << ", " << p.y();
    // An element outside the one shown is not painted over it.
    EXPECT_EQ(s.Select(QStringLiteral("p2"), {TSVGSelectOption::soUseSelectBoundRect}), plain);
}

TEST(SvgSceneSelection, TheBoundingFrameAloneLeavesTheInsideAsItIs)
{
    SelectionPicture s;
    const QImage plain = Picture(s.Image);
    const QImage picture = s.Select(QStringLiteral("p1"), {TSVGSelectOption::soUseSelectBoundRect});
    EXPECT_EQ(picture.pixel(50, 50), Blue);
    // The left edge of p1 is x = 5 in the SVG and so 10 in the image.
    EXPECT_NE(picture.pixel(10, 50), plain.pixel(10, 50)) << "the frame on the left edge of p1";
    // The frame is drawn around the path without giving it a current colour; with the selection
    // fill the same call answers opaque red.
    EXPECT_EQ(s.Element(QStringLiteral("p1"))->Color(), 0u);
    // No option, no selection painting; the designer paints none either.
    EXPECT_EQ(s.Select(QStringLiteral("p1"), {}), plain);
    // p1 was selected just above, yet in the design state the image reports no selection, and a
    // new call to SelectElement does not make one.
    s.Image->SetState(TComponentStateFlag::csDesigning);
    s.Image->SelectElement(QStringLiteral("p1"));
    EXPECT_EQ(s.Image->SelectedElement(), nullptr);
}

TEST(SvgSceneDesign, TheImagesPopupAndItsReferenceRow)
{
    DesignerMode designer;
    TForm window;
    window.SetClientWidth(400);
    window.SetClientHeight(300);
    new TXScene(&window);
    auto *document = new TXSvgDocument(&window);
    document->SetName(QStringLiteral("SvgDocument1"));
    auto *image = new TXSvgImage(&window);
    image->SetName(QStringLiteral("SvgImage1"));
    image->SetParent(&window);
    image->IDSetPopUp(10, 10);
    QStringList texts;
    // The menu is not returned by the call but hangs among the window's children, so it is found
    // by its type and its entries are read in the order shown.
    for (TFmxObject *child : window.ChildList())
        if (auto *menu = qobject_cast<TPopUpMenuForm *>(child))
            for (int i = 0; i < menu->ListBox()->Count(); ++i)
                texts << menu->ListBox()->ListItems(i)->Text();
    EXPECT_EQ(texts, (QStringList{PopUpEntryText(QStringLiteral("TXEventCommad")),
                                  PopUpEntryText(QStringLiteral("TXLinkToValue")),
                                  PopUpEntryText(QStringLiteral("TXPropertyRef"))}));

    QStringList rows;
    SetReferenceTreeHandler([&](const QString &Prop, TFmxObject *Target, TFmxObject *Owner, TFmxObject *) {
        rows << ReferenceTreeItemText(Prop, Target, Owner);
    });
    // Without a document the image has no reference to report. Of the two calls only the second
    // adds a row, which is why a single one is expected.
    image->IDAddOnReferangesOnObject(nullptr);
    image->SetSvgDoc(document);
    image->IDAddOnReferangesOnObject(nullptr);
    // The handler is global and holds a reference to rows, so it is removed before that list goes
    // out of scope.
    SetReferenceTreeHandler(nullptr);
    EXPECT_EQ(rows, QStringList{QStringLiteral("SvgImage1.SvgDoc <~ SvgDocument1")});
}
