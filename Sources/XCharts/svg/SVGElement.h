#pragma once
// TSVGElement: the base of every node of an SVG document tree (the document itself, graphic
// elements, and the elements kept as text). It holds the tree (owning document, parent, owned
// children and the rule which child types a class accepts), the element's id in the document's
// id table, the core attributes (id, lang, title, desc, class and the three conditions), change
// notification (an update bracket, changes bubbling to the document, listeners told when an
// element they refer to changes or goes), reading from an XML node, copying, and view matrices.
//
// Errors (exact texts):
// - "An svg element cannot have itself as its parent" (EInvalidOperation) from SetParent;
// - "SVG element <%s> does not allow children of <%s> element type" (ESVGException) when a child
//   of a refused type is added: the child is taken out of the list again, not freed, and the
//   list is as it was;
// - "Duplicates not allowed" (EListError) for a taken id under opUseUniqueID; nothing changes.
//
// Ids: an element made in a document gets "ID#" and the number of ids the document holds; an id
// that another element holds already gets " Copy" (then " Copy (1)"...) unless opUseUniqueID.
//
// Threads: a tree is used by one thread at a time; trees share nothing.
#include "CXGenericsCollections.h"
#include "Persistent.h"
#include "SVGLength.h"
#include "SVGTypes.h"
#include "Strings.h"
#include "UiTypes.h"
#include <functional>

class TSVGDocument;
class TSVGCustomViewBox;
class TControl;
class TFmxObject;
class TSVGGraphicElement;
class TXMLNode;
class TReader;
class TWriter;

// A misuse of an object: an element made its own parent.
class EInvalidOperation : public Exception
{
public:
    using Exception::Exception;
};

// The element road's report of every control it made: the element and the control made for it.
using TSVGControlElementEvent = std::function<void(TSVGElement *Element, TControl *Control)>;

enum class TSVGElementStateItem : quint8 { esReading, esWriting, esDestroying };

class TSVGElement : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString ID READ ID WRITE SetID)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(TStrings *Description READ Description WRITE SetDescription)
    Q_PROPERTY(TStrings *Classes READ Classes WRITE SetClasses)
    Q_PROPERTY(TStrings *RequiredExtensions READ RequiredExtensions WRITE SetRequiredExtensions)
    Q_PROPERTY(TStrings *RequiredFeatures READ RequiredFeatures WRITE SetRequiredFeatures)
    Q_PROPERTY(TStrings *SystemLanguages READ SystemLanguages WRITE SetSystemLanguages)
    Q_PROPERTY(QString Language READ Language WRITE SetLanguage)
    Q_PROPERTY(qint64 Tag READ Tag WRITE SetTag)

public:
    using TItems = TCXAssignList<TSVGElement *>;

    explicit TSVGElement(TSVGDocument *aOwner);
    ~TSVGElement() override;

    // The element's type and the types of children it accepts.
    virtual TSVGElementType GetSVGType() const { return SVGType(); }
    static TSVGElementType SVGType() { return TSVGElementType::etNone; }
    // The tag of the element's type; the class name for etNone.
    QString SVGTypeName() const;
    virtual TSVGElementTypes ChildSVGTypes() const;

    // Tree.
    TSVGDocument *Owner() const { return FOwner; }
    // The document whose tables this element's children use: itself for a document.
    TSVGDocument *Document() const;
    // The outermost document of the tree (past nested ones).
    TSVGDocument *RootDocument() const;
    // The element an id names in this element's document or in a document around it; nullptr
    // for none.
    TSVGElement *FindReference(const QString &Id) const;
    TPersistent *GetOwner() const override;
    TSVGElement *Parent() const { return FParent; }
    virtual void SetParent(TSVGElement *Value);
    TItems &Items() { return FItems; }
    const TItems &Items() const { return FItems; }
    int Count() const { return FItems.Count(); }
    // Appends Child, which this element then owns; a child of a refused type is freed and the
    // error raised.
    void AddOwnedChild(TSVGElement *Child);
    TSVGElement *Item(int Index) const { return FItems.Items(Index); }
    virtual bool HasChild(const TSVGElement *aElement) const;
    virtual bool HasDescendant(const TSVGElement *aElement) const;
    bool HasAncestor(const TSVGElement *aElement) const;
    bool HasSibling(const TSVGElement *aElement) const;
    bool HasPreceding(const TSVGElement *aElement) const;
    bool HasFollowing(const TSVGElement *aElement) const;

    // Identity and core attributes.
    const QString &ID() const { return FID; }
    void SetID(const QString &Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    const QString &Title() const { return FTitle; }
    void SetTitle(const QString &Value);
    TStrings *Description() const { return List(FDescription); }
    void SetDescription(TStrings *Value) { List(FDescription)->Assign(Value); }
    // The class list to read or write; made when first asked for, from the names read.
    TStrings *Classes() const;
    void SetClasses(TStrings *Value) { Classes()->Assign(Value); }
    // The class names; read without making the list.
    QStringList ClassNames() const { return FClasses ? FClasses->ToStringList() : FClassNames; }
    bool HasClasses() const { return FClasses ? !FClasses->IsEmpty() : !FClassNames.isEmpty(); }
    bool HasClass(const QString &Name) const;
    TStrings *RequiredExtensions() const { return List(FRequiredExtensions); }
    void SetRequiredExtensions(TStrings *Value) { List(FRequiredExtensions)->Assign(Value); }
    TStrings *RequiredFeatures() const { return List(FRequiredFeatures); }
    void SetRequiredFeatures(TStrings *Value) { List(FRequiredFeatures)->Assign(Value); }
    TStrings *SystemLanguages() const { return List(FSystemLanguages); }
    void SetSystemLanguages(TStrings *Value) { List(FSystemLanguages)->Assign(Value); }
    const QString &Language() const { return FLanguage; }
    void SetLanguage(const QString &Value);
    qint64 Tag() const { return FTag; }
    void SetTag(qint64 Value) { FTag = Value; }
    const TSVGStyleProperties &Attributes() const { return FAttributes; }

    bool HasState(TSVGElementStateItem Item) const { return FElementState & (1u << unsigned(Item)); }
    // What the element is, known without a cast: tree walks (inherited values, the nearest view
    // box) ask it of every ancestor of every element.
    bool IsGraphicElement() const { return FKind & KindGraphic; }
    bool IsGroup() const { return FKind & KindGroup; }
    TSVGCustomViewBox *AsViewBox() const;
    virtual TSVGOptions GetOptions() const;
    virtual bool UseCompactXML() const;

    // Change notification.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    virtual void Changed(TSVGElement *Sender);
    virtual void PropertyChanged(TSVGElement *Sender);
    void ChangeNotification(TSVGElement *aListener);
    void RemoveChangeNotification(TSVGElement *aListener);
    // The listener callback: an element this one listens to changed or is going.
    virtual void NotifyOwner(TSVGElement *Sender);
    // What a hit test reports for Element: the document's answer (its OnElementFound may replace
    // the element), Element itself without a document.
    virtual TSVGGraphicElement *ElementFound(TSVGGraphicElement *Element);

    // Conditions.
    bool IsEnabled() const;
    virtual bool IsRenderable() const;
    bool IsRendered() const;
    bool HasFeatures() const;
    bool HasExtensions() const;
    bool HasLanguages() const;
    bool HasLanguage(const QString &aLanguage) const;

    // The specificity of a style-sheet selector for this element; -1 when it does not match
    // (elements without presentation properties match nothing).
    virtual int Matches(const QString &Selector) const
    {
        Q_UNUSED(Selector);
        return -1;
    }

    // Reading.
    virtual void LoadFromXML(TXMLNode *Node);
    virtual void LoadAttributesFromXML(TXMLNode *Node);
    // The children of the node; elements kept as text read none.
    virtual void LoadChildrenFromXML(TXMLNode *Node) { Q_UNUSED(Node); }

    // Writing into an element node named by the element's type. A disabled element writes nothing
    // unless the options hold opDontSave; the document's OnSavingElement may refuse any element.
    virtual void SaveToXML(TXMLNode *Node);
    // The core attributes: id (not an "ID#" one), lang, title, desc, class and the conditions.
    virtual void SaveAttributesToXML(TXMLNode *Node);
    virtual void SaveChildrenToXML(TXMLNode *Node) { Q_UNUSED(Node); }
    // The element alone as indented SVG text.
    QString ToString() const;

    // The binary form: "ChildItems", present when the element has children, holds each child as
    // its class name ("ElementClass") and its stored properties, its own children nested. Reading
    // replaces the children; a class the table does not know raises EClassNotFound "Class %s not
    // found" (the children read before it stay); children nest at most 256 deep, deeper streams
    // raise the stream reader's error.
    void DefineProperties(TFiler *Filer) override;
    void WriteChildItems(TWriter &Writer);
    void ReadChildItems(TReader &Reader);

    // Copying: the element's own properties; a deep copy into aOwner.
    virtual void AssignProperties(const TSVGElement *Source);
    void Assign(const TPersistent *Source) override;
    TSVGElement *Clone(TSVGDocument *aOwner) const;
    // Resets the element's values and frees the children; the id stays.
    virtual void Clear();
    // Drops every cached value, here and below.
    virtual void Reset();
    virtual void ApplyStyles();

    // Geometry.
    virtual TRectF GetBoundsRect() const { return {}; }
    virtual void SetBoundsRect(const TRectF &Value) { Q_UNUSED(Value); }
    // The bounds under aMatrix: the axis-aligned box of the mapped rectangle.
    virtual TRectF GetBoundsRect(const TMatrix &aMatrix) const;
    TMatrix FitToRect(const TRectF &aRect, const TRectF &TargetRect) const;
    TMatrix FitToRect(const TRectF &aRect) const { return FitToRect(aRect, GetBoundsRect(TMatrix())); }
    virtual TMatrix GetViewMatrix(const TMatrix &OldTransformation, const TRectF &aRect) const;
    TMatrix GetViewMatrix(const TRectF &aRect) const { return GetViewMatrix(TMatrix(), aRect); }
    TSVGCustomViewBox *GetNearestViewBox() const;
    TRectF GetNearestViewport(const TRectF &aRect) const;
    TPointF ScreenToLocal(const TPointF &Pt, const TRectF &aRect) const;

    // The number pattern of written numbers: the document's, "0.###" without one.
    QString GetFormatStr() const;

    // The unit factors lengths of this element are read with: the document's (from its DPI),
    // SVGUnitFactors without one; graphic elements scale em and ex by their font size.
    virtual TSVGUnitFactors GetRenderingDefaults() const;
    // The unit-factor hook of the element's lengths and paints.
    void ProvideUnitFactors(QObject *Sender, TSVGUnitFactors &UnitFactors) const;

    // A new element of this element's class in aOwner (the class's constructor).
    virtual TSVGElement *NewInstance(TSVGDocument *aOwner) const = 0;

    // The tree as framework controls, one per element (SVGControlRoad*.cpp). CreateControl makes
    // the control of the element's type (SVGControlClass), owned by and placed in Parent, locked;
    // nullptr for a type without one. AssignTo copies the element's id, hint and look onto a
    // control (a graphic element also onto a declaration set); any other destination raises
    // EConvertError. AssignToControl places a control made for the element: aMatrix comes in as
    // the matrix of the parent chain (into the coordinates of the control the road started in)
    // and goes out with the element's own transform in front; aRect likewise. GenerateControls
    // makes the element's control, assigns and places it, reports it to Callback and goes on to
    // the children (GenerateChildControls: every graphic child); the answer is the control.
    virtual void AssignTo(QObject *Dest);
    virtual TControl *CreateControl(TFmxObject *Parent);
    virtual void AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect,
                                 const TSVGControlElementEvent &Callback);
    virtual void GenerateChildControls(TControl *Control, const TMatrix &aMatrix, const TRectF &aRect,
                                       const TSVGControlElementEvent &Callback);
    virtual TControl *GenerateControls(TFmxObject *Parent, const TMatrix &aMatrix, const TRectF &aRect,
                                       const TSVGControlElementEvent &Callback);
    // With the element's view matrix for aRect.
    TControl *GenerateControls(TFmxObject *Parent, const TRectF &aRect, const TSVGControlElementEvent &Callback);

protected:
    virtual void ItemsNotify(TSVGElement *Sender, TSVGElement *Item, TCXNotification Action);
    virtual void EnabledChanged() { Changed(this); }
    virtual void ValueChanged() { Changed(this); }
    virtual void BeginReading(TSVGElement *Sender, TXMLNode *Node);
    virtual void EndReading(TSVGElement *Sender);
    // Whether Sender is written; a True answer marks it writing until EndWriting.
    virtual bool BeginWriting(TSVGElement *Sender, TXMLNode *Node);
    virtual void EndWriting(TSVGElement *Sender, TXMLNode *Node);
    void SetState(TSVGElementStateItem Item, bool On);
    void NotifyListeners();
    // Children's notifications reach the element through here.
    void OnItemsNotify(TSVGElement *Item, TCXNotification Action);
    // Marks the element as going before the derived parts are freed (the first step of every
    // most-derived destructor).
    void BeginDestruction() { SetState(TSVGElementStateItem::esDestroying, true); }

    // Set by the constructors of the graphic, group, view-box and document bases.
    static constexpr quint8 KindGraphic = 1, KindViewBox = 2, KindGroup = 4, KindDocument = 8;
    quint8 FKind = 0;
    TSVGStyleProperties FAttributes;

private:
    std::unique_ptr<TStringList> NewList();
    // The description, the classes, the conditions and the languages are made when first asked
    // for: most elements never have them.
    TStringList *List(std::unique_ptr<TStringList> &Slot) const;
    // Sets the class names as read or copied; a change is told as the list would tell it.
    void SetClassNames(const QStringList &Names);

    QString FID;
    TSVGDocument *FOwner;
    TItems FItems;
    QString FTitle;
    mutable std::unique_ptr<TStringList> FDescription;
    TSVGElement *FParent = nullptr;
    // The class names while nobody has asked for the list (most elements of a drawing only
    // name their classes); then the list holds them.
    mutable QStringList FClassNames;
    mutable std::unique_ptr<TStringList> FClasses;
    int FUpdateCount = 0;
    QString FLanguage;
    mutable std::unique_ptr<TStringList> FSystemLanguages;
    mutable std::unique_ptr<TStringList> FRequiredFeatures;
    mutable std::unique_ptr<TStringList> FRequiredExtensions;
    bool FEnabled = true;
    // Made with the first listener: few elements have one.
    std::unique_ptr<QList<TSVGElement *>> FListeners;
    qint64 FTag = 0;
    quint8 FElementState = 0;
};

// One step of a walk of the tree (a drawing, a hit test, a bounds computation through uses)
// counted against the drawing limit of Element's root document; the walk ends with the object.
class TSVGDrawingCount
{
public:
    explicit TSVGDrawingCount(const TSVGElement *Element);
    ~TSVGDrawingCount();
    TSVGDrawingCount(const TSVGDrawingCount &) = delete;
    TSVGDrawingCount &operator=(const TSVGDrawingCount &) = delete;
    // Raises "SVG drawing stopped after 1000000 elements" past the limit.
    void Step();

private:
    TSVGDocument *m_document;
};

// BeginUpdate now, EndUpdate on every way out.
class TSVGUpdateBracket
{
public:
    explicit TSVGUpdateBracket(TSVGElement *Element) : m_element(Element) { m_element->BeginUpdate(); }
    ~TSVGUpdateBracket() { m_element->EndUpdate(); }
    TSVGUpdateBracket(const TSVGUpdateBracket &) = delete;
    TSVGUpdateBracket &operator=(const TSVGUpdateBracket &) = delete;

private:
    TSVGElement *m_element;
};

// Declares the constructor-forwarding factory and the type of an element class.
#define XS_SVG_ELEMENT(Class, Type)                                                                            \
public:                                                                                                        \
    TSVGElement *NewInstance(TSVGDocument *aOwner) const override { return new Class(aOwner); }             \
    static TSVGElementType SVGType() { return TSVGElementType::Type; }                                        \
    TSVGElementType GetSVGType() const override { return SVGType(); }                                         \
                                                                                                               \
private:
