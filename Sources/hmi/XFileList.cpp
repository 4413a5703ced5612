/*
 * Mirrors a folder on disk as rows of a list box and hands the chosen row to links and script.
 * Refresh rebuilds the rows from the folder and mask, and BindItem gives each row its mouse
 * handlers. Mouse and Enter both end in SelectFile, whose links take their value from
 * IRGetLinkToValue. SelectedPath builds the path for those links and for Delete, so both mean the
 * same file. The two alarms are optional, and messages are dropped while one is unset.
 */
#include "XFileList.h"
#include "Clipboard.h"
#include "DesignerServices.h"
#include "GlobalDataModule.h"
#include "ImageList.h"
#include "InstrumentDesign.h"
#include "KeyCodes.h"
#include "ReferenceTree.h"
#include "TextHelpers.h"
#include "Variants.h"
#include "XAlarm.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

TXFileList::TXFileList(TComponent *AOwner) : TXListLook(AOwner)
{
    SetStyleLookup(QStringLiteral("listboxstyle"));
    SetSize(190, 130);
    SetCanFocus(true);
    if (TGlobalDataModule *module = GlobalDataModule())
        SetImages(module->xImageList());
    FDsignImplObject->AddFastProperty(QStringLiteral("FileName"));
    FDsignImplObject->AddFastProperty(QStringLiteral("FilePath"));
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
}

QVariant TXFileList::Value() const
{
    const TListBoxItem *item = Selected();
    return item ? item->Text() : QString();
}

void TXFileList::SetSelectClickAction(TXClickAction Value)
{
    if (Value == FSelectClickAction)
        return;
    FSelectClickAction = Value;
    // Rows already listed carry the handlers of the old setting, so each is bound again.
    for (TListBoxItem *item : ItemList())
        BindItem(item);
}

void TXFileList::SetAlarmInfo(TXAlarm *Value)
{
    AssignErrorAlarm(this, FAlarmInfo, Value);
}

void TXFileList::SetAlarmError(TXAlarm *Value)
{
    AssignErrorAlarm(this, FAlarmError, Value);
}

// Each of the two setters re-reads the disk at once: a script that sets FileName and then FilePath
// first lists the new mask in the old folder.
void TXFileList::SetFileName(const QString &Value)
{
    FFileName = Value;
    Refresh();
}

void TXFileList::SetFilePath(const QString &Value)
{
    FFilePath = Value;
    Refresh();
}

void TXFileList::DoInfo(const QString &Text)
{
    if (FAlarmInfo)
        FAlarmInfo->SetSystemText(Name() + QLatin1Char(':') + Text);
}

void TXFileList::DoError(const QString &Text)
{
    if (FAlarmError && !IsDesigning() && !IsLoading())
        FAlarmError->SetSystemText(Name() + QLatin1Char(':') + Text);
}

void TXFileList::BindItem(TListBoxItem *Item)
{
    Item->SetStyleLookup(QStringLiteral("_listboxitemstyle"));
    const auto select = [this](TControl *) { SelectFile(); };
    // Both handlers are assigned every time, one of them empty; otherwise a row switched from
    // click to double click would still react to a single click.
    Item->OnClick = FSelectClickAction == TXClickAction::caClick ? TControl::TNotifyEvent(select) : TControl::TNotifyEvent();
    Item->OnDblClick = FSelectClickAction == TXClickAction::caDoubleClick ? TControl::TNotifyEvent(select)
                                                                          : TControl::TNotifyEvent();
}

void TXFileList::Refresh()
{
    // The setters have already stored their value by now, so a loading project keeps its folder
    // and mask without touching the disk.
    if (IsDesigning() || IsLoading())
        return;
    TCursorScope busy;
    const QString folder = ExpandProjectPath(FFilePath);
    DoInfo(QStringLiteral("Full Path ") + folder.trimmed() + FFileName);
    BeginUpdate();
    // Cleared before the folder is checked, so a missing folder leaves an empty list, not the
    // previous folder's names.
    TCustomListBox::Clear();
    if (!folder.isEmpty() || !FFileName.isEmpty()) {
        const QDir dir(folder);
        if (!dir.exists()) {
            // strerror returns bytes in the local encoding, hence the conversion.
            DoError(QString::fromLocal8Bit(std::strerror(ENOENT)) + QLatin1Char(' ') + folder);
        } else {
            // Plain files only; the mask ignores letter case.
            const QStringList names = dir.entryList({FFileName}, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                                                    QDir::Name | QDir::IgnoreCase);
            for (const QString &name : names)
                BindItem(AddItem(name));
        }
    } else {
        DoError(QStringLiteral("Wrong ") + FFileName);
    }
    EndUpdate();
}

QString TXFileList::SelectedPath() const
{
    const TListBoxItem *item = Selected();
    // The separator is added before the row's text, so the folder and the file name cannot run
    // together.
    return item ? ExpandProjectPath(AddTrailingBackslash(FFilePath) + item->Text()) : QString();
}

QVariant TXFileList::IRGetLinkToValue()
{
    if (!Selected())
        return QString();
    return FFullPath ? SelectedPath() : Selected()->Text();
}

// The selection is not checked: Enter or a script call with no row selected still runs the links,
// with an empty string, and fires the event.
void TXFileList::SelectFile()
{
    if (IsDesigning())
        return;
    FDsignImplObject->AllLinkValueRun(this);
    FOnSelectFile.Fire();
}

void TXFileList::KeyUp(int &Key, QChar &KeyChar, TShiftState Shift)
{
    // Key goes to the base class by reference, so a change made there decides whether the test
    // below still sees Enter.
    TXListLook::KeyUp(Key, KeyChar, Shift);
    if (Key == vkReturn && !IsDesigning())
        SelectFile();
}

void TXFileList::Delete()
{
    TListBoxItem *item = Selected();
    if (!item) {
        DoInfo(QStringLiteral(" Not Selected ."));
        return;
    }
    const QString path = SelectedPath();
    // Also refuses a path that is now a folder, or a file that vanished since the listing.
    if (!QFileInfo(path).isFile()) {
        DoError(path + QStringLiteral(" File NotExist."));
        return;
    }
    QFile file(path);
    if (!file.remove()) {
        DoError(path + QLatin1Char(' ') + file.errorString());
        return;
    }
    // The row goes only after the file is gone, so a failed removal keeps it listed. The path was
    // taken earlier because SelectedPath reads this row.
    delete item;
    RealignContent();
    DoInfo(path + QStringLiteral(" Deleted."));
}

// Index counts from 1: with three files, 1 to 3 give names, while 0 and 4 give an invalid
// QVariant.
QVariant TXFileList::ItemNo(const QVariant &Index) const
{
    const int index = VarToInt(Index);
    if (index < 1 || index > TCustomListBox::Count())
        return {};
    return ListItems(index - 1)->Text();
}

bool TXFileList::IDClickPropertyButton(const QString &Value)
{
    if (Value.compare(QStringLiteral("FilePath"), Qt::CaseInsensitive) != 0 &&
        Value.compare(QStringLiteral("Value"), Qt::CaseInsensitive) != 0)
        return false;
    TDesignerServices *services = DesignerServices();
    // True means the button belongs to this list, even if no dialog can be shown or the user
    // cancels it.
    if (!services)
        return true;
    TFileDialogRequest request;
    request.Filter = QStringLiteral(" Files (*.*)|*.*|All files (*.*)|*.*");
    request.FileName = ExpandProjectPath(AddTrailingBackslash(FFilePath));
    if (const std::optional<QString> chosen = services->OpenFile(request)) {
        // Picking a recipe file lists every recipe file of its folder; the list is not re-read.
        const QFileInfo info(*chosen);
        FFilePath = ProjectRelativeFolder(QDir::toNativeSeparators(info.absolutePath()) + QDir::separator(), FFilePath);
        // Choosing batch.rec gives the mask *.rec; a name without a suffix gives *, which matches
        // every file.
        FFileName = QLatin1Char('*') + (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    }
    return true;
}

void TXFileList::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    // Both alarm fields are checked, since one alarm may serve as both.
    ForgetDeletedAlarm(FAlarmError, CurrObject, NType);
    ForgetDeletedAlarm(FAlarmInfo, CurrObject, NType);
    TDesignInterfaceForwarder::IDDoNotification(CurrObject, NType, Parameter);
}

void TXFileList::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), FAlarmError, this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), FAlarmInfo, this, Value);
}

void TXFileList::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // An alarm already assigned is kept; an object that is not a TXAlarm becomes null in the cast.
    if (!FAlarmError)
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXFileList::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmInfo)
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}
