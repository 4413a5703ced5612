#pragma once
// TXMemos: a text of several lines for operator screens. A value written to it replaces the
// whole text (firing nothing); the operator's change, reported when the operator leaves the memo,
// runs the memo's value links (which read the whole text) and then fires OnChangeValue. Logic
// and scripts edit it line by line (indexes from 1) and save or load it as a text file
// (XListFiles.h). UI thread only.
#include "Memo.h"
#include "XLangEvent.h"
#include "XListLook.h"

class TXMemos : public TXListLook<TCustomMemo>
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXLangEvent OnChangeValue READ OnChangeValue WRITE SetOnChangeValue STORED false)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString FilePath READ FilePath WRITE SetFilePath)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool FocusEffect READ FocusEffect WRITE SetFocusEffect)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool ShowScrollBars READ ShowScrollBars WRITE SetShowScrollBars)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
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
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
public:
    explicit TXMemos(TComponent *AOwner = nullptr);

    TXLangEvent OnChangeValue() const { return FOnChangeValue.Get(); }
    void SetOnChangeValue(const TXLangEvent &Value) { FOnChangeValue.Set(Value); }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }
    QString FilePath() const { return FFilePath; }
    void SetFilePath(const QString &Value) { FFilePath = Value; }
    // The whole text; a write replaces it with the value's text.
    QVariant Value() const { return Text(); }
    void SetValue(const QVariant &AValue);

    Q_INVOKABLE void Clear();
    Q_INVOKABLE void Save();
    Q_INVOKABLE void Load();
    Q_INVOKABLE void LineAdd(const QVariant &Text);
    Q_INVOKABLE void LineDel(const QVariant &Index);
    Q_INVOKABLE void LineSet(const QVariant &Index, const QVariant &Text);
    Q_INVOKABLE QVariant Count() const { return Lines()->Count(); }
    // Invalid indexes give nothing (an unassigned variant).
    Q_INVOKABLE QVariant LineNo(const QVariant &Index) const;
    Q_INVOKABLE QVariant LineFind(const QVariant &Text) const;

    TPelmarkTypes IDGetDesignType() override
    {
        return {TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn, TPelmarkType::dtValueOut};
    }
    bool IDClickPropertyButton(const QString &Value) override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IRAfterRun() override { SetCursor(crIBeam); }
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Text(); }

protected:
    // The operator changed the text and left: the links run, then OnChangeValue.
    void DoChange() override;

private:
    int LineIndexOf(const QVariant &Index) const;

    TXEventField FOnChangeValue;
    QString FFileName = QStringLiteral("Memos.txt");
    QString FFilePath = QStringLiteral("@");
};
