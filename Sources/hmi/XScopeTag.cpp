/*
 * Receives values for one trace and either only stores them or also appends them to the parent
 * scope's channel. The value and the channel index are atomics, because writers and the sampling
 * thread use them without a lock. SetScopeChannel sets the index, and an index of -1 keeps
 * SetValue from appending.
 */
#include "XScopeTag.h"
#include "DrawingHelpers.h"
#include "Image.h"
#include "ProgramMode.h"
#include "Strings.h"
#include "ValueConversion.h"
#include "XScope.h"

TXScopeTag::TXScopeTag(TComponent *AOwner)
    : TXTagBase(AOwner), FFont(new TFont(this)), FDsignImplObject(new TDesignImplClass(this))
{
    SetTabStop(false);
    SetHitTest(true);
    FDsignImplObject->IRSetIcon(this);
    if (!IsDesignerProgram())
        return;
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("ScopeActive"));
    TStringList *quick = FDsignImplObject->IDGetFastPropertyes();
    quick->Add(QStringLiteral("Value"));
    quick->Add(QStringLiteral("Visible"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

// Once the parent's own TXScope destructor has finished, the cast gives nullptr and ForgetTag is
// skipped.
TXScopeTag::~TXScopeTag()
{
    // Freed on its own (not with its scope): the sampling step must not read it any more.
    if (auto *scope = qobject_cast<TXScope *>(Parent()))
        scope->ForgetTag(this);
    delete FDsignImplObject;
}

void TXScopeTag::SetScopeChannel(TScopeChannel *Channel)
{
    FScopeChannel = Channel;
    FChannelIndex.store(Channel ? Channel->ChannelIndex() : -1);
}

void TXScopeTag::SetValue(const QVariant &AValue)
{
    if (IsDesigning())
        return;
    double number = 0;
    // Text such as "abc" leaves the last good value in place and appends nothing.
    if (!TryTextToFloat(AValue, number))
        return;
    // Stored in both modes, so Value reads back the newest number even when the tag has no
    // channel.
    FValue.store(number);
    const int channel = FChannelIndex.load();
    auto *scope = qobject_cast<TXScope *>(Parent());
    if (scope && channel >= 0 && !scope->ScopeStart())
        scope->UpdateData(channel, float(number));
}

TPelmarkTypes TXScopeTag::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtDontCopy,
            TPelmarkType::dtDontReorder, TPelmarkType::dtValueIn};
}

void TXScopeTag::IRAfterRun()
{
    SetChannelVisible(false);
    if (TImage *icon = FDsignImplObject->IRGetIcon())
        icon->SetVisible(false);
}

void TXScopeTag::AfterPaint()
{
    TXTagBase::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
