/*
 * Places a row of tabs and shows one page at a time. A tab is a child of the control and its page
 * is a child of the tab, so a control added to a tab, or to the tab control while a tab is active,
 * ends up on a page. m_active names the current tab and has to agree with that tab's own selected
 * flag. Changes to size, text, font or order lead to RealignTabs, which works out the bounds
 * afresh from the child list, while UpdateStyleParts refreshes the faces and their colours.
 */
#include "TabControl.h"
#include "Canvas.h"
#include "ColorAnimation.h"
#include "Font.h"
#include "Shapes.h"
#include <QFontMetricsF>
#include <QScopedValueRollback>
#include <cmath>

namespace {

constexpr double kTextMargin = 8;
constexpr double kDotSize = 8;

bool StripAtTop(TTabPosition P)
{
    return P == TTabPosition::Top || P == TTabPosition::PlatformDefault;
}

} // namespace

// --- the page

TTabItemContent::TTabItemContent(TComponent *AOwner) : TControl(AOwner)
{
    // The item's constructor makes its page anew, so the page is not stored as an object of its
    // own.
    SetStored(false);
    SetHitTest(false);
    SetLocked(true);
}

// --- the item

TTabItem::TTabItem(TComponent *AOwner)
    : TStyledControl(AOwner), m_font(new TFont(this)), m_content(new TTabItemContent(this))
{
    SetSize(50, 19);
    SetTabStop(false);
    SetHitTest(true);
    // m_content is already set by the initialiser list, so DoAddObject recognises the page and
    // keeps it in the item instead of adding it to itself.
    m_content->SetParent(this);
    m_content->SetVisible(false);
    // The tab control places its tabs: a tab moved by anything else goes back to its place.
    connect(Position(), &TPosition::Changed, this, [this] {
        if (TTabControl *c = TabControl())
            c->RealignTabs();
    });
    connect(m_font, &TFont::Changed, this, [this] {
        if (TTabControl *c = TabControl())
            c->RealignTabs();
        Repaint();
    });
}

TTabControl *TTabItem::TabControl() const
{
    // Null while the item has no parent or sits in something other than a tab control, so callers
    // test the result.
    return qobject_cast<TTabControl *>(Parent());
}

void TTabItem::SetText(const QString &Value)
{
    if (m_text == Value)
        return;
    m_text = Value;
    if (TTabControl *c = TabControl())
        c->RealignTabs();
    Repaint();
}

void TTabItem::SetFont(TFont *Value)
{
    m_font->Assign(Value);
}

void TTabItem::SetFontColor(TAlphaColor Value)
{
    if (m_fontColor == Value)
        return;
    m_fontColor = Value;
    Repaint();
}

void TTabItem::SetAutoSize(bool Value)
{
    if (m_autoSize == Value)
        return;
    m_autoSize = Value;
    if (TTabControl *c = TabControl())
        c->RealignTabs();
}

double TTabItem::TabWidth() const
{
    if (!m_autoSize)
        return Width();
    // The text width is rounded up and gets a margin on both sides: a text 30.2 wide gives 31 + 2
    // * 8 = 47.
    const QFontMetricsF fm(m_font->ToQFont());
    return std::ceil(fm.horizontalAdvance(m_text)) + 2 * kTextMargin;
}

QString TTabItem::DefaultStyleLookupName() const
{
    return QStringLiteral("tabitemstyle");
}

void TTabItem::SetSelected(bool Value)
{
    if (m_selected == Value)
        return;
    // Set before UpdateStyleParts, whose state test reads it. The control's m_active is not
    // touched here; TTabControl changes it alongside.
    m_selected = Value;
    m_content->SetVisible(Value);
    UpdateStyleParts();
    ApplyTriggerEffect(QStringLiteral("IsSelected"));
    Repaint();
}

void TTabItem::DoAddObject(TFmxObject *AObject)
{
    // The page takes the controls put into the item; the item keeps its style and its page.
    if (m_content && AObject != m_content && AObject != ResourceControl() && qobject_cast<TControl *>(AObject)) {
        m_content->AddObject(AObject);
        return;
    }
    // Objects that are not controls also come here. The style is recognised because
    // ApplyStyleLookup sets m_resource before inserting it, and index 0 puts it beneath the page.
    TStyledControl::DoAddObject(AObject);
    if (AObject == ResourceControl())
        AObject->SetIndex(0);
}

void TTabItem::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TStyledControl::MouseDown(Button, Shift, X, Y);
    if (Button == TMouseButton::Left && !IsDesigning())
        if (TTabControl *c = TabControl())
            c->SetActiveTab(this);
}

void TTabItem::DoMouseEnter()
{
    TStyledControl::DoMouseEnter();
    UpdateStyleParts();
}

void TTabItem::DoMouseLeave()
{
    TStyledControl::DoMouseLeave();
    UpdateStyleParts();
}

void TTabItem::ApplyStyle()
{
    TStyledControl::ApplyStyle();
    // Newly built parts know nothing of the tab's position or state, so both are brought up to
    // date at once.
    UpdateStyleParts();
}

void TTabItem::UpdateStyleParts()
{
    TControl *style = ResourceControl();
    if (!style)
        return;
    TTabControl *c = TabControl();
    // An item outside a tab control shows its top face. So does one in a position without a strip,
    // but RealignTabs gives that tab no size.
    const TTabPosition position = c ? c->TabPosition() : TTabPosition::Top;
    if (auto *top = qobject_cast<TControl *>(FindStyleResource(QStringLiteral("top"))))
        top->SetVisible(position != TTabPosition::Bottom);
    if (auto *bottom = qobject_cast<TControl *>(FindStyleResource(QStringLiteral("bottom"))))
        bottom->SetVisible(position == TTabPosition::Bottom);
    // Answers for the triggers of the style's animations, without regard to case. An unknown state
    // counts as off.
    const auto state = [this](const QString &State) {
        if (State.compare(QLatin1String("IsMouseOver"), Qt::CaseInsensitive) == 0)
            return IsMouseOver();
        if (State.compare(QLatin1String("IsSelected"), Qt::CaseInsensitive) == 0)
            return m_selected;
        return false;
    };
    for (const char *name : {"top", "bottom"})
        TColorAnimation::FollowState(FindStyleResource(QLatin1String(name)), state);
}

// The item draws its caption itself, as the built-in "tabitemstyle" has faces but no text part.
void TTabItem::AfterPaint()
{
    TStyledControl::AfterPaint();
    if (m_text.isEmpty() || Width() < 1 || Height() < 1)
        return;
    TCanvas *c = Canvas();
    c->Font()->Assign(m_font);
    c->Fill()->SetKind(TBrushKind::Solid);
    c->Fill()->SetColor(m_fontColor);
    c->FillText(LocalRect(), m_text, false, AbsoluteOpacity(), {}, TTextAlign::Center, TTextAlign::Center);
}

// --- the control

TTabControl::TTabControl(TComponent *AOwner) : TStyledControl(AOwner)
{
    SetSize(200, 200);
    SetTabStop(false);
    SetHitTest(true);
}

QList<TTabItem *> TTabControl::Items() const
{
    // The order of the children is the order of the tabs. The list is built anew on each call, so
    // a caller can go through it while the children change.
    QList<TTabItem *> items;
    for (TFmxObject *c : ChildList())
        if (auto *item = qobject_cast<TTabItem *>(c))
            items.append(item);
    return items;
}

int TTabControl::TabCount() const
{
    return int(Items().size());
}

TTabItem *TTabControl::Tabs(int Index) const
{
    const QList<TTabItem *> items = Items();
    return Index >= 0 && Index < items.size() ? items[Index] : nullptr;
}

int TTabControl::TabIndex() const
{
    return m_active ? int(Items().indexOf(m_active)) : -1;
}

void TTabControl::SetTabIndex(int Value)
{
    // An index out of range gives no tab and leaves the active one as it is.
    if (TTabItem *item = Tabs(Value))
        SetActiveTab(item);
}

void TTabControl::SetActiveTab(TTabItem *Value)
{
    // A tab of another control is refused, whereas nullptr is accepted and leaves no tab active.
    if (Value == m_active || (Value && Value->Parent() != this))
        return;
    if (m_active)
        m_active->SetSelected(false);
    // Has to be set before RealignTabs, which shows the page of m_active and hides the others.
    m_active = Value;
    if (m_active)
        m_active->SetSelected(true);
    RealignTabs();
    if (!IsLoading())
        DoChange();
}

QString TTabControl::DefaultStyleLookupName() const
{
    return QStringLiteral("tabcontrolstyle");
}

void TTabControl::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TTabControl::SetTabHeight(double Value)
{
    if (Value < 0 || Value == m_tabHeight)
        return;
    m_tabHeight = Value;
    RealignTabs();
}

void TTabControl::SetTabPosition(TTabPosition Value)
{
    if (Value == m_tabPosition)
        return;
    m_tabPosition = Value;
    for (TTabItem *item : Items())
        item->UpdateStyleParts();
    RealignTabs();
    Repaint();
}

TRectF TTabControl::TabStripRect() const
{
    if (StripAtTop(m_tabPosition))
        return {0, 0, Width(), m_tabHeight};
    if (m_tabPosition == TTabPosition::Bottom)
        return {0, Height() - m_tabHeight, Width(), m_tabHeight};
    // The remaining positions have no strip. RealignTabs takes the empty rectangle as the sign to
    // shrink the tabs to nothing.
    return {};
}

TRectF TTabControl::PageRect() const
{
    // With a height of 200 and tabs 25 high, the page starts at 25 and is 175 high. A control
    // lower than its strip gets a page of height 0, not a negative one.
    if (StripAtTop(m_tabPosition))
        return {0, m_tabHeight, Width(), std::max(0.0, Height() - m_tabHeight)};
    if (m_tabPosition == TTabPosition::Bottom)
        return {0, 0, Width(), std::max(0.0, Height() - m_tabHeight)};
    return LocalRect();
}

void TTabControl::RealignTabs()
{
    if (m_inRealign || IsDestroying())
        return;
    // SetBounds below moves the tabs, and their Position signals call this method again. The flag
    // stops that recursion and is restored when the scope ends.
    QScopedValueRollback guard(m_inRealign, true);
    const TRectF strip = TabStripRect();
    // Both rectangles are in the control's coordinates, but a page is placed relative to its tab,
    // so the tab's position is subtracted below. For a tab at (50, 0) and a page area at (0, 25),
    // the page goes to (-50, 25).
    const TRectF page = PageRect();
    double x = strip.left();
    for (TTabItem *item : Items()) {
        if (strip.isEmpty()) {
            item->SetBounds(0, 0, 0, 0);
        } else {
            // Tabs follow one another without gaps: widths 50 and 60 put the tabs at 0 and 50, and
            // the next one at 110.
            const double w = item->TabWidth();
            item->SetBounds(x, strip.top(), w, strip.height());
            x += w;
        }
        // The page lies over the control's page area, whatever the tab's place.
        item->Content()->SetBounds(page.left() - item->Position()->X(), page.top() - item->Position()->Y(),
                                   page.width(), page.height());
        item->Content()->SetVisible(item == m_active);
    }
}

void TTabControl::DoAddObject(TFmxObject *AObject)
{
    auto *item = qobject_cast<TTabItem *>(AObject);
    // A control put onto the control while a page shows goes onto that page.
    if (!item && m_active && AObject != ResourceControl() && qobject_cast<TControl *>(AObject)) {
        // The tab's own DoAddObject passes the control on to its page.
        m_active->AddObject(AObject);
        return;
    }
    TStyledControl::DoAddObject(AObject);
    if (AObject == ResourceControl()) {
        AObject->SetIndex(0);
        return;
    }
    // With no active tab, any other control stays a direct child of the tab control.
    if (!item)
        return;
    item->UpdateStyleParts();
    // The first tab added becomes active. m_active is set directly, not through SetActiveTab, so
    // OnChange is not called.
    if (!m_active) {
        m_active = item;
        item->SetSelected(true);
    }
    RealignTabs();
}

void TTabControl::DoRemoveObject(TFmxObject *AObject)
{
    TStyledControl::DoRemoveObject(AObject);
    if (AObject != m_active) {
        if (qobject_cast<TTabItem *>(AObject) && !IsDestroying())
            RealignTabs();
        return;
    }
    // An item that is being destroyed is no item any more: compare, never cast or call it.
    if (!AObject->IsDestroying())
        m_active->SetSelected(false);
    // Cleared before anything else can use it, since the item may be about to disappear.
    m_active = nullptr;
    if (IsDestroying())
        return;
    // The first tab left takes over, whichever place the removed one had, and again without
    // OnChange.
    if (TTabItem *first = Tabs(0)) {
        m_active = first;
        first->SetSelected(true);
    }
    RealignTabs();
}

void TTabControl::ChildrenReordered(TFmxObject *Moved)
{
    TStyledControl::ChildrenReordered(Moved);
    if (qobject_cast<TTabItem *>(Moved))
        RealignTabs();
}

void TTabControl::Resize()
{
    TStyledControl::Resize();
    RealignTabs();
}

void TTabControl::Loaded()
{
    TStyledControl::Loaded();
    // The base call applies the style; the tabs are then placed using the loaded sizes and texts.
    RealignTabs();
}

void TTabControl::AfterPaint()
{
    TStyledControl::AfterPaint();
    if (m_tabPosition != TTabPosition::Dots)
        return;
    const QList<TTabItem *> items = Items();
    if (items.isEmpty())
        return;
    TCanvas *c = Canvas();
    const double step = kDotSize * 2;
    // A step is a dot and a gap of the same width; half a dot is added because the last gap is not
    // seen. For a width of 200 and three tabs this gives (200 - 48) / 2 + 4 = 80, so the dots lie
    // at 80, 96 and 112 and end at 120, centred on 100.
    double x = (Width() - step * items.size()) / 2 + kDotSize / 2;
    const double y = Height() - step;
    c->Stroke()->SetKind(TBrushKind::None);
    c->Fill()->SetKind(TBrushKind::Solid);
    for (TTabItem *item : items) {
        c->Fill()->SetColor(item == m_active ? 0xFF404040 : 0xFFB0B0B0);
        c->FillEllipse(TRectF(x, y, kDotSize, kDotSize), AbsoluteOpacity());
        x += step;
    }
}
