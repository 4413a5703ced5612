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

std::mutex g_randomLock;
TXCustomChartTag::TRandomSource g_random;

int RandomDraw(int Range)
{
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
    if (Value == FValuePoint)
        return;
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
    if (!TryTextToFloat(AValue, number))
        return;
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
    const int n = chart ? chart->Values()->Count() : 0;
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
    if (!chart || !FValuePoint || FOwnValue)
        return;
    // Only the tag's own value of this chart: a value of another collection is none of its business.
    TCXChartValue *value = chart->Values()->FindItemID(FValuePoint->ID());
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
    if (!InScopeMode() || IsLoading()) {
        TXCustomChartTag::ValueChanged();
        return;
    }
    TCXCustomLineChart *chart = ScopeChart();
    if (!FScopeActive || !chart)
        return;
    TCX2DChartValues *values = chart->Values();
    if (values->Count() > FScopeCount && values->Count() > 0)
        values->Delete(0);
    values->BeginUpdate();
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
    TCXCustomChartPanel *panel = chart ? chart->Panel() : nullptr;
    if (!panel)
        return;
    for (TChartAxis *axis : {panel->TopAxis(), panel->BottomAxis()})
        axis->SetOptions(axis->Options() + TAxisOptions{TAxisOption::axAutomaticMinimum, TAxisOption::axAutomaticMaximum});
}

TCXChartValue *TXLineChartTag::AppendSample(TCXChartValues *Values, int N)
{
    auto *values = qobject_cast<TCX2DChartValues *>(Values);
    if (!values)
        return nullptr;
    return values->Add(double(N), FValue, QStringLiteral("v") + NumberText(N + 1), 0);
}

// ---- TXPieChartTag ----

TXPieChartTag::TXPieChartTag(TComponent *AOwner) : TXCustomChartTag(AOwner, std::make_unique<TCXPieChartValue>())
{
    if (!IsDesignerProgram())
        return;
    FDsignImplObject->IDGetFastPropertyes()->Add(QStringLiteral("Value"));
}

TCXChartValue *TXPieChartTag::AppendSample(TCXChartValues *Values, int N)
{
    auto *values = qobject_cast<TCXPieChartValues *>(Values);
    if (!values)
        return nullptr;
    return values->Add(FValue, QStringLiteral("p") + NumberText(N + 1), 0);
}

// ---- TXBarChartTag ----

TXBarChartTag::TXBarChartTag(TComponent *AOwner) : TXCustomChartTag(AOwner, std::make_unique<TCXBarChartValue>())
{
    if (!IsDesignerProgram())
        return;
    FDsignImplObject->IDGetFastPropertyes()->Add(QStringLiteral("Value"));
}

TCXChartValue *TXBarChartTag::AppendSample(TCXChartValues *Values, int N)
{
    auto *values = qobject_cast<TCXBarChartValues *>(Values);
    if (!values)
        return nullptr;
    return values->Add(FValue, QStringLiteral("p") + NumberText(N + 1), 0, -1);
}
