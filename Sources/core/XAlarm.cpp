#include "XAlarm.h"
#include "Dispatcher.h"
#include "Position.h"
#include "TextHelpers.h"
#include "Strings.h"
#include "ValueConversion.h"

namespace {

std::mutex g_clockLock;
TXAlarm::TClock g_clock;

QTime AlarmClockNow()
{
    std::lock_guard guard(g_clockLock);
    return g_clock ? g_clock() : QTime::currentTime();
}

} // namespace

TXAlarm::TXAlarm(TComponent *AOwner) : TRectangle(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetAlign(TAlignLayout::Top);
    SetHeight(30);
    SetTabStop(false);
    Padding()->SetLeft(10);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->AddFastProperty(QStringLiteral("Text"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Text"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    FDsignImplObject->IDClearNeedRebuildProperty();
    CreateStripParts();
}

TXAlarm::~TXAlarm()
{
    delete FDsignImplObject;
}

void TXAlarm::SetClock(TClock Clock)
{
    std::lock_guard guard(g_clockLock);
    g_clock = std::move(Clock);
}

QString TXAlarm::Text() const
{
    std::lock_guard guard(FLock);
    return FMessageText;
}

bool TXAlarm::Value() const
{
    std::lock_guard guard(FLock);
    return FValue;
}

int TXAlarm::Count() const
{
    std::lock_guard guard(FLock);
    return FCount;
}

QStringList TXAlarm::History() const
{
    // A deep copy: a list or line shared with the caller would be freed or grown by a writer on
    // another thread while the caller still reads it.
    std::lock_guard guard(FLock);
    QStringList Copy;
    Copy.reserve(FOldLists.size());
    for (const QString &Line : FOldLists)
        Copy.append(QString(Line.constData(), Line.size()));
    return Copy;
}

TXAlarm::TState TXAlarm::State() const
{
    std::lock_guard guard(FLock);
    return {FCount, FMessageText, FValue, FLastChange};
}

void TXAlarm::ResetState()
{
    std::lock_guard guard(FLock);
    FCount = 0;
    FOldLists.clear();
    FValue = false;
    FOldValue = false;
    FLastChange = TChange::None;
}

TPelmarkTypes TXAlarm::IDGetDesignType()
{
    return {TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn};
}

void TXAlarm::AddHistoryLineLocked(const QString &Text, bool WithState)
{
    QString Line = AlarmClockNow().toString(QStringLiteral(" hh.mm.zzz "));
    if (WithState)
        Line += FValue ? QStringLiteral(" Start ") : QStringLiteral(" Stop ");
    Line += Text;
    FOldLists.append(Line);
    while (FOldLists.size() > HistoryLimit)
        FOldLists.removeFirst();
}

void TXAlarm::SetText(const QString &Value)
{
    // Texts count and enter the history on the calling thread; none is dropped, whatever the
    // strip is doing on the UI thread meanwhile.
    {
        std::lock_guard guard(FLock);
        ++FCount;
        FMessageText = ToPrintableText(Value);
        AddHistoryLineLocked(FMessageText, false);
        // A text always shows the strip switched on.
        FValue = true;
        FOldValue = true;
        FLastChange = TChange::Text;
    }
    FOnAlarm.Fire();
    Show();
}

void TXAlarm::SetValue(bool Value)
{
    if (IsDesigning() || IsLoading())
        return;
    bool Changed = false;
    {
        std::lock_guard guard(FLock);
        FValue = Value;
        Changed = Value != FOldValue;
        if (Changed)
            AddHistoryLineLocked(FMessageText, true);
        FOldValue = Value;
        FLastChange = TChange::Value;
    }
    if (Changed)
        FOnAlarm.Fire();
    Show();
}

void TXAlarm::Show()
{
    // No lock is held here: the UI thread may be reporting to this very alarm.
    TDispatcher::Synchronize(this, [this] { ShowState(State()); });
}

void TXAlarm::ShowState(const TState &State)
{
    ShowLabels(State);
    SetVisible(true);
}

void TXAlarm::IRSetLinkToValue(const QVariant &value)
{
    const QString Text = value.toString().toUpper();
    if (Text == QLatin1String("TRUE"))
        SetValue(true);
    else if (Text == QLatin1String("FALSE"))
        SetValue(false);
}
