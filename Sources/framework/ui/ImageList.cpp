/*
 * Keeps named source pictures and the numbered images that refer to them, and tells the attached
 * links when either changes. An image index leads to a destination name, the name to a source
 * through a case-folded hash, and the source to the bitmap whose size suits the request. Links
 * register themselves with the list and hold their own position in it, so both sides must be
 * updated together under the link lock. Changes to the pictures end in Change, which calls the
 * links while holding that lock.
 */
#include "ImageList.h"
#include "Exception.h"

// --- links -------------------------------------------------------------------------------------

TImageLink::~TImageLink()
{
    if (m_images)
        m_images->RemoveLink(this);
}

void TImageLink::SetImages(TCustomImageList *Value)
{
    if (Value == m_images)
        return;
    // The old list is left before the new one is joined, because a link has a single slot number
    // for whichever list holds it.
    if (m_images)
        m_images->RemoveLink(this);
    m_images = Value;
    if (m_images)
        m_images->AddLink(this);
    Change();
}

void TImageLink::SetImageIndex(int Value)
{
    if (Value == m_imageIndex)
        return;
    m_imageIndex = Value;
    Change();
}

void TImageLink::Change()
{
    if (OnChange)
        OnChange();
}

bool TGlyphImageLink::BitmapExists() const
{
    return Images() && Images()->BitmapExists(ImageIndex());
}

// --- the list ----------------------------------------------------------------------------------

TCustomImageList::TCustomImageList(TComponent *AOwner) : TComponent(AOwner) {}

TCustomImageList::~TCustomImageList()
{
    Destroying();
    // Links outlive the list: they lose it and hear of it.
    std::lock_guard lock(m_linkLock);
    const QList<TImageLink *> links = m_links;
    m_links.clear();
    for (TImageLink *l : links) {
        // The link loses its list before it is told, so its handler already sees no images and its
        // destructor will not call back into this list.
        l->m_images = nullptr;
        l->m_slot = -1;
        l->Change();
    }
}

QString TCustomImageList::SourceName(int Index) const
{
    // An index out of range throws here, whereas DestinationName answers it with an empty string.
    if (Index < 0 || Index >= m_sources.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return m_sources.at(Index).Name;
}

int TCustomImageList::SourceIndexOf(const QString &Name) const
{
    if (Name.isEmpty())
        return -1;
    return m_sourceIndex.value(Name.toCaseFolded(), -1);
}

int TCustomImageList::AddSourceBitmap(const QString &Name, const QImage &Image)
{
    int k = SourceIndexOf(Name);
    // An empty name is never found, so each unnamed call appends a separate source. Such a source
    // stays out of the hash and can be reached by source index but not through a destination.
    if (k < 0) {
        m_sources.append({Name, {}});
        k = int(m_sources.size()) - 1;
        if (!Name.isEmpty())
            m_sourceIndex.insert(Name.toCaseFolded(), k);
    }
    // A null image still creates the source; BitmapExists stays false for its images until a real
    // bitmap is added.
    if (!Image.isNull())
        m_sources[k].Bitmaps.append(Image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    Change();
    return k;
}

QList<QSize> TCustomImageList::SourceSizes(int SourceIndex) const
{
    QList<QSize> sizes;
    if (SourceIndex >= 0 && SourceIndex < m_sources.size())
        for (const QImage &b : m_sources[SourceIndex].Bitmaps)
            sizes.append(b.size());
    return sizes;
}

int TCustomImageList::AddDestination(const QString &SourceName)
{
    // The name is stored rather than a source index and is looked up at each use, so a destination
    // may be added before its source.
    m_destinations.append(SourceName);
    Change();
    return int(m_destinations.size()) - 1;
}

QString TCustomImageList::DestinationName(int Index) const
{
    return Index >= 0 && Index < m_destinations.size() ? m_destinations.at(Index) : QString();
}

int TCustomImageList::Add(const QString &Name, const QImage &Image)
{
    // If the name is already known, the bitmap joins that source but a new destination is still
    // appended, so the two indexes no longer match.
    AddSourceBitmap(Name, Image);
    return AddDestination(Name);
}

void TCustomImageList::Clear()
{
    // The hash holds positions in m_sources, so the two must be emptied together.
    m_sources.clear();
    m_sourceIndex.clear();
    m_destinations.clear();
    Change();
}

void TCustomImageList::AddLink(TImageLink *Link)
{
    std::lock_guard lock(m_linkLock);
    ++m_linkEdits;
    // The slot is the link's position in m_links; RemoveLink relies on the two agreeing.
    Link->m_slot = m_links.size();
    m_links.append(Link);
}

void TCustomImageList::RemoveLink(TImageLink *Link)
{
    // The last link takes the leaving one's place; links are told of changes in no set order.
    std::lock_guard lock(m_linkLock);
    const qsizetype slot = Link->m_slot;
    // A link that is not at its recorded slot is not in this list, for instance after the
    // destructor emptied it, and nothing is changed.
    if (slot < 0 || slot >= m_links.size() || m_links.at(slot) != Link)
        return;
    ++m_linkEdits;
    // Removal takes constant time: with links A, B, C, D, removing B moves D into slot 1 and
    // leaves A, D, C. When the leaving link is itself the last, there is nothing to move.
    TImageLink *last = m_links.takeLast();
    if (last != Link) {
        m_links[slot] = last;
        last->m_slot = slot;
    }
    Link->m_slot = -1;
}

const TCustomImageList::TSource *TCustomImageList::SourceOf(int Index) const
{
    const int s = SourceIndexOf(DestinationName(Index));
    // A source without bitmaps counts as no picture. The pointer goes into m_sources and holds
    // only until that list is changed.
    return s >= 0 && !m_sources[s].Bitmaps.isEmpty() ? &m_sources[s] : nullptr;
}

bool TCustomImageList::BitmapExists(int Index) const
{
    return SourceOf(Index) != nullptr;
}

TSizeF TCustomImageList::BestSize(int Index, const TSizeF &Size) const
{
    const TSource *src = SourceOf(Index);
    if (!src)
        return {};
    // With bitmaps of 16, 24 and 48 pixels square, a request for 32x32 gives 24 and one for 12x12
    // gives 16. The strict comparisons keep the first of equal areas, and the 0.001 absorbs
    // rounding in fractional sizes.
    const QImage *fit = nullptr, *smallest = nullptr;
    for (const QImage &b : src->Bitmaps) {
        const double area = double(b.width()) * b.height();
        if (b.width() <= Size.width() + 0.001 && b.height() <= Size.height() + 0.001 &&
            (!fit || area > double(fit->width()) * fit->height()))
            fit = &b;
        if (!smallest || area < double(smallest->width()) * smallest->height())
            smallest = &b;
    }
    const QImage *best = fit ? fit : smallest;
    return TSizeF(best->size());
}

QImage TCustomImageList::Bitmap(const TSizeF &Size, int Index) const
{
    const TSource *src = SourceOf(Index);
    // Sizes below 1 are refused, so the rounded target is at least one pixel each way.
    if (!src || Size.width() < 1 || Size.height() < 1)
        return {};
    const QSize want(int(std::lround(Size.width())), int(std::lround(Size.height())));
    // The bitmap of the best size; of those of that size, the first.
    const TSizeF best = BestSize(Index, Size);
    for (const QImage &b : src->Bitmaps)
        if (TSizeF(b.size()) == best)
            return b.size() == want ? b : b.scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {};
}

int TCustomImageList::LinkCount() const
{
    std::lock_guard lock(m_linkLock);
    return int(m_links.size());
}

void TCustomImageList::Change()
{
    std::lock_guard lock(m_linkLock);
    const QList<TImageLink *> links = m_links;
    // While the edit count stands still, the copy is known to match and the linear search for each
    // link is skipped. Links that join during the round are not in the copy and are not told by
    // it.
    const quint64 edits = m_linkEdits;
    for (TImageLink *l : links) {
        // A link told before may have freed another on this thread: only those still here hear.
        if (m_linkEdits == edits || m_links.contains(l))
            l->Change();
    }
}
