// A control tree written to project text and read back: nesting by visual parent, sets,
// collections, sub-objects and stored defaults.
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Layout.h"
#include "Shapes.h"
#include "StreamError.h"
#include "Text.h"
#include "TestSupport.h"
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The classes are registered before the first test (UiTestEnvironment.cpp).
class UiStream : public ::testing::Test
{
protected:
    // The caller owns the tree that is read, hence the unique_ptr. A text that cannot be read
    // leaves as an EReadError, which the test of bad texts catches.
    static std::unique_ptr<TComponent> Read(const QString &Text)
    {
        return std::unique_ptr<TComponent>(ComponentFromText(Text));
    }
};

} // namespace

// Builds a tree, checks its text, reads it back and writes it again. Equal texts alone would not
// reveal a property that is dropped on writing, so the values of the copy are checked one by one
// at the end.
TEST_F(UiStream, ControlTreeReadsBackEqual)
{
    // Objects owned by the layout, placed by their visual parents.
    TLayout root;
    root.SetName("Scheme1");
    root.SetSize(400, 300);

    auto *panel = new TRectangle(&root);
    panel->SetName("Panel1");
    panel->SetParent(&root);
    panel->SetBounds(10, 20, 200, 100);
    panel->SetRotationAngle(15);
    panel->SetCorners({TCorner::TopLeft, TCorner::BottomRight});
    panel->SetCornerType(TCornerType::Bevel);
    panel->SetXRadius(8);
    panel->SetYRadius(6);
    panel->SetSides({TSide::Top, TSide::Bottom});
    // The second colour becomes the first stop, and 0.5 is the opacity of the other one: half of
    // alpha 255 is 0x80, so the stops read back as 0xFF1E90FF and 0x80F5F5F5. The gradient starts
    // at (0, 1).
    panel->Fill()->SetLinearGradient(0xFFF5F5F5, 0xFF1E90FF, 1, 0.5, 0, 1, 0, 0);
    // Appended as the third stop although its offset is 0.25; the copy must keep the list order,
    // not sort by offset.
    panel->Fill()->Gradient()->Points()->Add(0xFFFF0000, 0.25);
    panel->Stroke()->SetDash(TStrokeDash::Dash);
    panel->Stroke()->SetThickness(2.5);
    panel->Stroke()->SetColor(0x60000000);
    panel->Margins()->SetLeft(4);

    auto *caption = new TText(&root);
    caption->SetName("Caption1");
    caption->SetParent(panel);
    // Quotes and letters outside ASCII have to survive the text form; the copy's caption is
    // compared with this one below.
    caption->SetText("Pump 'A' \u00e9t\u00e9");
    caption->SetAlign(TAlignLayout::Top);
    caption->Font()->SetStyle({TFontStyle::fsBold, TFontStyle::fsUnderline});
    caption->Font()->SetSize(15);
    caption->TextSettings()->SetHorzAlign(TTextAlign::Trailing);

    auto *lamp = new TCircle(&root);
    lamp->SetName("Lamp1");
    lamp->SetParent(panel);
    lamp->SetOpacity(0.5);
    lamp->SetVisible(false);

    auto *back = new TRectangle(&root);
    back->SetName("Back1");
    back->SetParent(&root); // after Panel1: painted over it
    back->SetHitTest(false);

    // A plain component of the root sits in the root's block, after the children.
    auto *helper = new TComponent(&root);
    helper->SetName("Helper1");

    const QString text = ComponentToText(&root);
    // Defaults stay out; what differs from them is written in the text's own forms.
    EXPECT_TRUE(text.contains("Corners = [TopLeft, BottomRight]")) << text.toStdString();
    EXPECT_TRUE(text.contains("Sides = [Top, Bottom]"));
    EXPECT_TRUE(text.contains("Font.Style = [fsBold, fsUnderline]"));
    EXPECT_TRUE(text.contains("Fill.Gradient.Points = <"));
    EXPECT_TRUE(text.contains("Stroke.Dash = Dash"));
    EXPECT_FALSE(text.contains("Visible = True"));
    EXPECT_FALSE(text.contains("Opacity = 1"));
    EXPECT_FALSE(text.contains("HitTest = True"));
    // Margins.Left was set to 4, so this shows that defaults are left out property by property,
    // not for the sub-object as a whole.
    EXPECT_FALSE(text.contains("Margins.Top"));
    EXPECT_FALSE(text.contains("Stroke.Thickness = 1\n"));
    // Blocks follow the visual parent: Caption1 and Lamp1 inside Panel1, Back1 after it.
    const qsizetype panelAt = text.indexOf("object Panel1"), captionAt = text.indexOf("object Caption1"),
                    lampAt = text.indexOf("object Lamp1"), backAt = text.indexOf("object Back1");
    // indexOf gives -1 for a missing block, so the rising chain also proves that all four were
    // found.
    ASSERT_TRUE(panelAt > 0 && captionAt > panelAt && lampAt > captionAt && backAt > lampAt);
    EXPECT_GT(text.indexOf("object Helper1: TComponent"), backAt);
    // The root, Panel1, Caption1, Lamp1, Back1 and Helper1, each written once.
    EXPECT_EQ(text.count("object "), 6);

    const auto copy = Read(text);
    ASSERT_TRUE(copy);
    EXPECT_EQ(ComponentToText(copy.get()), text);

    auto *layout = qobject_cast<TLayout *>(copy.get());
    ASSERT_TRUE(layout);
    // Panel1 and Back1 only: Helper1 is no control and shows up among the components instead.
    ASSERT_EQ(layout->ChildrenCount(), 2);
    auto *p = qobject_cast<TRectangle *>(layout->Children(0));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->objectName(), "Panel1");
    EXPECT_EQ(layout->Children(1)->objectName(), "Back1");
    ASSERT_EQ(p->ChildrenCount(), 2);
    auto *t = qobject_cast<TText *>(p->Children(0));
    auto *c = qobject_cast<TCircle *>(p->Children(1));
    ASSERT_TRUE(t && c);
    // Ownership stays flat whatever the visual nesting: Caption1 and Lamp1 sit in Panel1 but
    // belong to the root, like the other three.
    ASSERT_EQ(copy->ComponentCount(), 5);
    for (TComponent *o : copy->ComponentList())
        EXPECT_EQ(o->Owner(), copy.get());
    EXPECT_TRUE(copy->FindComponent("Helper1"));

    EXPECT_EQ(p->BoundsRect(), QRectF(10, 20, 200, 100));
    EXPECT_EQ(p->RotationAngle(), 15);
    EXPECT_EQ(p->Corners(), (TCorners{TCorner::TopLeft, TCorner::BottomRight}));
    EXPECT_EQ(p->Sides(), (TSides{TSide::Top, TSide::Bottom}));
    EXPECT_EQ(p->CornerType(), TCornerType::Bevel);
    TGradientPoints *points = p->Fill()->Gradient()->Points();
    ASSERT_EQ(points->Count(), 3);
    EXPECT_EQ(points->Points(0)->Color(), 0xFF1E90FFu);
    EXPECT_EQ(points->Points(1)->Color(), 0x80F5F5F5u);
    EXPECT_EQ(points->Points(2)->Color(), 0xFFFF0000u);
    EXPECT_DOUBLE_EQ(points->Points(2)->Offset(), 0.25);
    EXPECT_EQ(p->Fill()->Gradient()->StartPosition()->Point(), QPointF(0, 1));
    EXPECT_EQ(p->Stroke()->Dash(), TStrokeDash::Dash);
    EXPECT_DOUBLE_EQ(p->Stroke()->Thickness(), 2.5);
    EXPECT_EQ(p->Margins()->Left(), 4);
    EXPECT_EQ(t->Text(), caption->Text());
    EXPECT_EQ(t->Font()->Style(), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsUnderline}));
    EXPECT_EQ(t->TextSettings()->HorzAlign(), TTextAlign::Trailing);
    EXPECT_EQ(t->Align(), TAlignLayout::Top);
    EXPECT_EQ(t->Width(), 200); // aligned once the text was read
    EXPECT_FALSE(c->Visible());
    EXPECT_EQ(c->Opacity(), 0.5);
    EXPECT_FALSE(qobject_cast<TRectangle *>(layout->Children(1))->HitTest());
}

// Each bad line becomes the only property of a Panel1 block. The message must start with the full
// path of the property, down to the index of the collection item, as in Points[0].Colour; the
// wording after that is left open.
TEST_F(UiStream, BadSetAndEnumerationTextsNameTheLine)
{
    struct Case { const char *line; const char *message; };
    const Case cases[] = {
        {"Corners = [TopLeft, Middle]", "Error reading Panel1.Corners"},
        {"Align = Sideways", "Error reading Panel1.Align"},
        {"Fill.Gradient.Points = <\n item\n Colour = 0\n end>", "Error reading Panel1.Fill.Gradient.Points[0].Colour"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QString text = QStringLiteral("object Panel1: TRectangle\n  %1\nend\n").arg(QString::fromLatin1(c.line));
        // Caught by hand because the message is examined; reaching ADD_FAILURE means the bad text
        // was accepted.
        try {
            Read(text);
            ADD_FAILURE() << "read without error";
        } catch (const EReadError &e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromLatin1(c.message))) << e.Message().toStdString();
        }
    }
}

// Margins, Padding, RotationCenter and Scale are made on first use. A control read from a text
// that does not name them has none of them, is placed as if it had their defaults, and is saved
// as a control that had them all along; one whose text names one has that one only.
TEST_F(UiStream, SubObjectsMadeOnFirstUseWriteTheSameText)
{
    // Lists the sub-objects that exist, in the order they were created. It walks children()
    // because asking through Margins() or Scale() would create what it is looking for. Position is
    // told apart by pointer, since RotationCenter and Scale are TPosition objects too.
    auto made = [](const TControl *c) {
        QStringList names;
        for (const QObject *o : c->children())
            if (qobject_cast<const TBounds *>(o) || qobject_cast<const TPosition *>(o))
                names += o == c->Position() ? QStringLiteral("Position") : QString::fromLatin1(o->metaObject()->className());
        return names.join(u',');
    };
    TLayout root;
    root.SetName("Scheme1");
    auto *panel = new TRectangle(&root);
    panel->SetName("Panel1");
    panel->SetParent(&root);
    panel->SetBounds(10, 20, 200, 100);
    // With a rotation the matrix depends on the centre, so comparing matrices below tests the
    // default centre. The line written for it is also where the cases insert theirs.
    panel->SetRotationAngle(30);
    // These calls create all four sub-objects. They must come before the matrix and the text are
    // taken, which stand for a control that had them all along.
    ASSERT_TRUE(panel->Margins() && panel->Padding() && panel->RotationCenter() && panel->Scale());
    const TMatrix eager = panel->LocalMatrix();
    const QString saved = ComponentToText(&root);
    // Points are always written; a text may leave them out all the same.
    QString untouched = saved;
    untouched.remove(QRegularExpression(QStringLiteral("\\n *(RotationCenter|Scale)\\.[XY] = [0-9.]+")));
    // Stops the test if the pattern no longer fits the written form, as the copy would then have
    // its points and prove nothing.
    ASSERT_FALSE(untouched.contains("  RotationCenter") || untouched.contains("  Scale"));

    const auto copy = Read(untouched);
    ASSERT_TRUE(copy);
    auto *p = qobject_cast<TRectangle *>(copy->FindComponent("Panel1"));
    ASSERT_TRUE(p);
    // Looked at right after reading, before a later call can create more.
    EXPECT_EQ(made(p), "Position");
    EXPECT_EQ(p->LocalMatrix(), eager);
    // The saved text has the point lines that were cut out, so the writer must supply the defaults
    // for objects that were not made.
    EXPECT_EQ(ComponentToText(copy.get()), saved);

    // The inserted line, the class of the one sub-object it should create, and the points then
    // expected. A coordinate not named keeps its default: RotationCenter.X = 0.25 gives (0.25,
    // 0.5).
    const struct
    {
        const char *Line;
        const char *Made;
        QPointF Center, Scale;
    } cases[] = {
        {"RotationCenter.X = 0.25", "TPosition", {0.25, 0.5}, {1, 1}},
        {"Scale.Y = 2.0", "TPosition", {0.5, 0.5}, {1, 2}},
        {"Margins.Left = 4.0", "TBounds", {0.5, 0.5}, {1, 1}},
        {"Padding.Bottom = 3.0", "TBounds", {0.5, 0.5}, {1, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Line);
        // Works on a copy, since replace changes the string in place. The next check fails if the
        // rotation line was not found and nothing was inserted.
        const QString text = QString(untouched).replace("RotationAngle = 30.0\n", QStringLiteral("RotationAngle = 30.0\n    %1\n").arg(c.Line));
        ASSERT_NE(text, untouched);
        const auto touched = Read(text);
        ASSERT_TRUE(touched);
        auto *t = qobject_cast<TRectangle *>(touched->FindComponent("Panel1"));
        ASSERT_TRUE(t);
        // Must stay ahead of the next two checks: RotationCenter() and Scale() create what is
        // missing and would lengthen the list.
        EXPECT_EQ(made(t), QStringLiteral("Position,%1").arg(c.Made));
        EXPECT_EQ(t->RotationCenter()->Point(), c.Center);
        EXPECT_EQ(t->Scale()->Point(), c.Scale);
        const QString written = ComponentToText(touched.get());
        EXPECT_TRUE(written.contains(c.Line)) << written.toStdString();
        // Compared with its own rewrite and not with the text read, which lacks the point lines
        // that are always written. The temporary unique_ptr keeps the tree alive until
        // ComponentToText has returned.
        EXPECT_EQ(ComponentToText(std::unique_ptr<TComponent>(ComponentFromText(written)).get()), written);
    }
}
