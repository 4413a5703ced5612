#pragma once
// TXSchemeCall: runs another project as a sub-project. ShowModal opens a run window of its own
// (its own project and scene), loads the named "*.xPrj" file into it with Param1 to Param3 handed
// to the called scheme before its run starts, and returns when that window closes, with the
// called scheme's Result. While it is open the called project may hand results back early
// (its scheme's DoOnResult), which runs this object's OnResult; OnClose fires when the window
// hides. The calling project keeps running meanwhile: its timers, threads and links are served
// by the window's modal loop, and so are the synchronous calls of every worker thread.
//
// "@" paths mean the called project's folder while the call runs; the folder of the calling
// project is put back when the call ends, also after a failure.
//
// UI thread only; scripts and logic blocks on other threads reach ShowModal through the
// dispatcher and wait there until the window closes. The calling scheme's close waits for its
// open calls: it closes their windows and comes back once they have returned (TXScheme::Close),
// since it would otherwise run inside a call's modal loop, under a caller that waits for it.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "TestMainForm.h"
#include "XFixedBase.h"
#include "XLangEvent.h"
#include <QList>
#include "GuardedPtr.h"

class TXProject;

class TXSchemeCall : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString FilePath READ FilePath WRITE SetFilePath)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QVariant Param1 READ Param1 WRITE SetParam1)
    Q_PROPERTY(QVariant Param2 READ Param2 WRITE SetParam2)
    Q_PROPERTY(QVariant Param3 READ Param3 WRITE SetParam3)
    Q_PROPERTY(QVariant Result READ Result WRITE SetResult)
    Q_PROPERTY(TXLangEvent OnResult READ OnResult WRITE SetOnResult STORED false)
    Q_PROPERTY(TXLangEvent OnClose READ OnClose WRITE SetOnClose STORED false)
public:
    explicit TXSchemeCall(TComponent *AOwner = nullptr);
    ~TXSchemeCall() override;

    QString FilePath() const { return FFilePath; }
    void SetFilePath(const QString &Value) { FFilePath = Value; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }
    QVariant Param1() const { return FParam1; }
    void SetParam1(const QVariant &Value) { FParam1 = Value; }
    QVariant Param2() const { return FParam2; }
    void SetParam2(const QVariant &Value) { FParam2 = Value; }
    QVariant Param3() const { return FParam3; }
    void SetParam3(const QVariant &Value) { FParam3 = Value; }
    QVariant Result() const { return FResult; }
    void SetResult(const QVariant &Value) { FResult = Value; }
    TXLangEvent OnResult() const { return FOnResult.Get(); }
    void SetOnResult(const TXLangEvent &Value) { FOnResult.Set(Value); }
    TXLangEvent OnClose() const { return FOnClose.Get(); }
    void SetOnClose(const TXLangEvent &Value) { FOnClose.Set(Value); }

    // The file a call opens: FilePath (with a separator added when it is longer than two
    // characters) and FileName with the extension ".xPrj", "@" paths in the project folder.
    QString CalledFileName() const;
    // Runs the call; returns when the run window has closed. Raises "<file> Not Found." (and opens
    // nothing) when the file does not exist.
    Q_INVOKABLE void ShowModal();
    // The newest run window while a call is open; nullptr otherwise.
    TTestMainForm *TestForm() const { return FTestForm; }

    // The calls Owner owns that have a window open: their windows are closed, so that their modal
    // loops end once the UI thread returns to them. Answers whether there was one.
    static bool CloseOpenCalls(const TComponent *Owner);
    static bool HasOpenCalls(const TComponent *Owner);

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctLinkTo}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate}; }
    // Name " Call > " FileName.
    QString IDGetShortInfo() override;
    void IDSetPopUp(float PosX, float PosY) override;
    // "FileName": the project file picker (an existing file; its folder goes to FilePath), and
    // true. "FilePath", a folder, is left to the designer's folder dialog.
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoAfterNew() override;
    void IRAfterRun() override;

protected:
    void AfterPaint() override;

private:
    void LoadParameters(TXProject *Sender);

    QString FFilePath = QStringLiteral("@");
    QString FFileName;
    QVariant FParam1, FParam2, FParam3, FResult;
    TXEventField FOnResult, FOnClose;
    TGuardedPtr<TTestMainForm> FTestForm;
    // Every window of this object's calls still open, oldest first (a call made from inside a
    // called project opens one more on top).
    QList<TGuardedPtr<TTestMainForm>> FOpenForms;
    TDesignImplClass *FDsignImplObject;
};
