/*
 * Implements a panel that folds down to its header and opens again to a remembered size, on
 * request moving out onto the scheme while open. The base container builds the header in its
 * constructor, keeps the open size, the home parent and both positions, and passes design objects
 * added to it on to an inner scroll box. No flag says whether it is folded: that follows from
 * comparing the current size with the remembered one. TXStorage adds the designer's hooks and
 * dragging by mouse at run time.
 */
#include "XStorage.h"
#include "Brush.h"
#include "ContainerParts.h"
#include "GlyphBase.h"
#include "CoreRegistries.h"
#include "Image.h"
#include "LabelBase.h"
#include "LogChannel.h"
#include "ObjectLookup.h"
#include "PopUpMenuForm.h"
#include "Position.h"
#include "ProgramMode.h"
#include "Rtti.h"
#include "Strings.h"

namespace {

// Both the width of a folded panel and the least open width, so unfolding never makes a panel
// narrower.
constexpr double MinMaxWidth = 240;
// Two header rows: below it the work box disappears.
constexpr double MinMaxHeight = 44;

} // namespace

TStorageScrollBox::TStorageScrollBox(TComponent *AOwner) : TScrollBox(AOwner)
{
    SetVisible(true);
    // The box has no size of its own; IDDoAfterNew aligns it to fill the panel.
    SetBounds(0, 0, 0, 0);
    SetCanFocus(false);
    SetHitTest(false);
    SetTabStop(false);
}

TXBaseStorageContiner::TXBaseStorageContiner(TComponent *AOwner)
    : TRectangle(AOwner), FHomePosition(new TPosition(this)), FSchemePosition(new TPosition(this))
{
    SetTabStop(false);
    SetCanFocus(false);
    Stroke()->SetThickness(1);
    SetSize(400, 300);
    // Read after SetSize, so a new panel starts with 400 by 300 as both current and open size and
    // counts as open.
    FMaxWidth = Width();
    FMaxHeight = Height();
    Fill()->SetColor(0xFFC0C0C0);

    FButtonContent = new TRectangle(this);
    // Header parts are not saved with the project because the constructor makes them each time;
    // saved ones would come back as duplicates on loading.
    FButtonContent->SetStored(false);
    FButtonContent->SetParent(this);
    FButtonContent->SetAlign(TAlignLayout::MostTop);
    FButtonContent->SetHeight(HeaderHeight);
    FButtonContent->SetClipChildren(true);
    FButtonContent->SetHitTest(false);
    FButtonContent->SetSides({});
    FButtonContent->Stroke()->SetThickness(0.5);
    FButtonContent->Stroke()->SetColor(Stroke()->Color());
    // WhiteSmoke at the top to black at the bottom, both half transparent.
    FButtonContent->Fill()->SetLinearGradient(0xFF000000, 0xFFF5F5F5, 0.5, 0.5, 0.5, 0, 0.5, 1);

    FResizeButton = MakeHeaderButton(this, FButtonContent, QStringLiteral("AutoResize"), QStringLiteral("Toogle Size"));
    FResizeButton->SetAlign(TAlignLayout::Left);
    FResizeButton->Margins()->SetLeft(20);
    FResizeButton->SetCanFocus(false);
    FResizeButton->OnClick = [this](TControl *) { ToggleSize(); };

    FCaption = new TLabelBase(this);
    FCaption->SetStored(false);
    FCaption->SetParent(FButtonContent);
    FCaption->SetAlign(TAlignLayout::Client);
    FCaption->Margins()->SetLeft(5);
    FCaption->SetTextAlignH(TTextAlign::Leading);
    FCaption->SetFontColor(0xFF000000);
    FCaption->SetHitTest(false);
}

TXBaseStorageContiner::~TXBaseStorageContiner() = default;

void TXBaseStorageContiner::SetText(const QString &Value)
{
    FText = Value;
    RefreshCaption();
}

void TXBaseStorageContiner::SetName(const QString &Value)
{
    TRectangle::SetName(Value);
    RefreshCaption();
}

void TXBaseStorageContiner::RefreshCaption()
{
    // In the designer the header shows the object's name, at run time its Text. Loading counts as
    // designing too, so the name also shows while a project is being read.
    const bool design = IsDesignerProgram() && (IsDesigning() || IsLoading());
    FCaption->SetText(design ? Name() : FText);
}

void TXBaseStorageContiner::SetRunVisible(bool Value)
{
    FRunVisible = Value;
    // Elsewhere only the flag is kept, and IRAfterRun applies it to the panel.
    if (!IsDesignerProgram() || !FWorkScrollBar)
        return;
    TScrollContent *content = FWorkScrollBar->Content();
    for (int i = 0; i < content->ChildrenCount(); ++i) {
        TFmxObject *child = content->Children(i);
        if (qobject_cast<TControl *>(child) && GetRttiProperty(child, QStringLiteral("RunVisible")).IsValid())
            SetPropValue(child, QStringLiteral("RunVisible"), Value);
    }
}

void TXBaseStorageContiner::SetOpenInScheme(bool Value)
{
    FOpenInScheme = Value;
    // Switching the option on takes the present place as home; switching it off leaves the stored
    // home position untouched.
    if (Value)
        FHomePosition->Assign(Position());
}

void TXBaseStorageContiner::SetHomeParent(TFmxObject *Value)
{
    FHomeParent = Value;
    // The home parent is not owned and may be freed first, so it is asked to notify this object.
    if (Value)
        Value->FreeNotification(this);
}

void TXBaseStorageContiner::SetHomePosition(TPosition *Value)
{
    FHomePosition->Assign(Value);
}

void TXBaseStorageContiner::SetSchemePosition(TPosition *Value)
{
    FSchemePosition->Assign(Value);
}

void TXBaseStorageContiner::SetMaxWidth(double Value)
{
    // Smaller values are raised, not refused: 100 is stored as 240.
    FMaxWidth = std::max(Value, MinMaxWidth);
}

void TXBaseStorageContiner::SetMaxHeight(double Value)
{
    FMaxHeight = std::max(Value, MinMaxHeight);
}

bool TXBaseStorageContiner::IsCollapsed() const
{
    // One smaller dimension is enough. With an open size of 400 by 300, a panel 240 wide is folded
    // whatever its height.
    return FMaxWidth > Width() || FMaxHeight > Height();
}

void TXBaseStorageContiner::Collapse()
{
    // A panel that never moved out has no home parent and just shrinks where it stands.
    if (FOpenInScheme && FHomeParent)
        MoveHome(this, FHomeParent, FHomePosition, FSchemePosition);
    SetSize(MinMaxWidth, Stroke()->Thickness() + HeaderHeight);
}

void TXBaseStorageContiner::Expand()
{
    // The parent returned by the move is remembered, since Collapse needs it to bring the panel
    // back.
    if (FOpenInScheme)
        SetHomeParent(MoveOutToScheme(this, FHomePosition, FSchemePosition));
    SetSize(FMaxWidth, FMaxHeight);
    BringToFront();
}

void TXBaseStorageContiner::ToggleSize()
{
    if (IsCollapsed())
        Expand();
    else
        Collapse();
    if (IsDesignerProgram() && IsDesigning())
        PostLogMessage(QStringLiteral("RTS"));
}

void TXBaseStorageContiner::Loaded()
{
    TRectangle::Loaded();
    if (FOpenInScheme && FHomeParent && Parent() != FHomeParent) {
        // Saved while expanded onto the scheme: it comes back collapsed under its header.
        SetParent(FHomeParent);
        // The home position is set along with the current one because Collapse passes it to
        // MoveHome, which would otherwise get the place from before the save.
        FHomePosition->SetPoint({0, HeaderHeight});
        Position()->SetPoint({0, HeaderHeight});
        Collapse();
    }
    RefreshCaption();
}

void TXBaseStorageContiner::DoAddObject(TFmxObject *AObject)
{
    TRectangle::DoAddObject(AObject);
    if (auto *box = qobject_cast<TStorageScrollBox *>(AObject)) {
        // The first scroll box becomes the work area; later ones stay ordinary children.
        if (!FWorkScrollBar)
            FWorkScrollBar = box;
        return;
    }
    // Header parts have no design interface and stay on the panel itself. Objects added before
    // there is a scroll box stay there too.
    if (FWorkScrollBar && HasDesignInterface(AObject))
        FWorkScrollBar->AddObject(AObject);
}

void TXBaseStorageContiner::DoRemoveObject(TFmxObject *AObject)
{
    // The pointer is cleared before the base class removes the box, so a resize during removal
    // does not reach it.
    if (AObject == FWorkScrollBar)
        FWorkScrollBar = nullptr;
    TRectangle::DoRemoveObject(AObject);
}

void TXBaseStorageContiner::ParentChanged()
{
    TRectangle::ParentChanged();
    RefreshCaption();
}

void TXBaseStorageContiner::Resize()
{
    TRectangle::Resize();
    // The comparison is strict: at a height of exactly 44 the box is already hidden.
    if (FWorkScrollBar)
        FWorkScrollBar->SetVisible(Height() > MinMaxHeight && Width() > MinMaxHeight);
}

TRectF TXBaseStorageContiner::PaintBoundsRect() const
{
    // Dragging at run time leaves no trace of the shadow and the header's edges.
    return TRectangle::PaintBoundsRect().adjusted(-50, -50, 50, 50);
}

// --- TXStorage

TXStorage::TXStorage(TComponent *AOwner) : TXBaseStorageContiner(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    FDsignImplObject->SetMinSize({MinMaxWidth, MinMaxHeight});
    FDsignImplObject->AddFastProperty(QStringLiteral("Text"));
    FDsignImplObject->IRSetIcon(this);
}

TXStorage::~TXStorage()
{
    delete FDsignImplObject;
}

TPelmarkTypes TXStorage::IDGetDesignType()
{
    TPelmarkTypes types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate};
    // Resizing is barred while folded, because IDResize would store the folded size as the open
    // one.
    if (IsCollapsed())
        types.Include(TPelmarkType::dtDontResize);
    return types;
}

void TXStorage::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

void TXStorage::IDSetPopUp(float PosX, float PosY)
{
    ShowClassesPopUp(this, PosX, PosY,
                     {QStringLiteral("TXLangLinkValuesEx"), QStringLiteral("TXLangLinkValuesIfEx"),
                      QStringLiteral("TXLangLinkValues"), QStringLiteral("TXLangRungBlock"), QStringLiteral("TXScript"),
                      QStringLiteral("TXTimer")});
}

void TXStorage::IDDoAfterNew()
{
    SetHomeParent(Parent());
    HomePosition()->Assign(Position());
    Stroke()->SetColor(0x60000000);
    Fill()->SetLinearGradient(0xFF6C5D08, 0xFFF5F5F5, 1, 1, 0.5, 0, 0.5, 1);
    // Made here instead of in the constructor, so only a newly placed panel gets a fresh box.
    // SetParent leads to DoAddObject, which adopts it as the work area.
    auto *box = new TStorageScrollBox(this);
    box->SetParent(this);
    box->SetAlign(TAlignLayout::Client);
}

void TXStorage::IDAfterChangeParent()
{
    if (!OpenInScheme())
        return;
    // A panel moved to another parent in the designer takes that parent and its present place as
    // its new home, and will open at 10, 10 on the scheme.
    SetHomeParent(FindDesignParent(this));
    HomePosition()->Assign(Position());
    SchemePosition()->SetPoint({10, 10});
}

void TXStorage::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    // When the home parent is about to be deleted, the current parent takes over, so a later
    // Collapse does not use a dead object.
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == HomeParent())
        SetHomeParent(Parent());
}

void TXStorage::IRAfterRun()
{
    if (TImage *icon = FDsignImplObject->IRGetIcon())
        icon->SetVisible(false);
    SetVisible(RunVisible());
    RefreshCaption();
}

void TXStorage::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TXBaseStorageContiner::MouseDown(Button, Shift, X, Y);
    if (IsDesigning())
        return;
    // Capturing keeps the moves coming when the pointer leaves the panel during a fast drag. While
    // designing, none of this starts.
    Capture();
    FDsignImplObject->SetMouseDownPos({X, Y});
    FDsignImplObject->SetMouseIsDown(true);
}

void TXStorage::MouseMove(TShiftState Shift, double X, double Y)
{
    TXBaseStorageContiner::MouseMove(Shift, X, Y);
    // Moves without a press before them are ignored, so merely passing over the panel does not
    // drag it.
    if (IsDesigning() || !FDsignImplObject->MouseIsDown())
        return;
    Capture();
    FDsignImplObject->NewMousePosition(float(X), float(Y), Shift, this);
}

void TXStorage::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TXBaseStorageContiner::MouseUp(Button, Shift, X, Y);
    // Cleared without checking the mode: a release with no drag under way changes nothing.
    FDsignImplObject->SetMouseIsDown(false);
    ReleaseCapture();
}

void RegisterStorageClasses()
{
    RegisterClass<TStorageScrollBox>();
    TDesignClassInfo info;
    info.Caption = QStringLiteral("Storage Box");
    RegisterDesignClass<TXStorage>(info);
}
