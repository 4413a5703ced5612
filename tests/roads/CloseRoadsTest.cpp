// Closing a running project while each kind of worker is busy: a script a task block started,
// a script the scope's sampling runs, the Modbus polling of a device that stopped answering, an
// HTTP request to a server that never replies, and the copy of a TCP server's method serving a
// line with a script of its own. The close stops them first and ends within its
// bound: no line "did not stop" on the error alarm, and nothing of them runs afterwards. The
// workers' own time-outs are far longer than the bound, so only a close that stops them first
// ends in time.
#include "LangRungBlock.h"
#include "ModbusTestServer.h"
#include "PeerSocket.h"
#include "TestMainForm.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XHTTPClient.h"
#include "XModBusTCPClient.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "XScope.h"
#include "XTCPServer.h"
#include "XValue.h"
#include "Variants.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// A script that marks the sink and loops until it is stopped; its finally marks it again.
QString LoopingScript(const QString &Name)
{
    return QStringLiteral("  object %1: TXScript\n"
                          "    ScriptCode = 'var i: Integer; begin Sink.Value := ''busy''; try while True do "
                          "i := i + 1; finally Sink.Value := ''finally ran''; end; end.'\n"
                          "    object %1Ref: TXObjectRef\n"
                          "      RefObject = Sink\n"
                          "    end\n"
                          "  end\n")
        .arg(Name);
}

QString ProjectText(const QString &Body)
{
    return QStringLiteral("object Main: TXScheme\n"
                          "  AlarmError = Errors\n"
                          "  object Errors: TXAlarm\n"
                          "  end\n"
                          "  object Sink: TXValue\n"
                          "  end\n")
        + Body + QStringLiteral("end\n");
}

class CloseRoads : public ::testing::Test
{
protected:
    void Run(const QString &Body)
    {
        Window = std::make_unique<TTestMainForm>();
        Window->loadScheme(ProjectText(Body));
        ASSERT_NE(Scheme(), nullptr);
        Window->TestMainProject()->MainScene()->WaitConnectTask();
        Window->Show();
    }
    TXScheme *Scheme() const { return Window->TestMainProject()->MainScene()->ActiveScheme(); }
    template <class T>
    T *Find(const QString &Name) const
    {
        return qobject_cast<T *>(Scheme()->FindComponent(Name));
    }
    QString Sink() const { return VarToStr(Find<TXValue>(QStringLiteral("Sink"))->Value()); }
    QStringList Errors() const { return Find<TXAlarm>(QStringLiteral("Errors"))->History(); }
    // The scheme's own Close, as a script or a button calls it: the close phase, then its window
    // closes (and runs the phase again).
    void Close()
    {
        TDeadlockGuard Guard("closing a scheme with a busy worker");
        Scheme()->Close();
        EXPECT_FALSE(Window->Visible());
        EXPECT_TRUE(Errors().filter(QStringLiteral("did not stop")).isEmpty()) << Errors().join('\n').toStdString();
    }
    void TearDown() override { Window.reset(); }

    std::unique_ptr<TTestMainForm> Window;
};

TEST_F(CloseRoads, ATaskBlocksScriptInALoop)
{
    Run(LoopingScript(QStringLiteral("Script1")) + QStringLiteral("  object TaskBlock: TXLangRungBlock\n"
                                                                  "    UseTask = True\n"
                                                                  "    object CallRung: TXLangRungMet\n"
                                                                  "      object CallRef: TXLangMetRef\n"
                                                                  "        ToObject = Script1\n"
                                                                  "        MethodName = 'Run'\n"
                                                                  "      end\n"
                                                                  "    end\n"
                                                                  "  end\n"
                                                                  "  object StartCmd: TXEventCommad\n"
                                                                  "    EventName = 'OnStart'\n"
                                                                  "    RefObject = TaskBlock\n"
                                                                  "    RefCommand = 'Run'\n"
                                                                  "  end\n"));
    ASSERT_TRUE(WaitUntil([&] { return Sink() == QStringLiteral("busy"); })) << Errors().join('\n').toStdString();
    Close();
    EXPECT_EQ(Sink(), QStringLiteral("finally ran"));
    EXPECT_FALSE(Find<TXLangRungBlock>(QStringLiteral("TaskBlock"))->IsRun());
}

TEST_F(CloseRoads, AScriptTheScopesSamplingRuns)
{
    Run(LoopingScript(QStringLiteral("Script2")) + QStringLiteral("  object Scope1: TXScope\n"
                                                                  "    Delay = 5\n"
                                                                  "    ScopeStart = True\n"
                                                                  "    object ScopeCmd: TXEventCommad\n"
                                                                  "      EventName = 'OnActiveCalculate'\n"
                                                                  "      RefObject = Script2\n"
                                                                  "      RefCommand = 'Run'\n"
                                                                  "    end\n"
                                                                  "  end\n"));
    ASSERT_TRUE(WaitUntil([&] { return Sink() == QStringLiteral("busy"); })) << Errors().join('\n').toStdString();
    Close();
    EXPECT_EQ(Sink(), QStringLiteral("finally ran"));
    EXPECT_FALSE(Find<TXScope>(QStringLiteral("Scope1"))->Activate());
}

TEST_F(CloseRoads, ModbusPollingOfAFrozenDevice)
{
    ModbusTestServer Device;
    Device.Start();
    Run(QStringLiteral("  object TCP1: TXModBusTCPClient\n"
                       "    DeviceIp = '127.0.0.1'\n"
                       "    DevicePort = %1\n"
                       "    TimeOut = 60000\n"
                       "    Delay = 0\n"
                       "    AutoStart = True\n"
                       "    object Tag1: TXPlcMTag\n"
                       "      RegFunction = fnHoldingReg\n"
                       "      RegType = tgUint16\n"
                       "      RegAddress = '1'\n"
                       "    end\n"
                       "  end\n")
            .arg(Device.Port()));
    // The device stops answering; the polling thread waits in a read that would last a minute.
    Device.SetMode(ModbusTestServer::Mode::Silent);
    Device.ClearRequests();
    ASSERT_TRUE(Device.WaitForRequests(1, std::chrono::seconds(30)));
    auto *Client = Find<TXModBusTCPClient>(QStringLiteral("TCP1"));
    Close();
    EXPECT_FALSE(Client->PollingThreadRunning());
    EXPECT_TRUE(Errors().isEmpty()) << "a read the close cut short is no failure: " << Errors().join('\n').toStdString();
    Device.Stop();
}

TEST_F(CloseRoads, AnHttpRequestToASilentServer)
{
    // It listens, so the request goes out, and it never reads nor answers.
    uint16_t Port = 0;
    const int Silent = PeerSocket::ListenLoopback(Port);
    Run(QStringLiteral("  object HTTPClient1: TXHTTPClient\n"
                       "    HttpMethod = clGet\n"
                       "    TimeOut = 60000\n"
                       "  end\n"));
    auto *Client = Find<TXHTTPClient>(QStringLiteral("HTTPClient1"));
    Client->SetValue(QStringLiteral("http://127.0.0.1:%1/hang").arg(Port));
    ASSERT_TRUE(WaitUntil([&] { return Client->IsRun(); }));
    Close();
    EXPECT_FALSE(Client->IsRun());
    EXPECT_TRUE(Client->WaitIdle(std::chrono::milliseconds(0)));
    ::close(Silent);
}

TEST_F(CloseRoads, ATcpServerMethodsOwnScriptServingALine)
{
    const uint16_t Port = PeerSocket::FreePort();
    Run(QStringLiteral("  object TCPServer1: TXTCPServer\n"
                       "    ServerPort = %1\n"
                       "    LineEnd = '#13+#10'\n"
                       "    object Method1: TXTCPServerMethod\n"
                       "%2"
                       "      object Command1: TXEventCommad\n"
                       "        RefObject = Script3\n"
                       "        RefCommand = 'Run'\n"
                       "      end\n"
                       "    end\n"
                       "  end\n")
            .arg(Port)
            .arg(LoopingScript(QStringLiteral("Script3")).replace(QLatin1String("\n  "), QLatin1String("\n      "))
                     .prepend(QLatin1String("    "))));
    auto *Server = Find<TXTCPServer>(QStringLiteral("TCPServer1"));
    ASSERT_TRUE(WaitUntil([&] { return Server->Active(); })) << Errors().join('\n').toStdString();
    PeerSocket::LineClient Client(Port);
    ASSERT_TRUE(Client.Send("go\r\n"));
    // The method's copy runs its own copy of the script on a connection thread.
    ASSERT_TRUE(WaitUntil([&] { return Sink() == QStringLiteral("busy"); })) << Errors().join('\n').toStdString();
    Close();
    EXPECT_EQ(Sink(), QStringLiteral("finally ran"));
    EXPECT_FALSE(Server->Active());
    EXPECT_EQ(Server->LiveClones(), 0);
}

} // namespace
