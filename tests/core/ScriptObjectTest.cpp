// The script object: preparation, its reports, Load, the reference-object methods and its
// binding module.
#include "ContainerFixtures.h"
#include "CoreRegistries.h"
#include "GlyphBase.h"
#include "LabelBase.h"
#include "LogChannel.h"
#include "ObjectText.h"
#include "Position.h"
#include "ProgramMode.h"
#include "ScriptEngine.h"
#include "ScriptError.h"
#include "ScriptFixtures.h"
#include "XAlarm.h"
#include "XLedP.h"
#include "XScheme.h"
#include "XTimer.h"
#include "XValue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Gives each test a fresh owner, two alarms that collect a script's reports and a gauge for the
// programs to act on. Errors and information go to separate alarms, so a test can tell them apart
// by where the text lands. Owner has to stay the first member: members are initialised in order of
// declaration, and the others are constructed with its address.
class ScriptObject : public ::testing::Test
{
protected:
    TComponent Owner;
    TXAlarm *Errors = new TXAlarm(&Owner);
    TXAlarm *Infos = new TXAlarm(&Owner);
    TTestGauge *Gauge = new TTestGauge(&Owner);

    // Programs reach the gauge by its object name, so it has to be set before a script is
    // prepared.
    void SetUp() override { Gauge->SetName(QStringLiteral("Gauge1")); }

    // The script is called Script1 in every test, which is the name its program uses for itself.
    // Tests that need further scripts call MakeScript with another name, and those scripts get no
    // alarms from here.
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
    // This is the preparation step that compiles the program; until it has been called, Run does
    // nothing.
    S->IRAfterRun();
    EXPECT_FALSE(S->CompileError());
    EXPECT_FALSE(S->Visible());
    S->Run();
    EXPECT_EQ(Errors->Count(), 0);
}

TEST_F(ScriptObject, ProgramSeesItselfAndItsReferencedObjects)
{
    // The line ends are mixed on purpose: CR LF, a lone CR and a lone LF must each separate lines.
    // Script1 is not in the object list, because a program knows its own script without a
    // reference.
    TXScript *S = Script(QStringLiteral("begin\r\n  Gauge1.Value := 12.5;\n  Gauge1.Position.X := 7;\r"
                                        "  Script1.Result := Gauge1.Value * 2;\nend."),
                         {Gauge});
    S->IRAfterRun();
    ASSERT_FALSE(S->CompileError()) << Errors->Text().toStdString();
    S->Run();
    EXPECT_EQ(Gauge->Value(), 12.5);
    EXPECT_EQ(Gauge->Position()->X(), 7);
    // 12.5 written to the gauge is read back and doubled, which gives 25.
    EXPECT_EQ(S->Result().toDouble(), 25);
    // The script itself is not counted among the referenced objects, though its program can use
    // it.
    EXPECT_EQ(S->ReferencedObjects(), QList<QObject *>{Gauge});
}

// A failed preparation is reported once (with IOInfo) and keeps even the program of an earlier,
// successful preparation from running.
TEST_F(ScriptObject, CompileErrorIsReportedAndRunDoesNothing)
{
    for (bool IOInfo : {true, false}) {
        SCOPED_TRACE(IOInfo);
        // The alarm and the gauge live through both rounds, so what the first round left in them
        // is cleared before the second.
        Errors->ResetState();
        Gauge->SetValue(0);
        TXScript *S = Script(QStringLiteral("begin Gauge1.Value := 1; end."), {Gauge});
        S->SetIOInfo(IOInfo);
        // The good program is compiled first. If the failed preparation below left it in place,
        // Run would set the gauge to 1 instead of leaving it at 0.
        S->IRAfterRun();
        S->SetScriptCode(QStringLiteral("begin\r  Gauge1.Value := ;\rend."));
        S->IRAfterRun();
        EXPECT_TRUE(S->CompileError());
        EXPECT_NO_THROW(S->Run());
        EXPECT_EQ(Gauge->Value(), 0);
        if (IOInfo) {
            ASSERT_EQ(Errors->Count(), 1);
            // The position has the form line:column. The stray semicolon is on the second line,
            // which also shows that a lone CR counts as a line end.
            EXPECT_TRUE(S->Engine()->ErrorPos().startsWith(QStringLiteral("2:"))) << S->Engine()->ErrorPos().toStdString();
            EXPECT_FALSE(S->Engine()->ErrorMsg().isEmpty());
            EXPECT_EQ(Errors->Text(), QStringLiteral("Script1: Pos(%1)  %2").arg(S->Engine()->ErrorPos(), S->Engine()->ErrorMsg()));
        } else {
            EXPECT_EQ(Errors->Count(), 0);
        }
        // The next round makes another script with the same name and owner, so this one has to go
        // first.
        delete S;
    }
}

// A syntax error in any syntax is reported with its exact position, and the script then does
// nothing when run.
TEST_F(ScriptObject, SyntaxErrorsInEachSyntaxAreReportedWithTheirPosition)
{
    const struct
    {
        TXScriptLanguage Language;
        const char *Code;
        const char *Report;
    } Cases[] = {
        {TXScriptLanguage::slPascal, "begin\r  Gauge1.Value := ;\rend.", "Script1: Pos(2:19)  Expression expected but ';' found"},
        {TXScriptLanguage::clCPP, "int a = 1;\n  Gauge1.Value = ;", "Script1: Pos(2:18)  Expression expected but ';' found"},
        {TXScriptLanguage::clJavaScript, "var a = 1\r\n  Gauge1.Value = ;", "Script1: Pos(2:18)  Expression expected but ';' found"},
        {TXScriptLanguage::clBasic, "Dim a = 1\r  Gauge1.Value = )", "Script1: Pos(2:18)  Expression expected but ')' found"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Code);
        Errors->ResetState();
        TXScript *S = Script(QString::fromUtf8(C.Code), {Gauge});
        // The language has to be chosen before the preparation, which compiles the text in the
        // syntax set at that time.
        S->SetScriptLanguage(C.Language);
        S->IRAfterRun();
        EXPECT_TRUE(S->CompileError());
        EXPECT_EQ(Errors->Text(), QLatin1String(C.Report));
        S->Run();
        // Writes counts the calls of the setter, so it would also reveal an assignment that left
        // the value at 0.
        EXPECT_EQ(Gauge->Writes, 0);
        delete S;
    }
}

TEST_F(ScriptObject, ScriptNotPreparedDoesNotRun)
{
    TXScript *S = Script(QStringLiteral("begin Gauge1.Value := 1; end."), {Gauge});
    // There is no compiled program yet, so Run returns without an error and without touching the
    // gauge.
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

    // The project folder is shared by the whole program, so it is put back at the end. The ASSERT
    // checks, which leave the test at once, all stand before the change and cannot skip that.
    const QString OldFolder = ProjectFolder();
    SetProjectFolder(Dir.path());
    TXScript *S = Script(QStringLiteral("begin Gauge1.Value := Gauge1.Value + 1; end."), {Gauge});
    // Compiles the program that adds 1, so that it can be told apart later from the one in the
    // file, which writes 99.
    S->IRAfterRun();
    // The blanks around the path are dropped and @ stands for the project folder: " @scripts "
    // with a.scr becomes scripts/a.scr below the temporary folder.
    S->SetFilePath(QStringLiteral(" @scripts "));
    S->SetFileName(QStringLiteral("a.scr"));
    S->Load();
    EXPECT_EQ(S->FullFileName(), QDir::cleanPath(Full));
    EXPECT_EQ(Infos->Text(), QStringLiteral("Script1:Load:") + S->FullFileName());
    // Load replaces the text held by the engine but leaves the compiled program alone, so text and
    // program differ from here on.
    EXPECT_EQ(S->Engine()->Lines(), QStringLiteral("begin Gauge1.Value := 99; end."));
    S->Run(); // still the prepared program
    // 0 + 1 from the prepared program; had Load compiled the file, the value would be 99.
    EXPECT_EQ(Gauge->Value(), 1);

    S->SetFileName(QStringLiteral("missing.scr"));
    S->Load();
    EXPECT_EQ(Errors->Text(), QStringLiteral("Script1:") + S->FullFileName() + QStringLiteral(" Not Exists"));
    // A load that fails keeps the text of the last successful one.
    EXPECT_EQ(S->Engine()->Lines(), QStringLiteral("begin Gauge1.Value := 99; end."));

    S->SetIOInfo(false);
    S->Load();
    // Still the one report from the load before: without IOInfo a missing file is passed over in
    // silence.
    EXPECT_EQ(Errors->Count(), 1);

    // A program may load its own script's file while it runs.
    TXScript *Own = MakeScript(&Owner, QStringLiteral("Script2"), QStringLiteral("begin Script2.Load; Script2.Result := 1; end."));
    Own->SetFilePath(QStringLiteral("@scripts"));
    Own->SetFileName(QStringLiteral("a.scr"));
    Own->IRAfterRun();
    Own->Run();
    // The result is set by the statement after Load, so the running program was carried to its end
    // although its text had been replaced under it.
    EXPECT_EQ(Own->Result(), QVariant(1));
    EXPECT_EQ(Own->Engine()->Lines(), QStringLiteral("begin Gauge1.Value := 99; end."));
    SetProjectFolder(OldFolder);
}

TEST_F(ScriptObject, ReferenceObjectMethodsActOnTheObjectThatStartedIt)
{
    // Two objects play a part here. SetSProperty and GetSProperty work on the reference object,
    // the gauge, while GetComName returns the name of the command object. Both are set from
    // outside before the run and are not in the script's object list.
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
    // An enumeration property comes back as the name of its value, not as a number.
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
    // Neither a reference object nor a command object was set on this script. The gauge must
    // therefore keep the 5 from the first script and not take the 8.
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
    // Errors while running leave Run as an exception, unlike compile errors, which go to the alarm
    // and make Run do nothing.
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
    // 3 + 4 through the method that the module declares for TTestGauge alone; the single call on
    // the plain gauge is counted separately in its own object.
    EXPECT_EQ(Ex.Bumped, 7);
    EXPECT_EQ(Gauge->Bumped, 1);
}

TEST_F(ScriptObject, ProgramsSwitchTheStatusLed)
{
    auto *Led = new TXLedP(&Owner);
    Led->SetName(QStringLiteral("Led1"));
    // Param1 to Param3 take a snapshot of the LED after each step. SetOn gives true, SetInverse
    // turns that into false, and the second SetOn makes sure that SetOff has something to switch
    // off.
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
    // Script method names are looked up in upper case, however they are written in the program.
    for (const char *Name : {"SETON", "SETOFF", "SETINVERSE", "BLINK"})
        EXPECT_TRUE(C->FindOwnMethod(QString::fromLatin1(Name))) << Name;
    EXPECT_EQ(C->FindOwnMethod(QStringLiteral("BLINK"))->Signature.Params.size(), 1u);
}

TEST_F(ScriptObject, ProgramsStartAndStopTimers)
{
    auto *Timer = new TXTimer(&Owner);
    Timer->SetName(QStringLiteral("Timer1"));
    // The timer's Value tells whether it is started: true after Start, false once Invert has
    // switched it over. Reset and Stop then follow, and it must still read false.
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
    // The inner script is prepared on its own; starting it from another program does not do that
    // for it.
    Inner->IRAfterRun();
    TXScript *S = Script(QStringLiteral("begin Script2.Run; Script1.Result := 1; end."), {Inner});
    S->IRAfterRun();
    S->Run();
    EXPECT_EQ(Gauge->Value(), 3);
    // Set by the statement after Script2.Run, so the outer program went on once the other script
    // had been started.
    EXPECT_EQ(S->Result(), QVariant(1));

    TXScript *Self = MakeScript(&Owner, QStringLiteral("Script3"), QStringLiteral("begin Script3.Run; end."));
    Self->IRAfterRun();
    // Here the script starts itself directly. The call is refused with an error, since waiting for
    // its own end would never finish.
    EXPECT_THROW(Self->Run(), EScriptError);

    // Nor through another script: it would wait for itself.
    TXScript *A = MakeScript(&Owner, QStringLiteral("Script4"), QStringLiteral("begin Script5.Run; end."));
    TXScript *B = MakeScript(&Owner, QStringLiteral("Script5"), QStringLiteral("begin Script4.Run; end."), {A});
    // The two scripts refer to each other. Script4 is made before Script5 exists, so its reference
    // has to be added by hand, and this must happen before either is prepared, or its program
    // would not know the name Script5.
    auto *RefB = new TTestObjectRef(&Owner);
    RefB->SetRefObject(B);
    RefB->SetParent(A);
    A->IRAfterRun();
    B->IRAfterRun();
    EXPECT_THROW(A->Run(), EScriptError);
    EXPECT_NO_THROW(Self->Stop()); // and the scripts are free again
    EXPECT_THROW(A->Run(), EScriptError);
}

TEST_F(ScriptObject, RenameRewritesUsesOfTheReferencedObject)
{
    // The program mode is shared by the whole process, so it is saved here and put back on the
    // last line.
    const TProgramMode Old = ProgramMode();
    SetProgramMode(TProgramMode::pmDesigner);
    TXScript *S = Script(QStringLiteral("begin Gauge1.Value := 1; gauge1.Value := 2; X := Gauge1; Gauge10.A; end."),
                         {Gauge});
    Gauge->SetName(QStringLiteral("Meter"));
    // The notification carries the old name, and the new one is taken from the object itself, so
    // SetName has to come first.
    S->IDDoNotification(Gauge, TXNotificationType::ntAfterRename, QStringLiteral("Gauge1"));
    // Only the exact old name followed by a dot is replaced. The lower-case gauge1 differs in
    // case, the Gauge1 after X := has no dot behind it, and Gauge10 is a longer name, so these
    // three stay.
    EXPECT_EQ(S->ScriptCode(),
              QStringLiteral("begin Meter.Value := 1; gauge1.Value := 2; X := Gauge1; Gauge10.A; end."));

    S->SetAutoRefOjectRename(false);
    Gauge->SetName(QStringLiteral("Meter2"));
    S->IDDoNotification(Gauge, TXNotificationType::ntAfterRename, QStringLiteral("Meter"));
    // With the automatic renaming off, the text keeps Meter although the object is now called
    // Meter2.
    EXPECT_TRUE(S->ScriptCode().contains(QStringLiteral("Meter.Value")));

    // Announces that the alarm is about to be deleted, without deleting it. The script must let go
    // of that alarm and keep the other one.
    S->IDDoNotification(Errors, TXNotificationType::ntBeforeOtherDelete, {});
    EXPECT_EQ(S->AlarmError(), nullptr);
    EXPECT_EQ(S->AlarmInfo(), Infos);
    SetProgramMode(Old);
}

TEST_F(ScriptObject, StreamsItsProgramAndSettings)
{
    // The text has to carry lone CRs, a CR LF, a lone LF and a doubled apostrophe, each of which a
    // line-based format could easily change.
    TXScript *S = Script(QStringLiteral("begin\r\r  Gauge1.Value := 'it''s';\r\nend."));
    // The language and IOInfo are moved away from what a new script has, Pascal and true. A
    // setting lost on the way would come back as the default and be noticed.
    S->SetScriptLanguage(TXScriptLanguage::clBasic);
    S->SetIOInfo(false);
    S->SetParam2(42);
    S->Position()->SetX(30);
    const QString Text = ObjectToDfmText(S);
    QString Error;
    // The object that was read has no other owner here, so the pointer frees it. If reading fails,
    // the pointer is empty and Error says why.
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

namespace {

// The header of a script: its name as caption, the add and format buttons for its object
// references; in the designer the add button makes a reference owned by the scheme.
TEST(ScriptContainer, HeaderAddsObjectReferences)
{
    // The mode is set first, so the window and the script are already made under the designer.
    TProgramModeGuard Designer(TProgramMode::pmDesigner);
    TSchemeWindow W;
    auto *S = new TXScript(&W.Window);
    S->SetParent(W.Scheme);
    S->SetName(QStringLiteral("Script7"));
    EXPECT_TRUE(S->CaptionLabel()->Visible());
    EXPECT_EQ(S->CaptionLabel()->Text(), QStringLiteral("Script7"));
    EXPECT_TRUE(S->AddTagButton()->Visible());
    EXPECT_TRUE(S->FormatButton()->Visible());
    EXPECT_FALSE(S->WizardButton()->Visible());
    EXPECT_EQ(S->AddTagButton()->Hint(), QStringLiteral(" Add Script Referange Object"));
    EXPECT_EQ(S->FormatTagClassName(), QStringLiteral("TXObjectRef"));

    QStringList Log;
    // The listener writes into Log by reference. Log is declared first and so outlives the
    // subscription.
    TLogSubscription Sub([&](QObject *, const QString &Text) { Log << Text; });
    // Calls the click handler directly, with the button as sender, so no mouse event is involved.
    // Two clicks are needed to see the names count up.
    S->AddTagButton()->OnClick(S->AddTagButton());
    S->AddTagButton()->OnClick(S->AddTagButton());
    // Goes through the script's children and picks out the references, which keeps them in child
    // order for the name checks.
    const QList<QObject *> Refs = [&] {
        QList<QObject *> Found;
        for (TFmxObject *Child : S->ChildList())
            if (qobject_cast<TXObjectRef *>(Child))
                Found << Child;
        return Found;
    }();
    ASSERT_EQ(Refs.size(), 2);
    EXPECT_EQ(Refs[0]->objectName(), QStringLiteral("ObjectRef1"));
    EXPECT_EQ(Refs[1]->objectName(), QStringLiteral("ObjectRef2"));
    for (QObject *Ref : Refs) {
        EXPECT_EQ(static_cast<TComponent *>(Ref)->Owner(), W.Scheme);
        // The exact place is not fixed, so each coordinate is only held to the range 20 to 29.
        const QPointF P = static_cast<TControl *>(Ref)->Position()->Point();
        EXPECT_TRUE(P.x() >= 20 && P.x() <= 29 && P.y() >= 20 && P.y() <= 29) << P.x() << "," << P.y();
    }
    EXPECT_EQ(Log, (QStringList{QStringLiteral("ROI"), QStringLiteral("ROI")}));

    // Collapsed, the designer may not resize it; a designer resize stores the expanded size.
    EXPECT_FALSE(S->IDGetDesignType().Contains(TPelmarkType::dtDontResize));
    // The order matters: the script is collapsed, given a new size and then told that the designer
    // resized it. IDResize stores the width of 300 as the expanded one, and with that the script
    // no longer counts as collapsed.
    S->Collapse();
    EXPECT_TRUE(S->IDGetDesignType().Contains(TPelmarkType::dtDontResize));
    S->SetSize(300, 120);
    S->IDResize();
    EXPECT_EQ(S->MaxWidth(), 300);
    EXPECT_FALSE(S->IsCollapsed());
}

// A project text holding a script keeps everything about it through save and load: the program
// with its line ends, the settings, the container's properties and the references to alarms,
// LED and the referenced objects. Saving the loaded project gives the same text.
TEST(ScriptContainer, ProjectTextKeepsTheScript)
{
    auto *Scheme = new TXScheme();
    // Frees the scheme at the end, and with it the objects made below, which all have the scheme
    // as owner.
    std::unique_ptr<TXScheme> Owned(Scheme);
    Scheme->SetName(QStringLiteral("Main"));
    auto *Errors = new TXAlarm(Scheme);
    Errors->SetName(QStringLiteral("ErrAlarm"));
    Errors->SetParent(Scheme);
    auto *Infos = new TXAlarm(Scheme);
    Infos->SetName(QStringLiteral("InfoAlarm"));
    Infos->SetParent(Scheme);
    auto *Led = new TXLedP(Scheme);
    Led->SetName(QStringLiteral("Led1"));
    Led->SetParent(Scheme);
    auto *S = new TXScript(Scheme);
    S->SetName(QStringLiteral("Script1"));
    S->SetParent(Scheme);
    // Owner and parent differ: the reference is owned by the scheme, but sits in the script, which
    // is what makes the LED one of the script's objects.
    auto *Ref = new TXObjectRef(Scheme);
    Ref->SetName(QStringLiteral("ObjectRef1"));
    Ref->SetParent(S);
    Ref->SetRefObject(Led);
    S->SetScriptCode(QStringLiteral("Begin\r\r  Led1.SetOn;\r\n  Script1.Result := 'it''s \u00e9';\nEnd."));
    S->SetScriptLanguage(TXScriptLanguage::clBasic);
    S->SetIOInfo(false);
    S->SetAutoRefOjectRename(false);
    S->SetFilePath(QStringLiteral("@scripts"));
    S->SetFileName(QStringLiteral("a.scr"));
    S->SetParam1(QStringLiteral("one"));
    S->SetParam3(3.5);
    S->SetAlarmError(Errors);
    S->SetAlarmInfo(Infos);
    S->SetActiveLed(Led);
    // The expanded size and the current size are given the same values, in keeping with the later
    // check that the loaded script is not collapsed.
    S->SetMaxWidth(320);
    S->SetMaxHeight(140);
    S->SetSize(320, 140);
    S->Position()->SetPoint({40, 50});

    const QString Text = ObjectToDfmText(Scheme);
    // The alarm is saved as a reference by name, and written once.
    EXPECT_EQ(Text.count(QStringLiteral("AlarmError = ErrAlarm")), 1) << Text.toStdString();
    QString Error;
    std::unique_ptr<TComponent> Loaded(DfmTextToObject(Text, Error));
    ASSERT_TRUE(Loaded) << Error.toStdString();
    auto *C = qobject_cast<TXScript *>(Loaded->FindComponent(QStringLiteral("Script1")));
    ASSERT_TRUE(C);
    EXPECT_EQ(C->ScriptCode(), S->ScriptCode());
    EXPECT_EQ(C->ScriptLanguage(), TXScriptLanguage::clBasic);
    EXPECT_FALSE(C->IOInfo());
    EXPECT_FALSE(C->AutoRefOjectRename());
    EXPECT_EQ(C->FilePath(), QStringLiteral("@scripts"));
    EXPECT_EQ(C->FileName(), QStringLiteral("a.scr"));
    EXPECT_EQ(C->Param1(), QVariant(QStringLiteral("one")));
    EXPECT_EQ(C->Param3().toDouble(), 3.5);
    // The original scheme is still alive and holds objects with the same names. Comparing pointers
    // with those found in the loaded scheme shows that the references lead to the copies and not
    // back to the originals.
    EXPECT_EQ(C->AlarmError(), Loaded->FindComponent(QStringLiteral("ErrAlarm")));
    EXPECT_EQ(C->AlarmInfo(), Loaded->FindComponent(QStringLiteral("InfoAlarm")));
    EXPECT_EQ(C->ActiveLed(), Loaded->FindComponent(QStringLiteral("Led1")));
    EXPECT_EQ(C->MaxWidth(), 320);
    EXPECT_EQ(C->MaxHeight(), 140);
    EXPECT_FALSE(C->IsCollapsed());
    EXPECT_EQ(C->Position()->Point(), QPointF(40, 50));
    EXPECT_EQ(C->ReferencedObjects(), QList<QObject *>{Loaded->FindComponent(QStringLiteral("Led1"))});
    EXPECT_EQ(C->CaptionLabel()->Text(), QStringLiteral("Script1"));
    // Comparing the whole text also catches a property that has no check of its own above, as long
    // as it was written the first time.
    EXPECT_EQ(ObjectToDfmText(Loaded.get()), Text);
}

} // namespace
