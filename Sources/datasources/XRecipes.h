#pragma once
// TXRecipes: a recipe set. Its TXRTag children name properties of the scheme's objects; Save
// writes their current values to the recipe file and Load writes a file's values back into them,
// so an operator stores and recalls set points, limits and modes.
//
// The file: FilePath (with a trailing separator) followed by FileName as it stands, through the
// project path ("@" is the project's folder). One line per reference tag, in child order:
// "RTag1.Value=12.5". Floating values are written with "." in the shortest form that reads back
// the same value and read with "." or the locale's separator, so a recipe moves between locales.
// A text that a line cannot hold as it is (a line end in it, blanks around it) or that begins with
// a double quote is written in double quotes with "\\", "\"", "\r" and "\n" escaped, and Load reads
// it back; every other value stands as it is, so what the set writes loads back unchanged. Lines
// end with LF; CR LF and a CR alone end a line as well. The file is UTF-8: a line that is not is
// refused with its number ("Line 3: the line is not UTF-8 text.") and the others apply. Save
// writes a temporary file that then replaces the old one. Load finds each line's tag by name in
// a table kept from one Load to the next: a change of the children drops it, and a name it does
// not hold, or holds for a tag renamed or moved since, has it made anew once per Load.
//
// A value link sets FileName (the operator picks a recipe); a name that comes that way must be a
// bare file name, since a peer feeding the link could otherwise have Save write anywhere.
//
// Failures and refusals go to the error alarm as Name + ":" + text; progress lines ("Save File :",
// "Load File :", the setters' lines) to the information alarm, only with IOInfo. Load and Save
// run on the caller's thread; the values reach their properties on the UI thread.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "XBaseTagContiner.h"

#include <QHash>
#include <QPointer>
#include <memory>
#include <mutex>

class TXRTag;

class TXRecipes : public TXBaseTagContiner, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString FilePath READ FilePath WRITE SetFilePath)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
public:
    explicit TXRecipes(TComponent *AOwner = nullptr);
    ~TXRecipes() override;

    QString FileName() const;
    // Reports "Set File Name  " and the name.
    void SetFileName(const QString &Value);
    QString FilePath() const;
    // Reports "Set File :" and the folder.
    void SetFilePath(const QString &Value);
    bool IOInfo() const { return FIOInfo; }
    void SetIOInfo(bool Value) { FIOInfo = Value; }

    // The full name of the recipe file, and that of the last Load or Save.
    QString FullFileName() const;
    QString LastFileName() const;

    Q_INVOKABLE void Save();
    Q_INVOKABLE void Load();

    void SetName(const QString &NewName) override;
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDResize() override;
    // "FilePath" and "FileName": the open-file dialog.
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRAfterRun() override { SetVisible(false); }
    // A value link names the recipe file: a bare name only ("File Name Not Allowed :" otherwise).
    void IRSetLinkToValue(const QVariant &value) override;
    QVariant IRGetLinkToValue() override { return FileName(); }

    // The design buttons: a new reference tag; reference tags for chosen objects.
    void AddNewTag();
    void RunWizard();

protected:
    void HeaderMade() override;
    void DoAddObject(TFmxObject *AObject) override;
    void DoRemoveObject(TFmxObject *AObject) override;
    void ChildrenReordered(TFmxObject *Moved) override;

private:
    using TTagTable = QHash<QString, QPointer<TXRTag>>;
    void Info(const QString &Text);
    // The table of the reference tags by name (the first child of a name); Fresh makes it anew.
    std::shared_ptr<const TTagTable> TagTable(bool Fresh);

    std::mutex FTagLock;
    std::shared_ptr<const TTagTable> FTagTable;

    mutable std::mutex FNameLock;
    QString FFileName = QStringLiteral("Recipe1.rec");
    QString FFilePath = QStringLiteral("@");
    QString FLastFileName;
    bool FIOInfo = false;
    TDesignImplClass *FDsignImplObject = nullptr;
};
