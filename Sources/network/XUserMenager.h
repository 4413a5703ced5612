#pragma once
// Users, groups and access rights of a project.
//
// TXUserMenager reads its users from a table of a data source through three database tags (user
// name, password, group name; the source is the parent of DBTagUser). Its groups (TXUserGroup,
// nested at will: a group's rights include those of the groups nested in it) hold access items:
// TXUserAccess enables or shows an object of the scheme, TXUserHtmlAccess admits web pages whose
// file names match a mask ("*", "?", "[set]" and ranges, case ignored), TXHttpApiAccess admits one
// API method of the web server.
//
// TestAccess is the operator's log-in (UserName and UserPassword, compared exactly): it disables
// or hides every object any group governs, then enables or shows those of the user's group, and
// fires OnValidUser or OnInvalidUser. The web tests (IXWebAccess) compare trimmed names and admit
// the pages and methods of the user's group. Passwords go through the password check
// (PasswordCheck.h): hashes verified, plain values compared in constant time; no password
// appears in a report. With several groups of one GroupName the last in walk order governs.
//
// Threads: TestAccess runs on its caller's thread (the UI thread or a logic task) and fires its
// events there; each walk that changes controls is one synchronous call to the UI thread. The
// web tests run on the web server's connection threads, several at once: the rows are copied
// under the manager's lock and the source's, the passwords are checked outside them, and the
// group is a local value of the call.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "WebAccess.h"
#include "XDbComunicator.h"
#include "XHTTPApiMethod.h"
#include "XBaseTagContiner.h"
#include "XLangEvent.h"
#include "XRectBase.h"
#include "GuardedPtr.h"
#include "LockedValue.h"
#include <functional>
#include <mutex>
#include <mutex>

class TXUserGroup;

// Whether FileName matches Mask: "*" any run, "?" one character, "[...]" a set or range
// ("[!...]" none of them); case ignored.
bool FileMaskMatches(const QString &Mask, const QString &FileName);

class TXUserMenager : public TXBaseTagContiner, public TDesignInterfaceForwarder, public IXWebAccess
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TXDbTag *DBTagUser READ DBTagUser WRITE SetDBTagUser)
    Q_PROPERTY(TXDbTag *DBTagPassword READ DBTagPassword WRITE SetDBTagPassword)
    Q_PROPERTY(TXDbTag *DBTagGroup READ DBTagGroup WRITE SetDBTagGroup)
    Q_PROPERTY(QString UserName READ UserName WRITE SetUserName)
    Q_PROPERTY(QString UserPassword READ UserPassword WRITE SetUserPassword STORED false)
    Q_PROPERTY(TXLangEvent OnValidUser READ OnValidUser WRITE SetOnValidUser STORED false)
    Q_PROPERTY(TXLangEvent OnInvalidUser READ OnInvalidUser WRITE SetOnInvalidUser STORED false)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
    Q_PROPERTY(double MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(double MaxHeight READ MaxHeight WRITE SetMaxHeight)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXUserMenager(TComponent *AOwner = nullptr);
    ~TXUserMenager() override;

    TXDbTag *DBTagUser() const
    {
        std::lock_guard Guard(FLock);
        return FDBTagUser;
    }
    void SetDBTagUser(TXDbTag *Value)
    {
        std::lock_guard Guard(FLock);
        FDBTagUser = Value;
    }
    TXDbTag *DBTagPassword() const
    {
        std::lock_guard Guard(FLock);
        return FDBTagPassword;
    }
    void SetDBTagPassword(TXDbTag *Value)
    {
        std::lock_guard Guard(FLock);
        FDBTagPassword = Value;
    }
    TXDbTag *DBTagGroup() const
    {
        std::lock_guard Guard(FLock);
        return FDBTagGroup;
    }
    void SetDBTagGroup(TXDbTag *Value)
    {
        std::lock_guard Guard(FLock);
        FDBTagGroup = Value;
    }
    QString UserName() const { return FUserName.Get(); }
    void SetUserName(const QString &Value) { FUserName.Set(Value); }
    QString UserPassword() const { return FUserPassword.Get(); }
    void SetUserPassword(const QString &Value) { FUserPassword.Set(Value); }
    TXLangEvent OnValidUser() const { return FOnValidUser.Get(); }
    void SetOnValidUser(const TXLangEvent &Value) { FOnValidUser.Set(Value); }
    TXLangEvent OnInvalidUser() const { return FOnInvalidUser.Get(); }
    void SetOnInvalidUser(const TXLangEvent &Value) { FOnInvalidUser.Set(Value); }
    bool IOInfo() const { return FIOInfo; }
    void SetIOInfo(bool Value) { FIOInfo = Value; }

    // The operator's log-in; true when UserName and UserPassword belong to a user.
    Q_INVOKABLE bool TestAccess();
    // The group of the last successful TestAccess.
    QString LastGroup() const;

    // IXWebAccess
    bool HttpAccessTest(const QString &UName, const QString &UPassword) override;
    bool HtmlAccessTest(const QString &FileName, const QString &UName, const QString &UPassword) override;
    bool GovernsFileType(const QString &FileName) override;
    bool ApiAccessTest(const QString &ApiName, const QString &UName, const QString &UPassword) override;

    // The walks. FindGroupByName: the last group of that (trimmed) name in walk order.
    TXUserGroup *FindGroupByName(const QString &GroupName) const;
    bool FindHtmlAccessInGrupSubGrup(const QString &GroupName, const QString &FileName) const;
    bool FindApiAccessInGrupSubGrup(const QString &GroupName, const QString &ApiName) const;
    void SetAccess(const QString &GroupName);
    void ResetAccess();

    // The caption follows the name.
    void SetName(const QString &NewName) override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctTag}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDResize() override;
    void IDSetPopUp(float PosX, float PosY) override;
    bool IDClickPropertyButton(const QString &Value) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRAfterRun() override;

protected:
    void AfterPaint() override;

private:
    // The data source of the tags; reports " No Referange Query" and answers nullptr without one.
    TXDbComunicator *Source();
    // The trimmed group of the user whose trimmed name and password match; false when none.
    bool WebUserGroup(const QString &UName, const QString &UPassword, QString &Group);
    // Test's answer; a failure is reported (the name, ":" and its text) and answers false.
    bool WebTest(const std::function<bool()> &Test);

    TDesignImplClass *FDsignImplObject;
    TGuardedPtr<TXDbTag> FDBTagUser;
    TGuardedPtr<TXDbTag> FDBTagPassword;
    TGuardedPtr<TXDbTag> FDBTagGroup;
    bool FIOInfo = false;
    TXEventField FOnValidUser;
    TXEventField FOnInvalidUser;
    mutable std::mutex FLock; // the three tags above and the reading of the rows
    TLockedValue<QString> FUserName;
    TLockedValue<QString> FUserPassword;
    TLockedValue<QString> FLastGroup;
};

class TXUserGroup : public TXBaseTagContiner, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString GroupName READ GroupName WRITE SetGroupName)
    Q_PROPERTY(double MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(double MaxHeight READ MaxHeight WRITE SetMaxHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXUserGroup(TComponent *AOwner = nullptr);
    ~TXUserGroup() override;

    QString GroupName() const { return FGroupName; }
    void SetGroupName(const QString &Value);
    // Kept for scripts and links that call it: a group runs nothing.
    Q_INVOKABLE void RunAlllinks() {}

    void SetName(const QString &NewName) override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctHideChildLinkTo, TXClassType::ctTag}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDDoAfterNew() override;
    void IDResize() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IRAfterRun() override { SetVisible(false); }

protected:
    void AfterPaint() override;

private:
    void UpdateCaption();
    TDesignImplClass *FDsignImplObject;
    QString FGroupName = QStringLiteral("G1");
};

// The base of the access items: a small tag with a state dot.
class TXUserAccessItem : public TXTagBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXUserAccessItem(TComponent *AOwner = nullptr);
    ~TXUserAccessItem() override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctTag, TXClassType::ctLinkTo}; }
    TPelmarkTypes IDGetDesignType() override;

protected:
    // Whether the item still lacks what it needs (the red dot).
    virtual bool Unset() const = 0;
    void AfterPaint() override;
    TDesignImplClass *FDsignImplObject;
};

class TXUserAccess : public TXUserAccessItem
{
    Q_OBJECT
    Q_PROPERTY(TFmxObject *RefObject READ RefObject WRITE SetRefObject)
    Q_PROPERTY(XDesign::TXAccessResult AccessResult READ AccessResult WRITE SetAccessResult)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    explicit TXUserAccess(TComponent *AOwner = nullptr) : TXUserAccessItem(AOwner) {}

    TFmxObject *RefObject() const { return FRefObject; }
    void SetRefObject(TFmxObject *Value);
    TXAccessResult AccessResult() const { return FAccessResult; }
    void SetAccessResult(TXAccessResult Value);

    QString IDGetShortInfo() override;
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;

protected:
    bool Unset() const override { return !FRefObject; }

private:
    TGuardedPtr<TFmxObject> FRefObject;
    TXAccessResult FAccessResult = TXAccessResult::arEnable;
};

class TXUserHtmlAccess : public TXUserAccessItem
{
    Q_OBJECT
    Q_PROPERTY(QString HtmlName READ HtmlName WRITE SetHtmlName)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
public:
    explicit TXUserHtmlAccess(TComponent *AOwner = nullptr) : TXUserAccessItem(AOwner) {}

    QString HtmlName() const { return FHtmlName; }
    void SetHtmlName(const QString &Value);

    QString IDGetShortInfo() override;

protected:
    bool Unset() const override { return FHtmlName.isEmpty(); }

private:
    QString FHtmlName;
};

class TXHttpApiAccess : public TXUserAccessItem
{
    Q_OBJECT
    Q_PROPERTY(TXHTTPApiMethod *RefObject READ RefObject WRITE SetRefObject)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    explicit TXHttpApiAccess(TComponent *AOwner = nullptr) : TXUserAccessItem(AOwner) {}

    TXHTTPApiMethod *RefObject() const;
    void SetRefObject(TXHTTPApiMethod *Value);

    QString IDGetShortInfo() override;
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;

protected:
    bool Unset() const override { return !FRefObject; }

private:
    TGuardedPtr<TFmxObject> FRefObject;
};
