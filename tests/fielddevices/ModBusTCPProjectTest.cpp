// The TCP communicator as part of a project: its text (tags, its own and the container's
// properties, references) read and written back, a run of that text against a libmodbus server,
// and the designer's entries for the Modbus classes.
#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "Dispatcher.h"
#include "FieldDeviceRegistration.h"
#include "Form.h"
#include "GlyphBase.h"
#include "Image.h"
#include "LabelBase.h"
#include "Layout.h"
#include "ModbusTestServer.h"
#include "ObjectText.h"
#include "Position.h"
#include "ListBox.h"
#include "PopUpMenuForm.h"
#include "ProgramMode.h"
#include "Strings.h"
#include "TestMainForm.h"
#include "XAlarm.h"
#include "XLabel.h"
#include "XLedP.h"
#include "XModBusTCPClient.h"
#include "XPlcMRegisters.h"
#include "XPlcMTag.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <gtest/gtest.h>
#include <bit>
#include <memory>

namespace {

using namespace std::chrono_literals;

// A scheme with two alarms, a LED and a communicator with two tags. The communicator names its
// error alarm and LED; its information alarm is the scheme's, taken at run start.
QString ProjectText(int Port)
{
    // Main names its alarms before their objects appear in the text, so references can be resolved
    // only after the objects are read. The communicator is as wide as its MaxWidth, which makes it
    // expanded. Tag1 has a decimal address and Tag2 the hexadecimal x10, register 16. Tests
    // replace single lines of this text, so its indentation matters to them.
    return QStringLiteral("object Main: TXScheme\n"
                          "  AlarmError = ErrAlarm\n"
                          "  AlarmInfo = InfoAlarm\n"
                          "  Width = 400\n"
                          "  Height = 300\n"
                          "  object InfoAlarm: TXAlarm\n"
                          "  end\n"
                          "  object ErrAlarm: TXAlarm\n"
                          "  end\n"
                          "  object Led1: TXLedP\n"
                          "  end\n"
                          "  object TCP1: TXModBusTCPClient\n"
                          "    Width = 320\n"
                          "    Height = 180\n"
                          "    AlarmError = ErrAlarm\n"
                          "    ActiveLed = Led1\n"
                          "    HomePosition.X = 30\n"
                          "    MaxWidth = 320\n"
                          "    MaxHeight = 180\n"
                          "    ReadTagCount = 50\n"
                          "    DeviceIp = '127.0.0.1'\n"
                          "    DevicePort = %1\n"
                          "    UnitID = 1\n"
                          "    TimeOut = 700\n"
                          "    Delay = 0\n"
                          "    ReconnectDelay = 2500\n"
                          "    Description = 'Boiler house'\n"
                          "    object Tag1: TXPlcMTag\n"
                          "      RegType = tgSint16\n"
                          "      RegAddress = '5'\n"
                          "      RegName = 'D5'\n"
                          "    end\n"
                          "    object Tag2: TXPlcMTag\n"
                          "      RegType = tgFloat32\n"
                          "      RegsEndian = BigEndian\n"
                          "      ReadType = rtOnTime\n"
                          "      RegAddress = 'x10'\n"
                          "    end\n"
                          "  end\n"
                          "end\n")
        .arg(Port);
}

// The text reader creates objects by class name, so the classes are registered once before the
// first test of this suite.
class TcpProject : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterCoreClasses();
        RegisterFieldDeviceClasses();
    }
};

// Hands the root to the caller, who owns it. A failed read is recorded here with the reader's
// message, but EXPECT does not stop the test, so callers still assert the result before using it.
std::unique_ptr<TComponent> Read(const QString &Text)
{
    QString Error;
    std::unique_ptr<TComponent> Root(DfmTextToObject(Text, Error, true));
    EXPECT_TRUE(Root) << Error.toStdString();
    return Root;
}

} // namespace

TEST_F(TcpProject, TextKeepsTagsPropertiesAndReferences)
{
    std::unique_ptr<TComponent> Scheme = Read(ProjectText(1502));
    ASSERT_TRUE(Scheme);
    auto *Comm = qobject_cast<TXModBusTCPClient *>(Scheme->FindComponent("TCP1"));
    ASSERT_TRUE(Comm);
    EXPECT_EQ(Comm->AlarmError(), Scheme->FindComponent("ErrAlarm"));
    EXPECT_EQ(Comm->ActiveLed(), Scheme->FindComponent("Led1"));
    // The communicator's own text names no information alarm and no run has started, so it is
    // still empty, although the scheme has one.
    EXPECT_EQ(Comm->AlarmInfo(), nullptr);
    EXPECT_EQ(Comm->MaxWidth(), 320);
    EXPECT_EQ(Comm->MaxHeight(), 180);
    EXPECT_FALSE(Comm->IsCollapsed());
    EXPECT_EQ(Comm->HomePosition()->X(), 30);
    EXPECT_EQ(Comm->ReadTagCount(), 50);
    EXPECT_EQ(Comm->DevicePort(), 1502);
    EXPECT_EQ(Comm->TimeOut(), 700u);
    EXPECT_EQ(Comm->ReconnectDelay(), 2500);
    EXPECT_EQ(Comm->Description(), "Boiler house");
    EXPECT_EQ(Comm->CaptionLabel()->Text().toString(), "TCP1");
    ASSERT_EQ(Comm->Tags().size(), 2);
    TXPlcMTag *Tag2 = Comm->Tags()[1];
    EXPECT_EQ(Tag2->Name(), "Tag2");
    // The tag belongs to the scheme as its owner, even though it is nested inside the communicator
    // in the text.
    EXPECT_EQ(Tag2->Owner(), Scheme.get());
    EXPECT_EQ(Tag2->RegType(), TXRegType::tgFloat32);
    EXPECT_EQ(Tag2->RegsEndian(), TXRegsEndian::BigEndian);
    EXPECT_EQ(Tag2->ReadType(), TXReadType::rtOnTime);
    // The address stays as it was typed; it is not turned into the number 16.
    EXPECT_EQ(Tag2->RegAddress(), "x10");

    // Written back, the text reads again into the same text; the header's parts are not part of it.
    const QString Saved = ObjectToDfmText(Scheme.get());
    for (const char *Line : {"AlarmError = ErrAlarm", "ActiveLed = Led1", "MaxWidth = 320", "HomePosition.X = 30",
                             "ReadTagCount = 50", "DevicePort = 1502", "object Tag2: TXPlcMTag",
                             "RegsEndian = BigEndian"})
        EXPECT_TRUE(Saved.contains(QLatin1String(Line))) << Line << "\n" << Saved.toStdString();
    // The header's parts are made by the communicator itself, and ComFaults is a running count. If
    // they were saved, the text would change with the state of the object.
    for (const char *Part : {"TGlyphBase", "TLabelBase", "TLayout", "FormatTagClassName", "ComFaults"})
        EXPECT_FALSE(Saved.contains(QLatin1String(Part))) << Part << "\n" << Saved.toStdString();
    std::unique_ptr<TComponent> Again = Read(Saved);
    ASSERT_TRUE(Again);
    // The second text is compared with the first saved one and not with the hand-written input,
    // whose order and spelling of properties need not be what the writer produces.
    EXPECT_EQ(ObjectToDfmText(Again.get()), Saved);
}

TEST_F(TcpProject, LoadedProjectPollsAndShowsItsState)
{
    ModbusTestServer Server{100};
    Server.Start();
    Server.SetHoldingRegister(5, uint16_t(-2));
    const uint32_t Bits = std::bit_cast<uint32_t>(-1.5f);
    // Tag2 is a big-endian float at x10, so the high word 0xBFC0 goes to register 16 and the low
    // word 0x0000 to 17.
    Server.SetHoldingRegister(16, uint16_t(Bits >> 16));
    Server.SetHoldingRegister(17, uint16_t(Bits));

    auto Window = std::make_unique<TTestMainForm>();
    // Loading the scheme starts the run as well; the test never calls Start itself.
    Window->loadScheme(ProjectText(Server.Port()));
    TXScheme *Scheme = Window->TestMainProject()->MainScene()->ActiveScheme();
    ASSERT_TRUE(Scheme);
    auto *Comm = qobject_cast<TXModBusTCPClient *>(Scheme->FindComponent("TCP1"));
    auto *Info = qobject_cast<TXAlarm *>(Scheme->FindComponent("InfoAlarm"));
    auto *Led = qobject_cast<TXLedP *>(Scheme->FindComponent("Led1"));
    ASSERT_TRUE(Comm && Info && Led);
    auto *Tag1 = Comm->Tags()[0];
    auto *Tag2 = Comm->Tags()[1];
    // Waits while serving the synchronous calls of the polling thread. rtOnTime reads Tag2 once,
    // which is enough for its first value.
    ASSERT_TRUE(TDispatcher::WaitServing([&] { return Tag1->FirstRecive() && Tag2->FirstRecive(); }, 20s));
    EXPECT_EQ(Tag1->Value(), QVariant(-2));
    EXPECT_FLOAT_EQ(Tag2->Value().toFloat(), -1.5f);
    EXPECT_FALSE(Comm->Visible());
    EXPECT_TRUE(Comm->ActiveState());
    EXPECT_EQ(Led->Value(), QVariant(true));
    // The scheme's information alarm was taken at run start.
    EXPECT_EQ(Comm->AlarmInfo(), Info);
    const QString Connected = QStringLiteral("TCP1:Connect 127.0.0.1 : %1 , 1").arg(Server.Port());
    // One matching line in the history means one connect: the start of the run did not connect
    // twice.
    EXPECT_TRUE(Info->History().filter(Connected).size() == 1) << Info->History().join('\n').toStdString();

    // Closing the window closes the run: both threads end.
    Window.reset();
    // The server outlives the window, so the threads end because the run closes and not because
    // the connection is lost.
    Server.Stop();
}

// Operators never see a communicator: in a run its header and its tags' icons are not made
// until something asks for them, and then they are what a shown communicator has.
TEST_F(TcpProject, ARunMakesTheHiddenHeaderAndIconsWhenAskedFor)
{
    // The first replacement below includes the four leading spaces, which keeps it from touching
    // the MaxWidth line. With 250 against a MaxWidth of 320 the communicator loads collapsed.
    QString Text = ProjectText(1502);
    // Collapsed (narrower than its expanded width), with a link below the first tag.
    Text.replace(QStringLiteral("    Width = 320\n"), QStringLiteral("    Width = 250\n"));
    Text.replace(QStringLiteral("      RegName = 'D5'\n"),
                 QStringLiteral("      RegName = 'D5'\n      object Link1: TXLinkToValue\n      end\n"));
    std::unique_ptr<TComponent> Scheme = Read(Text);
    ASSERT_TRUE(Scheme);
    auto *Comm = qobject_cast<TXModBusTCPClient *>(Scheme->FindComponent("TCP1"));
    ASSERT_TRUE(Comm);
    ASSERT_TRUE(Comm->IsCollapsed());
    EXPECT_FALSE(Comm->Visible());
    // Has to be checked before the first call of CaptionLabel or a button getter, since asking for
    // one of these makes the header.
    EXPECT_FALSE(Comm->IsHeaderMade());
    TXPlcMTag *Tag1 = Comm->Tags()[0];
    // The tag's icon would be a second child, so a count of one shows that it has not been made.
    ASSERT_EQ(Tag1->ChildrenCount(), 1) << "only the link";

    // Asked for, the header comes with the name and the collapse the container had meanwhile.
    EXPECT_EQ(Comm->CaptionLabel()->Text().toString(), "TCP1");
    EXPECT_TRUE(Comm->CaptionLabel()->Visible());
    // The resize button stays visible in the collapsed state, while the buttons for adding and
    // formatting tags are hidden until Expand.
    EXPECT_TRUE(Comm->ResizeButton()->Visible());
    EXPECT_FALSE(Comm->AddTagButton()->Visible());
    EXPECT_FALSE(Comm->FormatButton()->Visible());
    // Once made, the caption follows a later change of the name too.
    Comm->SetName(QStringLiteral("TCP2"));
    EXPECT_EQ(Comm->CaptionLabel()->Text().toString(), "TCP2");
    Comm->Expand();
    EXPECT_TRUE(Comm->AddTagButton()->Visible());
    EXPECT_TRUE(Comm->FormatButton()->Visible());
    EXPECT_FALSE(Comm->WizardButton()->Visible()) << "the wizard belongs to the designer";
    // The header is made after the tags were loaded, yet it has to take index 0; appended at the
    // end it would lie above them.
    EXPECT_EQ(Comm->Children(0), static_cast<TFmxObject *>(Comm->ButtonLayout())) << "the header stays below everything else";

    // Showing the communicator places each tag's icon first, below the link.
    Comm->SetVisible(true);
    ASSERT_EQ(Tag1->ChildrenCount(), 2);
    auto *Icon = qobject_cast<TImage *>(Tag1->Children(0));
    ASSERT_TRUE(Icon);
    // The designer interface returns the same image that now sits among the children, so there is
    // one icon and not two.
    EXPECT_EQ(Icon, Tag1->IDGetDesignImplementObject()->IRGetIcon());
    // The icon is marked as not stored, which is why the saved text checked below contains no
    // TImage.
    EXPECT_FALSE(Icon->Stored());
    EXPECT_EQ(Tag1->Children(1)->Name(), "Link1");
    EXPECT_EQ(ObjectToDfmText(Scheme.get()).count(QStringLiteral("TImage")), 0);
}

// A communicator collapsed before its header is made shows its buttons again on expanding.
TEST_F(TcpProject, ACollapseBeforeTheHeaderIsMadeIsKept)
{
    // Owner is on the stack and frees the communicator at the end of the test.
    TComponent Owner;
    auto *Comm = new TXModBusTCPClient(&Owner);
    // The maximum size is what Expand goes back to, so it is set before the first Collapse.
    Comm->SetMaxWidth(300);
    Comm->SetMaxHeight(200);
    Comm->Collapse();
    ASSERT_FALSE(Comm->IsHeaderMade());
    // Another round of expanding and collapsing before a button is asked for. The first
    // AddTagButton call below must then find the latest state, collapsed, and the next Expand must
    // show both buttons.
    Comm->Expand();
    Comm->Collapse();
    EXPECT_FALSE(Comm->AddTagButton()->Visible());
    Comm->Expand();
    EXPECT_TRUE(Comm->AddTagButton()->Visible());
    EXPECT_TRUE(Comm->FormatButton()->Visible());
}

TEST(TcpDesigner, ClassesAreOfferedAndNestedAsDesigned)
{
    const TProgramMode Saved = ProgramMode();
    // The registries are emptied before the mode changes, so that the registration below fills
    // them anew under designer mode.
    FreeCoreRegistries();
    SetProgramMode(TProgramMode::pmDesigner);
    RegisterCoreClasses();
    RegisterFieldDeviceClasses();

    TStringList *Captions = ClassCaptionMap();
    ASSERT_TRUE(Captions);
    EXPECT_EQ(Captions->Values("TXModBusTCPClient"), "ModBus TCP Client");
    EXPECT_EQ(Captions->Values("TXPlcMRegisters"), "Plc MBus Registers");
    EXPECT_EQ(Captions->Values("TXPlcMRegister"), "Plc Mbus Register");
    // A tag has no caption of its own in the map; looking it up gives an empty string.
    EXPECT_EQ(Captions->Values("TXPlcMTag"), "");
    struct Nesting
    {
        const char *Parent, *Child;
        bool Allowed;
    };
    // The table pairs allowed and refused cases: a tag may sit in either Modbus communicator but
    // not directly in a scheme, and the register list takes registers but no tags.
    for (const Nesting &N : {Nesting{"TXModBusTCPClient", "TXPlcMTag", true},
                             Nesting{"TXModBusTCPClient", "TXLabel", true},
                             Nesting{"TXModBusTCPClient", "TXPlcMRegister", false},
                             Nesting{"TXPlcMRegisters", "TXPlcMRegister", true},
                             Nesting{"TXPlcMRegisters", "TXPlcMTag", false},
                             Nesting{"TXModBusRTUClient", "TXPlcMTag", true},
                             Nesting{"TXScheme", "TXPlcMTag", false},
                             Nesting{"TXPlcMTag", "TXLinkToValue", true}})
        EXPECT_EQ(IsNestingAllowed(QLatin1String(N.Parent), QLatin1String(N.Child)), N.Allowed)
            << N.Parent << " / " << N.Child;
    for (const char *Entry : {"TXModBusTCPClient.AlarmError", "TXModBusTCPClient.AlarmInfo",
                              "TXModBusTCPClient.ActiveLed"})
        EXPECT_GE(SpecialPropertyList()->IndexOf(QLatin1String(Entry)), 0) << Entry;

    // The format button lays the tags out in the grid below the header and leaves other
    // children where they are.
    {
        TComponent Owner;
        auto *Comm = new TXModBusTCPClient(&Owner);
        Comm->SetSize(250, 200);
        QList<TXPlcMTag *> Tags;
        for (int i = 0; i < 3; ++i) {
            auto *Tag = new TXPlcMTag(&Owner);
            Tag->SetParent(Comm);
            // The three tags start at the same spot, away from the grid, so the positions checked
            // below can only come from the format button.
            Tag->Position()->SetPoint({200, 150});
            Tags.append(Tag);
        }
        auto *Label = new TXLabel(&Owner);
        Label->SetParent(Comm);
        Label->Position()->SetPoint({100, 100});
        ASSERT_TRUE(Comm->FormatButton()->Visible());
        // The handler is called directly with the button as sender, as a click would do.
        Comm->FormatButton()->OnClick(Comm->FormatButton());
        const double W = Tags[0]->Width(), H = Tags[0]->Height();
        EXPECT_EQ(Tags[0]->Position()->Point(), QPointF(6, 28));
        // The second goes beside the first when two fit, else below it.
        const QPointF Second = 6 + 2 * W < 250 ? QPointF(W + 1 + 6, 28) : QPointF(6, H + 1 + 28);
        EXPECT_EQ(Tags[1]->Position()->Point(), Second);
        EXPECT_EQ(Label->Position()->Point(), QPointF(100, 100));
    }

    // The popup offers the classes the communicator may hold.
    {
        TForm Window;
        auto *Scene = new TXScene(&Window);
        // The popup is looked for among the window's children, so the test first builds the chain
        // of window, scene, active scheme and communicator.
        Window.SetTagObject(Scene);
        auto *Scheme = new TXScheme(&Window);
        Scheme->SetParent(&Window);
        Scene->SetActiveScheme(Scheme);
        auto *Comm = new TXModBusTCPClient(Scheme);
        Comm->SetName("TCP1");
        Comm->SetParent(Scheme);
        Comm->IDSetPopUp(10, 10);
        TPopUpMenuForm *Menu = nullptr;
        for (TFmxObject *Child : Window.ChildList())
            if (auto *Found = qobject_cast<TPopUpMenuForm *>(Child))
                Menu = Found;
        ASSERT_TRUE(Menu);
        QStringList Classes;
        // The class name is in the entry's detail, and the order of the entries counts in the
        // comparison below.
        for (int i = 0; i < Menu->ListBox()->Count(); ++i)
            Classes << Menu->ListBox()->ListItems(i)->Detail();
        EXPECT_EQ(Classes, (QStringList{"TXLabel", "TXPlcMTag"}));
    }

    // Cleared while still in designer mode, then the former mode is restored and the core classes
    // are registered under it. The field device classes are left out; the TcpProject suite
    // registers them itself.
    FreeCoreRegistries();
    SetProgramMode(Saved);
    RegisterCoreClasses();
}
