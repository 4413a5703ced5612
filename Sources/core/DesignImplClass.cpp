/*
 * Supplies the design-time behaviour that a scene object delegates to a helper: its icon, hidden
 * and fast inspector properties, minimum size, dragging, and links to value objects. Icons and
 * property lists are made late. Names wait in plain string lists until a TStringList is asked for,
 * and an icon can wait on its control as a deferred part. The setters and getters must therefore
 * handle both the waiting and the made state. Icon pictures come from one provider shared by all
 * helpers.
 */
#include "DesignImplClass.h"
#include "Control.h"
#include "Dispatcher.h"
#include "Exception.h"
#include "Image.h"
#include "ObjectLookup.h"
#include "Strings.h"
#include "GuardedPtr.h"
#include <mutex>

namespace {

std::mutex g_iconLock;
std::function<QImage(const QString &)> g_iconProvider;

QImage IconPicture(const QString &ClassName)
{
    // The provider is copied under the lock and called outside it. Calling it inside would hold up
    // other threads, and would deadlock if the provider set a new one, since the mutex isn't
    // recursive.
    std::function<QImage(const QString &)> provider;
    {
        std::lock_guard guard(g_iconLock);
        provider = g_iconProvider;
    }
    return provider ? provider(ClassName) : QImage();
}

TImage *NewIcon(float X, float Y)
{
    // The icon has no owner, so this class deletes it itself. It is marked as not stored to keep
    // it out of the saved object text.
    auto *icon = new TImage(nullptr);
    icon->SetStored(false);
    icon->SetBounds(X, Y, 16, 16);
    return icon;
}

} // namespace

void SetDesignIconProvider(std::function<QImage(const QString &ClassName)> Provider)
{
    std::lock_guard guard(g_iconLock);
    g_iconProvider = std::move(Provider);
}

TDesignImplClass::TDesignImplClass(TFmxObject *AOwner)
{
    // An owner is required, because its design interface is looked up right here.
    if (!AOwner)
        throw Exception(QStringLiteral(" DesigImplementClass No Owner"));
    FOwner = AOwner;
    IOwner = GetDesignInterface(AOwner);
}

namespace {

// On the first request the waiting names move into a real list in their order of arrival, and
// Waiting is emptied. From then on the list alone counts, and later calls return the same pointer,
// still owned by List.
TStringList *MadeList(std::unique_ptr<TStringList> &List, QStringList &Waiting)
{
    if (!List) {
        List = std::make_unique<TStringList>();
        for (const QString &Name : std::as_const(Waiting))
            List->Add(Name);
        Waiting.clear();
    }
    return List.get();
}

} // namespace

TStringList *TDesignImplClass::IDGetFastPropertyes()
{
    return MadeList(FFastPropertyes, FFastWaiting);
}

TStringList *TDesignImplClass::IDGetInvisiblePePropertyes()
{
    return MadeList(FInvisiblePePropertyes, FInvisibleWaiting);
}

// Goes to whichever store is current. Unlike SetInvisiblePeProperty, it neither filters repeated
// names nor asks for a rebuild.
void TDesignImplClass::AddFastProperty(const QString &PropertyName)
{
    if (FFastPropertyes)
        FFastPropertyes->Add(PropertyName);
    else
        FFastWaiting.append(PropertyName);
}

TDesignImplClass::~TDesignImplClass()
{
    // The deferred part captures this object, so it must be cancelled before the object goes away.
    if (FIconDeferredOn)
        FIconDeferredOn->CancelParts(this);
    delete Ficon.data();
}

bool TDesignImplClass::IDClickPropertyButton(const QString &Value)
{
    return false;
}

// Raises a proposed size to the minimum, each axis by itself; a minimum of 0 leaves its axis free.
// With a minimum of 100 x 40, a proposed 80 x 60 becomes 100 x 60.
void TDesignImplClass::IDCheckSize(float &setWidth, float &setHeight)
{
    if (FMinSize.width() == 0 && FMinSize.height() == 0)
        return;
    if (FMinSize.width() > 0 && FMinSize.width() > setWidth)
        setWidth = float(FMinSize.width());
    if (FMinSize.height() > 0 && FMinSize.height() > setHeight)
        setHeight = float(FMinSize.height());
}

// Applies the same rule to the owner's actual size, and does nothing when the owner isn't a
// TControl.
void TDesignImplClass::IRCheckSize()
{
    auto *owner = qobject_cast<TControl *>(FOwner);
    if (!owner || (FMinSize.width() == 0 && FMinSize.height() == 0))
        return;
    if (FMinSize.width() > 0 && FMinSize.width() > owner->Width())
        owner->SetWidth(FMinSize.width());
    if (FMinSize.height() > 0 && FMinSize.height() > owner->Height())
        owner->SetHeight(FMinSize.height());
}

// Replaces whatever icon state there was: a deferred icon is cancelled, a made one deleted, and
// the pending loose one dropped. Null therefore removes the icon for good and leaves FOwner as it
// was; otherwise Value becomes both the icon's parent and the new FOwner.
TImage *TDesignImplClass::IRSetIcon(TFmxObject *Value)
{
    if (FIconDeferredOn) {
        FIconDeferredOn->CancelParts(this);
        FIconDeferredOn = nullptr;
    }
    delete Ficon.data();
    Ficon = nullptr;
    FIconPending = false;
    if (!Value)
        return nullptr;
    TImage *icon = NewIcon(2, 2);
    // Mouse events must reach the object beneath, not its icon.
    icon->SetHitTest(false);
    icon->SetEnabled(true);
    icon->SetCursor(crDefault);
    const QImage picture = IconPicture(Value->ClassName());
    if (!picture.isNull())
        icon->Bitmap()->SetImage(picture);
    icon->SetParent(Value);
    Ficon = icon;
    FOwner = Value;
    return icon;
}

// Value must not be null. The old icon is dropped first, and FOwner is set at once because
// IRSetIcon(nullptr) doesn't touch it.
void TDesignImplClass::DeferIcon(TControl *Value)
{
    IRSetIcon(nullptr);
    FOwner = Value;
    FIconDeferredOn = Value;
    Value->DeferPart(this, [this, Value] {
        // Cleared before IRSetIcon runs, which would otherwise cancel parts on the control while
        // this part is being made.
        FIconDeferredOn = nullptr;
        IRSetIcon(Value);
    });
}

TImage *TDesignImplClass::IRGetIcon()
{
    // Someone needs the icon now, so the deferred part is made early. It runs IRSetIcon, which
    // clears FIconPending, so no loose icon is created over it.
    if (FIconDeferredOn)
        FIconDeferredOn->MakeDeferredParts();
    if (FIconPending) {
        // The loose icon every design object starts with, made when first asked for: most
        // objects get a placed icon first or never show one.
        FIconPending = false;
        Ficon = NewIcon(1, 1);
    }
    return Ficon.data();
}

void TDesignImplClass::IRSetReferangeObject(TFmxObject *Value)
{
    FReferangeObject = Value;
}

TFmxObject *TDesignImplClass::IRGetReferangeObject()
{
    return FReferangeObject.data();
}

void TDesignImplClass::IRSetCommandObject(TFmxObject *Value)
{
    FCommandObject = Value;
}

QString TDesignImplClass::IRGetCommandName()
{
    return FCommandObject ? FCommandObject->Name() : QString();
}

// Hides a property once: a repeated name changes nothing and asks for no rebuild. Before the list
// is made the name is kept in the waiting names, which MadeList later takes over.
void TDesignImplClass::SetInvisiblePeProperty(const QString &PropertyName)
{
    if (!FInvisiblePePropertyes) {
        if (FInvisibleWaiting.contains(PropertyName))
            return;
        FInvisibleWaiting.append(PropertyName);
        FNeedRebuildProprety = true;
        return;
    }
    for (int i = 0; i < FInvisiblePePropertyes->Count(); ++i)
        if (FInvisiblePePropertyes->Strings(i) == PropertyName)
            return;
    FInvisiblePePropertyes->Add(PropertyName);
    FNeedRebuildProprety = true;
}

// The reverse of SetInvisiblePeProperty. The rebuild flag is raised only if the name really was
// hidden.
void TDesignImplClass::SetVisiblePeProperty(const QString &PropertyName)
{
    if (!FInvisiblePePropertyes) {
        if (FInvisibleWaiting.removeOne(PropertyName))
            FNeedRebuildProprety = true;
        return;
    }
    for (int i = 0; i < FInvisiblePePropertyes->Count(); ++i) {
        if (FInvisiblePePropertyes->Strings(i) == PropertyName) {
            FInvisiblePePropertyes->Delete(i);
            FNeedRebuildProprety = true;
            return;
        }
    }
}

// Derives the direction from the design types: value-in alone gives PoI, value-out alone PoO, both
// PoIO and neither PoN. An object without a design interface counts as PoIO, so it isn't
// restricted.
TXPointIO TDesignImplClass::GetPointIO(const QObject *Value)
{
    IDesignInterface *design = GetDesignInterface(Value);
    if (!design)
        return TXPointIO::PoIO;
    const TPelmarkTypes types = design->IDGetDesignType();
    const bool in = types.Contains(TPelmarkType::dtValueIn);
    const bool out = types.Contains(TPelmarkType::dtValueOut);
    if (in && out)
        return TXPointIO::PoIO;
    if (in)
        return TXPointIO::PoI;
    if (out)
        return TXPointIO::PoO;
    return TXPointIO::PoN;
}

void TDesignImplClass::NewMousePosition(float X, float Y, TShiftState Shift, TControl *Sender)
{
    // Moves only while a press is on record and the left button is still held.
    if (!Sender || !FMouseIsDown || !Shift.testFlag(TShiftStateItem::Left))
        return;
    TPosition *pos = Sender->Position();
    // X and Y have to be in Sender's own coordinates, since the distance from the press point is
    // added to the current position. Pressed at 10 and now at 14, a control at 50 moves to 54.
    // FMouseDownPos stays unchanged, so the grabbed point remains under the mouse.
    pos->SetX(pos->X() + (X - FMouseDownPos.x()));
    pos->SetY(pos->Y() + (Y - FMouseDownPos.y()));
}

void TDesignImplClass::AllLinkValueRun(TFmxObject *Value)
{
    // With no links there is no need to go through the dispatcher.
    if (FLinkToValueObjects.Count() == 0)
        return;
    // The links are read once, on the UI thread, when the call runs there.
    TDispatcher::Synchronize(FOwner, [this, source = TGuardedPtr<TFmxObject>(Value)] {
        // The loop walks a local list, so a link that joins or leaves while running doesn't
        // disturb it.
        const QList<QObject *> links = FLinkToValueObjects.Items();
        for (QObject *link : links)
            if (IDesignInterface *design = GetDesignInterface(link))
                design->IRRunLinkToValue(source.data());
    });
}

// Finds the first design object below Value and joins the link providers among the children of
// that object's parent. Providers at other levels aren't picked up.
void TDesignImplClass::AddAllLinkToValue(TControl *Value)
{
    TControl *designChild = FindFirstDesignInterfaceInChilds(Value);
    if (!designChild || !designChild->Parent())
        return;
    for (TFmxObject *child : designChild->Parent()->ChildList()) {
        auto *control = qobject_cast<TControl *>(child);
        if (control && DesignTypesOf(control).Contains(TPelmarkType::dtLinkProvider))
            FLinkToValueObjects.Join(control);
    }
}
