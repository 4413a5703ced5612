#pragma once
// TXDumpList: a rolling log of the values written to it, for watching a serial line. Every value
// becomes one line: optionally the time of the write, the value's text (control characters shown
// as ".") and its hexadecimal dump, as LineState says; the oldest line goes once MaxLines are
// held (below 1 no line is kept). While Active the list takes values, follows the newest line,
// ignores the mouse wheel and lets nothing be selected; stopped, it drops values and its lines
// can be selected and read through Value.
//
// Threads: Value may be written from any thread. Each list keeps one queue of the written values
// (with the time of the write), drained by at most one task of the default pool at a time, so
// lines keep the order of the writes; the task composes the text and adds the line on the UI
// thread. A list freed with values still queued drops them. Everything else is UI-thread only.
#include "DesignTypes.h"
#include "ListBox.h"
#include "XListLook.h"
#include <QTime>
#include <atomic>
#include <functional>
#include <memory>

class TXDumpList : public TXListLook<TCustomListBox>
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(bool AddTime READ AddTime WRITE SetAddTime)
    Q_PROPERTY(XDesign::TXLineState LineState READ LineState WRITE SetLineState)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(int MaxLines READ MaxLines WRITE SetMaxLines)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool FocusEffect READ FocusEffect WRITE SetFocusEffect)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(bool AlternatingRowBackground READ AlternatingRowBackground WRITE SetAlternatingRowBackground)
    Q_PROPERTY(ListBoxTypes::TListStyle ListStyle READ ListStyle WRITE SetListStyle)
    Q_PROPERTY(double ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(double ItemWidth READ ItemWidth WRITE SetItemWidth)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TAnchors Anchors READ Anchors WRITE SetAnchors)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool ShowScrollBars READ ShowScrollBars WRITE SetShowScrollBars)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
public:
    using TClock = std::function<QTime()>;
    // The clock the time of a write is read from (tests fix it); nullptr restores the system's.
    static void SetClock(TClock Clock);

    explicit TXDumpList(TComponent *AOwner = nullptr);
    ~TXDumpList() override;

    bool AddTime() const { return FAddTime; }
    void SetAddTime(bool Value) { FAddTime = Value; }
    TXLineState LineState() const { return FLineState; }
    void SetLineState(TXLineState Value) { FLineState = Value; }
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    int MaxLines() const { return FMaxLines; }
    void SetMaxLines(int Value) { FMaxLines = Value; }
    // Read: the selected line's text (nothing when none is selected). Write: any thread.
    QVariant Value() const;
    void SetValue(const QVariant &AValue);

    Q_INVOKABLE void Clear();
    Q_INVOKABLE void Invert() { SetActive(!Active()); }
    Q_INVOKABLE void Start() { SetActive(true); }
    Q_INVOKABLE void Stop() { SetActive(false); }

    // The line of a value: its text and its rows.
    struct TLine
    {
        QString Text;
        int Rows = 1;
    };
    static TLine ComposeLine(const QVariant &Value, const QTime &Time, bool AddTime, TXLineState State);

    TPelmarkTypes IDGetDesignType() override
    {
        return {TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn, TPelmarkType::dtEditValue};
    }
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void MouseWheel(TShiftState Shift, int WheelDelta, bool &Handled) override;

private:
    struct TQueue;
    static void Drain(std::shared_ptr<TQueue> Queue);
    void AddLine(const TLine &Line);

    std::shared_ptr<TQueue> FQueue;
    std::atomic<bool> FActive{true};
    std::atomic<bool> FAddTime{false};
    std::atomic<TXLineState> FLineState{TXLineState::duText};
    int FMaxLines = 10;
};
