/*
 * Builds a control's style tree, inserts it as the first child and takes it down again. Joining a
 * parent, loading or a direct call leads to ApplyStyleLookup, which does nothing while m_resource
 * is set. ApplyStyle runs once the tree is in place and FreeStyle before it is deleted, so a
 * subclass may hold pointers to parts between those two calls.
 */
#include "StyledControl.h"
#include "StyleBook.h"

TStyledControl::TStyledControl(TComponent *AOwner) : TControl(AOwner) {}

QString TStyledControl::DefaultStyleLookupName() const
{
    QString name = QString::fromLatin1(metaObject()->className());
    if (name.startsWith(QLatin1Char('T')))
        name.remove(0, 1);
    return name.toLower() + QStringLiteral("style");
}

void TStyledControl::SetStyleLookup(const QString &Value)
{
    if (Value == m_styleLookup)
        return;
    m_styleLookup = Value;
    // Without an applied style the name is just kept for the next ApplyStyleLookup.
    if (m_resource) {
        DropStyle();
        ApplyStyleLookup();
    }
}

namespace {
void MarkNotStored(TFmxObject *Part)
{
    Part->SetStored(false);
    for (TFmxObject *c : Part->ChildList())
        MarkNotStored(c);
}
} // namespace

void TStyledControl::ApplyStyleLookup()
{
    if (m_resource || IsDestroying())
        return;
    TControl *root = GetStyleObject();
    if (!root)
        return;
    MarkNotStored(root);
    root->SetHitTest(false);
    root->SetLocked(true);
    // Set first: hosts that move their children elsewhere (a scroll box) recognise it.
    m_resource = root;
    InsertObject(0, root);
    root->SetAlign(TAlignLayout::Contents);
    ApplyStyle();
    if (OnApplyStyleLookup)
        OnApplyStyleLookup(this);
}

TControl *TStyledControl::GetStyleObject()
{
    const QString name = m_styleLookup.isEmpty() ? DefaultStyleLookupName() : m_styleLookup;
    TControl *root = TStyleBook::Default()->CreateStyle(name);
    if (!root && !m_styleLookup.isEmpty())
        root = TStyleBook::Default()->CreateStyle(DefaultStyleLookupName());
    return root;
}

void TStyledControl::DropStyle()
{
    if (!m_resource)
        return;
    FreeStyle();
    TControl *old = m_resource;
    // Cleared before the delete, so that code called back during the destruction finds no style
    // instead of a dying one.
    m_resource = nullptr;
    delete old;
}

namespace {
TFmxObject *FindPart(TFmxObject *Root, const QString &Name)
{
    if (Root->StyleName().compare(Name, Qt::CaseInsensitive) == 0)
        return Root;
    for (TFmxObject *c : Root->ChildList())
        if (TFmxObject *hit = FindPart(c, Name))
            return hit;
    return nullptr;
}
} // namespace

TFmxObject *TStyledControl::FindStyleResource(const QString &AStyleName) const
{
    return m_resource && !AStyleName.isEmpty() ? FindPart(m_resource, AStyleName) : nullptr;
}

void TStyledControl::ApplyStyle() {}
void TStyledControl::FreeStyle() {}

void TStyledControl::ParentChanged()
{
    TControl::ParentChanged();
    // While loading, the style waits for Loaded, so it is not built from a StyleLookup that has
    // yet to be read.
    if (Parent() && !IsLoading() && !IsDestroying())
        ApplyStyleLookup();
}

void TStyledControl::Loaded()
{
    TControl::Loaded();
    ApplyStyleLookup();
}
