/*
 * Checks that the graphics classes are known both to the designer and to the runner that reads and
 * writes schemes. One table of class names and captions drives both tests: the first looks each
 * class up in the designer's lists, the second creates one of each in a scheme and compares its
 * text before and after reading it back. The order of the table matters, because the second test
 * numbers its objects by it.
 */
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "GraphicsTestSupport.h"
#include "Strings.h"
#include "XEffects.h"
#include "XGrid.h"
#include "XImage.h"
#include "XArrow.h"
#include "XLayout.h"
#include "XPath.h"
#include "XShapes.h"

namespace {

// The second test finds objects by table position, such as Grid8 or Arrow18, so inserting or
// moving a row changes those names. A shape has to come first, since the effects are attached to
// the first object made.
const QList<QPair<const char *, const char *>> kCaptions{
    {"TXRectangle", "Rectangle"},
    {"TXCircle", "Circle"},
    {"TXLine", "Line"},
    {"TXEllipse", "Ellipse"},
    {"TXPie", "Pie"},
    {"TXArc", "Arc"},
    {"TXCalloutRect", "Callout Rectangle"},
    {"TXGrid", "Grid."},
    {"TXImage", "Image"},
    {"TXLayout", "Layout"},
    {"TXShadowEffect", "Shadow Effect"},
    {"TXReflectionEffect", "Reflection Effect"},
    {"TXGlowEffect", "Glow Effect"},
    {"TXInnerGlowEffect", "Inner Glow Effect"},
    {"TXBlurEffect", "Blur Effect"},
    {"TXBevelEffect", "Bevel Effect"},
    {"TXPath", "Path"},
    {"TXArrow", "Arrow"},
};

TEST(GraphicsRegistration, TheDesignerListsEveryClassWithItsCaption)
{
    TGraphicsDesigner designer;
    for (const auto &[cls, caption] : kCaptions) {
        SCOPED_TRACE(cls);
        const QString name = QString::fromLatin1(cls);
        EXPECT_EQ(ClassCaptionMap()->Values(name), QString::fromLatin1(caption));
        for (TXPlatform platform : {TXPlatform::pfAndroid, TXPlatform::pfWindows, TXPlatform::pfLinux})
            EXPECT_EQ(PlatformClassList(platform)->IndexOf(name) >= 0, true);
        // -1 means that the class has no entry at all, so no special rule limits its parents or
        // children.
        EXPECT_EQ(AllowedChildrenMap()->IndexOfName(name), -1);
        EXPECT_EQ(AllowedParentsMap()->IndexOfName(name), -1);
        // Tests both directions: a Trigger entry must exist for the effects and must not exist for
        // any other class in the table.
        EXPECT_EQ(SpecialPropertyList()->IndexOf(name + QStringLiteral(".Trigger")) >= 0,
                  name.endsWith(QLatin1String("Effect")));
    }
    // The arrow's end node comes with its arrow only.
    EXPECT_TRUE(IsClassRegistered(QStringLiteral("TXInPoint")));
    EXPECT_EQ(ClassCaptionMap()->IndexOfName(QStringLiteral("TXInPoint")), -1);
    EXPECT_EQ(PlatformClassList(TXPlatform::pfLinux)->IndexOf(QStringLiteral("TXInPoint")), -1);
}

TEST(GraphicsRegistration, TheRunnerReadsAndWritesEveryClassAlike)
{
    TXScheme scheme;
    scheme.SetName(QStringLiteral("Main"));
    int n = 0;
    const auto add = [&](const char *cls, TFmxObject *parent) {
        auto *obj = qobject_cast<TFmxObject *>(CreateComponent(QString::fromLatin1(cls), &scheme));
        // Drops the leading TX and appends the running number, so the eighth class, TXGrid,
        // becomes Grid8. The number is never reset between classes.
        obj->SetName(QString::fromLatin1(cls).mid(2) + QString::number(++n));
        obj->SetParent(parent);
        return obj;
    };
    TFmxObject *rect = nullptr;
    for (const auto &[cls, caption] : kCaptions) {
        const bool effect = QLatin1String(cls).endsWith(QLatin1String("Effect"));
        // An effect becomes a child of the rectangle; everything else is placed directly on the
        // scheme.
        TFmxObject *obj = add(cls, effect ? rect : &scheme);
        if (!rect)
            rect = obj;
        // Whatever is a control gets a place of its own, (80, 40) for number 8 for instance, so a
        // mixed up position would show in the text.
        if (auto *control = qobject_cast<TControl *>(obj))
            control->Position()->SetPoint({10.0 * n, 5.0 * n});
    }
    auto *grid = qobject_cast<TXGrid *>(scheme.FindComponent(QStringLiteral("Grid8")));
    // From here on some properties are moved away from their initial values, so that the text has
    // more to carry than bare objects.
    grid->SetGridMarks(4);
    grid->Stroke()->SetThickness(1);
    qobject_cast<TXCalloutRect *>(scheme.FindComponent(QStringLiteral("CalloutRect7")))->SetRunVisible(false);
    qobject_cast<TXBlurEffect *>(scheme.FindComponent(QStringLiteral("BlurEffect15")))->SetValue(true);
    qobject_cast<TXPath *>(scheme.FindComponent(QStringLiteral("Path17")))->IDDoAfterNew();
    qobject_cast<TXArrow *>(scheme.FindComponent(QStringLiteral("Arrow18")))->IDDoAfterNew();
    auto *image = qobject_cast<TXImage *>(scheme.FindComponent(QStringLiteral("Image9")));
    image->Bitmap()->SetSize(4, 4);
    image->Bitmap()->Clear(0xFF00FF00);

    // InPoint1 is expected although this test never creates it by name: the arrow brings it along,
    // and the writer has to store it too.
    const QString text = ComponentToText(&scheme);
    EXPECT_TRUE(text.contains(QStringLiteral("object InPoint1: TXInPoint\n"))) << text.toStdString();
    for (const auto &[cls, caption] : kCaptions)
        EXPECT_TRUE(text.contains(QStringLiteral(": ") + QLatin1String(cls) + QLatin1Char('\n'))) << cls;
    std::unique_ptr<TComponent> read(ComponentFromText(text));
    ASSERT_TRUE(read);
    // Comparing the two texts covers every property that was written without listing them; one
    // lost or altered in reading would make the second text differ.
    EXPECT_EQ(ComponentToText(read.get()), text);
}

} // namespace
