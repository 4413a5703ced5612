/*
 * Keeps a table of style factories under lower-cased names and fills the default book with the
 * built-in ones. AddStyle stores a factory and CreateStyle runs it for each request, so callers
 * get separate trees and may change their parts freely. The helpers assemble a tree from a layout
 * root and parts whose StyleNames the controls search for later. Default builds one shared book on
 * the first call and returns that same book from then on.
 */
#include "StyleBook.h"
#include "ColorAnimation.h"
#include "Layout.h"
#include "Shapes.h"
#include "Text.h"
#include "TrackBar.h"

TStyleBook::TStyleBook(TComponent *AOwner) : TComponent(AOwner) {}

void TStyleBook::AddStyle(const QString &Name, TStyleFactory Factory)
{
    const QString key = Name.toLower();
    // Must be tested before the insert, when a new key is still absent. Adding "EditStyle" after
    // "editstyle" replaces the factory but leaves one listed name, in its first spelling.
    if (!m_styles.contains(key))
        m_names.append(Name);
    m_styles.insert(key, std::move(Factory));
}

bool TStyleBook::HasStyle(const QString &Name) const
{
    return m_styles.contains(Name.toLower());
}

QStringList TStyleBook::StyleNames() const
{
    // In order of first registration, which the hash does not keep.
    return m_names;
}

TControl *TStyleBook::CreateStyle(const QString &Name) const
{
    const auto it = m_styles.constFind(Name.toLower());
    if (it == m_styles.constEnd())
        return nullptr;
    // The factory may itself return nullptr, which is passed on to the caller like an unknown
    // name.
    TControl *root = (*it)();
    // A root its factory left unnamed takes the name as the caller spelled it, not as it was
    // registered. A name set by the factory stays.
    if (root && root->StyleName().isEmpty())
        root->SetStyleName(Name);
    return root;
}

namespace {

template <typename T>
T *Part(TControl *Parent, const char *StyleName, TAlignLayout Align)
{
    auto *p = new T();
    p->SetStyleName(QString::fromLatin1(StyleName));
    // ApplyStyleLookup turns hit testing off for the root alone, so each part has to do it for
    // itself; otherwise a part could take the mouse from the control it decorates.
    p->SetHitTest(false);
    p->SetParent(Parent);
    p->SetAlign(Align);
    return p;
}

// A colour of 0 stands for no brush at all. Other values, even one with zero alpha such as
// 0x00FFFFFF, are set as a colour. The part is made even when it draws nothing, so that a search
// for "background" also succeeds in the plain styles.
TRectangle *Background(TControl *Root, TAlphaColor Fill, TAlphaColor Stroke)
{
    auto *r = Part<TRectangle>(Root, "background", TAlignLayout::Contents);
    if (Fill)
        r->Fill()->SetColor(Fill);
    else
        r->Fill()->SetKind(TBrushKind::None);
    if (Stroke)
        r->Stroke()->SetColor(Stroke);
    else
        r->Stroke()->SetKind(TBrushKind::None);
    return r;
}

TText *TextPart(TControl *Root, const char *StyleName, TAlignLayout Align, TAlphaColor Color)
{
    auto *t = Part<TText>(Root, StyleName, Align);
    t->TextSettings()->SetHorzAlign(TTextAlign::Leading);
    t->TextSettings()->SetFontColor(Color);
    t->TextSettings()->SetTrimming(TTextTrimming::Character);
    return t;
}

// The root gets neither a StyleName nor a parent here: CreateStyle names it and the control that
// applies the style inserts it.
TLayout *Root()
{
    auto *l = new TLayout();
    return l;
}

// The names have to match what DefaultStyleLookupName yields, for example "tabcontrolstyle" for
// TTabControl. A control whose lookup finds no entry under its own or its default name stays
// without a style.
void FillDefaults(TStyleBook *Book)
{
    // Scroll boxes and lists: a background the owner may recolour.
    const auto plainBox = [] {
        TLayout *r = Root();
        Background(r, 0, 0);
        return static_cast<TControl *>(r);
    };
    const auto framedBox = [] {
        TLayout *r = Root();
        Background(r, 0xFFFFFFFF, 0xFF8C8C8C);
        return static_cast<TControl *>(r);
    };
    Book->AddStyle(QStringLiteral("panelstyle"), plainBox);
    Book->AddStyle(QStringLiteral("scrollboxstyle"), plainBox);
    Book->AddStyle(QStringLiteral("vertscrollboxstyle"), plainBox);
    Book->AddStyle(QStringLiteral("horzscrollboxstyle"), plainBox);
    Book->AddStyle(QStringLiteral("framedscrollboxstyle"), framedBox);
    Book->AddStyle(QStringLiteral("framedvertscrollboxstyle"), framedBox);
    Book->AddStyle(QStringLiteral("listboxstyle"), framedBox);
    Book->AddStyle(QStringLiteral("treeviewstyle"), framedBox);

    // Edits: a framed white field; the edit draws its text itself. The date edit adds the
    // drop-down arrow at its right end.
    // The selection colour is a hidden part's fill.
    const auto selection = [](TControl *r) {
        auto *sel = Part<TRectangle>(r, "selection", TAlignLayout::None);
        // The leading 7F is the alpha, 127 of 255, so the selection is about half transparent.
        sel->Fill()->SetColor(0x7F3399FF);
        sel->SetVisible(false);
    };
    // The helper is captured by value because the book keeps the factories after FillDefaults has
    // returned, when a reference to this local would dangle.
    const auto edit = [selection] {
        TLayout *r = Root();
        Background(r, 0xFFFFFFFF, 0xFF8C8C8C);
        selection(r);
        return static_cast<TControl *>(r);
    };
    // Each entry holds its own copy of the factory, so replacing "editstyle" later leaves
    // "_editstyle" as it was.
    Book->AddStyle(QStringLiteral("memostyle"), edit);
    Book->AddStyle(QStringLiteral("_memostyle"), edit);
    Book->AddStyle(QStringLiteral("editstyle"), edit);
    Book->AddStyle(QStringLiteral("_editstyle"), edit);
    Book->AddStyle(QStringLiteral("dateeditstyle"), [selection] {
        TLayout *r = Root();
        Background(r, 0xFFFFFFFF, 0xFF8C8C8C);
        selection(r);
        auto *arrow = Part<TRectangle>(r, "arrow", TAlignLayout::Right);
        arrow->SetWidth(16);
        arrow->Fill()->SetColor(0xFFE0E0E0);
        arrow->Stroke()->SetColor(0xFF8C8C8C);
        return static_cast<TControl *>(r);
    });

    // Items: one text, left-aligned, trimmed at a character.
    const auto item = [] {
        TLayout *r = Root();
        TText *t = TextPart(r, "text", TAlignLayout::Client, 0xFF000000);
        t->Margins()->SetLeft(3);
        return static_cast<TControl *>(r);
    };
    Book->AddStyle(QStringLiteral("listboxitemstyle"), item);
    Book->AddStyle(QStringLiteral("_listboxitemstyle"), item);
    Book->AddStyle(QStringLiteral("treeviewitemstyle"), item);
    // A tree item with two texts side by side: a name ("text", white, as wide as it needs) and
    // short information after it ("extext", dark grey, filling the rest).
    Book->AddStyle(QStringLiteral("_treeviewitemstyle"), [] {
        TLayout *r = Root();
        TText *name = TextPart(r, "text", TAlignLayout::Left, 0xFFFFFFFF);
        // Takes back the trimming that TextPart sets: with automatic size the width follows the
        // text.
        name->TextSettings()->SetTrimming(TTextTrimming::None);
        name->SetAutoSize(true);
        TextPart(r, "extext", TAlignLayout::Client, 0xFF404040)->Margins()->SetLeft(4);
        return static_cast<TControl *>(r);
    });

    // Tab controls: a framed page area; tabs: a face at the top or the bottom that lights up under
    // the pointer and shows white while its page is the active one.
    Book->AddStyle(QStringLiteral("tabcontrolstyle"), [] {
        TLayout *r = Root();
        Background(r, 0xFFFFFFFF, 0xFF8C8C8C);
        return static_cast<TControl *>(r);
    });
    Book->AddStyle(QStringLiteral("tabitemstyle"), [] {
        TLayout *r = Root();
        // Both faces cover the same area. TTabItem::UpdateStyleParts shows one of them, depending
        // on the control's TabPosition.
        for (const char *name : {"top", "bottom"}) {
            auto *face = Part<TRectangle>(r, name, TAlignLayout::Contents);
            face->Fill()->SetColor(0xFFE0E0E0);
            face->Stroke()->SetColor(0xFF8C8C8C);
            // The trigger names are the states that TTabItem::UpdateStyleParts answers for; a
            // state added here needs an answer there too.
            const struct
            {
                const char *trigger;
                TAlphaColor color;
            } states[] = {{"IsMouseOver=true", 0xFFCCE4F7}, {"IsSelected=true", 0xFFFFFFFF}};
            for (const auto &state : states) {
                auto *a = new TColorAnimation();
                a->SetTrigger(QLatin1String(state.trigger));
                // Repeats the face's resting fill set above. The two must change together, or the
                // colour would jump when the animation starts.
                a->SetStartValue(0xFFE0E0E0);
                a->SetStopValue(state.color);
                a->SetParent(face);
            }
        }
        return static_cast<TControl *>(r);
    });

    // Track bars: a rounded track and a thumb.
    Book->AddStyle(QStringLiteral("trackbarstyle"), CreateTrackBarStyle);
    Book->AddStyle(QStringLiteral("_trackbarstyle"), CreateTrackBarStyle);
}

} // namespace

TStyleBook *TStyleBook::Default()
{
    // The static's initialiser runs once, even if several threads arrive together. The book is
    // held by pointer and never deleted, so it is still there for controls destroyed while the
    // program exits.
    static TStyleBook *book = [] {
        auto *b = new TStyleBook();
        b->SetName(QStringLiteral("StandartStyleBook"));
        FillDefaults(b);
        return b;
    }();
    return book;
}
