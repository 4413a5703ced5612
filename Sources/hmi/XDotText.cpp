/*
 * Adapts the dot-matrix base control to the designer and the running scheme. Value is turned into
 * text and stored as the base's Text. AutoScroll is remembered at any time but drives the actual
 * scrolling only outside design and loading. The registration function at the end announces the
 * classes and the base's property defaults.
 */
#include "XDotText.h"
#include "CoreRegistries.h"
#include "DrawingHelpers.h"
#include "PropertyDefaults.h"
#include "Strings.h"
#include "Variants.h"

TXDotText::TXDotText(TComponent *AOwner) : TDotTextBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->AddFastProperty(QStringLiteral("Delay"));
    FDsignImplObject->AddFastProperty(QStringLiteral("AutoScroll"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXDotText::~TXDotText()
{
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

void TXDotText::SetValue(const QVariant &AValue)
{
    SetText(VarToStr(AValue));
}

// While loading or designing only the wish is stored; IRAfterRun applies it when the scheme
// starts.
void TXDotText::SetAutoScroll(bool Value)
{
    FAutoScroll = Value;
    if (!IsDesigning() && !IsLoading())
        SetScroll(Value);
}

// Border and markers go on after the base has painted, so they lie over the text.
void TXDotText::AfterPaint()
{
    TDotTextBase::AfterPaint();
    if (!IsDesigning())
        return;
    PaintDesignBorder(LocalRect(), Canvas());
    PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}

void RegisterDotTextClasses()
{
    RegisterClass<TDotTextBase>();
    RegisterDesignClass<TXDotText>({.Caption = QStringLiteral("Dot Matrix Text")});

    // Defaults are attached to the declaring base class, not to TXDotText. Property names and enum
    // values are plain strings, so a rename elsewhere is not caught by the compiler.
    const QMetaObject *base = &TDotTextBase::staticMetaObject;
    RegisterPropertyDefault(base, "Delay", 500);
    RegisterPropertyDefault(base, "TextStyle", QStringLiteral("tsUpperCase"));
    RegisterPropertyDefault(base, "Orientation", QStringLiteral("voHorizontal"));
    RegisterPropertyDefault(base, "DigitCount", 15);
    RegisterPropertyDefault(base, "Spacing", 2);
    RegisterPropertyDefault(base, "LedStyle", QStringLiteral("ms14x20"));
    RegisterPropertyDefault(base, "LowLedsVisible", true);
    RegisterPropertyDefault(base, "TextAlign", QStringLiteral("haLeftJustify"));
    RegisterPropertyDefault(base, "Margin", 10);
    RegisterPropertyDefault(base, "ScrollDirection", QStringLiteral("msdRightToLeft"));
    RegisterPropertyDefault(&TLedPalette::staticMetaObject, "Low", quint32(0xFF008000));
    RegisterPropertyDefault(&TLedPalette::staticMetaObject, "High", quint32(0xFF00FF00));
}
