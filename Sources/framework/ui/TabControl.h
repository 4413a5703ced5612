#pragma once
// TTabControl and TTabItem: pages with a strip of tabs. The items are the tab control's children,
// in their order; each item is its tab (sized to its text, laid out along the strip by the control)
// and holds its page: the objects put into an item (or into the control while a page is active)
// go to the item's content, which the control lays over its page area and shows for the active
// item only. A press on a tab makes its item the active one; every change of the active item is
// told to DoChange (and OnChange).
//
// The strip is TabHeight high, at the top (Top, PlatformDefault) or the bottom (Bottom); None
// shows no tabs, Dots one dot per page at the bottom instead. Styles: "tabcontrolstyle" (part
// "background"), "tabitemstyle" (parts "top" and "bottom", coloured on hover and when active by
// the colour animations inside them). UI thread only.
#include "StyledControl.h"
#include <functional>

class TFont;
class TTabControl;

namespace TabTypes {
Q_NAMESPACE
enum class TTabPosition { Top, Bottom, None, Dots, PlatformDefault };
Q_ENUM_NS(TTabPosition)
} // namespace TabTypes
using TabTypes::TTabPosition;

// What an item holds: its page. Not stored; the objects on it are written as the item's own.
class TTabItemContent : public TControl
{
    Q_OBJECT
public:
    explicit TTabItemContent(TComponent *AOwner = nullptr);
};

class TTabItem : public TStyledControl
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool IsSelected READ IsSelected STORED false)
    // Placed by the tab control; never stored.
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition STORED false)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize STORED false)
public:
    explicit TTabItem(TComponent *AOwner = nullptr);

    QString Text() const { return m_text; }
    void SetText(const QString &Value);
    TFont *Font() const { return m_font; }
    // Copies the settings of Value.
    void SetFont(TFont *Value);
    TAlphaColor FontColor() const { return m_fontColor; }
    void SetFontColor(TAlphaColor Value);
    // With AutoSize the tab is as wide as its text and a margin on each side.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool Value);
    bool IsSelected() const { return m_selected; }

    TTabItemContent *Content() const { return m_content; }
    // The tab control the item is in; nullptr when it is in none.
    TTabControl *TabControl() const;
    // The width the tab asks for.
    double TabWidth() const;
    // "tabitemstyle", for every descendant too.
    QString DefaultStyleLookupName() const override;

protected:
    friend class TTabControl;
    void SetSelected(bool Value);
    void DoAddObject(TFmxObject *AObject) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;
    // The caption, over the style's face.
    void AfterPaint() override;
    void ApplyStyle() override;
    // The parts of the style follow the item's state (hover, active) and the strip's position.
    void UpdateStyleParts();

private:
    QString m_text;
    TFont *m_font;
    TAlphaColor m_fontColor = 0xFF000000;
    bool m_autoSize = true;
    bool m_selected = false;
    TTabItemContent *m_content;
};

class TTabControl : public TStyledControl
{
    Q_OBJECT
    Q_PROPERTY(int TabIndex READ TabIndex WRITE SetTabIndex)
    Q_PROPERTY(double TabHeight READ TabHeight WRITE SetTabHeight)
    Q_PROPERTY(TabTypes::TTabPosition TabPosition READ TabPosition WRITE SetTabPosition)
public:
    explicit TTabControl(TComponent *AOwner = nullptr);

    int TabCount() const;
    TTabItem *Tabs(int Index) const;
    // The active item's index; -1 when none is active. An index outside the items changes nothing.
    int TabIndex() const;
    void SetTabIndex(int Value);
    TTabItem *ActiveTab() const { return m_active; }
    void SetActiveTab(TTabItem *Value);
    double TabHeight() const { return m_tabHeight; }
    void SetTabHeight(double Value);
    TTabPosition TabPosition() const { return m_tabPosition; }
    void SetTabPosition(TTabPosition Value);
    // Where the tabs are: the strip, in local coordinates (empty for None and Dots).
    TRectF TabStripRect() const;
    // Where the pages show, in local coordinates.
    TRectF PageRect() const;
    // Lays the tabs along the strip and the pages over the page area.
    void RealignTabs();
    // "tabcontrolstyle", for every descendant too.
    QString DefaultStyleLookupName() const override;

    std::function<void(TTabControl *Sender)> OnChange;

protected:
    // The active item changed (not while loading).
    virtual void DoChange();
    void DoAddObject(TFmxObject *AObject) override;
    void DoRemoveObject(TFmxObject *AObject) override;
    void ChildrenReordered(TFmxObject *Moved) override;
    void Resize() override;
    void AfterPaint() override;
    void Loaded() override;

private:
    QList<TTabItem *> Items() const;
    TTabItem *m_active = nullptr;
    double m_tabHeight = 25;
    TTabPosition m_tabPosition = TTabPosition::PlatformDefault;
    bool m_inRealign = false;
};
