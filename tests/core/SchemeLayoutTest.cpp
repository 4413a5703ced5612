// Where a loaded scheme puts its aligned objects: alarm strips stacked at the top and bottom, a
// label filling a container's body, objects placed by hand left where the text puts them; and
// how the run moves them when the empty alarm strips hide.
#include "ComponentWriter.h"
#include "TestMainForm.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

const char *const LayoutText = R"(object Plant: TXScheme
  Size.Width = 640.0
  Size.Height = 480.0
  AlarmInfo = Info
  object Info: TXAlarm
    Size.Height = 30.0
  end
  object Spare: TXAlarm
    Size.Height = 20.0
  end
  object Faults: TXAlarm
    Align = Bottom
    Size.Height = 40.0
    Margins.Left = 5.0
    Margins.Right = 5.0
  end
  object Title: TXLabel
    Align = Top
    Size.Height = 24.0
    Margins.Top = 2.0
    Value = 'Line 1'
  end
  object Loose: TXLabel
    Position.X = 100.0
    Position.Y = 200.0
    Size.Width = 80.0
    Size.Height = 20.0
    Value = 'here'
  end
  object Box: TXStorage
    Position.X = 300.0
    Position.Y = 100.0
    Size.Width = 200.0
    Size.Height = 150.0
    object Body: TXLabel
      Align = Client
      Margins.Left = 4.0
      Margins.Top = 4.0
      Margins.Right = 4.0
      Margins.Bottom = 4.0
      Value = 'inside'
    end
    object Side: TXLabel
      Align = Right
      Size.Width = 30.0
      Value = 'side'
    end
  end
end
)";

struct TExpectedBounds
{
    const char *Name;
    double X, Y, W, H;
};

void ExpectBounds(TXScheme *Scheme, std::initializer_list<TExpectedBounds> Cases)
{
    for (const TExpectedBounds &E : Cases) {
        auto *C = qobject_cast<TControl *>(Scheme->FindComponent(QString::fromLatin1(E.Name)));
        ASSERT_TRUE(C) << E.Name;
        EXPECT_EQ(C->BoundsRect(), TRectF(E.X, E.Y, E.W, E.H)) << E.Name;

    }
}

} // namespace

TEST(SchemeLayout, LoadedAlignedObjectsTakeTheirPlacesAndTheRunRestacksThem)
{
    TTestMainForm Window;
    Window.TestMainProject()->SchemeLoadFromText(QString::fromLatin1(LayoutText));
    TXScheme *Scheme = Window.TestMainProject()->MainScene()->ActiveScheme();
    ASSERT_TRUE(Scheme);
    // The body fills what the header (22) and the side column leave, less its margins.
    const std::initializer_list<TExpectedBounds> Unmoved = {
        {"Loose", 100, 200, 80, 20},
        {"Box", 300, 100, 200, 150},
        {"Body", 4, 26, 162, 120},
        {"Side", 170, 22, 30, 128},
    };
    ExpectBounds(Scheme, Unmoved);
    ExpectBounds(Scheme, {
                             {"Info", 0, 0, 640, 30},
                             {"Spare", 0, 30, 640, 20},
                             {"Title", 0, 52, 640, 24},
                             {"Faults", 5, 440, 630, 40},
                         });

    // The strips that stay empty hide when the run starts; the title moves up into their room.
    Scheme->RunTimePrepareAll();
    auto *Spare = qobject_cast<TControl *>(Scheme->FindComponent(QStringLiteral("Spare")));
    ASSERT_TRUE(Spare);
    EXPECT_FALSE(Spare->Visible());
    ExpectBounds(Scheme, Unmoved);
    ExpectBounds(Scheme, {
                             {"Info", 0, 0, 640, 30},
                             {"Title", 0, 32, 640, 24},
                         });
    Scheme->RunTimeCloseAll();
}

TEST(SchemeLayout, StyleNameTouchAndAnchorsReadBackAsWritten)
{
    const QString Text = QStringLiteral("object Plant: TXScheme\n"
                                        "  StyleName = 'plantstyle'\n"
                                        "  Touch.InteractiveGestures = [Pan, LongTap]\n"
                                        "  object Loose: TXLabel\n"
                                        "    Anchors = [akTop, akRight]\n"
                                        "    Position.X = 560.0\n"
                                        "  end\n"
                                        "end\n");
    TTestMainForm Window;
    Window.TestMainProject()->SchemeLoadFromText(Text);
    TXScheme *Scheme = Window.TestMainProject()->MainScene()->ActiveScheme();
    ASSERT_TRUE(Scheme);
    EXPECT_EQ(Scheme->StyleName(), "plantstyle");
    EXPECT_EQ(Scheme->Touch()->InteractiveGestures(),
              (TInteractiveGestures{TInteractiveGesture::Pan, TInteractiveGesture::LongTap}));
    const QString Written = ComponentToText(Scheme);
    EXPECT_TRUE(Written.contains("StyleName = 'plantstyle'")) << Written.toStdString();
    EXPECT_TRUE(Written.contains("Touch.InteractiveGestures = [Pan, LongTap]"));
    EXPECT_TRUE(Written.contains("Anchors = [akTop, akRight]"));
    // An empty style name is not written; the events are never written.
    Scheme->SetStyleName(QString());
    Scheme->SetOnTap(TXLangEvent(nullptr, [] {}));
    const QString Plain = ComponentToText(Scheme);
    EXPECT_FALSE(Plain.contains("StyleName"));
    EXPECT_FALSE(Plain.contains("OnTap"));
}
