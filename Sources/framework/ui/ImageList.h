#pragma once
// Image lists: named pictures, each with one or more bitmaps of different sizes (the sources),
// and the numbered images that controls show (the destinations, each naming a source). Add puts
// a destination after every new source, so that a picture's source index is its image index.
// Controls follow a list through an image link, which the list tells when it changes or goes.
//
// Threads: the pictures are added on one thread before any other uses the list (the UI thread at
// start-up) and only read afterwards. Links come and go on any thread: every per-request copy of a
// server method makes and frees glyphs of the shared list on its connection's thread. The list
// keeps its links under a lock of its own; a change tells them on the thread that makes it, under
// that lock, so that no link is freed while it is told (a link's Change must not wait for another
// thread).
#include "Component.h"
#include "UiTypes.h"
#include <QHash>
#include <QImage>
#include <QList>
#include <functional>
#include <mutex>

class TCustomImageList;

class TImageLink
{
public:
    TImageLink() = default;
    virtual ~TImageLink();
    TImageLink(const TImageLink &) = delete;
    TImageLink &operator=(const TImageLink &) = delete;

    TCustomImageList *Images() const { return m_images; }
    void SetImages(TCustomImageList *Value);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int Value);
    // Called whenever the list, the index or the list's pictures change.
    virtual void Change();

    std::function<void()> OnChange;

private:
    friend class TCustomImageList;
    TCustomImageList *m_images = nullptr;
    int m_imageIndex = -1;
    qsizetype m_slot = -1; // where the list keeps this link, so that leaving it needs no search
};

// The link a glyph keeps to its image list; it tells the glyph through OnChange and knows
// whether the list has a picture for the index.
class TGlyphImageLink : public TImageLink
{
public:
    explicit TGlyphImageLink(QObject *Glyph) : m_glyph(Glyph) {}
    QObject *Glyph() const { return m_glyph; }
    bool BitmapExists() const;

private:
    QObject *m_glyph;
};

class TCustomImageList : public TComponent
{
    Q_OBJECT
public:
    explicit TCustomImageList(TComponent *AOwner = nullptr);
    ~TCustomImageList() override;

    // --- sources: named pictures with their bitmaps
    int SourceCount() const { return int(m_sources.size()); }
    QString SourceName(int Index) const;
    // The index of the source of that name (compared without regard to case); -1 when none.
    int SourceIndexOf(const QString &Name) const;
    // Adds a bitmap to the source of that name, making the source when it is new; returns the
    // source's index.
    int AddSourceBitmap(const QString &Name, const QImage &Image);
    QList<QSize> SourceSizes(int SourceIndex) const;

    // --- destinations: the numbered images
    int Count() const { return int(m_destinations.size()); }
    // Adds an image showing the named source; returns its index.
    int AddDestination(const QString &SourceName);
    QString DestinationName(int Index) const;
    // A source and an image for it at the end of both lists; returns the image index.
    int Add(const QString &Name, const QImage &Image);
    void Clear();

    // The size of the source bitmap that suits Size best: the largest that fits inside it, or
    // the smallest there is when none fits. An empty size for an index without a picture.
    TSizeF BestSize(int Index, const TSizeF &Size) const;
    // The picture of image Index at Size (the best bitmap, scaled when it differs); a null image
    // for an index without a picture.
    QImage Bitmap(const TSizeF &Size, int Index) const;
    bool BitmapExists(int Index) const;

    // Notifies every link (the list changed).
    void Change();
    // The links that follow the list now.
    int LinkCount() const;

private:
    friend class TImageLink;
    struct TSource {
        QString Name;
        QList<QImage> Bitmaps;
    };
    const TSource *SourceOf(int Index) const;
    void AddLink(TImageLink *Link);
    void RemoveLink(TImageLink *Link);
    QList<TSource> m_sources;
    // Source indexes by case-folded name: every design object asks for its class's picture.
    QHash<QString, int> m_sourceIndex;
    QStringList m_destinations;
    // Recursive: a link told of a change may leave or join the list on the same thread.
    mutable std::recursive_mutex m_linkLock; // m_links and the links' slots
    QList<TImageLink *> m_links;
    quint64 m_linkEdits = 0; // links added or removed, so that Change sees whether its copy holds
};

class TImageList : public TCustomImageList
{
    Q_OBJECT
public:
    explicit TImageList(TComponent *AOwner = nullptr) : TCustomImageList(AOwner) {}
};
