/*
 * Keeps an svg element's place in the tree, its id, its core attributes and its change reports,
 * and moves them to and from XML and the binary stream. Adding or removing a child runs through
 * the item list's notification, which checks the child's type, sets its parent, tells the document
 * and frees what was removed. Ids live in the owning document's table, so the constructor, SetID
 * and the destructor have to keep that table and FID in step. The optional string lists are made
 * on first use, and code that only reads or copies tests the slot first. A document can be its own
 * owner, so calls passed up to FOwner are first tested against this; without that they would call
 * themselves endlessly.
 */
#include "SVGElement.h"

#include "CXPathData.h"
#include "SVGDocument.h"
#include "SVGDrawFrames.h"
#include "SVGKeptElements.h"
#include "SVGViewBoxElement.h"
#include "SVGXml.h"
#include "XmlDocument.h"
#include "BinaryStream.h"
#include "CXFilerHelper.h"
#include "ClassRegistry.h"
#include "Filer.h"
#include "StreamError.h"

#include <QScopedValueRollback>

TSVGElement::TSVGElement(TSVGDocument *aOwner) : FOwner(aOwner)
{
    // Hooked up before anything can be added, since the parent pointer, the type check and the
    // freeing of children all hang on this notification.
    FItems.OnNotify = [this](TItems *, TSVGElement *const &Item, TCXNotification Action) { OnItemsNotify(Item, Action); };
    if (FOwner)
        SetID(u"ID#"_qs + QString::number(FOwner->AllItems().Count()));
}

std::unique_ptr<TStringList> TSVGElement::NewList()
{
    // The handler is attached to the still empty list, so making a list reports no change; each
    // later edit by a caller does.
    auto list = std::make_unique<TStringList>();
    list->OnChange = [this](TStringList *) { ValueChanged(); };
    return list;
}

TStringList *TSVGElement::List(std::unique_ptr<TStringList> &Slot) const
{
    // The getters are const but may make the list here, which is why the slots are mutable. The
    // const_cast is needed because the list's handler calls ValueChanged on this element.
    if (!Slot)
        Slot = const_cast<TSVGElement *>(this)->NewList();
    return Slot.get();
}

TStrings *TSVGElement::Classes() const
{
    // Moves the names from FClassNames into a real list. The handler is taken off while the list
    // is filled, so that merely asking for the classes does not count as a change. From then on
    // FClasses alone holds the names and FClassNames stays empty.
    if (!FClasses) {
        FClasses = const_cast<TSVGElement *>(this)->NewList();
        const auto handler = std::exchange(FClasses->OnChange, nullptr);
        FClasses->SetStringList(FClassNames);
        FClasses->OnChange = handler;
        FClassNames.clear();
    }
    return FClasses.get();
}

bool TSVGElement::HasClass(const QString &Name) const
{
    // Looks in whichever of the two stores is in use, without making the list. Both comparisons
    // are case-sensitive.
    if (!FClasses)
        return FClassNames.contains(Name);
    for (int i = 0; i < FClasses->Count(); ++i)
        if (FClasses->Get(i) == Name)
            return true;
    return false;
}

TSVGElement::~TSVGElement()
{
    // Set before the children go, so that ItemsNotify does not report each of their removals to
    // the document.
    SetState(TSVGElementStateItem::esDestroying, true);
    FItems.Clear();
    // A child freed by its parent's list arrives here with FParent already null and skips this.
    // One deleted directly must take itself out of the list, or the parent would free it a second
    // time.
    if (FParent) {
        FParent->FItems.Extract(this);
        FParent = nullptr;
    }
    // Listeners are told before the id leaves the table, while the base part of this element can
    // still be read.
    NotifyListeners();
    if (FOwner && !FID.isEmpty() && FOwner->AllItems().Count() > 0) {
        TSVGElement *held = nullptr;
        // The entry goes only when it names this element; another element may hold the same id
        // text.
        if (FOwner->AllItems().TryGetValue(FID, held) && held == this)
            FOwner->AllItems().Remove(FID);
    }
}

TPersistent *TSVGElement::GetOwner() const { return FOwner; }

TSVGDocument *TSVGElement::Document() const
{
    // A document answers itself, not the document around it, so that its children register in its
    // own table. The kind bit stands in for a dynamic cast.
    if (FKind & KindDocument)
        return static_cast<TSVGDocument *>(const_cast<TSVGElement *>(this));
    return FOwner;
}

TSVGDocument *TSVGElement::RootDocument() const
{
    TSVGDocument *doc = Document();
    while (doc && doc->Owner() && doc->Owner() != doc)
        doc = doc->Owner();
    return doc;
}

TSVGElement *TSVGElement::FindReference(const QString &Id) const
{
    if (Id.isEmpty())
        return nullptr;
    // Searches from the innermost document outwards, so an id in a nested document hides the same
    // id further out. A document that owns itself ends the walk.
    for (TSVGDocument *doc = Document(); doc; doc = doc->Owner() != doc ? doc->Owner() : nullptr) {
        TSVGElement *found = nullptr;
        if (doc->AllItems().TryGetValue(Id, found))
            return found;
    }
    return nullptr;
}

TSVGUnitFactors TSVGElement::GetRenderingDefaults() const
{
    if (const TSVGDocument *doc = Document())
        return doc->UnitFactors();
    return SVGUnitFactors;
}

void TSVGElement::ProvideUnitFactors(QObject *Sender, TSVGUnitFactors &UnitFactors) const
{
    Q_UNUSED(Sender);
    UnitFactors = GetRenderingDefaults();
}

QString TSVGElement::SVGTypeName() const
{
    const TSVGElementType t = GetSVGType();
    if (t == TSVGElementType::etNone)
        return ClassName();
    return QString(SVGElementTypeNames[t]);
}

TSVGElementTypes TSVGElement::ChildSVGTypes() const
{
    // The base accepts every type in the name table; a class with a narrower rule overrides this,
    // and ItemsNotify checks each added child against the answer.
    TSVGElementTypes all;
    for (int i = 0; i < int(SVGElementTypeNames.Count); ++i)
        all.Include(TSVGElementType(i));
    return all;
}

void TSVGElement::SetParent(TSVGElement *Value)
{
    if (Value == this)
        throw EInvalidOperation(QStringLiteral("An svg element cannot have itself as its parent"));
    // Only the back pointer changes here. The parent's item list is not touched: it calls this
    // through ItemsNotify, so adding to the list is the way to move an element into a tree.
    FParent = Value;
}

void TSVGElement::OnItemsNotify(TSVGElement *Item, TCXNotification Action)
{
    // The virtual handler runs first, while Item is still alive. Only cnRemoved frees the item; an
    // extracted one stays alive and belongs to whoever took it out.
    ItemsNotify(this, Item, Action);
    if (Action == TCXNotification::cnRemoved) {
        // The child is out of the list already: it need not search the list for itself (a
        // container of thousands being cleared searched it once per child).
        if (Item->FParent == this)
            Item->FParent = nullptr;
        delete Item;
    }
}

void TSVGElement::ItemsNotify(TSVGElement *Sender, TSVGElement *Item, TCXNotification Action)
{
    Q_UNUSED(Sender);
    if (Action == TCXNotification::cnAdded) {
        // The list has already taken the item when this runs, so a refusal has to undo the
        // addition before it throws. Placeholders are let in under any parent.
        if (!ChildSVGTypes().Contains(Item->GetSVGType()) && !qobject_cast<TSVGPlaceholder *>(Item)) {
            FItems.Extract(Item);
            throw ESVGException(QStringLiteral("SVG element <%1> does not allow children of <%2> element type")
                                    .arg(SVGTypeName(), Item->SVGTypeName()));
        }
        Item->SetParent(this);
    } else if (Action == TCXNotification::cnExtracted) {
        // The parent is cleared only if it is still this element. A refused child never got this
        // parent, so the nested notification from the Extract above leaves its pointer alone.
        if (Item->FParent == this)
            Item->SetParent(nullptr);
    }
    // Comes last, so that the document sees the child with its new parent already set.
    if (FOwner && FOwner != this && !HasState(TSVGElementStateItem::esDestroying))
        FOwner->DocumentItemsNotify(this, Item, Action);
}

void TSVGElement::AddOwnedChild(TSVGElement *Child)
{
    try {
        FItems.Add(Child);
    } catch (...) {
        // Two failures are possible. A refused child is out of the list again and is freed here;
        // if the error came after the child was accepted, the list still owns it and freeing it
        // here would free it twice.
        if (FItems.IndexOf(Child) < 0)
            delete Child;
        throw;
    }
}

bool TSVGElement::HasChild(const TSVGElement *aElement) const { return aElement && aElement->FParent == this; }

bool TSVGElement::HasDescendant(const TSVGElement *aElement) const
{
    // Tests the direct children through the parent pointer, then goes down depth first, so a miss
    // costs a walk of the whole subtree. HasAncestor asks the same question from the other end and
    // walks the ancestor's subtree.
    if (HasChild(aElement))
        return true;
    for (TSVGElement *child : FItems)
        if (child->HasDescendant(aElement))
            return true;
    return false;
}

bool TSVGElement::HasAncestor(const TSVGElement *aElement) const { return aElement && aElement->HasDescendant(this); }

bool TSVGElement::HasSibling(const TSVGElement *aElement) const { return FParent && FParent->HasChild(aElement); }

bool TSVGElement::HasPreceding(const TSVGElement *aElement) const
{
    if (aElement && aElement->HasAncestor(this))
        return true;
    // Siblings are ordered by their index in the shared parent's list. An element counts as its
    // own sibling, but equal indexes make the answer false.
    if (HasSibling(aElement))
        return FParent->FItems.IndexOf(const_cast<TSVGElement *>(aElement)) < FParent->FItems.IndexOf(const_cast<TSVGElement *>(this));
    return false;
}

bool TSVGElement::HasFollowing(const TSVGElement *aElement) const
{
    if (HasSibling(aElement))
        return FParent->FItems.IndexOf(const_cast<TSVGElement *>(aElement)) > FParent->FItems.IndexOf(const_cast<TSVGElement *>(this));
    return false;
}

void TSVGElement::SetID(const QString &Value)
{
    if (Value == FID)
        return;
    // Without a document there is no table to keep, so any text is accepted, duplicates included.
    if (!FOwner) {
        FID = Value;
        return;
    }
    TSVGElementTable &table = FOwner->AllItems();
    QString key = Value;
    if (GetOptions().Contains(TSVGOption::opUseUniqueID)) {
        table.Add(key, this); // raises on a taken id before anything changed
    } else {
        // A taken id is changed, not refused: if another element holds "a", an element "b" set to
        // "a" is entered as "a Copy", its entry "b" is removed, and FID becomes "a Copy". Callers
        // should therefore read ID() back and not rely on the value they passed.
        TSVGElement *held = nullptr;
        if (table.TryGetValue(Value, held) && held != this)
            key = table.GetUniqueName(Value, QStringLiteral("Copy"));
        if (held != this)
            table.Add(key, this);
    }
    // The old entry is dropped only after the new one is in, so that an error from Add leaves the
    // element findable under its old id.
    TSVGElement *old = nullptr;
    if (!FID.isEmpty() && table.TryGetValue(FID, old) && old == this)
        table.Remove(FID);
    FID = key;
}

void TSVGElement::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    EnabledChanged();
}

void TSVGElement::SetTitle(const QString &Value)
{
    if (Value == FTitle)
        return;
    FTitle = Value;
    Changed(this);
}

void TSVGElement::SetLanguage(const QString &Value)
{
    if (Value == FLanguage)
        return;
    FLanguage = Value;
    Changed(this);
}

void TSVGElement::SetState(TSVGElementStateItem Item, bool On)
{
    // One bit per state, counted from the enum: reading 1, writing 2, destroying 4. Turning
    // destroying on for an element being read gives 5; turning reading off then leaves 4.
    const quint8 bit = quint8(1u << unsigned(Item));
    FElementState = On ? quint8(FElementState | bit) : quint8(FElementState & ~bit);
}

TSVGOptions TSVGElement::GetOptions() const { return FOwner ? FOwner->GetOptions() : SVGOptionsOf(SVGDefaultOptions); }

bool TSVGElement::UseCompactXML() const { return GetOptions().Contains(TSVGOption::opCompactXML); }

void TSVGElement::EndUpdate()
{
    // Brackets nest: going from 2 to 1 is silent, and only the step from 1 to 0 reports, with a
    // null sender because no single element stands for the whole batch.
    if (--FUpdateCount == 0)
        Changed(nullptr);
}

void TSVGElement::Changed(TSVGElement *Sender)
{
    if (FOwner && FOwner != this)
        FOwner->Changed(Sender);
}

void TSVGElement::PropertyChanged(TSVGElement *Sender)
{
    // Each element of the subtree reports itself as changed, while Sender goes down unaltered and
    // still names where the change began.
    Changed(this);
    for (TSVGElement *child : FItems)
        child->PropertyChanged(Sender);
}

TSVGGraphicElement *TSVGElement::ElementFound(TSVGGraphicElement *Element)
{
    return FOwner && FOwner != this ? FOwner->ElementFound(Element) : Element;
}

void TSVGElement::ChangeNotification(TSVGElement *aListener)
{
    if (!aListener)
        return;
    if (!FListeners)
        FListeners = std::make_unique<QList<TSVGElement *>>();
    // A listener is entered once however often it asks, so it is told once per change and a single
    // RemoveChangeNotification is enough.
    if (!FListeners->contains(aListener))
        FListeners->append(aListener);
}

void TSVGElement::RemoveChangeNotification(TSVGElement *aListener)
{
    if (FListeners)
        FListeners->removeOne(aListener);
}

void TSVGElement::NotifyListeners()
{
    if (!FListeners)
        return;
    // A listener may drop itself while it is told.
    const QList<TSVGElement *> listeners = *FListeners;
    for (TSVGElement *l : listeners)
        l->NotifyOwner(this);
}

void TSVGElement::NotifyOwner(TSVGElement *Sender)
{
    Q_UNUSED(Sender);
    Changed(this);
}

bool TSVGElement::IsEnabled() const
{
    // One disabled ancestor disables everything below it. During a drawing the parent's ready
    // frame already holds that answer; elsewhere the question climbs parent by parent.
    if (!FEnabled)
        return false;
    if (!FParent)
        return true;
    const TSVGDrawFrame *f = SVGDrawFrameOf(FParent);
    return f ? f->Enabled : FParent->IsEnabled();
}

bool TSVGElement::HasFeatures() const
{
    // A root document answers its own conditions.
    const TSVGDocument *doc = FOwner ? FOwner : qobject_cast<const TSVGDocument *>(this);
    if (!doc || !FRequiredFeatures)
        return true;
    // Every listed feature must be supported, unlike the languages, where one match is enough. An
    // empty list passes.
    for (int i = 0; i < FRequiredFeatures->Count(); ++i)
        if (!doc->SupportsFeature(FRequiredFeatures->Strings(i)))
            return false;
    return true;
}

// No extension is supported, so a single listed name makes the condition fail.
bool TSVGElement::HasExtensions() const { return !FRequiredExtensions || FRequiredExtensions->Count() == 0; }

bool TSVGElement::HasLanguages() const
{
    const TSVGDocument *doc = FOwner ? FOwner : qobject_cast<const TSVGDocument *>(this);
    if (!doc)
        return true;
    if (!FLanguage.isEmpty() && doc->SupportsLanguage(FLanguage))
        return true;
    // The result starts as true only when the element has no language of its own, and a system
    // language list then overrides it. With no language and the list "fr, de" in a document
    // supporting only "de", it goes true, false, true and stops. With the language "fr" and no
    // list it stays false.
    bool result = FLanguage.isEmpty();
    for (int i = 0; FSystemLanguages && i < FSystemLanguages->Count(); ++i) {
        result = doc->SupportsLanguage(FSystemLanguages->Strings(i));
        if (result)
            break;
    }
    return result;
}

bool TSVGElement::IsRenderable() const { return HasFeatures() && HasExtensions() && HasLanguages(); }

bool TSVGElement::IsRendered() const
{
    const bool renderable = IsRenderable();
    // The conditions only make a proposal; with a document, what ShouldDraw returns is the answer.
    return FOwner ? FOwner->ShouldDraw(const_cast<TSVGElement *>(this), renderable) : renderable;
}

bool TSVGElement::HasLanguage(const QString &aLanguage) const
{
    for (const QString &entry : SplitAtCommasAndBlanks(FLanguage))
        if (entry.startsWith(aLanguage, Qt::CaseInsensitive))
            return true;
    return false;
}

void TSVGElement::BeginReading(TSVGElement *Sender, TXMLNode *Node)
{
    if (FOwner && FOwner != this)
        FOwner->BeginReading(Sender, Node);
    SetState(TSVGElementStateItem::esReading, true);
}

void TSVGElement::EndReading(TSVGElement *Sender)
{
    if (FOwner && FOwner != this)
        FOwner->EndReading(Sender);
    SetState(TSVGElementStateItem::esReading, false);
}

void TSVGElement::LoadFromXML(TXMLNode *Node)
{
    // The bracket closes on every way out, so the change is reported even when reading throws. Its
    // EndUpdate runs after EndReading, when the element is no longer marked as reading.
    const TSVGUpdateBracket bracket(this);
    BeginReading(this, Node);
    LoadAttributesFromXML(Node);
    LoadChildrenFromXML(Node);
    EndReading(this);
}

void TSVGElement::LoadAttributesFromXML(TXMLNode *Node)
{
    // Without an id attribute the id given by the constructor stays, so the element remains in the
    // table.
    if (Node->HasAttribute(QStringLiteral("id")))
        SetID(GetXMLAttribute(Node, QStringLiteral("id")));
    FLanguage = GetXMLAttribute(Node, QStringLiteral("lang"));
    // A title child wins; the title attribute is used only when the child is absent or empty.
    FTitle = GetXMLChildText(Node, QStringLiteral("title"), QString());
    if (FTitle.isEmpty())
        FTitle = GetXMLAttribute(Node, QStringLiteral("title"));
    // The list is made only when there is text for it. One that exists already is overwritten even
    // with nothing, or an old description would survive a second load.
    if (const QString desc = GetXMLChildText(Node, QStringLiteral("desc"), QString()); FDescription || !desc.isEmpty())
        List(FDescription)->SetText(desc);
    SetClassNames(SplitAtCommasAndBlanks(GetXMLAttribute(Node, QStringLiteral("class"))));
    // The pairs hold the addresses of the slots, since List may have to fill them. A missing
    // attribute makes no list, but an existing list is still read into again.
    for (const auto &[name, list] : {std::pair(u"requiredFeatures"_qs, &FRequiredFeatures),
                                     std::pair(u"requiredExtensions"_qs, &FRequiredExtensions),
                                     std::pair(u"systemLanguage"_qs, &FSystemLanguages)})
        if (*list || Node->HasAttribute(name))
            GetXMLStringsAttribute(Node, name, List(*list), QStringLiteral(", "));
}

void TSVGElement::SetClassNames(const QStringList &Names)
{
    // An existing list reports the change through its own handler. Plain names have none, so they
    // are compared and reported by hand, and setting equal names is silent.
    if (FClasses) {
        FClasses->SetStringList(Names);
    } else if (Names != FClassNames) {
        FClassNames = Names;
        ValueChanged();
    }
}

void TSVGElement::AssignProperties(const TSVGElement *Source)
{
    if (!Source)
        return;
    // Goes through SetID, so a copy made within the same document gets a name of its own, such as
    // "a Copy" for "a", and raises under opUseUniqueID.
    SetID(Source->FID);
    FTitle = Source->FTitle;
    FLanguage = Source->FLanguage;
    FAttributes = Source->FAttributes;
    // Copies without making lists needlessly: a list the source lacks is emptied here if it exists
    // and otherwise left unmade.
    const auto copy = [this](std::unique_ptr<TStringList> &Mine, const std::unique_ptr<TStringList> &Theirs) {
        if (Theirs)
            List(Mine)->Assign(Theirs.get());
        else if (Mine)
            Mine->Clear();
    };
    SetClassNames(Source->ClassNames());
    copy(FDescription, Source->FDescription);
    copy(FSystemLanguages, Source->FSystemLanguages);
    copy(FRequiredFeatures, Source->FRequiredFeatures);
    copy(FRequiredExtensions, Source->FRequiredExtensions);
}

void TSVGElement::Assign(const TPersistent *Source)
{
    const auto *source = qobject_cast<const TSVGElement *>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    const TSVGUpdateBracket bracket(this);
    Clear();
    AssignProperties(source);
    // The children are cloned, not moved, so the source keeps its own. Document() makes them
    // belong to this element when it is itself a document.
    for (TSVGElement *child : source->FItems)
        AddOwnedChild(child->Clone(Document()));
}

TSVGElement *TSVGElement::Clone(TSVGDocument *aOwner) const
{
    // Held by a smart pointer until complete, so an error in any descendant frees the partial copy
    // with the children it already has.
    std::unique_ptr<TSVGElement> copy(NewInstance(aOwner));
    {
        // The inner block ends the update before the copy is released to the caller.
        const TSVGUpdateBracket bracket(copy.get());
        copy->AssignProperties(this);
        // A copied document owns its copied elements (its id table then finds them); another
        // element's copies belong to aOwner like itself.
        for (TSVGElement *child : FItems)
            copy->AddOwnedChild(child->Clone(copy->Document()));
    }
    return copy.release();
}

void TSVGElement::Clear()
{
    const TSVGUpdateBracket bracket(this);
    FTitle.clear();
    FLanguage.clear();
    FEnabled = true;
    FClassNames.clear();
    // The lists are emptied but not freed, so pointers handed out earlier by Description() or
    // Classes() stay valid.
    for (TStringList *list : {FClasses.get(), FDescription.get(), FRequiredExtensions.get(), FRequiredFeatures.get(), FSystemLanguages.get()})
        if (list)
            list->Clear();
    FItems.Clear();
    // The listeners are dropped without being told; they have to register again to hear of later
    // changes.
    FListeners.reset();
}

void TSVGElement::Reset()
{
    for (TSVGElement *child : FItems)
        child->Reset();
}

void TSVGElement::ApplyStyles()
{
    for (TSVGElement *child : FItems)
        child->ApplyStyles();
}

TRectF TSVGElement::GetBoundsRect(const TMatrix &aMatrix) const
{
    const TRectF r = GetBoundsRect();
    // A matrix within 1e-5 of identity returns the rectangle untouched, which spares it the
    // rounding of a mapping.
    if (SameMatrix(aMatrix, TMatrix(), 1e-5))
        return r;
    return aMatrix.mapRect(r);
}

TMatrix TSVGElement::FitToRect(const TRectF &aRect, const TRectF &TargetRect) const
{
    // A flat or empty source rectangle, such as the bounds of a horizontal line, cannot be scaled
    // to fit; identity avoids dividing by zero.
    if (TargetRect.width() == 0 || TargetRect.height() == 0)
        return TMatrix();
    // TargetRect is the rectangle mapped from and aRect the one mapped onto, each axis scaled on
    // its own. The factors apply from left to right: with TargetRect at (10,10) sized 20x20 and
    // aRect at (0,0) sized 100x50, the point (20,20) becomes (10,10), then (50,25), the centre of
    // aRect.
    return TMatrix::fromTranslate(-TargetRect.left(), -TargetRect.top())
           * TMatrix::fromScale(aRect.width() / TargetRect.width(), aRect.height() / TargetRect.height())
           * TMatrix::fromTranslate(aRect.left(), aRect.top());
}

TMatrix TSVGElement::GetViewMatrix(const TMatrix &OldTransformation, const TRectF &aRect) const
{
    Q_UNUSED(OldTransformation);
    return FitToRect(aRect);
}

TSVGCustomViewBox *TSVGElement::AsViewBox() const
{
    return FKind & KindViewBox ? static_cast<TSVGCustomViewBox *>(const_cast<TSVGElement *>(this)) : nullptr;
}

TSVGCustomViewBox *TSVGElement::GetNearestViewBox() const
{
    for (const TSVGElement *e = this; e; e = e->FParent) {
        // An ancestor being drawn knows its answer already.
        if (e != this)
            if (const TSVGDrawFrame *f = SVGDrawFrameOf(e))
                return f->ViewBox;
        // A view box element without a specified box is passed over and the walk goes on to its
        // ancestors. A frame's null above is an answer too: there is no box further up.
        if (TSVGCustomViewBox *box = e->AsViewBox(); box && box->ViewBoxSpecified())
            return box;
    }
    return nullptr;
}

TRectF TSVGElement::GetNearestViewport(const TRectF &aRect) const
{
    const TSVGCustomViewBox *box = GetNearestViewBox();
    return box ? box->ViewBoxRect() : aRect;
}

TPointF TSVGElement::ScreenToLocal(const TPointF &Pt, const TRectF &aRect) const
{
    const TSVGCustomViewBox *box = GetNearestViewBox();
    if (!box || aRect.width() == 0 || aRect.height() == 0)
        return Pt;
    // Pt is measured from the corner of aRect, whose left and top do not enter. With a view box of
    // (0,0) sized 200x100 and aRect sized 400x200, the point (100,50) becomes (50,25).
    const TRectF v = box->ViewBoxRect();
    return {v.left() + v.width() * Pt.x() / aRect.width(), v.top() + v.height() * Pt.y() / aRect.height()};
}

QString TSVGElement::GetFormatStr() const { return FOwner ? FOwner->FormatStr() : QStringLiteral("0.###"); }

// ---- writing ----

bool TSVGElement::BeginWriting(TSVGElement *Sender, TXMLNode *Node)
{
    // An outermost element answers from its enabled state alone. Others ask the document, which
    // has the last word, but a disabled one gets that far only when opDontSave is among the
    // options.
    bool write;
    if (!FOwner || FOwner == this)
        write = IsEnabled();
    else if (GetOptions().Contains(TSVGOption::opDontSave) || IsEnabled())
        write = FOwner->BeginWriting(Sender, Node);
    else
        write = false;
    if (write)
        SetState(TSVGElementStateItem::esWriting, true);
    return write;
}

void TSVGElement::EndWriting(TSVGElement *Sender, TXMLNode *Node)
{
    if (FOwner && FOwner != this)
        FOwner->EndWriting(Sender, Node);
    SetState(TSVGElementStateItem::esWriting, false);
}

void TSVGElement::SaveToXML(TXMLNode *Node)
{
    if (!BeginWriting(this, Node))
        return;
    // A failed write leaves no element marked as writing.
    struct TWriting
    {
        TSVGElement *e;
        ~TWriting() { e->SetState(TSVGElementStateItem::esWriting, false); }
    } writing{this};
    SaveAttributesToXML(Node);
    SaveChildrenToXML(Node);
    EndWriting(this, Node);
}

void TSVGElement::SaveAttributesToXML(TXMLNode *Node)
{
    // An id beginning with "ID#" is treated as absent, because the constructor hands out such ids.
    // An id set by a caller with the same beginning is left out as well.
    SetXMLAttribute(Node, QStringLiteral("id"), FID, FID.isEmpty() || FID.startsWith(u"ID#"), true);
    SetXMLAttribute(Node, QStringLiteral("lang"), FLanguage, FLanguage.isEmpty(), true);
    SetXMLChildText(Node, QStringLiteral("title"), FTitle, FTitle.isEmpty(), true);
    const bool noDescription = !FDescription || FDescription->IsEmpty();
    SetXMLChildText(Node, QStringLiteral("desc"), noDescription ? QString() : FDescription->Text().trimmed(), noDescription, true);
    SetXMLStringsAttribute(Node, QStringLiteral("class"), ClassNames(), !HasClasses(), true);
    for (const auto &[name, list] : {std::pair(u"requiredFeatures"_qs, FRequiredFeatures.get()),
                                     std::pair(u"requiredExtensions"_qs, FRequiredExtensions.get()),
                                     std::pair(u"systemLanguage"_qs, FSystemLanguages.get())})
        SetXMLStringsAttribute(Node, name, list, !list || list->IsEmpty(), true);
}

QString TSVGElement::ToString() const
{
    TXMLDocument xml;
    xml.SetAutoIndent(true);
    // The root node is made before the element is asked to write, so a refused element still
    // yields its bare tag. The const_cast is needed because saving sets and clears the writing
    // state.
    TXMLNode *root = xml.SetDocumentElement(TXMLNode::CreateElement(SVGTypeName(), SVGNamespaceURI));
    root->DeclareNamespace(QString(), SVGNamespaceURI);
    const_cast<TSVGElement *>(this)->SaveToXML(root);
    return xml.XML();
}

// ---- the binary form ----

void TSVGElement::DefineProperties(TFiler *Filer)
{
    TPersistent::DefineProperties(Filer);
    Filer->DefineProperty(
        QStringLiteral("ChildItems"), [this](TReader &Reader) { ReadChildItems(Reader); },
        [this](TWriter &Writer) { WriteChildItems(Writer); }, Count() > 0);
}

void TSVGElement::WriteChildItems(TWriter &Writer)
{
    // ReadChildItems expects exactly this order: the collection tag, then for each child a list
    // holding a label, the class name and the properties, then one closing list end. Both methods
    // must be changed together.
    Writer.WriteValue(TValueType::vaCollection);
    for (TSVGElement *child : FItems) {
        Writer.WriteListBegin();
        Writer.WriteStr(QStringLiteral("ElementClass"));
        Writer.WriteString(child->ClassName());
        child->SetState(TSVGElementStateItem::esWriting, true);
        struct TWriting
        {
            TSVGElement *e;
            ~TWriting() { e->SetState(TSVGElementStateItem::esWriting, false); }
        } writing{child};
        // Writing the child's stored properties reaches its own DefineProperties, which is how
        // grandchildren come to be nested.
        WriteStoredProps(Writer, child);
        Writer.WriteListEnd();
    }
    Writer.WriteListEnd();
}

void TSVGElement::ReadChildItems(TReader &Reader)
{
    // Each level of children is read by a nested call: a hostile stream must not nest without end.
    static thread_local int depth = 0;
    // With 256 calls already open on this thread the next one is refused. The rollback lowers the
    // count again on errors too, so a failed read does not use up depth for later ones.
    if (depth >= 256)
        throw EReadError(QStringLiteral("Invalid property value"), 0);
    const QScopedValueRollback nesting(depth, depth + 1);
    FItems.Clear();
    (void)Reader.ReadValue(); // the collection's tag
    // A document's children belong to the document itself, as in Document(); other elements pass
    // on their own owner.
    TSVGDocument *owner = qobject_cast<TSVGDocument *>(this);
    if (!owner)
        owner = FOwner;
    while (!Reader.EndOfList()) {
        Reader.ReadListBegin();
        (void)Reader.ReadStr(); // "ElementClass"
        const QString className = Reader.ReadString();
        const TSVGElementFactory factory = FindElementClass(className);
        if (!factory)
            throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
        TSVGElement *child = factory(owner);
        child->SetState(TSVGElementStateItem::esReading, true);
        // Added before its properties are read, so that the tree owns the child if reading throws,
        // and the child already has its parent while its values arrive.
        AddOwnedChild(child);
        {
            // This bracket closes before the reading state is cleared, so the change it reports is
            // raised while the child is still marked as being read.
            const TSVGUpdateBracket bracket(child);
            Reader.ReadProperties(child);
        }
        child->SetState(TSVGElementStateItem::esReading, false);
        Reader.ReadListEnd();
    }
    Reader.ReadListEnd();
}
