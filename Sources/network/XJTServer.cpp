/*
 * Answers JT requests with the values of its child tags. A request arrives as text through
 * SetValue, Handle carries it out against the tag list gathered by IRInitialize, and the answer is
 * emitted within the same call. LST names the tags, GET returns values and SET writes them.
 * Requests that cannot be carried out are reported and get no answer.
 */
#include "XJTServer.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "GlyphBase.h"
#include "JtMessage.h"
#include "Json.h"
#include "LabelBase.h"
#include "Strings.h"
#include "LogChannel.h"
#include "Variants.h"
#include "XDbComunicator.h"
#include "XRTag.h"
#include "GuardedPtr.h"

TXJTServer::TXJTServer(TComponent *AOwner) : TXProtocolJTComunicator(AOwner)
{
    CaptionLabel()->SetVisible(true);
    SetFormatTagClassName(QStringLiteral("TXRTag"));
    FormatButton()->SetVisible(true);
    AddTagButton()->SetVisible(true);
    AddTagButton()->OnClick = [this](TControl *) { AddNewTag(); };
    WizardButton()->SetVisible(true);
    WizardButton()->OnClick = [this](TControl *) { RunWizard(); };
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->IRSetIcon(this);
}

QString TXJTServer::Description() const
{
    std::lock_guard Guard(FServerLock);
    return FDescription;
}

void TXJTServer::SetDescription(const QString &Value)
{
    std::lock_guard Guard(FServerLock);
    FDescription = Value;
}

QList<TXRTag *> TXJTServer::ServerTagArray() const
{
    QList<TXRTag *> Tags;
    std::lock_guard Guard(FServerLock);
    // Entries are guarded pointers, so a tag freed since IRInitialize reads as null and is
    // skipped. The lock covers just this copy: tag values are later read and set without it, so
    // code they trigger can take FServerLock again.
    for (const TGuardedPtr<TXRTag> &Tag : FServerTagArray)
        if (Tag)
            Tags.append(Tag.data());
    return Tags;
}

TXRTag *TXJTServer::FindTag(const QList<TXRTag *> &Tags, const QString &Name) const
{
    // The comparison is exact, case included, and the first tag in child order wins when two share
    // a name.
    for (TXRTag *Tag : Tags)
        if (Tag->Name() == Name)
            return Tag;
    return nullptr;
}

void TXJTServer::SetValue(const QVariant &Value)
{
    if (IsDesigning() || IsLoading())
        return;
    ClearInOut();
    try {
        // Reply tells an answer from a refusal: it stays false when Handle reports an error or the
        // message is empty, and then nothing is sent, so the peer runs into its own timeout.
        bool Reply = false;
        const QString Answer = Handle(VarToStr(Value), Reply);
        if (Reply)
            Emit(Answer);
    } catch (const EThreadStopping &) {
        // the program is ending: nobody waits for the reply
    } catch (...) {
        DoError(Name() + QStringLiteral(": ") + ExceptionText(std::current_exception()));
    }
}

// The names of one request that no tag bears. They come from the peer, by the thousand if it
// likes: each is an event of the rate rule (TReportGate), so the first name of a flood gets its
// line and the rest are counted. One request hands them over as two events at most, its first
// name and the count of the others with its last.
class TXJTServer::TUnknownNames
{
public:
    TUnknownNames(TXJTServer *Server, QString Tail) : FServer(Server), FTail(std::move(Tail)) {}
    void Add(const QString &Name)
    {
        // For unknown names A, B and C, FFirst keeps A, FLast ends as C and FCount is 3. Finish
        // then reports A once and C with a count of 2; a single name gives one event, none gives
        // no event.
        if (FCount++ == 0)
            FFirst = Name;
        else
            FLast = Name;
    }
    void Finish()
    {
        // The tail is part of the kind, and GET and SET pass tails that differ by one space, so
        // their reports are of different kinds.
        const QString Kind = QStringLiteral("Not Found") + FTail;
        if (FCount > 0)
            FServer->DoOutsideError(Kind, QStringLiteral("Tag: ") + FFirst + FTail);
        if (FCount > 1)
            FServer->DoOutsideError(Kind, QStringLiteral("Tag: ") + FLast + FTail, FCount - 1);
    }

private:
    TXJTServer *FServer;
    QString FTail;
    QString FFirst;
    QString FLast;
    int FCount = 0;
};

QString TXJTServer::Handle(const QString &Request, bool &Reply)
{
    TJsonValue Message;
    if (!JtParse(Request, Message)) {
        DoOutsideError(QStringLiteral("Parse Error"), Name() + QStringLiteral(" Parse Error"));
        return {};
    }
    if (Message.Count() == 0)
        return {};
    // The first member alone decides the command; further members of the message are ignored.
    const QString &Command = Message.NameAt(0);
    const TJsonValue &Argument = Message.At(0);
    const QList<TXRTag *> Tags = ServerTagArray();
    if (Command == QLatin1String("LST")) {
        QStringList Names;
        for (TXRTag *Tag : Tags)
            Names.append(Tag->Name());
        Reply = true;
        return JtListReply(Names);
    }
    if (Command == QLatin1String("GET")) {
        if (!Argument.IsArray()) {
            DoOutsideError(QStringLiteral("No Array"), QStringLiteral("GET No Array"));
            return {};
        }
        // Pairs follow the order of the request and leave unknown names out. Asked for ["A","X"]
        // with no tag X, the answer holds A alone; it is sent even when no name was found.
        TJtPairs Pairs;
        TUnknownNames Unknown(this, QStringLiteral(" Not Found."));
        for (qsizetype I = 0; I < Argument.Count(); ++I) {
            const QString Name = Argument.At(I).ValueText();
            if (TXRTag *Tag = FindTag(Tags, Name))
                Pairs.append({Tag->Name(), VarToStr(Tag->Value())});
            else
                Unknown.Add(Name);
        }
        Unknown.Finish();
        Reply = true;
        return JtSetPairs(Pairs);
    }
    if (Command == QLatin1String("SET")) {
        if (!Argument.IsObject()) {
            DoOutsideError(QStringLiteral("No Array"), QStringLiteral("SET No Array"));
            return {};
        }
        // Counts the tags set, not the pairs received: three pairs with one unknown name give 2. A
        // client compares this number with what it sent, so it must not include the unknown ones.
        int Count = 0;
        TUnknownNames Unknown(this, QStringLiteral("  Not Found."));
        for (qsizetype I = 0; I < Argument.Count(); ++I) {
            const QString &Name = Argument.NameAt(I);
            if (TXRTag *Tag = FindTag(Tags, Name)) {
                // The value is passed on as text. A setter that throws ends the request in
                // SetValue's handler: pairs set before it stay set and no reply goes out.
                Tag->SetValue(QVariant(Argument.At(I).ValueText()));
                ++Count;
            } else {
                Unknown.Add(Name);
            }
        }
        Unknown.Finish();
        Reply = true;
        return JtWriteReply(Count);
    }
    DoOutsideError(QStringLiteral("No Support Command"), Command + QStringLiteral(" No Support Command"));
    return {};
}

TXRTag *TXJTServer::AddNewTag()
{
    return NewContainerChild<TXRTag>(this);
}

void TXJTServer::RunWizard()
{
    TDesignerServices *Services = DesignerServices();
    TFmxObject *Scheme = PickerScheme(this);
    // Without designer services or a scheme to pick from, the wizard does nothing.
    if (!Services || !Scheme)
        return;
    TObjectListRequest Request;
    Request.Caption = QStringLiteral(" Select: Objects With \"Ctrl\" Key");
    Request.IOFilter = QStringLiteral(".IO.I.O.");
    Request.BaseFMXObject = Scheme;
    Request.MultiSelect = true;
    // Each picked object gets its own new tag, bound to its "Value" property; without a result no
    // tag is added, but the message below is still posted.
    if (const std::optional<TObjectListResult> Result = Services->ObjectList(Request))
        for (TFmxObject *Object : Result->Objects) {
            auto *Tag = NewContainerChild<TXRTag>(this);
            Tag->SetRefObject(Object);
            Tag->SetPropertyName(QStringLiteral("Value"));
        }
    PostLogMessage(QStringLiteral("ROI"));
}

void TXJTServer::IRInitialize()
{
    SetVisible(false);
    // The list is built before the lock is taken, so a request running meanwhile sees the old list
    // or the new one, not a half-filled one. It is a snapshot: the tags served are the TXRTag
    // children present at this moment.
    QList<TGuardedPtr<TXRTag>> Tags;
    for (TFmxObject *Child : ChildList())
        if (auto *Tag = qobject_cast<TXRTag *>(Child))
            Tags.append(Tag);
    std::lock_guard Guard(FServerLock);
    FServerTagArray = Tags;
}
