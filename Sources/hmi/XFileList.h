#pragma once
// TXFileList: the plain files of one folder whose names match a mask ("*" and "?", letter case
// ignored), for example the recipe files beside the project. The list is filled on request: by
// Refresh, or by setting FileName or FilePath at run time (never while designing or loading).
// Selecting a file (a click or a double click, as SelectClickAction says, or releasing Enter)
// runs the list's value links, which receive the bare name or, with FullPath, the full path, and
// then fires OnSelectFile. Progress goes to AlarmInfo and errors to AlarmError, each as the
// list's name, ":" and the text. Delete removes the selected file from the disk and the list; the
// names come from the listing, so the path stays inside the folder. UI thread only.
#include "DesignTypes.h"
#include "ListBox.h"
#include "XLangEvent.h"
#include "XAlarm.h"
#include "XListLook.h"

class TXAlarm;

class TXFileList : public TXListLook<TCustomListBox>
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXLangEvent OnSelectFile READ OnSelectFile WRITE SetOnSelectFile STORED false)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(XDesign::TXClickAction SelectClickAction READ SelectClickAction WRITE SetSelectClickAction)
    Q_PROPERTY(bool FullPath READ FullPath WRITE SetFullPath)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool FocusEffect READ FocusEffect WRITE SetFocusEffect)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString FilePath READ FilePath WRITE SetFilePath)
    Q_PROPERTY(double ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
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
    explicit TXFileList(TComponent *AOwner = nullptr);

    TXLangEvent OnSelectFile() const { return FOnSelectFile.Get(); }
    void SetOnSelectFile(const TXLangEvent &Value) { FOnSelectFile.Set(Value); }
    // The selected file's bare name (empty when none); writing does nothing.
    QVariant Value() const;
    void SetValue(const QVariant &) {}
    TXClickAction SelectClickAction() const { return FSelectClickAction; }
    void SetSelectClickAction(TXClickAction Value);
    bool FullPath() const { return FFullPath; }
    void SetFullPath(bool Value) { FFullPath = Value; }
    TXAlarm *AlarmInfo() const { return FAlarmInfo; }
    void SetAlarmInfo(TXAlarm *Value);
    TXAlarm *AlarmError() const { return FAlarmError; }
    void SetAlarmError(TXAlarm *Value);
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &Value);
    QString FilePath() const { return FFilePath; }
    void SetFilePath(const QString &Value);

    Q_INVOKABLE void Refresh();
    Q_INVOKABLE void Delete();
    Q_INVOKABLE QVariant Count() const { return TCustomListBox::Count(); }
    Q_INVOKABLE QVariant ItemNo(const QVariant &Index) const;
    // The links run, then OnSelectFile; nothing while designing.
    Q_INVOKABLE void SelectFile();

    void KeyUp(int &Key, QChar &KeyChar, TShiftState Shift) override;

    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtDontRotate, TPelmarkType::dtValueOut}; }
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRAfterRun() override { SetCursor(crHandPoint); }
    QVariant IRGetLinkToValue() override;

private:
    void DoInfo(const QString &Text);
    void DoError(const QString &Text);
    void BindItem(TListBoxItem *Item);
    // The selected file's full path (FilePath with "@" expanded); empty when none is selected.
    QString SelectedPath() const;

    TXClickAction FSelectClickAction = TXClickAction::caClick;
    bool FFullPath = false;
    TXAlarm *FAlarmInfo = nullptr;
    TXAlarm *FAlarmError = nullptr;
    TXEventField FOnSelectFile;
    QString FFileName = QStringLiteral("*.rec");
    QString FFilePath = QStringLiteral("@");
};
