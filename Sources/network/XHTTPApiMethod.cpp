/*
 * Turns one HTTP request into one reply by running a private copy of a placed method.
 * CloneApiMethod makes and prepares the copy, SetRequest hands it the request and the reply to
 * fill, and RunCloneApiMethod moves the input in, runs the logic and writes the reply out, in that
 * order. The request functions read through the same request state and give neutral answers where
 * none is set. The rest serves the placed method: its caption, its starting look and its
 * parameters.
 */
#include "XHTTPApiMethod.h"
#include "DrawingHelpers.h"
#include "Environment.h"
#include "Exception.h"
#include "GlyphBase.h"
#include "LabelBase.h"
#include "Layout.h"
#include "LogChannel.h"
#include "ObjectNaming.h"
#include "PopUpMenuForm.h"
#include "ServerMethod.h"
#include "Position.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "ThreadPool.h"
#include "Variants.h"
#include "XHParam.h"
#include "XHTTPServer.h"

namespace {

constexpr TAlphaColor MethodGold = 0xFFCD9E32;
constexpr TAlphaColor DodgerBlue = 0xFF1E90FF;

// The value of the first parameter of that name (case ignored); empty when none.
QString ParamValue(const QStringList &Params, const QString &Name)
{
    for (const QString &Line : Params) {
        const qsizetype Eq = Line.indexOf(QLatin1Char('='));
        // Only the first "=" splits a line, so "q=a=b" gives "a=b" for q. A line without "=" is
        // all name: it matches too, ends the search and gives the empty text.
        if (QStringView(Line).first(Eq < 0 ? Line.size() : Eq).compare(Name, Qt::CaseInsensitive) == 0)
            return Eq < 0 ? QString() : Line.mid(Eq + 1);
    }
    return {};
}

} // namespace

TXHTTPApiMethod::TXHTTPApiMethod(TComponent *AOwner)
    : TXBaseTagContiner(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetTabStop(false);
    SetHitTest(true);
    SetXRadius(8);
    SetYRadius(8);
    SetSize(100, 60);
    Fill()->SetLinearGradient(0xFFF5F5F5, MethodGold, 1, 1, 0, 1, 0, 0);
    SetFormatTagClassName(QStringLiteral("TXHParam"));
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXHTTPApiMethod::~TXHTTPApiMethod()
{
    delete FDsignImplObject;
}

void TXHTTPApiMethod::SetName(const QString &NewName)
{
    TXBaseTagContiner::SetName(NewName);
    UpdateCaption();
}

// The header is made when the method is first shown: a per-request copy never is.
void TXHTTPApiMethod::HeaderMade()
{
    CaptionLabel()->SetVisible(true);
    FormatButton()->SetVisible(true);
    ResizeButton()->SetVisible(true);
    AddParamButton()->SetVisible(true);
    AddParamButton()->SetHint(QStringLiteral("Add API Parameter"));
    AddParamButton()->OnClick = [this](TControl *) { AddParam(); };
    UpdateCaption();
}

void TXHTTPApiMethod::UpdateCaption()
{
    // The name and APIMethod may be set before the header is made. Nothing is written then, and
    // HeaderMade calls this again to catch up.
    if (IsHeaderMade())
        CaptionLabel()->SetText(Name() + QStringLiteral(" \"") + APIMethod() + QLatin1Char('"'));
}

QString TXHTTPApiMethod::APIMethod() const
{
    std::lock_guard Guard(FLock);
    return FAPIMethod;
}

void TXHTTPApiMethod::SetAPIMethod(const QString &Value)
{
    {
        std::lock_guard Guard(FLock);
        FAPIMethod = Value;
    }
    // Outside the guarded block, because UpdateCaption reads APIMethod(), which takes FLock again,
    // and std::mutex must not be locked twice by one thread.
    UpdateCaption();
}

QVariant TXHTTPApiMethod::Value() const
{
    std::lock_guard Guard(FLock);
    return QVariant(FInValue);
}

void TXHTTPApiMethod::SetValue(const QVariant &Value)
{
    const QString Text = VarToStr(Value);
    std::lock_guard Guard(FLock);
    // A value written here does not read back: it goes to the reply text, while Value() keeps
    // giving the request body.
    FOutValue = Text;
}

QString TXHTTPApiMethod::ResContentType() const
{
    std::lock_guard Guard(FLock);
    return FResContentType;
}

void TXHTTPApiMethod::SetResContentType(const QString &Value)
{
    std::lock_guard Guard(FLock);
    FResContentType = Value;
}

QString TXHTTPApiMethod::ResCharSet() const
{
    std::lock_guard Guard(FLock);
    return FResCharSet;
}

void TXHTTPApiMethod::SetResCharSet(const QString &Value)
{
    std::lock_guard Guard(FLock);
    FResCharSet = Value;
}

std::unique_ptr<TMethodClone> TXHTTPApiMethod::CloneApiMethod(const TMethodClone::TTemplate &Template)
{
    auto Clone = std::make_unique<TMethodClone>(Template);
    auto *Method = Clone->RootAs<TXHTTPApiMethod>();
    // On this exception the unique_ptr frees the half-made clone.
    if (!Method)
        throw Exception(QStringLiteral("Clone failed."));
    // A plain pointer without ownership; the caller holds the clone. It must be set before
    // AllPrepareToRun, which does nothing without it, and it is also what lets RunCloneApiMethod
    // tell a copy from the template.
    Method->FCloneRunner = Clone.get();
    HideMethodCopy(Method);
    Method->AllPrepareToRun();
    return Clone;
}

void TXHTTPApiMethod::AllPrepareToRun()
{
    if (FCloneRunner)
        FCloneRunner->Prepare();
}

void TXHTTPApiMethod::SetRequest(const THttpRequest *Request, THttpResponse *Response, const TTcpConnectionPtr &Context,
                                 const QString &Command)
{
    // Request and Response are kept as bare pointers, so both must outlive the run and any later
    // call of a request function.
    FRequestInfo = Request;
    FResponseInfo = Response;
    FContext = Context;
    FAPICommand = Command;
    std::lock_guard Guard(FLock);
    // Both texts start empty: a request without a body then reads as the empty text, and logic
    // that writes no Value gives an empty reply.
    FInValue.clear();
    FOutValue.clear();
}

void TXHTTPApiMethod::RunCloneApiMethod()
{
    // On the template, or before SetRequest, nothing runs and the reply stays as the caller made
    // it.
    if (!FCloneRunner || !FRequestInfo || !FResponseInfo)
        return;
    const THttpRequest &Request = *FRequestInfo;
    // When the request has parameters, every TXHParam child is written, and one that the request
    // does not name gets the empty text: for "id=7", the children id and lang get "7" and "". When
    // it has none, the children keep the values they came with.
    if (!Request.Params.isEmpty())
        for (TFmxObject *Child : ChildList())
            if (auto *Param = qobject_cast<TXHParam *>(Child))
                Param->SetValue(ParamValue(Request.Params, Param->ParamName().trimmed()));
    if (!Request.Body.isEmpty()) {
        // The lock ends with this block, before Run, since the logic reads and writes Value, which
        // takes the same lock.
        std::lock_guard Guard(FLock);
        FInValue = QString::fromUtf8(Request.Body);
    }
    FCloneRunner->Run();
    THttpResponse &Reply = *FResponseInfo;
    // Taken only after Run has returned, so the reply carries the last values the logic wrote. If
    // Run throws, none of the reply fields below are set.
    std::lock_guard Guard(FLock);
    Reply.CloseConnection = true;
    Reply.ContentType = FResContentType.toUtf8();
    Reply.CharSet = FResCharSet.toUtf8();
    Reply.Status = FResNo.load();
    Reply.Content = FOutValue.toUtf8();
}

void TXHTTPApiMethod::Browser()
{
    auto *Server = qobject_cast<TXHTTPServer *>(Parent());
    if (!Server)
        return;
    const QString Address = QStringLiteral("http://127.0.0.1:%1/").arg(Server->ServerPort()) + APIMethod();
    // The task gets its own copy of the address and does not touch this object, which may be gone
    // by the time it runs.
    TThreadPool::Default().Run([Address] { ShellOpenFile(Address); });
}

void TXHTTPApiMethod::AddParam()
{
    AddMethodParam(this, AddedParamPlace());
    PostLogMessage(QStringLiteral("ROI"));
}

// --- the request functions ---------------------------------------------------------------------

QVariant TXHTTPApiMethod::ReqParamsCount() const
{
    return FRequestInfo ? int(FRequestInfo->Params.size()) : 0;
}

QVariant TXHTTPApiMethod::ReqParamName(const QVariant &Name) const
{
    return FRequestInfo ? ParamValue(FRequestInfo->Params, VarToStr(Name)) : QString();
}

QVariant TXHTTPApiMethod::ReqParamNo(const QVariant &Index) const
{
    if (!FRequestInfo)
        return QString();
    // The index counts from 1. Zero, a negative number or text that is no number (toInt gives 0)
    // reads as the empty text. An index past the end raises, and the message names the position
    // counted from 0: with two parameters, index 3 reports 2.
    const int I = Index.toInt();
    if (I <= 0)
        return QString();
    if (I > FRequestInfo->Params.size())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(I - 1));
    const QString &Line = FRequestInfo->Params.at(I - 1);
    const qsizetype Eq = Line.indexOf(QLatin1Char('='));
    return Eq < 0 ? QString() : Line.mid(Eq + 1);
}

QVariant TXHTTPApiMethod::ReqIP() const
{
    return FContext ? FContext->PeerIP() : QString();
}

QVariant TXHTTPApiMethod::ReqPort() const
{
    return FContext ? QString::number(FContext->PeerPort()) : QString();
}

QVariant TXHTTPApiMethod::ReqUserName() const
{
    return FRequestInfo ? FRequestInfo->UserName : QString();
}

QVariant TXHTTPApiMethod::ReqUserPass() const
{
    return FRequestInfo ? FRequestInfo->Password : QString();
}

QVariant TXHTTPApiMethod::ReqAuthExists() const
{
    return FRequestInfo ? FRequestInfo->AuthExists : false;
}

QVariant TXHTTPApiMethod::ReqContentType() const
{
    return FRequestInfo ? FRequestInfo->ContentType : QString();
}

QVariant TXHTTPApiMethod::ReqCharSet() const
{
    return FRequestInfo ? FRequestInfo->CharSet : QString();
}

QVariant TXHTTPApiMethod::ReqCommand() const
{
    return FAPICommand;
}

QStringList TXHTTPApiMethod::RequestParams() const
{
    return FRequestInfo ? FRequestInfo->Params : QStringList();
}

QByteArray TXHTTPApiMethod::RequestBody() const
{
    return FRequestInfo ? FRequestInfo->Body : QByteArray();
}

QString TXHTTPApiMethod::RequestCharset() const
{
    return FRequestInfo ? FRequestInfo->CharSet : QString();
}

// --- design ------------------------------------------------------------------------------------

TXClassTypes TXHTTPApiMethod::IDGetClassType()
{
    return {TXClassType::ctHideChildLinkTo, TXClassType::ctServer, TXClassType::ctTag};
}

TPelmarkTypes TXHTTPApiMethod::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn,
                        TPelmarkType::dtValueOut};
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

QString TXHTTPApiMethod::IDGetShortInfo()
{
    return QStringLiteral("Am=\"") + APIMethod();
}

void TXHTTPApiMethod::IDDoAfterNew()
{
    SetHomeParent(Parent());
    HomePosition()->SetPoint(Position()->Point());
    SetAPIMethod(QStringLiteral("API") + KeepNumericChars(Name()));
    // Replaces the constructor's gold; a method that does not pass through here keeps the gold
    // unless its fill is set elsewhere.
    Fill()->SetLinearGradient(0xFFF5F5F5, DodgerBlue, 1, 1, 0, 1, 0, 0);
    for (int i = 0; i < 3; ++i) {
        TXHParam *Param = AddMethodParam(this, QPointF(10, 25));
        // Each parameter is made at the same point and then moved right by its own width: at width
        // 50 the three stand at X 10, 60 and 110, side by side.
        Param->Position()->SetX(float(i) * Param->Width() + 10);
    }
    SetOpenInScheme(true);
}

void TXHTTPApiMethod::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

void TXHTTPApiMethod::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXHTTPApiMethod::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete)
        KeepMethodHome(this, CurrObject);
}

void TXHTTPApiMethod::IRAfterRun()
{
    ReturnMethodHome(this);
}

void TXHTTPApiMethod::AfterPaint()
{
    TXBaseTagContiner::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
