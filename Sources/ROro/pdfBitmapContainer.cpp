/*
 * Keeps bitmaps under names so that drawing code can ask for one by text. The container owns a
 * collection whose items each own their bitmap, so a pointer handed out by a lookup lasts no
 * longer than its item. Default names are given on joining the collection, and a search walks the
 * items in order.
 */
#include "pdfBitmapContainer.h"
#include "Exception.h"

namespace {
// Shifts only a to z, by 32, so "logo_ä" becomes "LOGO_ä" whatever the locale.
QString AsciiUpper(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return r;
}
} // namespace

TpdfBitmapItem::TpdfBitmapItem(TCollection *Collection)
    : TCollectionItem(Collection), m_bitmap(std::make_unique<TBitmap>())
{
    // Joining the collection above happened before the name existed; name it now.
    if (Collection && m_name.isEmpty())
        m_name = QStringLiteral("Item") + QString::number(Collection->Count());
}

void TpdfBitmapCollection::Notify(TCollectionItem *Item, TCollectionNotification Action)
{
    // While an item's base constructor is still running this cast gives null, so a half-built item
    // is not touched here; its own constructor names it afterwards.
    auto *item = qobject_cast<TpdfBitmapItem *>(Item);
    if (Action == TCollectionNotification::cnAdded && item && item->Name().isEmpty())
        item->SetName(QStringLiteral("Item") + QString::number(Count()));
}

TpdfBitmapItem::~TpdfBitmapItem() = default;

void TpdfBitmapItem::Assign(const TPersistent *Source)
{
    auto *item = qobject_cast<const TpdfBitmapItem *>(Source);
    // Thrown before the first copy, so a refused source, null included, leaves the item unchanged.
    if (!item)
        throw EConvertError(QStringLiteral("Invalid class typecast"));
    m_name = item->m_name;
    m_tag = item->m_tag;
    m_bitmap->Assign(item->m_bitmap.get());
}

QString TpdfBitmapItem::DisplayName() const { return m_name.isEmpty() ? TCollectionItem::DisplayName() : m_name; }

TpdfBitmapContainer::TpdfBitmapContainer(TComponent *AOwner)
    : TComponent(AOwner), m_items(std::make_unique<TpdfBitmapCollection>(this))
{
    // No class of the system answers the bitmap-container client interface, so there is no
    // owner form to scan for one.
}

TpdfBitmapContainer::~TpdfBitmapContainer() = default;

TBitmap *TpdfBitmapContainer::FindBitmap(const QString &s) const
{
    const QString wanted = AsciiUpper(s);
    for (int i = 0; i < m_items->Count(); ++i) {
        TpdfBitmapItem *item = m_items->GetItem(i);
        if (AsciiUpper(item->Name()) == wanted)
            return item->Bitmap();
    }
    return nullptr;
}

void TpdfBitmapContainer::AddFromResource(const QString &ResourceName, const QString &BitmapName)
{
    // Names are not checked for duplicates: FindBitmap returns the earlier item.
    TpdfBitmapItem *item = m_items->Add();
    pdfLoadBitmapFromResource(item->Bitmap(), ResourceName);
    item->SetName(BitmapName);
}
