/*
 * Carries numbers from a tag into a chart value, and creates sample values while a scheme is
 * designed. SetValue parses and stores the number, then the virtual ValueChanged passes it on:
 * normally into the bound value, or as a new point when a line tag runs as a scope.
 * AddRandomSeries draws a number and leaves it to each tag's AppendSample to build the right kind
 * of value, which is then bound. For a scope, IRInitialize fills the chart before the first number
 * arrives and IRAfterRun prepares the axes.
 */
#include "XChartTags.h"
#include "CXChartPanel.h"
#include "DrawingHelpers.h"
#include "FormatSettings.h"
#include "Image.h"
#include "NumberFormat.h"
#include "ProgramMode.h"
#include "Strings.h"
#include "ValueConversion.h"
#include <QRandomGenerator>
#include <mutex>

namespace {

// Guards g_random, which all tags share.
std::mutex g_randomLock;
TXCustomChartTag::TRandomSource g_random;

int RandomDraw(int Range)
{
    // The lock is held while the source runs, so it cannot be replaced in the middle of a draw.
    // The mutex is not recursive: a source must not call SetRandomSource.
    std::lock_guard lock(g_randomLock);
    return g_random ? g_random(Range) : int(QRandomGenerator::global()->bounded(Range));
}

QString NumberText(double Value)
{
    return FloatToStr(Value, FormatSettings());
}

} // namespace

// ---- TXCustomChartTag ----

void TXCustomChartTag::SetRandomSource(TRandomSource Source)
{
    std::lock_guard lock(g_randomLock);
    g_random = std::move(Source);
}

// FValuePoint is declared before FOwnValue and so takes the raw pointer before OwnValue is moved
// away. Swapping the two members would leave a new tag bound to nothing.
TXCustomChartTag::TXCustomChartTag(TComponent *AOwner, std::unique_ptr<TCXChartValue> OwnValue)
    : TXTagBase(AOwner), FValuePoint(OwnValue.get()), FOwnValue(std::move(OwnValue)),
      FDsignImplObject(std::make_unique<TDesignImplClass>(this))
{
    SetTabStop(false);
    SetHitTest(true);
    if (IsDesignerProgram())
        FDsignImplObject->IRSetIcon(this);
}

TXCustomChartTag::~TXCustomChartTag() = default;

void TXCustomChartTag::BindChartValue(TCXChartValue *Value)
{
    // Binding the tag's own value again must leave it alive, so an unchanged pointer ends the call
    // here.
    if (Value == FValuePoint)
        return;
    // The pointer moves to the new value before the own one is freed. Passing null unbinds the tag
    // and frees its own value as well. The stored number is not written into the new value; that
    // waits for the next SetValue.
    FValuePoint = Value;
    if (FOwnValue && FOwnValue.get() != Value)
        FOwnValue.reset();
}

TCXCustomChart *TXCustomChartTag::ParentChart() const
{
    return qobject_cast<TCXCustomChart *>(Parent());
}

void TXCustomChartTag::SetValue(const QVariant &AValue)
{
    double number = 0;
    // Input that is not a number leaves both the stored number and the chart as they were.
    if (!TryTextToFloat(AValue, number))
        return;
    // Stored before ValueChanged, which reads FValue. Equal numbers are not filtered out, because
    // a running scope needs a point for each one.
    FValue = number;
    ValueChanged();
}

void TXCustomChartTag::ValueChanged()
{
    if (FValuePoint)
        FValuePoint->SetDefaultValue(FValue);
}

void TXCustomChartTag::AddRandomSeries()
{
    if (!IsDesignerProgram())
        return;
    TCXCustomChart *chart = ParentChart();
    // Counted before the sample is added, so the first sample gets N = 0.
    const int n = chart ? chart->Values()->Count() : 0;
    // The draw must be stored before AppendSample, which takes the new value's number from FValue.
    // Outside a chart the tag keeps the number and nothing is appended.
    SetValue(RandomDraw(100));
    if (!chart)
        return;
    if (TCXChartValue *value = AppendSample(chart->Values(), n))
        BindChartValue(value);
}

TPelmarkTypes TXCustomChartTag::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtDontCopy,
            TPelmarkType::dtDontReorder, TPelmarkType::dtValueIn};
}

void TXCustomChartTag::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (!IsDesignerProgram() || CurrObject != this || NType != TXNotificationType::ntBeforeSelfDelete)
        return;
    TCXCustomChart *chart = ParentChart();
    // While FOwnValue is set, the tag is still bound to its own value, which its destructor frees.
    if (!chart || !FValuePoint || FOwnValue)
        return;
    // Only the tag's own value of this chart: a value of another collection is none of its business.
    TCXChartValue *value = chart->Values()->FindItemID(FValuePoint->ID());
    // An equal ID does not prove it is the same object, so the pointers are compared before
    // deleting.
    if (value == FValuePoint)
        delete value;
}

void TXCustomChartTag::IRAfterRun()
{
    SetVisible(false);
}

void TXCustomChartTag::AfterPaint()
{
    TXTagBase::AfterPaint();
    if (IsDesigning() && IsDesignerProgram())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}

// ---- TXLineChartTag ----

TXLineChartTag::TXLineChartTag(TComponent *AOwner) : TXCustomChartTag(AOwner, std::make_unique<TCX2DChartValue>())
{
    if (!IsDesignerProgram())
        return;
    TStringList *quick = FDsignImplObject->IDGetFastPropertyes();
    quick->Add(QStringLiteral("Value"));
    quick->Add(QStringLiteral("ScopeActive"));
    // A new tag starts as ctSeries without passing through SetTagType, so the scope properties are
    // hidden here to match.
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("ScopeCount"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("ScopeActive"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

void TXLineChartTag::SetTagType(TXChartTagType Value)
{
    FTagType = Value;
    if (!IsDesignerProgram() || !IsDesigning())
        return;
    for (const QString &name : {QStringLiteral("ScopeCount"), QStringLiteral("ScopeActive")}) {
        if (Value == TXChartTagType::ctScope)
            FDsignImplObject->SetVisiblePeProperty(name);
        else
            FDsignImplObject->SetInvisiblePeProperty(name);
    }
}

TCXCustomLineChart *TXLineChartTag::ScopeChart() const
{
    return qobject_cast<TCXCustomLineChart *>(Parent());
}

void TXLineChartTag::ValueChanged()
{
    // A Value read while loading must not become a scope point, so it takes the plain route into
    // the bound value.
    if (!InScopeMode() || IsLoading()) {
        TXCustomChartTag::ValueChanged();
        return;
    }
    TCXCustomLineChart *chart = ScopeChart();
    // A stopped scope adds no point, though SetValue has already stored the number and links can
    // still read it.
    if (!FScopeActive || !chart)
        return;
    TCX2DChartValues *values = chart->Values();
    // With ScopeCount 20 the chart starts with 21 points: 21 > 20 removes the oldest, and the Add
    // below restores 21. One point at most goes per number, so lowering ScopeCount during a run
    // does not shorten the history. The second test keeps a negative ScopeCount from deleting out
    // of an empty list.
    if (values->Count() > FScopeCount && values->Count() > 0)
        values->Delete(0);
    values->BeginUpdate();
    // The index only grows, which places each new point to the right of this tag's earlier ones.
    FScopeIndex += 1;
    values->Add(FScopeIndex, FValue, NumberText(FValue), 0);
    values->EndUpdate();
}

void TXLineChartTag::IRInitialize()
{
    if (FTagType != TXChartTagType::ctScope)
        return;
    TCXCustomLineChart *chart = ScopeChart();
    if (!chart)
        return;
    TCX2DChartValues *values = chart->Values();
    values->BeginUpdate();
    values->ClearAndResetID();
    // The inclusive bound gives ScopeCount + 1 points. For a new tag with ScopeCount 20 they take
    // X 1 to 21, and the first live number gets 22. The index is not reset, so a later start
    // continues from the last X. A negative ScopeCount adds none.
    for (int i = 0; i <= FScopeCount; ++i) {
        FScopeIndex += 1;
        values->Add(FScopeIndex, 0, QString(), 0)->SetColor(0);
    }
    values->EndUpdate();
}

void TXLineChartTag::IRAfterRun()
{
    TXCustomChartTag::IRAfterRun();
    if (FTagType != TXChartTagType::ctScope)
        return;
    TCXCustomLineChart *chart = ScopeChart();
    // Scene charts bind their panel in their own IRAfterRun; if that has not happened yet, the
    // axes are left alone.
    TCXCustomChartPanel *panel = chart ? chart->Panel() : nullptr;
    if (!panel)
        return;
    // X keeps growing during a scope run, so both ends of the axis must be computed from the data
    // or the line would leave the visible range. The axis keeps its other options.
    for (TChartAxis *axis : {panel->TopAxis(), panel->BottomAxis()})
        axis->SetOptions(axis->Options() + TAxisOptions{TAxisOption::axAutomaticMinimum, TAxisOption::axAutomaticMaximum});
}

TCXChartValue *TXLineChartTag::AppendSample(TCXChartValues *Values, int N)
{
    auto *values = qobject_cast<TCX2DChartValues *>(Values);
    if (!values)
        return nullptr;
    // X is the zero-based position and the label counts from one: with three values present, the
    // sample gets X 3 and label v4.
    return values->Add(double(N), FValue, QStringLiteral("v") + NumberText(N + 1), 0);
}

// ---- TXPieChartTag ----

TXPieChartTag::TXPieChartTag(TComponent *AOwner) : TXCustomChartTag(AOwner, std::make_unique<TCXPieChartValue>())
{
    if (!IsDesignerProgram())
        return;
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
}

TCXChartValue *TXPieChartTag::AppendSample(TCXChartValues *Values, int N)
{
    auto *values = qobject_cast<TCXPieChartValues *>(Values);
    if (!values)
        return nullptr;
    // A slice takes no X, so N serves only the label: p1 for the first.
    return values->Add(FValue, QStringLiteral("p") + NumberText(N + 1), 0);
}

// ---- TXBarChartTag ----

TXBarChartTag::TXBarChartTag(TComponent *AOwner) : TXCustomChartTag(AOwner, std::make_unique<TCXBarChartValue>())
{
    if (!IsDesignerProgram())
        return;
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
}

TCXChartValue *TXBarChartTag::AppendSample(TCXChartValues *Values, int N)
{
    auto *values = qobject_cast<TCXBarChartValues *>(Values);
    if (!values)
        return nullptr;
    return values->Add(FValue, QStringLiteral("p") + NumberText(N + 1), 0, -1);
}

// ---- TXPathChartTag ----

const QString TXPathChartTag::SamplePath = QStringLiteral(
    "M27.93,25.34 C27.64,25.68 27.29,25.85 26.88,25.85 C26.23,25.85 25.67,25.72 25.19,25.44  C24.70,25.16 "
    "24.44,24.80 24.40,24.38 C23.75,24.53 23.06,24.60 22.34,24.60 C20.87,24.60  19.61,24.32 18.56,23.76 "
    "C17.52,23.20 17,22.52 17,21.73 C17,20.94 17.52,20.26 18.56,19.70  C19.61,19.14 20.87,18.86 22.34,18.86 "
    "C23.83,18.86 25.09,19.14 26.13,19.70 C27.18,20.26 27.70,20.94  27.70,21.73 C27.70,22.49 27.22,23.14 "
    "26.25,23.69 C26.24,23.75 26.24,23.82 26.24,23.88 C26.24,24.29  26.39,24.62 26.71,24.88 C27.03,25.14 "
    "27.43,25.30 27.93,25.34 Z");

TXPathChartTag::TXPathChartTag(TComponent *AOwner) : TXCustomChartTag(AOwner, std::make_unique<TCXPathChartValue>())
{
    if (!IsDesignerProgram())
        return;
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
}

TCXChartValue *TXPathChartTag::AppendSample(TCXChartValues *Values, int N)
{
    auto *values = qobject_cast<TCXPathChartValues *>(Values);
    if (!values)
        return nullptr;
    TCXPathChartValue *value = values->Add(SamplePath, QStringLiteral("v") + NumberText(N + 1), 0);
    // N spaces the samples 10 apart, so the fourth one (N = 3) stands at X 30. The drawn number
    // becomes its Y, just as it does for a line.
    value->SetX(10.0 * N);
    value->SetY(FValue);
    value->SetWidth(20);
    value->SetHeight(20);
    return value;
}
