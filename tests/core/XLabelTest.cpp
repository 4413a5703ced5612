// The value label: what it shows, when it repaints, and how its text follows its name.
#include "DesignFixtures.h"
#include "LogChannel.h"
#include "Render.h"
#include "Shapes.h"
#include "TestSupport.h"
#include "XLabel.h"

#include <gtest/gtest.h>

namespace {

// Counting the dark, mostly opaque pixels of a rendered label tells drawn text from an empty
// background without comparing images. The first test pairs that count with the label's own change
// counter, to see both that a text is drawn and that an equal text causes no new drawing. The
// others follow the label through creation, renaming, pasting and a change of parent, where its
// value or its link point depends on its name or surroundings.
int DarkPixels(const QImage &Image)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (qAlpha(Image.pixel(x, y)) > 128 && qRed(Image.pixel(x, y)) < 100)
                ++n;
    return n;
}

} // namespace

TEST(XLabel, ShowsTheTextOfItsValueAndRepaintsOnlyOnAChangedText)
{
    TXLabel label;
    // With a white fill and no outline, dark pixels can come from the text alone.
    label.Fill()->SetColor(0xFFFFFFFF);
    label.Stroke()->SetKind(TBrushKind::None);
    const int blank = DarkPixels(RenderControl(&label));
    EXPECT_EQ(blank, 0);

    label.SetValue(3.5);
    const int shown = label.ShownChanges();
    const QImage image = RenderControl(&label);
    EXPECT_GT(DarkPixels(image), 10) << "the value's text is drawn in black";
    // The number 3.5 and the text "3.5" look the same on screen, and the shown text is what
    // decides.
    label.SetValue(QStringLiteral("3.5"));
    EXPECT_EQ(label.ShownChanges(), shown) << "the same text does not repaint";
    EXPECT_EQ(label.Value(), 3.5);
    label.IRSetLinkToValue(QStringLiteral("4"));
    EXPECT_EQ(label.IRGetLinkToValue(), QStringLiteral("4"));
    EXPECT_EQ(label.ShownChanges(), shown + 1);
}

TEST(XLabel, TextFollowsTheNameAfterNewPasteAndRename)
{
    TRectangle scheme;
    auto *label = new TXLabel(&scheme);
    label->SetName(QStringLiteral("Label7"));
    label->IDDoAfterNew();
    EXPECT_EQ(label->Value(), QStringLiteral("Label7"));
    EXPECT_EQ(label->Fill()->Kind(), TBrushKind::None);

    QStringList posted;
    // Log messages are collected while this subscription is in scope, which covers both renames
    // but not the creation above.
    TLogSubscription listen([&](QObject *, const QString &Text) { posted.append(Text); });
    label->SetName(QStringLiteral("Label8"));
    // The value was Label7, the old name, so it goes along to Label8.
    label->IDDoNotification(label, TXNotificationType::ntAfterRename, QString());
    EXPECT_EQ(label->Value(), QStringLiteral("Label8"));
    EXPECT_EQ(posted, QStringList{QStringLiteral("RPI")});

    label->SetName(QStringLiteral("Flow"));
    label->IDDoNotification(label, TXNotificationType::ntAfterRename, QString());
    // The new name differs in more than its number, so from here on value and name are different.
    // The paste cases below rely on that to tell the modes apart.
    EXPECT_EQ(label->Value(), QStringLiteral("Label8")) << "a text that is more than the name's number stays";

    const struct
    {
        TXLabeValuelAfterPaste mode;
        QString expected;
    } cases[] = {
        {TXLabeValuelAfterPaste::apKeepValue, QStringLiteral("Label8")},
        {TXLabeValuelAfterPaste::apValueName, QStringLiteral("Flow")},
        {TXLabeValuelAfterPaste::apNullValue, QString()},
    };
    // The cases share one label, so their order counts: keeping the value has to come first, while
    // Label8 is still there to be kept.
    for (const auto &c : cases) {
        label->SetValueAfterPaste(c.mode);
        label->IDDoAfterPaste();
        EXPECT_EQ(label->Value().toString(), c.expected);
    }
}

TEST(XLabel, HidesItsLinkPointUnderAParentThatHidesThem)
{
    TTestDesignControl plain;
    TTestDesignControl hiding(nullptr, {}, {TXClassType::ctHideChildLinkTo});
    auto *label = new TXLabel(&plain);
    label->SetParent(&plain);
    EXPECT_EQ(label->IDGetDesignType(), TPelmarkTypes{TPelmarkType::dtValueIn});
    // The link point depends on the current parent, so the same label loses it on moving.
    label->SetParent(&hiding);
    EXPECT_EQ(label->IDGetDesignType(), TPelmarkTypes{});
}
