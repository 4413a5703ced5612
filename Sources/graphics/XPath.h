#pragma once
// TXPath: the scheme's free-form figure, a path shape whose outline is its path data (Data, SVG
// path text). On top of the framework path it offers:
// - fitting or stretching the data to the object's box, after which it is drawn as it is
//   (WrapMode Original);
// - node editing in the designer: one unstored node (TXPoint) per path point, named after the path
//   ("Path1P0", "Path1P1"...); moving a node rebuilds the data from all nodes (MakePathFromPoints,
//   which the node calls by name); the node commands flip and move every node;
// - the clip and transform dialogs of the designer, through their hooks (GraphicsDesignHooks.h);
// - read access to the points for logic programs and scripts (PointCount, PointX, PointY);
// - hit testing on the outline itself (PathSelect), for Original paths.
// Other objects borrow its outline and fill as a path source (IXPathSource).
//
// PathSelect acts only on a path drawn Original: set on a path with any other wrap mode it stores
// False. A project text gives back what it stored, whatever the order of its lines (while it is
// read the setter only stores; the hit test asks for Original anyway).
//
// Point access raises to its caller: PointCount on an empty path "<name> No Point ", PointX and
// PointY beyond the last point "<name> Max Point is: <last index>", and a negative index
// EListError "List index out of bounds (<index>)". MakePathFromPoints raises EListError for a
// curve node without its two following nodes, before the data changes.
//
// UI thread only; point access also from logic running elsewhere (it only reads).
#include "PathShape.h"
#include "PopupMenu.h"
#include "ShapeDesign.h"
#include "XPathSource.h"
#include <QList>
#include "GuardedPtr.h"
#include <QVariant>

class TPopUpMenuForm;
class TXPoint;

class TXPath : public TPath, public TXGraphicsDesign, public IXPathSource
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface IXPathSource)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(TPathData *Data READ Data WRITE SetData)
    Q_PROPERTY(UiTypes::TPathWrapMode WrapMode READ WrapMode WRITE SetWrapMode)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
    Q_PROPERTY(bool PathSelect READ PathSelect WRITE SetPathSelect)
    Q_PROPERTY(bool ShowFirstPoint READ ShowFirstPoint WRITE SetShowFirstPoint)
    Q_PROPERTY(QString LastFontName READ LastFontName WRITE SetLastFontName)
public:
    explicit TXPath(TComponent *AOwner = nullptr);

    bool RunVisible() const { return FRunVisible; }
    void SetRunVisible(bool Value) { FRunVisible = Value; }
    bool PathSelect() const { return FPathSelect; }
    void SetPathSelect(bool Value);
    bool ShowFirstPoint() const { return FShowFirstPoint; }
    void SetShowFirstPoint(bool Value);
    QString LastFontName() const { return FLastFontName; }
    void SetLastFontName(const QString &Value) { FLastFontName = Value; }

    // IXPathSource
    TPathData *Data() const override { return TPath::Data(); }
    TBrush *Fill() const override { return TShape::Fill(); }

    // The index of the last point (the number of points less one).
    Q_INVOKABLE QVariant PointCount();
    Q_INVOKABLE QVariant PointX(const QVariant &PointNo);
    Q_INVOKABLE QVariant PointY(const QVariant &PointNo);

    // Node editing, in the designer.
    bool Edit() const { return FEdit; }
    void SetEdit(bool Value);
    const QList<TGuardedPtr<TXPoint>> &Nodes() const { return FPointLList; }
    // The node commands: each changes every node and rebuilds the data; nothing outside node
    // editing. Flips mirror the nodes' top-left corners in the box.
    void FlipH();
    void FlipV();
    void MoveL(float Offset);
    void MoveR(float Offset);
    void MoveU(float Offset);
    void MoveD(float Offset);
    // Frees every node child (points placed by the engineer too).
    void DeletePoints();
    // The data moved to the box's origin and stretched to its size.
    void StrechPathToBoundRectangle();
    // The menu's actions: the data fitted (proportionally) or stretched to the box, drawn Original.
    void FitAction();
    void StretchAction();
    // The designer's dialogs for this path (nothing without their hooks); a clip of a path that is
    // not drawn Original only reports why, in the Messages pane.
    void ClipToolsAction();
    void TransformToolsAction();

    // The context menu: "Original Fit", "Original Stretch", "Edit ", "Edit Tools", "Clip Tools";
    // freed at run start (nullptr then).
    TPopupMenu *PopupMenu() const { return Fpopup; }

    bool PointInObject(double X, double Y) const override;

    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoAfterNew() override;
    void IRAfterRun() override;

public slots:
    // Rebuilds the data from the nodes (a node calls it by name after the designer moved it).
    void MakePathFromPoints();

protected:
    void Paint() override;
    void AfterPaint() override;

private:
    void CreateNodePoints();
    void HideActivePopUp();
    void ForEachNode(const std::function<void(TXPoint *Node)> &Change);
    // The point of PointNo for PointX and PointY (see the header).
    TPointF PointAt(const QVariant &PointNo) const;
    // Fires the data's change and runs the Loaded step after a dialog.
    void AfterDialog();

    TGuardedPtr<TPopUpMenuForm> FActivePopUpMenuForm;
    TGuardedPtr<TPopupMenu> Fpopup;
    TGuardedPtr<TMenuItem> FEditToolsItem;
    TGuardedPtr<TMenuItem> FClipToolsItem;
    TGuardedPtr<TMenuItem> FEditItem;
    QList<TGuardedPtr<TXPoint>> FPointLList;
    QString FLastFontName;
    bool FEdit = false;
    float FMaxPointX = 0;
    float FMaxPointY = 0;
    bool FRunVisible = true;
    bool FPathSelect = true;
    bool FShowFirstPoint = false;
    float FNodePointRadius = 5;
};
