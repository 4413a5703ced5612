/*
 * Keeps a value as text and shows it as one of three looks. Writes from scripts, value links and
 * Blink meet in SetValue, which calls ApplyLook when the text has changed; State turns the text
 * into an index, and ApplyLook uses that index to choose a linked path object or a built-in
 * outline. The path references go through SetPathObj, which redraws as well.
 */
#include "XLedP.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "SharedDrawing.h"
#include "Strings.h"
#include "ThreadPool.h"
#include "ValueConversion.h"
#include "Variants.h"
#include "XPathSource.h"
#include <chrono>
#include <thread>
#include "ReferenceTree.h"
#include "GuardedPtr.h"

namespace {

// Inner quotes are doubled, so the text a"b comes out as "a""b" and the end of each part stays
// recognisable.
QString Quoted(const QString &Text)
{
    QString inner = Text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace

TXLedP::TXLedP(TComponent *AOwner) : TPath(AOwner)
{
    SetSize(25, 25);
    SetTabStop(false);
    FOnValue = QStringLiteral("True");
    FOffValue = QStringLiteral("False");
    // FValue and FNullValue are both still empty here, so they match each other and the LED starts
    // with the null look (state 2).
    ApplyLook();
    FDsignImplObject = new TDesignImplClass(this);
    FDsignImplObject->SetMinSize({20, 20});
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Data"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXLedP::~TXLedP()
{
    delete FDsignImplObject;
}

QVariant TXLedP::Value() const
{
    return BooleanTextToVariant(FValue);
}

void TXLedP::SetValue(const QVariant &Value)
{
    FValue = VarToStr(Value);
    // This comparison is case-sensitive while State ignores case: going from "True" to "TRUE"
    // redraws but selects the same state.
    if (FOldValue != FValue)
        ApplyLook();
    FOldValue = FValue;
}

void TXLedP::SetOn()
{
    SetValue(FOnValue);
}

void TXLedP::SetOff()
{
    SetValue(FOffValue);
}

void TXLedP::SetInverse()
{
    // Value() may return a Boolean, so it is turned back into text before comparing. A null or
    // unmatched value counts as not on and switches on.
    if (VarToStr(Value()).toUpper() != FOnValue.toUpper())
        SetValue(FOnValue);
    else
        SetValue(FOffValue);
}

void TXLedP::Blink(const QVariant &Delay)
{
    qint64 ms = 0;
    if (!TryVarToInt64(Delay, ms) || ms <= 0)
        ms = 1000;
    // The task holds the LED weakly: a call whose LED has gone is dropped by the dispatcher.
    TThreadPool::Default().Run([this, ms] {
        TDispatcher::Synchronize(this, [this] { SetOn(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        TDispatcher::Synchronize(this, [this] { SetOff(); });
    });
}

int TXLedP::State() const
{
    return MatchStateText(FValue, FOnValue, FOffValue, FNullValue);
}

void TXLedP::ApplyLook()
{
    const int state = State();
    // The state indexes both arrays below, so their order must follow MatchStateText: 0 on, 1 off,
    // 2 null. With -1 only the repaint happens.
    if (state >= 0) {
        const TGuardedPtr<TFmxObject> sources[] = {FOnPathObj, FOffPathObj, FNullPathObj};
        const TSharedDrawing *shared = SharedDrawing();
        TPathData *const builtIn[] = {shared ? shared->SmallCircle : nullptr, shared ? shared->Ring : nullptr,
                                      shared ? shared->RoundedFrame : nullptr};
        // A linked source takes precedence over the built-in outline even when its Data is null;
        // the outline then stays as it is. The built-in branch sets no fill.
        if (IXPathSource *source = GetPathSource(sources[state].data())) {
            if (source->Data())
                SetData(source->Data());
            if (source->Fill())
                SetFill(source->Fill());
        } else if (builtIn[state]) {
            SetData(builtIn[state]);
        }
    }
    Repaint();
}

void TXLedP::SetPathObj(TGuardedPtr<TFmxObject> &Field, TFmxObject *Value)
{
    AssignPathSource(Field, Value, this, FDsignImplObject, {QStringLiteral("Fill")});
    ApplyLook();
}

QString TXLedP::IDGetShortInfo()
{
    return QStringLiteral("O=") + Quoted(FOnValue) + QStringLiteral(" F=") + Quoted(FOffValue) + QStringLiteral(" N=")
        + Quoted(FNullValue);
}

void TXLedP::IDDoAfterNew()
{
    Stroke()->SetThickness(1);
    SetValue(false);
    Stroke()->SetColor(0x60000000);
    // SteelBlue at the bottom, WhiteSmoke at the top.
    Fill()->SetLinearGradient(0xFFF5F5F5, 0xFF4682B4, 1, 1, 0, 1, 0, 0);
}

void TXLedP::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    if (!CurrObject)
        return;
    const bool isSource = CurrObject == FOnPathObj || CurrObject == FOffPathObj || CurrObject == FNullPathObj;
    if (!isSource)
        return;
    if (NType == TXNotificationType::ntBeforeOtherDelete) {
        // Separate tests, because one object may serve several states: if it is both the on and
        // the off path, both references must be dropped before it is deleted.
        if (CurrObject == FOnPathObj)
            SetOnPath(nullptr);
        if (CurrObject == FOffPathObj)
            SetOffPath(nullptr);
        if (CurrObject == FNullPathObj)
            SetNullPath(nullptr);
    } else if (NType == TXNotificationType::ntRefreshPaths) {
        ApplyLook();
    }
}

void TXLedP::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("OffPath"), FOffPathObj, this, Value);
    AddReferenceTreeItem(QStringLiteral("OnPath"), FOnPathObj, this, Value);
    AddReferenceTreeItem(QStringLiteral("NullPath"), FNullPathObj, this, Value);
}

void TXLedP::IRAfterRun()
{
    SetCursor(crArrow);
    // Setting OnValue, OffValue or NullValue does not redraw, so the look is matched here against
    // the texts as they now stand.
    ApplyLook();
}

void TXLedP::AfterPaint()
{
    TPath::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
