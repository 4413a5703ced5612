// The script object: preparation, its reports, Load, the reference-object methods and its
// binding module.
#include "CoreRegistries.h"
#include "ObjectText.h"
#include "ProgramMode.h"
#include "ScriptEngine.h"
#include "ScriptError.h"
#include "ScriptFixtures.h"
#include "XAlarm.h"
#include "XLedP.h"
#include "XTimer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ScriptObject : public ::testing::Test
{
protected:
    TComponent Owner;
    TXAlarm *Errors = new TXAlarm(&Owner);
    TXAlarm *Infos = new TXAlarm(&Owner);
    TTestGauge *Gauge = new TTestGauge(&Owner);

    void SetUp() override { Gauge->SetName(QStringLiteral("Gauge1")); }

    TXScript *Script(const QString &Code, const QList<TComponent *> &Objects = {})
    {
        TXScript *S = MakeScript(&Owner, QStringLiteral("Script1"), Code, Objects);
        S->SetAlarmError(Errors);
        S->SetAlarmInfo(Infos);
        return S;
    }
};

TEST_F(ScriptObject, NewScriptHoldsAndCompilesTheDefaultProgram)
{
    TXScript *S = Script(TXScript::DefaultCode);
    EXPECT_EQ(TXScript().ScriptCode(), QStringLiteral("Begin\r\rEnd."));
    EXPECT_TRUE(TXScript().IOInfo());
    EXPECT_EQ(S->IDGetShortInfo(), QStringLiteral("PascalScript"));
    S->IRAfterRun();
    EXPECT_FALSE(S->CompileError());
    EXPECT_FALSE(S->Visible());
    S->Run();
    EXPECT_EQ(Errors->Count(), 0);
}

TEST_F(ScriptObject, ProgramSeesItselfAndItsReferencedObjects)
{
    TXScript *S = Script(QStringLiteral("begin\r\n  Gauge1.Value := 12.5;\n  Gauge1.Position.X := 7;\r"
                                        "  Script1.Result := Gauge1.Value * 2;\nend."),
                         {Gauge});
    S->IRAfterRun();
    ASSERT_FALSE(S->CompileError()) << Errors->Text().toStdString();
    S->Run();
    EXPECT_EQ(Gauge->Value(), 12.5);
    EXPECT_EQ(Gauge->Position()->X(), 7);
    EXPECT_EQ(S->Result().toDouble(), 25);
    EXPECT_EQ(S->ReferencedObjects(), QList<QObject *>{Gauge});
}

// A failed preparation is reported once (with IOInfo) and keeps even the program of an earlier,
// successful preparation from running.
TEST_F(ScriptObject, CompileErrorIsReportedAndRunDoesNothing)
{
    for (bool IOInfo : {true, false}) {
        SCOPED_TRACE(IOInfo);
        Errors->ResetState();
        Gauge->SetValue(0);
        TXScript *S = Script(QStringLiteral("begin Gauge1.Value := 1; end."), {Gauge});
        S->SetIOInfo(IOInfo);
        S->IRAfterRun();
        S->SetScriptCode(QStringLiteral("begin\r  Gauge1.Value := ;\rend."));
        S->IRAfterRun();
        EXPECT_TRUE(S->CompileError());
        EXPECT_NO_THROW(S->Run());
        EXPECT_EQ(Gauge->Value(), 0);
        if (IOInfo) {
            ASSERT_EQ(Errors->Count(), 1);
            EXPECT_TRUE(Errors->Text().startsWith(QStringLiteral("Script1: Pos(2:"))) << Errors->Text().toStdString();
            EXPECT_TRUE(Errors->Text().contains(QStringLiteral(")  "))) << Errors->Text().toStdString();
        } else {
            EXPECT_EQ(Errors->Count(), 0);
        }
        delete S;
    }
}

TEST_F(ScriptObject, ScriptNotPreparedDoesNotRun)
{
    TXScript *S = Script(QStringLiteral("begin Gauge1.Value := 1; end."), {Gauge});
    S->Run();
    EXPECT_EQ(Gauge->Writes, 0);
}

TEST_F(ScriptObject, LoadReportsAndReadsTheFileWithoutCompiling)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("scripts")));
    const QString Full = Dir.path() + QStringLiteral("/scripts/a.scr");
    QFile F(Full);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("begin Gauge1.Value := 99; end.");
    F.close();

    const QString OldFolder = ProjectFolder();
    SetProjectFolder(Dir.path());
    TXScript *S = Script(QStringLiteral("begin Gauge1.Value := Gauge1.Value + 1; end."), {Gauge});
    S->IRAfterRun();
    S->SetFilePath(QStringLiteral(" @scripts "));
    S->SetFileName(QStringLiteral("a.scr"));
    S->Load();
    EXPECT_EQ(S->FullFileName(), QDir::cleanPath(Full));
    EXPECT_EQ(Infos->Text(), QStringLiteral("Script1:Load:") + S->FullFileName());
    EXPECT_EQ(S->Engine()->Lines(), QStringLiteral("begin Gauge1.Value := 99; end."));
    S->Run(); // still the prepared program
    EXPECT_EQ(Gauge->Value(), 1);

    S->SetFileName(QStringLiteral("missing.scr"));
    S->Load();
    EXPECT_EQ(Errors->Text(), QStringLiteral("Script1:") + S->FullFileName() + QStringLiteral(" Not Exists"));
    EXPECT_EQ(S->Engine()->Lines(), QStringLiteral("begin Gauge1.Value := 99; end."));

    S->SetIOInfo(false);
    S->Load();
    EXPECT_EQ(Errors->Count(), 1);
    SetProjectFolder(OldFolder);
}

TEST_F(ScriptObject, ReferenceObjectMethodsActOnTheObjectThatStartedIt)
{
    TXScript *S = Script(QStringLiteral(
        "begin\n"
        "  Script1.SetSProperty('Value', 5);\n"
        "  Script1.Result := Script1.GetSProperty('Kind');\n"
        "  Script1.Param1 := Script1.GetComName;\n"
        "end."));
    Gauge->SetKind(TXScriptLanguage::clBasic);
    TTestTimer Command;
    Command.SetName(QStringLiteral("Command1"));
    S->IRSetReferangeObject(Gauge);
    S->IRSetCommandObject(&Command);
    S->IRAfterRun();
    S->Run();
    EXPECT_EQ(Gauge->Value(), 5);
    EXPECT_EQ(S->Result(), QVariant(QStringLiteral("clBasic")));
    EXPECT_EQ(S->Param1(), QVariant(QStringLiteral("Command1")));
    delete S;

    // Without them: unassigned, nothing written, an empty name.
    TXScript *Bare = Script(QStringLiteral(
        "begin\n"
        "  Script1.SetSProperty('Value', 8);\n"
        "  Script1.Result := VarIsEmpty(Script1.GetSProperty('Value'));\n"
        "  Script1.Param1 := Script1.GetComName;\n"
        "end."));
    Bare->IRAfterRun();
    Bare->Run();
    EXPECT_EQ(Gauge->Value(), 5);
    EXPECT_EQ(Bare->Result(), QVariant(true));
    EXPECT_EQ(Bare->Param1(), QVariant(QString()));
    delete Bare;

    // A property the object does not have is the program's error.
    TXScript *Wrong = Script(QStringLiteral("begin Script1.SetSProperty('NoSuch', 1); end."));
    Wrong->IRSetReferangeObject(Gauge);
    Wrong->IRAfterRun();
    EXPECT_THROW(Wrong->Run(), EScriptError);
}

TEST_F(ScriptObject, MethodsOfAnAncestorsModuleReachDerivedObjects)
{
    TTestGaugeEx Ex(&Owner);
    Ex.SetName(QStringLiteral("GaugeEx"));
    TXScript *S = Script(QStringLiteral("begin GaugeEx.Bump(3); GaugeEx.Bump(4); Gauge1.Bump(1); end."), {&Ex, Gauge});
    S->IRAfterRun();
    ASSERT_FALSE(S->CompileError()) << Errors->Text().toStdString();
    S->Run();
    EXPECT_EQ(Ex.Bumped, 7);
    EXPECT_EQ(Gauge->Bumped, 1);
}

TEST_F(ScriptObject, ProgramsSwitchTheStatusLed)
{
    auto *Led = new TXLedP(&Owner);
    Led->SetName(QStringLiteral("Led1"));
    TXScript *S = Script(QStringLiteral("begin\n"
                                        "  Led1.SetOn; Script1.Param1 := Led1.Value;\n"
                                        "  Led1.SetInverse; Script1.Param2 := Led1.Value;\n"
                                        "  Led1.SetOn; Led1.SetOff; Script1.Param3 := Led1.Value;\n"
                                        "end."),
                         {Led});
    S->IRAfterRun();
    ASSERT_FALSE(S->CompileError()) << Errors->Text().toStdString();
    S->Run();
    EXPECT_EQ(S->Param1(), QVariant(true));
    EXPECT_EQ(S->Param2(), QVariant(false));
    EXPECT_EQ(S->Param3(), QVariant(false));
    // The calls go through the LED's own table, Blink with its argument.
    const TScriptClass *C = S->Engine()->FindClass(QStringLiteral("TXLedP"));
    ASSERT_TRUE(C);
    for (const char *Name : {"SETON", "SETOFF", "SETINVERSE", "BLINK"})
        EXPECT_TRUE(C->FindOwnMethod(QString::fromLatin1(Name))) << Name;
    EXPECT_EQ(C->FindOwnMethod(QStringLiteral("BLINK"))->Signature.Params.size(), 1u);
}

TEST_F(ScriptObject, ProgramsStartAndStopTimers)
{
    auto *Timer = new TXTimer(&Owner);
    Timer->SetName(QStringLiteral("Timer1"));
    TXScript *S = Script(QStringLiteral("begin\n"
                                        "  Timer1.Start; Script1.Param1 := Timer1.Value;\n"
                                        "  Timer1.Invert; Script1.Param2 := Timer1.Value;\n"
                                        "  Timer1.Reset; Timer1.Stop; Script1.Param3 := Timer1.Value;\n"
                                        "end."),
                         {Timer});
    S->IRAfterRun();
    ASSERT_FALSE(S->CompileError()) << Errors->Text().toStdString();
    S->Run();
    EXPECT_EQ(S->Param1(), QVariant(true));
    EXPECT_EQ(S->Param2(), QVariant(false));
    EXPECT_EQ(S->Param3(), QVariant(false));
    const TScriptClass *C = S->Engine()->FindClass(QStringLiteral("TXTimer"));
    ASSERT_TRUE(C);
    for (const char *Name : {"START", "STOP", "RESET", "INVERT"})
        EXPECT_TRUE(C->FindOwnMethod(QString::fromLatin1(Name))) << Name;
}

TEST_F(ScriptObject, ScriptsStartOtherScriptsButNotThemselves)
{
    TXScript *Inner = MakeScript(&Owner, QStringLiteral("Script2"), QStringLiteral("begin Gauge1.Value := 3; end."),
                                 {Gauge});
    Inner->IRAfterRun();
    TXScript *S = Script(QStringLiteral("begin Script2.Run; Script1.Result := 1; end."), {Inner});
    S->IRAfterRun();
    S->Run();
    EXPECT_EQ(Gauge->Value(), 3);
    EXPECT_EQ(S->Result(), QVariant(1));

    TXScript *Self = MakeScript(&Owner, QStringLiteral("Script3"), QStringLiteral("begin Script3.Run; end."));
    Self->IRAfterRun();
    EXPECT_THROW(Self->Run(), EScriptError);
}

TEST_F(ScriptObject, RenameRewritesUsesOfTheReferencedObject)
{
    const TProgramMode Old = ProgramMode();
    SetProgramMode(TProgramMode::pmDesigner);
    TXScript *S = Script(QStringLiteral("begin Gauge1.Value := 1; gauge1.Value := 2; X := Gauge1; Gauge10.A; end."),
                         {Gauge});
    Gauge->SetName(QStringLiteral("Meter"));
    S->IDDoNotification(Gauge, TXNotificationType::ntAfterRename, QStringLiteral("Gauge1"));
    EXPECT_EQ(S->ScriptCode(),
              QStringLiteral("begin Meter.Value := 1; gauge1.Value := 2; X := Gauge1; Gauge10.A; end."));

    S->SetAutoRefOjectRename(false);
    Gauge->SetName(QStringLiteral("Meter2"));
    S->IDDoNotification(Gauge, TXNotificationType::ntAfterRename, QStringLiteral("Meter"));
    EXPECT_TRUE(S->ScriptCode().contains(QStringLiteral("Meter.Value")));

    S->IDDoNotification(Errors, TXNotificationType::ntBeforeOtherDelete, {});
    EXPECT_EQ(S->AlarmError(), nullptr);
    EXPECT_EQ(S->AlarmInfo(), Infos);
    SetProgramMode(Old);
}

TEST_F(ScriptObject, StreamsItsProgramAndSettings)
{
    TXScript *S = Script(QStringLiteral("begin\r\r  Gauge1.Value := 'it''s';\r\nend."));
    S->SetScriptLanguage(TXScriptLanguage::clBasic);
    S->SetIOInfo(false);
    S->SetParam2(42);
    S->Position()->SetX(30);
    const QString Text = ObjectToDfmText(S);
    QString Error;
    std::unique_ptr<TComponent> Copy(DfmTextToObject(Text, Error));
    ASSERT_TRUE(Copy) << Error.toStdString();
    auto *C = qobject_cast<TXScript *>(Copy.get());
    ASSERT_TRUE(C) << Text.toStdString();
    EXPECT_EQ(C->ScriptCode(), S->ScriptCode());
    EXPECT_EQ(C->ScriptLanguage(), TXScriptLanguage::clBasic);
    EXPECT_FALSE(C->IOInfo());
    EXPECT_EQ(C->Param2().toInt(), 42);
    EXPECT_EQ(C->Position()->X(), 30);
    EXPECT_EQ(C->IDGetShortInfo(), QStringLiteral("BasicScript"));
}

} // namespace
