// Binding module of the utility library: the 53 operations as scripts see them, dispatched by
// upper-cased name. They run on the script's own thread (none touches a graphics item).
#include "NetworkRegistration.h"
#include "ScriptClass.h"
#include "ScriptEngine.h"
#include "XUtilsLib.h"

namespace {

// Makes a library of text, number, date, file and host operations callable from scripts. Two lists
// carry it and must agree: the declarations here, which tell the engine each name and its
// parameters, and the name chain in CallMethod, which does the work. Constructing the module
// registers the class and hands the engine every declaration with the same handler. A script call
// then arrives in CallMethod with the object, the name and the arguments, and leaves as a
// QVariant. A new operation therefore needs both a declaration and a branch spelled in upper case.
const char *const kDeclarations[] = {
    "procedure Beep",
    "function NotValue(Value :Variant) : Variant",
    "function RndValue(MaxValue :Variant) : Variant",
    "function RndText(Count :Variant) : Variant",
    "function DateV : Variant",
    "function MonthV : Variant",
    "function YearV : Variant",
    "function TimeV : Variant",
    "function HourV :Variant",
    "function MinuteV :Variant",
    "function SecondV :Variant",
    "function TimeSeparator :Variant",
    "function DateSeparator :Variant",
    "function DecimalSeparator :Variant",
    "procedure DelayMs(Value :Variant)",
    "function SCopy(Value ,Position,Count :Variant): Variant",
    "function SLength(Value :Variant): Variant",
    "function STrim(Value :Variant): Variant",
    "function SStartWith(Value , SubValue :Variant): Variant",
    "function SEndWith(Value , SubValue :Variant): Variant",
    "function SCode(Value :Variant): Variant",
    "function SDecode(Value :Variant): Variant",
    "function SJustText(Value :Variant): Variant",
    "function SJustNumber(Value :Variant): Variant",
    "function SToValue(Value : Variant): Variant",
    "function SReplace(Value, FromValue , ToValue :Variant):Variant",
    "function SGetWordNo(Value,Separator,WordNo:Variant):Variant",
    "function SDuplicate(Value,Count:Variant):Variant",
    "function SFormat(Value,Digits,Separator,Decimal:Variant):Variant",
    "function SBetwen(Value, BeginS,EndS: Variant): Variant",
    "function ValueToHex(Value ,Count :Variant ): Variant",
    "function ValueToStr(Value : Variant) : Variant",
    "function ValueToBin(Value , Size: Variant): Variant",
    "function GetValueBit(Value, BitNo: Variant): Variant",
    "function SetValueBit(Value,BitNo,Bit: Variant ): Variant",
    "function ValueRound(Value,Decimal: Variant ): Variant",
    "function HexToValue(Value: Variant):Variant",
    "function ValueSwapWord(Value: Variant): Variant;",
    "function ValueSwapDWord(Value: Variant): Variant;",
    "function ValueToBCD(Value: Variant): Variant",
    "function ValueToBcdBin(Value ,Separator: Variant): Variant",
    "function BCDToValue(Value: Variant): Variant",
    "procedure ShowBrowser(Url:Variant)",
    "procedure ShowFile(FileName:Variant)",
    "function  GetScadaPath:Variant",
    "function  GetProjectPath:Variant",
    "function RangeLoopValue(Value , Min ,Max :Variant)",
    "function RangeSetValue(Value , Min ,Max :Variant)",
    "procedure OldFilesDelete(Path,FileMask,Days:Variant)",
    "procedure FileDelete(Path,FileName: Variant)",
    "function GetLocalIPs(Separator:Variant):Variant",
    "function GetHostName:Variant",
    "function HostNameToIp(HostName:Variant):Variant",
};

// Keeps no data of its own: a call works on the Instance it is given, so the module adds no state
// that scripts could share.
class TXUtilsLibRTTI : public TScriptModule
{
public:
    explicit TXUtilsLibRTTI(TScriptEngine *E) : TScriptModule(E)
    {
        // The meta-object registered here is the one CallMethod compares ClassType with by
        // address, so both places must name the same class.
        TScriptClass *C = E->AddClass(&TXUtilsLib::staticMetaObject, QStringLiteral("TXUtilsLib"));
        // One handler serves the whole list, so nothing but the method name tells the operations
        // apart later. Caller keeps a call on the thread that made it, which lets DelayMs block
        // the script without holding up another thread.
        for (const char *Declaration : kDeclarations)
            C->AddMethod(QString::fromLatin1(Declaration), Handler(), TScriptCallThread::Caller);
    }

protected:
    // Checks the target, then walks the chain until a name matches. Functions return from their
    // own branch, while procedures drop out of the chain to the common return at the end.
    QVariant CallMethod(QObject *Instance, const QMetaObject *ClassType, const QString &MethodName,
                        QVariantList &Params) override
    {
        // The cast gives null for a null Instance and for an object that is not a TXUtilsLib. The
        // test below must stay ahead of the chain, because the branches use L unchecked.
        auto *L = qobject_cast<TXUtilsLib *>(Instance);
        if (ClassType != &TXUtilsLib::staticMetaObject || !L)
            return 0;
        // Reads an argument by position and gives an invalid QVariant when the script passed
        // fewer. With one argument for VALUETOHEX, P(0) is the value and P(1) is invalid, instead
        // of an index past the end of the list. Negative positions are not checked, so use
        // constants from 0 up.
        auto P = [&Params](int I) { return I < Params.size() ? Params[I] : QVariant(); };
        // The comparisons below are exact: "BEEP" matches, "Beep" does not.
        const QString &M = MethodName;
        // procedures
        if (M == u"BEEP") {
            // Like the other procedures, this one returns nothing itself, so its caller receives
            // the 0 from the last line.
            L->Beep();
        } else if (M == u"DELAYMS") {
            // The engine is looked up once, before the delay starts, and the lambda copies the
            // pointer. DelayMs gets the lambda as its test for a stop request; with a null engine
            // the test answers false, so it never asks for an early end.
            TScriptEngine *engine = CallingEngine();
            L->DelayMs(P(0), [engine] { return engine && engine->StopRequested(); });
        } else if (M == u"SHOWBROWSER") {
            L->ShowBrowser(P(0));
        } else if (M == u"SHOWFILE") {
            L->ShowFile(P(0));
        } else if (M == u"OLDFILESDELETE") {
            // Positions follow the declaration: path, file mask, days.
            L->OldFilesDelete(P(0), P(1), P(2));
        } else if (M == u"FILEDELETE") {
            L->FileDelete(P(0), P(1));
        }
        // functions without arguments
        else if (M == u"DATEV") return L->DateV();
        else if (M == u"MONTHV") return L->MonthV();
        else if (M == u"YEARV") return L->YearV();
        else if (M == u"TIMEV") return L->TimeV();
        else if (M == u"HOURV") return L->HourV();
        else if (M == u"MINUTEV") return L->MinuteV();
        else if (M == u"SECONDV") return L->SecondV();
        else if (M == u"TIMESEPARATOR") return L->TimeSeparator();
        else if (M == u"DATESEPARATOR") return L->DateSeparator();
        else if (M == u"DECIMALSEPARATOR") return L->DecimalSeparator();
        else if (M == u"GETSCADAPATH") return L->GetScadaPath();
        else if (M == u"GETPROJECTPATH") return L->GetProjectPath();
        else if (M == u"GETHOSTNAME") return L->GetHostName();
        // one argument
        else if (M == u"NOTVALUE") return L->NotValue(P(0));
        else if (M == u"RNDVALUE") return L->RndValue(P(0));
        else if (M == u"RNDTEXT") return L->RndText(P(0));
        else if (M == u"SLENGTH") return L->SLength(P(0));
        else if (M == u"STRIM") return L->STrim(P(0));
        else if (M == u"SCODE") return L->SCode(P(0));
        else if (M == u"SDECODE") return L->SDecode(P(0));
        else if (M == u"SJUSTTEXT") return L->SJustText(P(0));
        else if (M == u"SJUSTNUMBER") return L->SJustNumber(P(0));
        else if (M == u"STOVALUE") return L->SToValue(P(0));
        else if (M == u"VALUETOSTR") return L->ValueToStr(P(0));
        else if (M == u"HEXTOVALUE") return L->HexToValue(P(0));
        else if (M == u"VALUESWAPWORD") return L->ValueSwapWord(P(0));
        else if (M == u"VALUESWAPDWORD") return L->ValueSwapDWord(P(0));
        else if (M == u"VALUETOBCD") return L->ValueToBCD(P(0));
        else if (M == u"BCDTOVALUE") return L->BCDToValue(P(0));
        else if (M == u"GETLOCALIPS") return L->GetLocalIPs(P(0));
        else if (M == u"HOSTNAMETOIP") return L->HostNameToIp(P(0));
        // two arguments
        else if (M == u"SSTARTWITH") return L->SStartWith(P(0), P(1));
        else if (M == u"SENDWITH") return L->SEndWith(P(0), P(1));
        else if (M == u"SDUPLICATE") return L->SDuplicate(P(0), P(1));
        else if (M == u"VALUETOHEX") return L->ValueToHex(P(0), P(1));
        else if (M == u"VALUETOBIN") return L->ValueToBin(P(0), P(1));
        else if (M == u"GETVALUEBIT") return L->GetValueBit(P(0), P(1));
        else if (M == u"VALUEROUND") return L->ValueRound(P(0), P(1));
        else if (M == u"VALUETOBCDBIN") return L->ValueToBcdBin(P(0), P(1));
        // three and four arguments
        else if (M == u"SCOPY") return L->SCopy(P(0), P(1), P(2));
        else if (M == u"SREPLACE") return L->SReplace(P(0), P(1), P(2));
        else if (M == u"SGETWORDNO") return L->SGetWordNo(P(0), P(1), P(2));
        else if (M == u"SBETWEN") return L->SBetwen(P(0), P(1), P(2));
        else if (M == u"SETVALUEBIT") return L->SetValueBit(P(0), P(1), P(2));
        else if (M == u"RANGELOOPVALUE") return L->RangeLoopValue(P(0), P(1), P(2));
        else if (M == u"RANGESETVALUE") return L->RangeSetValue(P(0), P(1), P(2));
        else if (M == u"SFORMAT") return L->SFormat(P(0), P(1), P(2), P(3));
        // Reached after a procedure and also for a name no branch knows. A declaration added
        // without its branch thus gives scripts 0 and raises no error here.
        return 0;
    }
};

} // namespace

// The class sits in an unnamed namespace, so other source files cannot name it; this function is
// their way to get the module registered.
void RegisterUtilsLibScriptModule()
{
    RegisterScriptModule<TXUtilsLibRTTI>();
}
