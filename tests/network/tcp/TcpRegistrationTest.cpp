// The TCP text classes in both programs' registries, and a project text that keeps every property.
#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "LogicRegistration.h"
#include "NetworkRegistration.h"
#include "ObjectText.h"
#include "ClassRegistry.h"
#include "XAlarm.h"
#include "GlyphBase.h"
#include "Position.h"
#include "ProgramMode.h"
#include "Strings.h"
#include "TestSupport.h"
#include "XHParam.h"
#include "XTCPClient.h"
#include "XTCPPipeClient.h"
#include "XTCPPipeServer.h"
#include "XTCPServer.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Nested project text with one object of each TCP class, plus the alarm and the LED that they
// refer to by name. The line ends are deliberately written in different notations, '\N', '#13',
// '#13+#10' and '$0A' (the C++ literal doubles the backslash), so the test can check both the
// stored notation and the characters made from it. A property added here is covered by the save
// and reload comparison, but its value is checked only if the test names it.
const char *const kProject = "object Main: TXScheme\n"
                             "  object ErrAlarm: TXAlarm\n"
                             "  end\n"
                             "  object Led1: TXLedP\n"
                             "  end\n"
                             "  object TCPClient1: TXTCPClient\n"
                             "    ServerIp = '10.0.0.7'\n"
                             "    ServerPort = 2101\n"
                             "    TimeOut = 3000\n"
                             "    ReconnectDelay = 4000\n"
                             "    LineEnd = '\\N'\n"
                             "    AutoConnect = False\n"
                             "    IOInfo = True\n"
                             "    AlarmError = ErrAlarm\n"
                             "    ActiveLed = Led1\n"
                             "    Description = 'Scale'\n"
                             "  end\n"
                             "  object PipeClient1: TXTCPPipeClient\n"
                             "    ServerPort = 2102\n"
                             "    LineEnd = '#13'\n"
                             "    Description = 'Printer'\n"
                             "  end\n"
                             "  object PipeServer1: TXTCPPipeServer\n"
                             "    ServerPort = 2103\n"
                             "    LineEnd = '#13+#10'\n"
                             "    AutoStart = False\n"
                             "    IOInfo = True\n"
                             "    AlarmInfo = ErrAlarm\n"
                             "  end\n"
                             "  object TCPServer1: TXTCPServer\n"
                             "    ServerPort = 2104\n"
                             "    LineEnd = '$0A'\n"
                             "    AutoStart = False\n"
                             "    Description = 'Orders'\n"
                             "    MaxWidth = 320\n"
                             "    MaxHeight = 150\n"
                             "    object TCPServerMethod1: TXTCPServerMethod\n"
                             "      Delay = 9000\n"
                             "      Description = 'Answer'\n"
                             "      object HParam1: TXHParam\n"
                             "        ParamName = 'id'\n"
                             "        Value = '7'\n"
                             "        Description = 'Order id'\n"
                             "      end\n"
                             "    end\n"
                             "  end\n"
                             "end\n";

} // namespace

TEST(TcpRegistration, ProjectTextKeepsEveryProperty)
{
    QString Error;
    // The unique_ptr owns the whole tree. The pointers fetched below are borrowed from it and stay
    // valid only as long as Scheme does.
    std::unique_ptr<TComponent> Scheme(DfmTextToObject(QString::fromLatin1(kProject), Error, true));
    ASSERT_TRUE(Scheme) << Error.toStdString();
    // The lookups all start at the scheme, although the method lies two levels down and the
    // parameter three. A missing name or an object of another class gives null from the cast, and
    // the single ASSERT after the lookups catches either before anything is dereferenced.
    auto *Client = qobject_cast<TXTCPClient *>(Scheme->FindComponent("TCPClient1"));
    auto *Pipe = qobject_cast<TXTCPPipeClient *>(Scheme->FindComponent("PipeClient1"));
    auto *PipeServer = qobject_cast<TXTCPPipeServer *>(Scheme->FindComponent("PipeServer1"));
    auto *Server = qobject_cast<TXTCPServer *>(Scheme->FindComponent("TCPServer1"));
    auto *Method = qobject_cast<TXTCPServerMethod *>(Scheme->FindComponent("TCPServerMethod1"));
    auto *Param = qobject_cast<TXHParam *>(Scheme->FindComponent("HParam1"));
    ASSERT_TRUE(Client && Pipe && PipeServer && Server && Method && Param);
    EXPECT_EQ(Client->ServerIp(), "10.0.0.7");
    EXPECT_EQ(Client->TimeOut(), 3000u);
    EXPECT_EQ(Client->ReconnectDelay(), 4000);
    // ReplacedLineEnd gives the characters themselves, here one line feed for '\N', while the
    // short info further down still shows the notation as it was typed.
    EXPECT_EQ(Client->ReplacedLineEnd(), "\n");
    EXPECT_FALSE(Client->AutoConnect());
    // The name in the text must have become a pointer to the alarm of this same tree. The cast
    // brings both sides to TComponent pointers, so the comparison is by identity.
    EXPECT_EQ(static_cast<TComponent *>(Client->AlarmError()), Scheme->FindComponent("ErrAlarm"));
    EXPECT_EQ(Client->IDGetShortInfo(), "10.0.0.7:2101: \"\\N\"");
    EXPECT_EQ(Pipe->ReplacedLineEnd(), "\r");
    EXPECT_EQ(PipeServer->IDGetShortInfo(), "2103: \"#13+#10\"");
    EXPECT_EQ(Server->IDGetShortInfo(), "2104: \"$0A\"");
    EXPECT_EQ(Method->Parent(), Server);
    EXPECT_EQ(Method->Delay(), 9000u);
    EXPECT_EQ(Method->IDGetShortInfo(), " dl:9000");
    EXPECT_EQ(Param->Value(), QVariant(QStringLiteral("7")));
    EXPECT_EQ(Param->IDGetShortInfo(), "\"id\"");

    // The search is for substrings, so indentation does not matter. The closing quote does:
    // "LineEnd = '#13'" is matched by the pipe client's line but not by the pipe server's
    // '#13+#10'.
    const QString Saved = ObjectToDfmText(Scheme.get());
    for (const char *Line : {"ServerIp = '10.0.0.7'", "ReconnectDelay = 4000", "AutoConnect = False", "IOInfo = True",
                             "ActiveLed = Led1", "LineEnd = '#13'", "AlarmInfo = ErrAlarm", "LineEnd = '$0A'",
                             "MaxWidth = 320", "Delay = 9000", "ParamName = 'id'", "Description = 'Order id'"})
        EXPECT_TRUE(Saved.contains(QLatin1String(Line))) << Line << "\n" << Saved.toStdString();
    // Bare names are searched for, without a value, so the check fails however such an entry would
    // be written.
    for (const char *Part : {"IsRun", "OnReciveValue", "TGlyphBase"})
        EXPECT_FALSE(Saved.contains(QLatin1String(Part))) << Part;
    // Reloading the saved text and saving it again must give the same text. The comparison is with
    // Saved and not with kProject, so the writer may order or lay out properties in its own way as
    // long as the result is stable.
    std::unique_ptr<TComponent> Again(DfmTextToObject(Saved, Error, true));
    ASSERT_TRUE(Again) << Error.toStdString();
    EXPECT_EQ(ObjectToDfmText(Again.get()), Saved);
}

TEST(TcpRegistration, BothProgramsKnowTheClassesAndTheDesignerOffersThem)
{
    // Mode and registries are shared by the tests of this process, so the mode is remembered here
    // and put back at the end.
    const TProgramMode Saved = ProgramMode();
    for (TProgramMode Mode : {TProgramMode::pmRunner, TProgramMode::pmDesigner}) {
        // Emptying the registries first makes sure that a class found below was registered in this
        // round and not left over from the previous mode. The mode is set before the registration
        // calls, so they run under the mode being tested.
        FreeCoreRegistries();
        SetProgramMode(Mode);
        RegisterCoreClasses();
        RegisterLogicClasses();
        RegisterNetworkClasses();
        for (const char *Name : {"TXTCPClient", "TXTCPPipeClient", "TXTCPPipeServer", "TXTCPServer", "TXTCPServerMethod",
                                 "TXHParam"})
            EXPECT_TRUE(FindClass(QString::fromLatin1(Name))) << Name;
    }
    // The loop ended with pmDesigner, so these captions come from the designer's registration.
    // Swapping the two modes in the loop would make this part look at the runner's registries.
    TStringList *Captions = ClassCaptionMap();
    ASSERT_TRUE(Captions);
    EXPECT_EQ(Captions->Values("TXTCPClient"), "TCP Client");
    EXPECT_EQ(Captions->Values("TXTCPPipeClient"), "TCP Pipe Client");
    EXPECT_EQ(Captions->Values("TXTCPPipeServer"), "TCP Pipe Server");
    EXPECT_EQ(Captions->Values("TXTCPServer"), "TCP Server");
    EXPECT_EQ(Captions->Values("TXHParam"), "HTTP Parameter");
    EXPECT_EQ(Captions->Values("TXTCPServerMethod"), "");
    // One parent and child pair with the expected verdict. Both allowed and refused pairs are
    // listed, so a rule that gave one answer to everything would fail: TXHParam, for instance, is
    // accepted inside a server method but refused directly in a scheme.
    struct Nesting
    {
        const char *Parent, *Child;
        bool Allowed;
    };
    for (const Nesting &N : {Nesting{"TXTCPServer", "TXTCPServerMethod", true}, Nesting{"TXTCPServer", "TXLabel", false},
                             Nesting{"TXTCPServerMethod", "TXScript", true},
                             Nesting{"TXTCPServerMethod", "TXLangRungBlock", true},
                             Nesting{"TXTCPServerMethod", "TXTCPClient", false},
                             Nesting{"TXTCPServerMethod", "TXHParam", true}, Nesting{"TXTCPClient", "TXLinkToValue", true},
                             Nesting{"TXTCPPipeServer", "TXEventCommad", true}, Nesting{"TXTCPPipeClient", "TXLabel", false},
                             Nesting{"TXScheme", "TXHParam", false}})
        EXPECT_EQ(IsNestingAllowed(QLatin1String(N.Parent), QLatin1String(N.Child)), N.Allowed)
            << N.Parent << " / " << N.Child;
    // Quick properties.
    TXTCPServer Server;
    // IndexOf counts from 0, so 0 or more means that the name is listed.
    EXPECT_GE(Server.IDGetFastPropertyes()->IndexOf("AutoStart"), 0);
    EXPECT_GE(Server.IDGetInvisiblePePropertyes()->IndexOf("Value"), 0);
    TXTCPPipeClient Pipe;
    EXPECT_GE(Pipe.IDGetFastPropertyes()->IndexOf("Value"), 0);

    // Registers everything again under the remembered mode, in the same order as above, so later
    // tests do not run with the designer's registries.
    FreeCoreRegistries();
    SetProgramMode(Saved);
    RegisterCoreClasses();
    RegisterLogicClasses();
    RegisterNetworkClasses();
}

TEST(TcpRegistration, TheMethodsAddButtonMakesAUniquelyNamedParameter)
{
    QString Error;
    std::unique_ptr<TComponent> Scheme(DfmTextToObject(QStringLiteral("object Main: TXScheme\n"
                                                                      "  object TCPServer1: TXTCPServer\n"
                                                                      "    object TCPServerMethod1: TXTCPServerMethod\n"
                                                                      "    end\n"
                                                                      "  end\n"
                                                                      "end\n"),
                                                       Error, true));
    ASSERT_TRUE(Scheme) << Error.toStdString();
    auto *Method = qobject_cast<TXTCPServerMethod *>(Scheme->FindComponent("TCPServerMethod1"));
    EXPECT_EQ(Method->AddParamButton()->Hint(), "Add API Parameter");
    // The handler is called directly with the button as its own sender, so no window or mouse
    // event is needed. The second click finds HParam1 taken and must name its object HParam2.
    Method->AddParamButton()->OnClick(Method->AddParamButton());
    Method->AddParamButton()->OnClick(Method->AddParamButton());
    auto *First = qobject_cast<TXHParam *>(Scheme->FindComponent("HParam1"));
    auto *Second = qobject_cast<TXHParam *>(Scheme->FindComponent("HParam2"));
    ASSERT_TRUE(First && Second);
    // Parent and owner differ: the parameter sits inside the method, but the scheme owns it, like
    // the components loaded from text.
    EXPECT_EQ(First->Parent(), Method);
    EXPECT_EQ(First->Owner(), Scheme.get());
    // The accepted range is 20 up to, but not including, 30, so the exact offset is left open.
    EXPECT_GE(First->Position()->X(), 20);
    EXPECT_LT(First->Position()->X(), 30);
}
