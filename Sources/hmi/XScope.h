#pragma once
// TXScope: the strip chart design object (the chart itself is TScopeBase). Its channels are fed
// by the scope tags placed inside it (XScopeTag.h): the run's prepare phase makes one channel per
// tag, in child order, with the tag's look.
//
// Two modes, chosen by ScopeStart:
// - sampling (True): the scope's thread, every Delay ms, fires OnActiveCalculate, reads every
//   tag's latest value into its channel and advances the chart (SampleStep, off the UI thread);
//   handlers of OnActiveCalculate hand UI work to the UI thread themselves;
// - driven (False): every tag write appends to its channel at once, on the writer's thread, and
//   each call of Update advances the chart one step.
// ScopeStart written outside designing and loading also sets Activate. The close phase pauses
// sampling and waits for a step under way (serving its calls to the UI thread), so no handler of
// OnActiveCalculate is still running once the run is closed; freeing the scope stops and frees its
// thread first.
//
// In the designer the scope shows a wizard button that adds a scope tag (AddChannelTag).
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "ScopeBase.h"
#include "XLangEvent.h"
#include <functional>
#include <vector>

class TGlyphBase;
class TXScopeTag;

class TXScope : public TScopeBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXAxis *XAxis READ XAxis WRITE SetXAxis)
    Q_PROPERTY(TYAxis *YAxis READ YAxis WRITE SetYAxis)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(bool AnimateGrid READ AnimateGrid WRITE SetAnimateGrid)
    Q_PROPERTY(float MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(float MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(XScope::TScopeScrollDirection Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(float GridLineThickness READ GridLineThickness WRITE SetGridLineThickness)
    Q_PROPERTY(quint32 GridColor READ GridColor WRITE SetGridColor)
    Q_PROPERTY(quint32 BaseLineColor READ BaseLineColor WRITE SetBaseLineColor)
    Q_PROPERTY(float Frequency READ Frequency WRITE SetFrequency)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool ChnShadowLine READ ChnShadowLine WRITE SetChnShadowLine)
    Q_PROPERTY(quint32 ChnShadowLineColor READ ChnShadowLineColor WRITE SetChnShadowLineColor)
    Q_PROPERTY(float ChnShadowLineOffset READ ChnShadowLineOffset WRITE SetChnShadowLineOffset)
    Q_PROPERTY(bool Activate READ Activate WRITE SetActivate)
    Q_PROPERTY(TXLangEvent OnActiveCalculate READ OnActiveCalculate WRITE SetOnActiveCalculate STORED false)
    Q_PROPERTY(bool ScopeStart READ ScopeStart WRITE SetScopeStart)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TAnchors Anchors READ Anchors WRITE SetAnchors)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TBounds *Padding READ Padding WRITE SetPadding)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(qlonglong Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString StyleName READ StyleName WRITE SetStyleName)
    Q_PROPERTY(TTouchManager *Touch READ Touch WRITE SetTouch)
    Q_PROPERTY(TXLangEvent OnGesture READ OnGesture WRITE SetOnGesture STORED false)
    Q_PROPERTY(TXLangEvent OnTap READ OnTap WRITE SetOnTap STORED false)
public:
    // The wizard's colour draw: an integer from 0 to Range - 1.
    using TRandomSource = std::function<int(int Range)>;
    // Tests fix the draw; nullptr restores the default source.
    static void SetWizardRandom(TRandomSource Source);

    explicit TXScope(TComponent *AOwner = nullptr);
    ~TXScope() override;

    TXLangEvent OnActiveCalculate() const { return FOnActiveCalculate.Get(); }
    void SetOnActiveCalculate(const TXLangEvent &Value) { FOnActiveCalculate.Set(Value); }
    bool ScopeStart() const { return FScopeStart.load(); }
    void SetScopeStart(bool Value);
    void SetChnShadowLine(bool Value) override;

    // Driven mode: one sample step (nothing while ScopeStart is set).
    Q_INVOKABLE void Update();
    Q_INVOKABLE void Clear() { ClearScope(); }
    // How many samples fit across the plot, as an integer variant.
    Q_INVOKABLE QVariant PointsCount() const { return GetPointsCount(); }

    // The wizard button's click: a new scope tag below the others, owned by the scope's owner.
    void AddChannelTag();
    // The designer's wizard button; nullptr in the runner.
    TGlyphBase *WizardButton() const { return FWizardButton; }

    void SampleStep() override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override { return {}; }
    // One entry: a new event command inside the scope.
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoAfterNew() override;
    // One channel per scope tag inside, in child order, from no channels.
    void IRInitialize() override;
    void IRAfterRun() override;
    void IRClose() override;

protected:
    void Resize() override;

private:
    // Forgets every channel, the tags' too.
    void ClearChannels();
    void BuildWizardButton();

    struct TSampleTag
    {
        TXScopeTag *Tag;
        int Channel;
    };

    TXEventField FOnActiveCalculate;
    std::atomic<bool> FScopeStart{false};
    TGlyphBase *FWizardButton = nullptr;
    TDesignImplClass *FDsignImplObject = nullptr;
    // The tags the sampling step reads, in child order (guarded by SeriesLock).
    std::vector<TSampleTag> FSampleTags;
    friend class TXScopeTag;
    // A tag being freed leaves the sampling list.
    void ForgetTag(TXScopeTag *Tag);
};
