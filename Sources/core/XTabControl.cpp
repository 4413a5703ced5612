/*
 * Puts the run-time and designer behaviour of pages on top of the base tab control. Value, the
 * step methods and a selection in the designer all hand over to the base class's SetTabIndex or
 * SetActiveTab, and the DoChange override then fires the new page's event when running. Each
 * object has its own brushes and pushes them onto the parts of its style twice over: when a brush
 * reports a change, and after a style is applied, because the new parts come with the style's own
 * colours.
 */
#include "XTabControl.h"
#include "Brush.h"
#include "ColorAnimation.h"
#include "DrawingHelpers.h"
#include "PopUpMenuForm.h"
#include "Shapes.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "Variants.h"

namespace {

// The style part Name of Control when it is a shape with a fill (a stroke) to take.
TShape *FilledPart(const TStyledControl *Control, const char *Name)
{
    // The cast gives null both for a part the style lacks and for one that is no shape, so callers
    // need just one null check.
    auto *shape = qobject_cast<TShape *>(Control->FindStyleResource(QLatin1String(Name)));
    return shape && shape->Fill() ? shape : nullptr;
}

} // namespace

// --- the page

TXTabItem::TXTabItem(TComponent *AOwner)
    : TTabItem(AOwner), FFill(new TBrush(TBrushKind::Solid, 0xFFFFFFFF, this)), FDsignImplObject(new TDesignImplClass(this))
{
    SetSize(50, 19);
    SetTabStop(false);
    connect(FFill, &TBrush::Changed, this, [this] { ApplyFill(); });
    FDsignImplObject->AddFastProperty(QStringLiteral("Text"));
}

TXTabItem::~TXTabItem()
{
    delete FDsignImplObject;
}

void TXTabItem::SetFill(TBrush *Value)
{
    FFill->Assign(Value);
}

void TXTabItem::RunEvent()
{
    FOnActive.Fire();
}

TPelmarkTypes TXTabItem::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontMove, TPelmarkType::dtDontRotate,
            TPelmarkType::dtDontCopy, TPelmarkType::dtDontReorder};
}

void TXTabItem::IDDoAfterSelect()
{
    // Selecting a page in the designer also brings it to the front; under another kind of parent
    // nothing happens.
    if (auto *control = qobject_cast<TXTabControl *>(Parent()))
        control->SetActiveTab(this);
}

void TXTabItem::IDDoAfterNew()
{
    // WhiteSmoke at the bottom, Tan at the top.
    FFill->SetLinearGradient(0xFFD2B48C, 0xFFF5F5F5, 1, 1, 0, 1, 0, 0);
}

void TXTabItem::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXTabItem::IRAfterRun()
{
    // RunVisible reaches Visible only here, so a page that is hidden at run time can still be
    // shown and edited in the designer.
    SetVisible(FRunVisible);
    SetCursor(crHandPoint);
}

void TXTabItem::ApplyStyle()
{
    TTabItem::ApplyStyle();
    ApplyFill();
}

void TXTabItem::ApplyFill()
{
    for (const char *name : {"top", "bottom"}) {
        TShape *part = FilledPart(this, name);
        if (!part)
            continue;
        part->SetFill(FFill);
        // Colour animations among the part's children would recolour the tab on state changes, so
        // their triggers are cleared; other children are left alone.
        for (TFmxObject *c : part->ChildList())
            if (auto *animation = qobject_cast<TColorAnimation *>(c))
                animation->SetTrigger(QString());
    }
}

// --- the control

TXTabControl::TXTabControl(TComponent *AOwner)
    : TTabControl(AOwner),
      FFill(new TBrush(TBrushKind::Solid, 0xFFFFFFFF, this)),
      FStroke(new TStrokeBrush(TBrushKind::Solid, 0xFF000000, this)),
      FDsignImplObject(new TDesignImplClass(this))
{
    SetSize(300, 200);
    SetTabStop(false);
    SetTabHeight(25);
    connect(FFill, &TBrush::Changed, this, [this] { ApplyBackground(); });
    connect(FStroke, &TBrush::Changed, this, [this] { ApplyBackground(); });
    FDsignImplObject->SetMinSize({80, 80});
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
}

TXTabControl::~TXTabControl()
{
    delete FDsignImplObject;
}

void TXTabControl::SetValue(const QVariant &Value)
{
    if (IsDesigning())
        return;
    const QString text = VarToStr(Value);
    // Numeric text is settled in this branch even when no such page exists. With three pages, 2
    // selects the last one and 3 changes nothing, and neither is ever tried as a page name.
    if (IsNumericText(text)) {
        qint64 index = -1;
        // A text the variant rules cannot make a whole number of ("1-2") changes nothing.
        if (TryVarToInt64(Value, index) && index >= 0 && index < TabCount())
            SetTabIndex(int(index));
        return;
    }
    const QString wanted = text.toUpper();
    for (int i = 0; i < TabCount(); ++i) {
        if (Tabs(i)->Name().toUpper() == wanted) {
            SetTabIndex(i);
            return;
        }
    }
}

void TXTabControl::SetFill(TBrush *Value)
{
    FFill->Assign(Value);
}

void TXTabControl::SetStroke(TStrokeBrush *Value)
{
    FStroke->Assign(Value);
}

void TXTabControl::Next()
{
    // With no active page the index is -1, so Next goes to page 0 if there is one, while Prior
    // does nothing. Neither wraps round at the ends.
    if (TabIndex() < TabCount() - 1)
        SetTabIndex(TabIndex() + 1);
}

void TXTabControl::Prior()
{
    if (TabIndex() > 0)
        SetTabIndex(TabIndex() - 1);
}

void TXTabControl::First()
{
    SetTabIndex(0);
}

void TXTabControl::Last()
{
    SetTabIndex(TabCount() - 1);
}

void TXTabControl::IDDoAfterNew()
{
    FStroke->SetColor(0x60000000);
    // Tan at the bottom, WhiteSmoke at the top.
    FFill->SetLinearGradient(0xFFF5F5F5, 0xFFD2B48C, 1, 1, 0, 1, 0, 0);
}

void TXTabControl::IDSetPopUp(float PosX, float PosY)
{
    ShowClassesPopUp(this, PosX, PosY, {QStringLiteral("TXTabItem")});
}

void TXTabControl::IRAfterRun()
{
    SetVisible(FRunVisible);
    SetTabPosition(FRunTabPosition);
}

void TXTabControl::DoChange()
{
    TTabControl::DoChange();
    // The base class has already handled the change; only the event is held back, so designing or
    // loading a project runs no OnActive commands.
    if (IsDesigning() || IsLoading())
        return;
    if (auto *item = qobject_cast<TXTabItem *>(ActiveTab()))
        item->RunEvent();
}

void TXTabControl::ApplyStyle()
{
    TTabControl::ApplyStyle();
    ApplyBackground();
}

void TXTabControl::ApplyBackground()
{
    if (TShape *background = FilledPart(this, "background")) {
        background->SetFill(FFill);
        background->SetStroke(FStroke);
    }
}

void TXTabControl::AfterPaint()
{
    TTabControl::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
