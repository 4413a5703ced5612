/*
 * Checks user names and passwords against database rows and turns the matching row's group into
 * rights. TestAccess serves the login in the scheme: it steps through the data source, first takes
 * back the rights of all groups, then grants those of the group found. The web tests read the rows
 * in one go, change no control and answer only yes or no. The rights of a group are the access
 * items below its TXUserGroup in the object tree, nested groups included. The three tag pointers
 * are shared by the UI thread and the web server's threads and are guarded by FLock.
 */
#include "XUserMenager.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "Exception.h"
#include "LabelBase.h"
#include "ObjectLookup.h"
#include "PasswordCheck.h"
#include "PopUpMenuForm.h"
#include "ReferenceTree.h"
#include "XAlarm.h"
#include "XLedP.h"
#include "GlyphBase.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "Variants.h"
#include "GuardedPtr.h"

namespace {

constexpr TAlphaColor ManagerGold = 0xFFCD9E32;

void SetManagerLook(TXBaseTagContiner *Container, TDesignImplClass *Impl)
{
    Container->SetTabStop(false);
    Container->SetHitTest(true);
    Container->SetXRadius(8);
    Container->SetYRadius(8);
    Container->Fill()->SetLinearGradient(0xFFF5F5F5, ManagerGold, 1, 1, 0, 1, 0, 0);
    Container->CaptionLabel()->SetVisible(true);
    Container->ResizeButton()->SetVisible(true);
    Impl->SetMinSize(QSizeF(240, 44));
    Impl->IRSetIcon(Container);
}

// Every object below Base, depth first, each parent before its children, in child order.
template <class Visit>
void WalkBelow(const TFmxObject *Base, const Visit &Fn)
{
    // The walk has no early stop, so callers that look for a single hit keep a flag of their own
    // and skip the remaining objects.
    for (TFmxObject *Child : Base->ChildList()) {
        Fn(Child);
        WalkBelow(Child, Fn);
    }
}

// The objects a picker offers for an access item's reference.
std::optional<TObjectListResult> PickAccessObject(TFmxObject *Asker, const QString &Classes, const TFmxObject *Current)
{
    TDesignerServices *Services = DesignerServices();
    TObjectListRequest Request;
    Request.Caption = QStringLiteral(" Select: Object Access ");
    Request.BaseFMXObject = PickerScheme(Asker);
    Request.ClasesFilter = Classes;
    Request.DefaultObjectName = Current ? Current->Name() : QString();
    // Without designer services or a scheme to pick from there is no dialog; callers see an empty
    // result and keep their present reference.
    if (!Services || !Request.BaseFMXObject)
        return std::nullopt;
    return Services->ObjectList(Request);
}

} // namespace

namespace {

// Matches Name[N...] against Mask[M...]; "*" backtracks to the last star only (enough for one
// run of any length at a time), so a match costs at most the product of the two lengths.
bool MaskMatchesFrom(QStringView Mask, QStringView Name)
{
    // M and N are the positions in Mask and Name. StarM is the last star met, -1 for none, and
    // StarN is where the text after that star's run is currently tried. With "*.htm" and "a.b.htm"
    // the first dot matches, "h" fails against "b", and the star's run grows until ".htm" is tried
    // at position 3 and fits.
    qsizetype M = 0, N = 0, StarM = -1, StarN = 0;
    while (N < Name.size()) {
        if (M < Mask.size()) {
            const QChar C = Mask[M];
            if (C == u'*') {
                StarM = M++;
                StarN = N;
                continue;
            }
            if (C == u'[') {
                // A set: "[abc]", ranges "[a-c]", "[!...]" for none of them; an unclosed "[" is
                // a plain character.
                const qsizetype Close = Mask.indexOf(u']', M + 2);
                // The search for "]" starts two places after "[", so a set has at least one
                // character between its brackets: "[]a]" is the set of "]" and "a", while "[]"
                // alone counts as unclosed and is compared as plain text.
                if (Close > M) {
                    qsizetype I = M + 1;
                    const bool Negated = Mask[I] == u'!';
                    if (Negated)
                        ++I;
                    const QChar Ch = Name[N].toCaseFolded();
                    bool In = false;
                    for (; I < Close; ++I) {
                        const QChar Low = Mask[I].toCaseFolded();
                        if (I + 2 < Close && Mask[I + 1] == u'-') {
                            const QChar High = Mask[I + 2].toCaseFolded();
                            In = In || (Ch >= Low && Ch <= High);
                            I += 2;
                        } else {
                            In = In || Ch == Low;
                        }
                    }
                    // A set uses up exactly one character of the name. When it does not fit,
                    // control falls through to the backtracking below.
                    if (In != Negated) {
                        M = Close + 1;
                        ++N;
                        continue;
                    }
                } else if (Name[N].toCaseFolded() == C) {
                    ++M;
                    ++N;
                    continue;
                }
            } else if (C == u'?' || C.toCaseFolded() == Name[N].toCaseFolded()) {
                ++M;
                ++N;
                continue;
            }
        }
        // Reached on a mismatch, and also when the mask is used up while the name still has
        // characters. Without an earlier star nothing can be tried again.
        if (StarM < 0)
            return false;
        // The last star takes in one more character, and the mask resumes just behind it.
        M = StarM + 1;
        N = ++StarN;
    }
    // The name is used up, so what is left of the mask may only be stars, which match an empty
    // run: "a*" fits "a", but "a*b" does not.
    while (M < Mask.size() && Mask[M] == u'*')
        ++M;
    return M == Mask.size();
}

} // namespace

// The whole name must fit, and case is ignored. A slash is an ordinary character, so "*.htm" also
// fits "sub/a.htm".
bool FileMaskMatches(const QString &Mask, const QString &FileName)
{
    return MaskMatchesFrom(Mask, FileName);
}

// --- the user manager ------------------------------------------------------------------------------

TXUserMenager::TXUserMenager(TComponent *AOwner) : TXBaseTagContiner(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetManagerLook(this, FDsignImplObject);
    FDsignImplObject->AddFastProperty(QStringLiteral("UserPassword"));
    FDsignImplObject->AddFastProperty(QStringLiteral("UserName"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXUserMenager::~TXUserMenager()
{
    delete FDsignImplObject;
}

void TXUserMenager::SetName(const QString &NewName)
{
    // The base class sets the name first; the caption is then taken from Name().
    TXBaseTagContiner::SetName(NewName);
    CaptionLabel()->SetText(Name());
}

QString TXUserMenager::LastGroup() const
{
    return FLastGroup.Get();
}

TXDbComunicator *TXUserMenager::Source()
{
    // The tags are set on the UI thread and read by the web server's connection threads.
    TXDbComunicator *Data = nullptr;
    {
        std::lock_guard Guard(FLock);
        // All three tags must be set, and the communicator is the parent of the user tag alone.
        // The readers use the other two tags with that same source, so all three have to belong to
        // one communicator.
        if (FDBTagUser && FDBTagPassword && FDBTagGroup)
            Data = qobject_cast<TXDbComunicator *>(FDBTagUser->Parent());
    }
    // Reported after FLock is released. This also covers a user tag whose parent is not a
    // TXDbComunicator.
    if (!Data)
        DoError(Name() + QStringLiteral(" No Referange Query"));
    return Data;
}

bool TXUserMenager::TestAccess()
{
    // Cleared before anything can fail, so LastGroup is empty after every login that does not
    // succeed.
    FLastGroup.Set(QString());
    TXDbComunicator *Data = Source();
    if (!Data)
        return false;
    try {
        Data->First();
        // Rights and LED are taken back before the search, so a login that finds no matching row
        // leaves the targets of all groups switched off.
        ResetAccess();
        DoState(false);
        const QString User = UserName();
        const QString Password = UserPassword();
        // The first row in which both name and password fit decides. A row with the right name and
        // another password is passed over, so a name may occur more than once. The name is
        // compared first, so CheckPassword runs only for rows that carry it.
        for (;;) {
            if (VarToBool(Data->Eof())) {
                FOnInvalidUser.Fire();
                return false;
            }
            // Compared as they stand: a name with blanks around it is another name here.
            if (VarToStr(FDBTagUser->Value()) == User && CheckPassword(Password, VarToStr(FDBTagPassword->Value()))) {
                const QString Group = VarToStr(FDBTagGroup->Value());
                // Stored before the access is set and the event fires, so a handler of OnValidUser
                // can already read LastGroup.
                FLastGroup.Set(Group);
                SetAccess(Group);
                DoState(true);
                FOnValidUser.Fire();
                return true;
            }
            Data->Next();
        }
    } catch (const EThreadStopping &) {
        // Passed on without an alarm, so that the stop of the thread reaches the caller. Other
        // exceptions are reported and count as a failed login.
        throw;
    } catch (const Exception &E) {
        DoError(Name() + QLatin1Char(':') + E.Message());
    }
    return false;
}

bool TXUserMenager::WebUserGroup(const QString &UName, const QString &UPassword, QString &Group)
{
    TXDbComunicator *Data = Source();
    if (!Data)
        return false;
    // Unlike TestAccess, blanks around name, password and group are dropped here, both in the
    // request and in the rows: " anna " finds a row with "anna".
    const QString User = UName.trimmed();
    const QString Password = UPassword.trimmed();
    QList<QStringList> Rows;
    {
        // The rows are copied under the lock; the passwords are checked after it, so parallel
        // requests do not queue behind one derivation.
        std::lock_guard Guard(FLock);
        // A tag taken away since the look-up above leaves nothing to read.
        if (!FDBTagUser || !FDBTagPassword || !FDBTagGroup)
            return false;
        // The field order fixes the columns used below: 0 is the name, 1 the password, 2 the
        // group. Only rows whose trimmed name equals the user's are kept, so no password of
        // another user is checked.
        Rows = Data->ReadRows({FDBTagUser->FieldName(), FDBTagPassword->FieldName(), FDBTagGroup->FieldName()},
                              [&User](const QString &Name) { return Name.trimmed() == User; });
    }
    for (const QStringList &Row : Rows)
        if (CheckPassword(Password, Row.value(1).trimmed())) {
            // Group is written only on success; on every false return the caller's string stays as
            // it was.
            Group = Row.value(2).trimmed();
            return true;
        }
    return false;
}

bool TXUserMenager::WebTest(const std::function<bool()> &Test)
{
    // A test that throws counts as access denied: the message goes to DoError and the answer is
    // false. EThreadStopping is passed on, as in TestAccess.
    try {
        return Test();
    } catch (const EThreadStopping &) {
        throw;
    } catch (const Exception &E) {
        DoError(Name() + QLatin1Char(':') + E.Message());
    }
    return false;
}

bool TXUserMenager::HttpAccessTest(const QString &UName, const QString &UPassword)
{
    // Any user with a valid password passes, whatever the group; the group read is not used.
    return WebTest([&] {
        QString Group;
        return WebUserGroup(UName, UPassword, Group);
    });
}

bool TXUserMenager::HtmlAccessTest(const QString &FileName, const QString &UName, const QString &UPassword)
{
    return WebTest([&] {
        QString Group;
        // The order of the operands matters: WebUserGroup fills Group, and the mask search runs
        // only after it has succeeded.
        return WebUserGroup(UName, UPassword, Group) && FindHtmlAccessInGrupSubGrup(Group, FileName);
    });
}

bool TXUserMenager::GovernsFileType(const QString &FileName)
{
    // The extension is taken with its dot, so "index.html" gives ".html". A name without a dot, or
    // with the dot at its end, has no extension and is not governed.
    const qsizetype Dot = FileName.lastIndexOf(QLatin1Char('.'));
    if (Dot < 0 || Dot == FileName.size() - 1)
        return false;
    const QString Extension = FileName.mid(Dot);
    bool Governed = false;
    // Looks through the items of all groups, not those of one user. It compares the end of the
    // mask's text and does not match the mask itself: "*.html" and "admin.HTML" both govern
    // ".html".
    WalkBelow(this, [&](TFmxObject *Obj) {
        if (auto *Item = qobject_cast<TXUserHtmlAccess *>(Obj); Item && !Governed)
            Governed = Item->HtmlName().trimmed().endsWith(Extension, Qt::CaseInsensitive);
    });
    return Governed;
}

bool TXUserMenager::ApiAccessTest(const QString &ApiName, const QString &UName, const QString &UPassword)
{
    return WebTest([&] {
        QString Group;
        return WebUserGroup(UName, UPassword, Group) && FindApiAccessInGrupSubGrup(Group, ApiName);
    });
}

TXUserGroup *TXUserMenager::FindGroupByName(const QString &GroupName) const
{
    // Blanks around either name are ignored but case counts: " G1 " finds the group "G1", "g1"
    // does not.
    const QString Wanted = GroupName.trimmed();
    TXUserGroup *Found = nullptr;
    // A group taken is not searched further; the walk goes on, so the last of a name wins.
    const std::function<void(const TFmxObject *)> Walk = [&](const TFmxObject *Base) {
        for (TFmxObject *Child : Base->ChildList()) {
            if (auto *Group = qobject_cast<TXUserGroup *>(Child); Group && Group->GroupName().trimmed() == Wanted) {
                Found = Group;
                // Skipping the descent means that a group of the same name nested inside a group
                // already taken is not considered.
                continue;
            }
            Walk(Child);
        }
    };
    Walk(this);
    return Found;
}

bool TXUserMenager::FindHtmlAccessInGrupSubGrup(const QString &GroupName, const QString &FileName) const
{
    // An unknown group grants nothing. Below a known one a single fitting mask is enough, and
    // items of nested groups count too, so an outer group includes the pages of its inner groups.
    const TXUserGroup *Group = FindGroupByName(GroupName);
    if (!Group)
        return false;
    bool Found = false;
    WalkBelow(Group, [&](TFmxObject *Obj) {
        if (auto *Item = qobject_cast<TXUserHtmlAccess *>(Obj); Item && !Found)
            Found = FileMaskMatches(Item->HtmlName(), FileName);
    });
    return Found;
}

bool TXUserMenager::FindApiAccessInGrupSubGrup(const QString &GroupName, const QString &ApiName) const
{
    const TXUserGroup *Group = FindGroupByName(GroupName);
    if (!Group)
        return false;
    bool Found = false;
    WalkBelow(Group, [&](TFmxObject *Obj) {
        // Here the name must be equal, case included, with no masks. Items without a method chosen
        // are skipped.
        if (auto *Item = qobject_cast<TXHttpApiAccess *>(Obj))
            if (const TXHTTPApiMethod *Method = Item->RefObject())
                Found = Found || Method->APIMethod() == ApiName;
    });
    return Found;
}

void TXUserMenager::SetAccess(const QString &GroupName)
{
    // Runs on the UI thread because it changes controls, while a login may come from another
    // thread. It only switches targets on, so TestAccess calls ResetAccess first; without that the
    // rights of the previous user would remain.
    TDispatcher::Synchronize(this, [this, GroupName] {
        const TXUserGroup *Group = FindGroupByName(GroupName);
        // Leaves before BeginUpdate, so every BeginUpdate has its EndUpdate.
        if (!Group)
            return;
        BeginUpdate();
        WalkBelow(Group, [](TFmxObject *Obj) {
            // Only TXUserAccess items act on controls. HTML and API items, and references that are
            // empty or not a TControl, are passed over.
            if (auto *Item = qobject_cast<TXUserAccess *>(Obj))
                if (auto *Target = qobject_cast<TControl *>(Item->RefObject())) {
                    if (Item->AccessResult() == TXAccessResult::arEnable)
                        Target->SetEnabled(true);
                    else
                        Target->SetVisible(true);
                }
        });
        EndUpdate();
    });
}

void TXUserMenager::ResetAccess()
{
    TDispatcher::Synchronize(this, [this] {
        BeginUpdate();
        // Starts at the manager, not at one group, and so reaches the targets of every group. If
        // G1 and G2 both refer to one button, it is switched off here and comes back when
        // SetAccess runs for either group.
        WalkBelow(this, [](TFmxObject *Obj) {
            if (auto *Item = qobject_cast<TXUserAccess *>(Obj))
                if (auto *Target = qobject_cast<TControl *>(Item->RefObject())) {
                    // Must use the same property as SetAccess for each AccessResult; otherwise a
                    // target switched off here would not be switched on again at login.
                    if (Item->AccessResult() == TXAccessResult::arEnable)
                        Target->SetEnabled(false);
                    else
                        Target->SetVisible(false);
                }
        });
        EndUpdate();
    });
}

TPelmarkTypes TXUserMenager::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate};
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

void TXUserMenager::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

void TXUserMenager::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

bool TXUserMenager::IDClickPropertyButton(const QString &Value)
{
    TGuardedPtr<TXDbTag> *Slot = Value == u"DBTagUser"       ? &FDBTagUser
                              : Value == u"DBTagPassword" ? &FDBTagPassword
                              : Value == u"DBTagGroup"    ? &FDBTagGroup
                                                          : nullptr;
    // False tells the caller that the property is not one of the three tags. Once it is, the
    // answer is true even if the dialog was cancelled, and the old tag then stays.
    if (!Slot)
        return false;
    if (TDesignerServices *Services = DesignerServices()) {
        TObjectListRequest Request;
        Request.Caption = QStringLiteral(" Select: DBTag ");
        Request.BaseFMXObject = PickerScheme(this);
        Request.ClasesFilter = QStringLiteral("TXDbTag");
        Request.DefaultObjectName = *Slot ? (*Slot)->Name() : QString();
        if (Request.BaseFMXObject)
            if (const std::optional<TObjectListResult> Result = Services->ObjectList(Request))
                if (auto *Tag = qobject_cast<TXDbTag *>(Result->Object())) {
                    // Locked only for the assignment, not while the dialog is open, since the web
                    // server's threads would otherwise wait for the user to close it.
                    std::lock_guard Guard(FLock);
                    *Slot = Tag;
                }
    }
    return true;
}

void TXUserMenager::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("DBTagUser"), FDBTagUser, this, Value);
    AddReferenceTreeItem(QStringLiteral("DBTagPassword"), FDBTagPassword, this, Value);
    AddReferenceTreeItem(QStringLiteral("DBTagGroup"), FDBTagGroup, this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
    AddReferenceTreeItem(QStringLiteral("ActiveLed"), ActiveLed(), this, Value);
}

void TXUserMenager::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType != TXNotificationType::ntBeforeOtherDelete || !CurrObject)
        return;
    {
        std::lock_guard Guard(FLock);
        // All three slots are checked without stopping at the first hit, because the same tag may
        // be set in more than one. The lock keeps a web request from reading a slot while it is
        // cleared.
        for (TGuardedPtr<TXDbTag> *Slot : {&FDBTagUser, &FDBTagPassword, &FDBTagGroup})
            if (CurrObject == Slot->data())
                *Slot = nullptr;
    }
    if (CurrObject == AlarmError())
        SetAlarmError(nullptr);
    if (CurrObject == AlarmInfo())
        SetAlarmInfo(nullptr);
    if (CurrObject == ActiveLed())
        SetActiveLed(nullptr);
}

void TXUserMenager::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXUserMenager::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmInfo())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXUserMenager::IRAfterRun()
{
    SetVisible(false);
}

void TXUserMenager::AfterPaint()
{
    TXBaseTagContiner::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}

// --- groups ----------------------------------------------------------------------------------------

TXUserGroup::TXUserGroup(TComponent *AOwner) : TXBaseTagContiner(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetManagerLook(this, FDsignImplObject);
    SetFormatTagClassName(QStringLiteral("TXUserAccess,TXUserHtmlAccess"));
    FormatButton()->SetVisible(true);
    FDsignImplObject->IDClearNeedRebuildProperty();
    UpdateCaption();
}

TXUserGroup::~TXUserGroup()
{
    delete FDsignImplObject;
}

void TXUserGroup::SetGroupName(const QString &Value)
{
    FGroupName = Value;
    UpdateCaption();
}

void TXUserGroup::SetName(const QString &NewName)
{
    TXBaseTagContiner::SetName(NewName);
    UpdateCaption();
}

void TXUserGroup::UpdateCaption()
{
    // Built from both the component name and the group name, for example: Group1 "G1". That is why
    // both setters call it.
    CaptionLabel()->SetText(Name() + QStringLiteral(" \"") + FGroupName + QLatin1Char('"'));
}

TPelmarkTypes TXUserGroup::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate,
                        TPelmarkType::dtDontObjectList};
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

void TXUserGroup::IDDoAfterNew()
{
    // A new group is named "G" plus what KeepNumericChars leaves of the component's name.
    // SetGroupName is used instead of the field so that the caption follows.
    SetGroupName(QStringLiteral("G") + KeepNumericChars(Name()));
}

void TXUserGroup::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

void TXUserGroup::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXUserGroup::AfterPaint()
{
    TXBaseTagContiner::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}

// --- access items ----------------------------------------------------------------------------------

TXUserAccessItem::TXUserAccessItem(TComponent *AOwner) : TXTagBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
}

TXUserAccessItem::~TXUserAccessItem()
{
    delete FDsignImplObject;
}

TPelmarkTypes TXUserAccessItem::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate,
            TPelmarkType::dtDontObjectList};
}

void TXUserAccessItem::AfterPaint()
{
    TXTagBase::AfterPaint();
    // The state dot and the markers are drawn only while designing; Unset() decides how the dot is
    // shown.
    if (!IsDesigning())
        return;
    PaintStateDot(Unset(), Canvas());
    PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}

void TXUserAccess::SetRefObject(TFmxObject *Value)
{
    // Repainted because the item's look while designing can depend on whether a reference is set.
    FRefObject = Value;
    Repaint();
}

void TXUserAccess::SetAccessResult(TXAccessResult Value)
{
    FAccessResult = Value;
    Repaint();
}

QString TXUserAccess::IDGetShortInfo()
{
    // Reads for example "Access1 ~> Button1.Enable Change ", with "?" in place of the target's
    // name while none is chosen.
    return Name() + QStringLiteral(" ~> ") + (FRefObject ? FRefObject->Name() : QStringLiteral("?")) + QLatin1Char('.')
           + (FAccessResult == TXAccessResult::arEnable ? QStringLiteral("Enable") : QStringLiteral("Visible"))
           + QStringLiteral(" Change ");
}

bool TXUserAccess::IDClickPropertyButton(const QString &Value)
{
    if (Value != u"RefObject")
        return false;
    // No class filter is given. An object that is not a TControl can be stored, but SetAccess and
    // ResetAccess pass over it.
    if (const auto Result = PickAccessObject(this, QString(), FRefObject))
        if (TFmxObject *Picked = Result->Object())
            SetRefObject(Picked);
    return true;
}

void TXUserAccess::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    // Cleared through the setter, so the icon is repainted when its target goes away.
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FRefObject)
        SetRefObject(nullptr);
}

void TXUserHtmlAccess::SetHtmlName(const QString &Value)
{
    // Stored as typed and used as a mask by FindHtmlAccessInGrupSubGrup, so "reports*" covers
    // every name that begins with "reports".
    FHtmlName = Value;
    Repaint();
}

QString TXUserHtmlAccess::IDGetShortInfo()
{
    return Name() + QStringLiteral(" ~> ") + FHtmlName + QStringLiteral("  Access ");
}

TXHTTPApiMethod *TXHttpApiAccess::RefObject() const
{
    // Null when nothing is chosen or the object is of another class; FindApiAccessInGrupSubGrup
    // relies on this to skip such items.
    return qobject_cast<TXHTTPApiMethod *>(FRefObject.data());
}

void TXHttpApiAccess::SetRefObject(TXHTTPApiMethod *Value)
{
    FRefObject = Value;
    Repaint();
}

QString TXHttpApiAccess::IDGetShortInfo()
{
    return Name() + QStringLiteral(" ~> ") + (FRefObject ? FRefObject->Name() : QStringLiteral("?"));
}

bool TXHttpApiAccess::IDClickPropertyButton(const QString &Value)
{
    if (Value != u"RefObject")
        return false;
    // The filter limits the choice to API methods, and the cast below checks the class again
    // before the reference is replaced.
    if (const auto Result = PickAccessObject(this, QStringLiteral("TXHTTPApiMethod"), FRefObject))
        if (auto *Picked = qobject_cast<TXHTTPApiMethod *>(Result->Object()))
            SetRefObject(Picked);
    return true;
}

void TXHttpApiAccess::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    // Once cleared, the item grants no API method until another one is chosen.
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FRefObject)
        SetRefObject(nullptr);
}
