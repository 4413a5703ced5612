#pragma once
// TControl: a TFmxObject that is drawn. Geometry is the control's own: Position (top-left in the
// parent), Size, RotationAngle about RotationCenter (relative to the size), Scale; Align places it
// in its parent's area. Each control owns one graphics item that forwards painting, bounds and
// shape to it; the items of a tree mirror the control tree, with the children's order as their
// stacking order and an overlay item, stacked last, that draws AfterPaint over the children.
// Hit testing, capture, hover and focus are ours (TInputRouter), not the scene's.
#include "Canvas.h"
#include "FmxObject.h"
#include "Position.h"
#include "XLangEvent.h"
#include <QPointer>
#include "GuardedPtr.h"
#include <functional>
#include <memory>
#include <vector>

class QGraphicsItem;
class QGraphicsScene;
class TControlItem;
class TOverlayItem;
class TPopupMenu;
Q_MOC_INCLUDE("PopupMenu.h")

// The gesture settings of a control. They are kept and written with the control; no gesture is
// recognised, so nothing acts on them.
class TTouchManager : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(TInteractiveGestures InteractiveGestures READ InteractiveGestures WRITE SetInteractiveGestures)
    Q_PROPERTY(TComponent *GestureManager READ GestureManager WRITE SetGestureManager)
public:
    explicit TTouchManager(QObject *Owner = nullptr) : TPersistent(Owner) {}
    TInteractiveGestures InteractiveGestures() const { return m_gestures; }
    void SetInteractiveGestures(const TInteractiveGestures &Value) { m_gestures = Value; }
    TComponent *GestureManager() const { return m_manager; }
    void SetGestureManager(TComponent *Value) { m_manager = Value; }
    void Assign(const TPersistent *Source) override;

private:
    TInteractiveGestures m_gestures;
    TGuardedPtr<TComponent> m_manager;
};

class TControl : public TFmxObject
{
    Q_OBJECT
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(int Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(double Height READ Height WRITE SetHeight STORED false)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(TBounds *Padding READ Padding WRITE SetPadding)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(double Width READ Width WRITE SetWidth STORED false)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool CanFocus READ CanFocus WRITE SetCanFocus)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(TAnchors Anchors READ Anchors WRITE SetAnchors)
    Q_PROPERTY(bool CanParentFocus READ CanParentFocus WRITE SetCanParentFocus)
    Q_PROPERTY(bool ClipParent READ ClipParent WRITE SetClipParent)
    Q_PROPERTY(UiTypes::TDragMode DragMode READ DragMode WRITE SetDragMode)
    Q_PROPERTY(bool EnableDragHighlight READ EnableDragHighlight WRITE SetEnableDragHighlight)
    Q_PROPERTY(TPopupMenu *PopupMenu READ PopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(TTouchManager *Touch READ Touch WRITE SetTouch)
public:
    using TNotifyEvent = std::function<void(TControl *Sender)>;
    using TMouseEvent = std::function<void(TControl *Sender, TMouseButton Button, TShiftState Shift, double X, double Y)>;
    using TMouseMoveEvent = std::function<void(TControl *Sender, TShiftState Shift, double X, double Y)>;
    using TMouseWheelEvent = std::function<void(TControl *Sender, TShiftState Shift, int WheelDelta, bool &Handled)>;
    using TKeyEvent = std::function<void(TControl *Sender, int &Key, QChar &KeyChar, TShiftState Shift)>;

    explicit TControl(TComponent *AOwner = nullptr);
    ~TControl() override;

    // --- geometry
    TAlignLayout Align() const { return m_align; }
    void SetAlign(TAlignLayout Value);
    TPosition *Position() const { return m_position; }
    void SetPosition(TPosition *Value) { m_position->Assign(Value); }
    TControlSize *Size() const { return m_size; }
    void SetSize(TControlSize *Value) { m_size->Assign(Value); }
    double Width() const { return m_size->Width(); }
    double Height() const { return m_size->Height(); }
    void SetWidth(double Value) { m_size->SetWidth(Value); }
    void SetHeight(double Value) { m_size->SetHeight(Value); }
    void SetSize(double AWidth, double AHeight) { m_size->SetSize({AWidth, AHeight}); }
    // Margins, Padding, RotationCenter and Scale are made on first use: most controls keep them
    // at their defaults, and a control's own geometry reads the defaults while they are not made.
    TBounds *Margins() const;
    void SetMargins(TBounds *Value) { Margins()->Assign(Value); }
    TBounds *Padding() const;
    void SetPadding(TBounds *Value) { Padding()->Assign(Value); }
    // The four widths of each, without making the object; setting them tells the change as
    // setting them through the object would (once for the four), and the object made later
    // starts with them.
    TBounds::Sides MarginSides() const { return m_margins ? m_margins->Edges() : m_marginSides; }
    void SetMarginSides(const TBounds::Sides &Value);
    TBounds::Sides PaddingSides() const { return m_padding ? m_padding->Edges() : m_paddingSides; }
    void SetPaddingSides(const TBounds::Sides &Value);
    double RotationAngle() const { return m_rotation; }
    void SetRotationAngle(double Value);
    TPosition *RotationCenter() const;
    void SetRotationCenter(TPosition *Value) { RotationCenter()->Assign(Value); }
    TPosition *Scale() const;
    void SetScale(TPosition *Value) { Scale()->Assign(Value); }

    // Position and size in the parent's coordinates (before rotation and scale).
    TRectF BoundsRect() const { return {m_position->Point(), m_size->Size()}; }
    void SetBounds(double X, double Y, double AWidth, double AHeight);
    virtual void SetBoundsRect(const TRectF &Value);
    TRectF LocalRect() const { return {0, 0, Width(), Height()}; }
    // The bounding box of the local rectangle in absolute (root) coordinates.
    TRectF AbsoluteRect() const;
    // Parent coordinates from local ones: scale, turn about the centre, move; a control may add a
    // transform of its own after them (it then calls LocalMatrixChanged when that changes).
    virtual TMatrix LocalMatrix() const;
    // Root coordinates from local ones.
    TMatrix AbsoluteMatrix() const;
    TPointF LocalToAbsolute(const TPointF &P) const;
    TPointF AbsoluteToLocal(const TPointF &P) const;

    // --- look and state
    double Opacity() const { return m_opacity; }
    void SetOpacity(double Value);
    // The opacity multiplied down the parent chain.
    double AbsoluteOpacity() const;
    bool Visible() const { return m_visible; }
    void SetVisible(bool Value);
    // Visible, and so is every parent control.
    bool ParentedVisible() const;
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool Value);
    bool AbsoluteEnabled() const;
    bool HitTest() const { return m_hitTest; }
    void SetHitTest(bool Value) { m_hitTest = Value; }
    bool ClipChildren() const { return m_clipChildren; }
    void SetClipChildren(bool Value);
    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor Value) { m_cursor = Value; }
    QString Hint() const { return m_hint; }
    void SetHint(const QString &Value) { m_hint = Value; }
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool Value) { m_showHint = Value; }
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool Value) { m_tabStop = Value; }
    bool Locked() const { return m_locked; }
    void SetLocked(bool Value) { m_locked = Value; }
    bool CanFocus() const { return m_canFocus; }
    void SetCanFocus(bool Value) { m_canFocus = Value; }
    // The place in the Tab walk among the parent's children; -1 (the initial value) comes after
    // the numbered ones. Numbers are kept as set: nothing renumbers them.
    int TabOrder() const { return m_tabOrder; }
    void SetTabOrder(int Value) { m_tabOrder = Value; }
    // The parent's edges this control keeps its distance to when the parent is resized (only
    // while Align is None): left and right together stretch it, right alone moves it, neither
    // keeps its centre where it was relative to the parent; top and bottom likewise.
    TAnchors Anchors() const { return m_anchors; }
    void SetAnchors(const TAnchors &Value);
    bool CanParentFocus() const { return m_canParentFocus; }
    void SetCanParentFocus(bool Value) { m_canParentFocus = Value; }
    // Painting of this control is clipped to its parent's rectangle.
    bool ClipParent() const { return m_clipParent; }
    void SetClipParent(bool Value);
    // Drag and drop is not built; these are kept and written with the control.
    TDragMode DragMode() const { return m_dragMode; }
    void SetDragMode(TDragMode Value) { m_dragMode = Value; }
    bool EnableDragHighlight() const { return m_enableDragHighlight; }
    void SetEnableDragHighlight(bool Value) { m_enableDragHighlight = Value; }
    // The control's context menu (kept; no menu window opens for it).
    TPopupMenu *PopupMenu() const;
    void SetPopupMenu(TPopupMenu *Value);
    TTouchManager *Touch() const;
    void SetTouch(TTouchManager *Value) { Touch()->Assign(Value); }

    // The gesture and drag events; classes that publish them declare them as properties (an
    // event published here would be every control's first event).
#define XS_CONTROL_EVENT(Name)                                                                                         \
    TXLangEvent Name() const { return m_extras ? m_extras->F##Name.Get() : TXLangEvent(); }                            \
    void Set##Name(const TXLangEvent &Value) { Extras().F##Name.Set(Value); }
    XS_CONTROL_EVENT(OnGesture)
    XS_CONTROL_EVENT(OnTap)
    XS_CONTROL_EVENT(OnDragEnter)
    XS_CONTROL_EVENT(OnDragLeave)
    XS_CONTROL_EVENT(OnDragOver)
    XS_CONTROL_EVENT(OnDragDrop)
    XS_CONTROL_EVENT(OnDragEnd)
#undef XS_CONTROL_EVENT

    // The parent when it is a control.
    TControl *ParentControl() const;
    int ControlsCount() const;
    TControl *Controls(int Index) const;

    // --- painting
    void Repaint();
    void InvalidateRect(const TRectF &R);
    // The canvas while Paint or AfterPaint runs; nullptr otherwise.
    TCanvas *Canvas() const { return m_canvas; }
    // What painting may touch, in local coordinates (shapes add their stroke).
    virtual TRectF PaintBoundsRect() const { return LocalRect(); }
    // Tells the scene before a change of PaintBoundsRect.
    void BoundsWillChange();
    QGraphicsItem *GraphicsItem() const;
    QGraphicsScene *Scene() const;
    // Puts this control's tree in Scene (nullptr takes it out). Only a root control is added;
    // raises EComponentError off the UI thread or for a control that has a parent.
    void AttachToScene(QGraphicsScene *Scene);

    // --- hit testing, in absolute coordinates
    virtual bool PointInObject(double X, double Y) const;
    // The topmost visible, enabled control under P that tests hits (this one or a descendant).
    TControl *ObjectAtPoint(const TPointF &P);

    // --- input; X and Y are local
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y);
    virtual void MouseMove(TShiftState Shift, double X, double Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y);
    virtual void MouseWheel(TShiftState Shift, int WheelDelta, bool &Handled);
    virtual void Click();
    virtual void DblClick();
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    virtual void KeyDown(int &Key, QChar &KeyChar, TShiftState Shift);
    virtual void KeyUp(int &Key, QChar &KeyChar, TShiftState Shift);
    virtual void DoEnter();
    virtual void DoExit();
    bool IsMouseOver() const { return m_mouseOver; }
    bool IsFocused() const;
    bool Pressed() const { return m_pressed; }
    void SetFocus();
    void ResetFocus();
    void Capture();
    void ReleaseCapture();

    // Tells the children that follow this control's state (effects, animations) that the state
    // named Trigger changed.
    void ApplyTriggerEffect(const QString &Trigger);
    void ChildAlignChanged(TFmxObject *Child) override;

    // Stops realigning until the matching EndUpdate, which realigns once if anything asked for
    // it meanwhile.
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();
    // The depth of BeginUpdate calls not yet ended.
    int UpdateCount() const { return m_updating; }
    bool IsUpdating() const { return m_updating > 0; }
    // Places the aligned children in this control's area and moves the anchored ones by the
    // change of its size since the previous layout. Changes of an aligned child (its Align,
    // size, margins, visibility, place among the children) and of this control's size or
    // padding call it; changes of children that are neither aligned nor anchored do not.
    void Realign();

    void Loaded() override;

    // Parts a control draws that are costly to make and never stored (design icons, header
    // buttons) may be deferred with DeferPart. They are made, in the order deferred, when the
    // control is first shown: it has a parent (or is a root in a scene) and it and every parent
    // control are visible (when it joins such a chain, when the chain becomes visible, or when its
    // tree joins a scene, as rendering it does), or when
    // MakeDeferredParts is called, as the parts' accessors do. Children a part adds take the
    // place among the children they would have had when made at once. A control that is never
    // shown and never asked never makes them. Nothing is made while the control is destroyed.
    // A part deferred OnRequest is made only by MakeDeferredParts (a sign shown only when
    // something goes wrong), never by showing.
    void MakeDeferredParts();
    bool HasDeferredParts() const { return m_deferred != nullptr; }
    enum class TDeferUntil { Shown, OnRequest };
    // Defers Make; Key lets its maker withdraw it with CancelParts (a helper that goes before the
    // control does).
    void DeferPart(const void *Key, std::function<void()> Make, TDeferUntil Until = TDeferUntil::Shown);
    void CancelParts(const void *Key);

    TNotifyEvent OnClick, OnDblClick, OnMouseEnter, OnMouseLeave, OnResize, OnEnter, OnExit, OnPainting, OnPaint;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    TKeyEvent OnKeyDown, OnKeyUp;

protected:
    // Draws the control itself, in local coordinates, on Canvas().
    virtual void Paint();
    // Draws over the children (design marks).
    virtual void AfterPaint();
    // Notices: the size changed; the local matrix (position, rotation, scale) changed.
    virtual void Resize();
    virtual void MatrixChanged();
    // Places the control's item again after a change of what LocalMatrix adds.
    void LocalMatrixChanged() { UpdateTransform(); }
    // Notice: Enabled changed (the parents' state is not watched).
    virtual void EnabledChanged() {}
    // Notice: the outermost EndUpdate ended (after the realign it may have run).
    virtual void UpdatesEnded() {}
    void DoAddObject(TFmxObject *AObject) override;
    void DoRemoveObject(TFmxObject *AObject) override;
    void ChildrenReordered(TFmxObject *Moved) override;
    void ParentChanged() override;
    // Places the aligned children; Realign calls it unless updates or loading defer it.
    virtual void DoRealign();
    // The child controls whose Align is not None or whose Anchors are not [akLeft, akTop], in the
    // children's order.
    const QList<TControl *> &AlignedChildren();
    // Called by a destructor before it frees the children: see Control.cpp.
    void ReleaseChildItems();

private:
    friend class TControlItem;
    friend class TOverlayItem;
    friend class TInputRouter;
    void PaintItem(QPainter *Painter, bool WithAfterPaint);
    void PaintOverlay(QPainter *Painter);
    void UpdateTransform();
    void SizeChanged();
    void AlignedChildChanged();
    void RestackChild(TControl *Moved);
    void EnsureOverlay();
    void LinkChildItem(TControl *Child);
    bool UsesAlign() const { return m_align != TAlignLayout::None; }
    void RealignParent();
    void AlignedChildAdded(TControl *Child);
    void AlignedChildRemoved(TControl *Child);
    // Takes part in the parent's layout: aligned, or anchored to an edge other than left and top.
    bool UsesLayout() const { return m_align != TAlignLayout::None || m_anchors != DefaultAnchors; }
    // Shown in the sense of MakeDeferredParts (a root counts once it is in a scene).
    bool ShowsParts() const { return (Parent() || SceneOfItem()) && ParentedVisible(); }
    bool SceneOfItem() const;
    // Makes the parts of this shown control and of its visible descendants.
    void MakeShownParts();
    // Makes the deferred parts, those deferred OnRequest too when Requested.
    void MakeParts(bool Requested);
    // Holds parts that showing makes.
    bool HasShownParts() const;
    // A descendant holds deferred parts: tells the parent chain.
    void MarkPartsBelow();

    // What few controls use, made on first use.
    struct TExtras
    {
        // Held untyped: references are read while the menu itself is being destroyed, when it is
        // no longer a popup menu, and the getter's checked cast then answers none.
        QPointer<QObject> PopupMenu;
        TTouchManager *Touch = nullptr; // a QObject child of the control
        TXEventField FOnGesture, FOnTap, FOnDragEnter, FOnDragLeave, FOnDragOver, FOnDragDrop, FOnDragEnd;
    };
    TExtras &Extras() const;

    TControlItem *m_item;
    TOverlayItem *m_overlay = nullptr;
    TCanvas *m_canvas = nullptr;
    TPosition *m_position;
    TControlSize *m_size;
    static constexpr TPointF DefaultRotationCenter{0.5, 0.5};
    static constexpr TPointF DefaultScale{1, 1};
    // QObject children of the control, made by their getters.
    mutable TBounds *m_margins = nullptr;
    mutable TBounds *m_padding = nullptr;
    // Their widths until they are made.
    TBounds::Sides m_marginSides;
    TBounds::Sides m_paddingSides;
    mutable TPosition *m_rotationCenter = nullptr;
    mutable TPosition *m_scale = nullptr;
    TAlignLayout m_align = TAlignLayout::None;
    double m_rotation = 0;
    double m_opacity = 1;
    TCursor m_cursor = crDefault;
    QString m_hint;
    mutable std::unique_ptr<TExtras> m_extras;
    struct TDeferredPart
    {
        const void *Key;
        int Index; // the children count when deferred
        std::function<void()> Make;
        TDeferUntil Until;
    };
    std::unique_ptr<std::vector<TDeferredPart>> m_deferred;
    // Some descendant may hold deferred parts.
    bool m_partsBelow = false;
    TAnchors m_anchors = DefaultAnchors;
    int m_tabOrder = -1;
    TDragMode m_dragMode = TDragMode::dmManual;
    int m_updating = 0;
    bool m_aligning = false;
    // A realign was asked for while updates or loading deferred it.
    bool m_realignPending = false;
    // AlignedChildren, kept so that a layout never walks the children that are not aligned;
    // rebuilt from the children when m_alignedStale.
    QList<TControl *> m_alignedChildren;
    bool m_alignedStale = false;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_hitTest = true;
    bool m_clipChildren = false;
    bool m_showHint = false;
    bool m_tabStop = true;
    bool m_locked = false;
    bool m_canFocus = false;
    bool m_canParentFocus = false;
    bool m_clipParent = false;
    bool m_enableDragHighlight = true;
    bool m_mouseOver = false;
    bool m_pressed = false;
    // Area size at the previous realign, for children aligned with Scale.
    TSizeF m_lastAlignSize;
};

// Places the aligned controls among Children in Full (the host's local rectangle) less Padding
// (nullptr: none). LastAlignSize is the host's size at its previous layout, for children aligned
// with Scale and the anchored ones (Align None); it is updated. Controls and windows lay out
// their children with it.
void AlignObjects(const QList<TFmxObject *> &Children, const TRectF &Full, const TBounds *Padding,
                  TSizeF &LastAlignSize);
// The same for controls known to be children of the host, in the children's order (those not
// aligned or not visible are passed over).
void AlignObjects(const QList<TControl *> &Controls, const TRectF &Full, const TBounds::Sides &Padding,
                  TSizeF &LastAlignSize);

// Raises EComponentError when not called on the application's thread.
void AssertUiThread(const char *What);
