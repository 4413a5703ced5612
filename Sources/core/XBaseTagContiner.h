#pragma once
// TXBaseTagContiner: the visual base of every object that holds tags or sub-objects and talks to
// something outside the scheme (communicators, register lists, scripts, servers...). A rounded
// panel with a 22-pixel header of tool buttons and a caption that collapses to the header and
// expands back to its stored size (optionally leaving its home parent for the scheme while
// expanded), a one-click grid layout of its tags, and the status outlets its descendants report
// through instead of raising: DoError/DoInfo to its alarms, DoState to its LED.
//
// Abstract: not registered and no design interface of its own; each descendant answers the
// interface, shows the buttons it needs and assigns their clicks.
//
// Threads: DoError, DoInfo and DoState may be called from any thread (polling, watchdog and
// receive threads); the rest runs on the UI thread.
#include "ContainerParts.h"
#include "ReportGate.h"
#include "Shapes.h"
#include <atomic>

class TLabelBase;
class TLayout;
class TPosition;
class TXAlarm;
class TXLedP;
Q_MOC_INCLUDE("GlyphBase.h")
Q_MOC_INCLUDE("LabelBase.h")
Q_MOC_INCLUDE("XAlarm.h")
Q_MOC_INCLUDE("XLedP.h")

class TXBaseTagContiner : public TRectangle
{
    Q_OBJECT
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(TXLedP *ActiveLed READ ActiveLed WRITE SetActiveLed)
    Q_PROPERTY(bool OpenInScheme READ OpenInScheme WRITE SetOpenInScheme)
    Q_PROPERTY(TFmxObject *HomeParent READ HomeParent WRITE SetHomeParent)
    Q_PROPERTY(TPosition *HomePosition READ HomePosition WRITE SetHomePosition)
    Q_PROPERTY(TPosition *SchemePosition READ SchemePosition WRITE SetSchemePosition)
    Q_PROPERTY(double MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(double MaxHeight READ MaxHeight WRITE SetMaxHeight)
    Q_PROPERTY(QString FormatTagClassName READ FormatTagClassName WRITE SetFormatTagClassName STORED false)
public:
    static constexpr double HeaderHeight = 22;
    static constexpr double MinMaxWidth = 240;

    explicit TXBaseTagContiner(TComponent *AOwner = nullptr);
    ~TXBaseTagContiner() override;

    TXAlarm *AlarmError() const { return FAlarmError.load(); }
    void SetAlarmError(TXAlarm *Value);
    TXAlarm *AlarmInfo() const { return FAlarmInfo.load(); }
    void SetAlarmInfo(TXAlarm *Value);
    TXLedP *ActiveLed() const { return FActiveLed.load(); }
    void SetActiveLed(TXLedP *Value);
    bool OpenInScheme() const { return FOpenInScheme; }
    void SetOpenInScheme(bool Value) { FOpenInScheme = Value; }
    TFmxObject *HomeParent() const { return FHomeParent; }
    void SetHomeParent(TFmxObject *Value);
    TPosition *HomePosition() const { return FHomePosition; }
    void SetHomePosition(TPosition *Value);
    TPosition *SchemePosition() const { return FSchemePosition; }
    void SetSchemePosition(TPosition *Value);
    double MaxWidth() const { return FMaxWidth; }
    // Stores at least 240; does not resize the container.
    void SetMaxWidth(double Value);
    double MaxHeight() const { return FMaxHeight; }
    // Stores at least 22; does not resize the container.
    void SetMaxHeight(double Value);
    // Class names laid out by FormatItemsToFrame, separated by "," or ";".
    QString FormatTagClassName() const { return FFormatTagClassName; }
    void SetFormatTagClassName(const QString &Value) { FFormatTagClassName = Value; }

    // The status outlets; the alarm text is Name + ":" + Value. DoError drops the text while the
    // container is designed or loading, and either drops it without its alarm. Never raise.
    void DoError(const QString &Value);
    void DoInfo(const QString &Value);
    // A failure caused from outside (a peer that does not answer or refuses, a device gone, a
    // request that cannot be served): its line goes the way of DoError under the rate rule of
    // TReportGate, Count events of one Kind counted together. The caller's LED and counters go on
    // for every event.
    void DoOutsideError(const QString &Kind, const QString &Value, int Count = 1);
    // Sets the LED's Value on the UI thread and waits for it; nothing without an LED.
    void DoState(bool Value);

    // Smaller than the stored expanded size in either direction.
    bool IsCollapsed() const;
    virtual void Collapse();
    // Raises "GlobalFunction.GetScheme() Not Found." with OpenInScheme outside a scheme.
    virtual void Expand();
    Q_INVOKABLE void ToggleSize();
    // Lays the children of the FormatTagClassName classes out in a grid below the header.
    Q_INVOKABLE void FormatItemsToFrame();

    void Loaded() override;

    // The header parts. They are made when the container is first shown or when one of them is
    // asked for; descendants show the buttons they need and assign their clicks in HeaderMade.
    TLayout *ButtonLayout() const { return MadeHeader()->FButtonLayout; }
    THeaderButton *WizardButton() const { return MadeHeader()->FWizardButton; }
    THeaderButton *ResizeButton() const { return MadeHeader()->FResizeButton; }
    THeaderButton *AddTagButton() const { return MadeHeader()->FAddTagButton; }
    THeaderButton *AddParamButton() const { return MadeHeader()->FAddParamButton; }
    THeaderButton *TransactionButton() const { return MadeHeader()->FTransactionButton; }
    THeaderButton *FormatButton() const { return MadeHeader()->FFormatButton; }
    TLabelBase *CaptionLabel() const { return MadeHeader()->FCaptionLabel; }
    bool IsHeaderMade() const { return FButtonLayout != nullptr; }

protected:
    // The header was just made (its caption is empty, only the resize button shows).
    virtual void HeaderMade() {}

private:
    const TXBaseTagContiner *MadeHeader() const;
    void MakeHeader();
    THeaderButton *MakeButton(const QString &ImageName, const QString &Hint, bool Visible);
    // The buttons a collapse hides and an expand shows again, in a fixed order.
    QList<THeaderButton *> HideableButtons() const;
    void SaveButtonVisibility();
    void HideButtons();
    void RestoreButtonVisibility();

    // Read by the outlets on worker threads while the UI thread may set or clear them.
    std::atomic<TXAlarm *> FAlarmError{nullptr};
    std::atomic<TXAlarm *> FAlarmInfo{nullptr};
    std::atomic<TXLedP *> FActiveLed{nullptr};
    TReportGateSlot FOutsideErrors;
    bool FOpenInScheme = false;
    TFmxObject *FHomeParent = nullptr;
    TPosition *FHomePosition;
    TPosition *FSchemePosition;
    double FMaxWidth = 250;
    double FMaxHeight = 100;
    QString FFormatTagClassName;

    TLayout *FButtonLayout = nullptr;
    THeaderButton *FWizardButton = nullptr;
    THeaderButton *FResizeButton = nullptr;
    THeaderButton *FAddTagButton = nullptr;
    THeaderButton *FAddParamButton = nullptr;
    THeaderButton *FTransactionButton = nullptr;
    THeaderButton *FFormatButton = nullptr;
    TLabelBase *FCaptionLabel = nullptr;
    // Visibility of the hideable buttons (wizard, add tag, add params, transaction, format) as it
    // was before the last collapse. A collapse before the header is made hides them when it is.
    bool FOldVisible[5] = {false, false, false, false, false};
    bool FButtonsHidden = false;
};
