/*
 * Turns picture data into bitmaps and does the rectangle arithmetic that drawing relies on. Loads
 * into the library's bitmap from files, streams and the SVG property meet in LoadNamed, which
 * tests the signature first and decodes second, so unsupported data is treated alike. A scaled
 * item owns its bitmap and passes the bitmap's change signal on as its own; the collection's
 * Update then hands changes to OnChange. Among the helpers, fitting builds on centring, and
 * clipping and the margins' Empty on pdfIsRectEmpty.
 */
#include "pdfTypes.h"
#include "AtomicFile.h"
#include "Canvas.h"
#include "Exception.h"
#include "Rounding.h"
#include "pdfUtils.h"
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <cmath>

// --- TpdfMargins ---

TpdfMargins::TpdfMargins(QObject *Owner) : TPersistent(Owner) {}

// The initialisers stand in the order in which the fields are declared, right and bottom first,
// and narrow each edge to float.
TpdfMargins::TpdfMargins(const TRectF &ARect, QObject *Owner)
    : TPersistent(Owner), m_right(float(ARect.right())), m_bottom(float(ARect.bottom())), m_top(float(ARect.top())),
      m_left(float(ARect.left()))
{
}

void TpdfMargins::Set(float &Field, float Value)
{
    // A NaN on either side counts as a change.
    if (Field == Value)
        return;
    Field = Value;
    // The field is already stored, so a handler reads the new value, and one that sets the same
    // value again stops at the comparison above instead of recursing.
    if (OnChange)
        OnChange(this);
}

void TpdfMargins::Assign(const TPersistent *Source)
{
    // Writing the fields directly, past Set, is what keeps OnChange silent here. A null source
    // fails the cast and is ignored as well.
    if (auto *m = qobject_cast<const TpdfMargins *>(Source)) {
        m_left = m->m_left;
        m_top = m->m_top;
        m_right = m->m_right;
        m_bottom = m->m_bottom;
    }
}

// This judges the rectangle and not the padding: margins of 10 left and 5 right are empty because
// Left lies beyond Right, yet PaddingRect still applies them.
bool TpdfMargins::Empty() const { return pdfIsRectEmpty(Rect()); }

TRectF TpdfMargins::Rect() const { return pdfRect(m_left, m_top, m_right, m_bottom); }

TRectF TpdfMargins::PaddingRect(const TRectF &R) const
{
    // Nothing is clamped: 0 to 10 with 6 on both sides gives a left of 6 and a right of 4, which
    // pdfIsRectEmpty reports as empty.
    return pdfRect(float(R.left() + m_left), float(R.top() + m_top), float(R.right() - m_right),
                   float(R.bottom() - m_bottom));
}

// --- TpdfBitmap ---

TpdfBitmap::TpdfBitmap(QObject *Owner) : TBitmap(Owner) {}

TpdfBitmap::TpdfBitmap(int Width, int Height, QObject *Owner) : TBitmap(Width, Height, Owner) {}

TpdfBitmap::~TpdfBitmap() = default;

std::unique_ptr<TpdfBitmap> TpdfBitmap::CreateFromStream(QIODevice *AStream)
{
    auto b = std::make_unique<TpdfBitmap>();
    // Data of an unrecognised kind gives an empty bitmap, not nullptr; if decoding throws, the
    // unique_ptr frees the object.
    b->LoadFromStream(AStream);
    return b;
}

std::unique_ptr<TpdfBitmap> TpdfBitmap::CreateFromFile(const QString &AFileName)
{
    auto b = std::make_unique<TpdfBitmap>();
    b->LoadFromFile(AFileName);
    return b;
}

void TpdfBitmap::Draw(TCanvas *ACanvas, const TRectF &Rect)
{
    if (HasSVG() || !ACanvas)
        return;
    ACanvas->DrawBitmap(*this, TRectF(0, 0, Width(), Height()), Rect, 1.0, false);
}

void TpdfBitmap::LoadNamed(QIODevice *Stream, const QString &What)
{
    // The test peeks at four bytes and seeks back, so the readAll below still gets the signature.
    // That needs a device that can seek.
    const QString kind = TpdfUtils::GetImageType(Stream, false);
    if (kind.isEmpty())
        return;
    m_svg.reset();
    // Decoding goes into a local image first, so a throw leaves the bitmap's old pixels in place.
    QImage image;
    // Qt's allocation limit stays on: a header that claims a gigantic picture fails here.
    if (!image.loadFromData(Stream->readAll()) || image.isNull())
        throw EConvertError(QStringLiteral("The picture %1 (%2) cannot be read").arg(What, kind));
    SetImage(image);
}

void TpdfBitmap::LoadFromStream(QIODevice *Stream)
{
    if (Stream)
        LoadNamed(Stream, QStringLiteral("in the stream"));
}

void TpdfBitmap::LoadFromFile(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    // The quotes are for the error text: a damaged a.png reads as: The picture "a.png" (.png)
    // cannot be read.
    LoadNamed(&file, QLatin1Char('"') + AFileName + QLatin1Char('"'));
}

void TpdfBitmap::LoadFromText(const QString &) {}

void TpdfBitmap::SaveToStream(QIODevice *Stream) const
{
    if (!Stream || !Image().save(Stream, "PNG"))
        throw EConvertError(QStringLiteral("Saving bitmap failed."));
}

void TpdfBitmap::SaveToFile(const QString &AFilename) const
{
    // The PNG is encoded in memory first, so an encoder failure throws before the target file is
    // touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(&buffer);
    SaveFileAtomically(AFilename, bytes);
}

void TpdfBitmap::Assign(const TPersistent *Source)
{
    if (!Source)
        SetSize(0, 0);
    else
        TBitmap::Assign(Source);
    // For a plain TBitmap the cast gives nullptr, so such a source leaves the SVG slot alone, even
    // when it is empty.
    auto *b = qobject_cast<const TpdfBitmap *>(Source);
    if (!Source || (b && b->IsEmpty()))
        m_svg.reset();
}

void TpdfBitmap::SetSVGStreamData(const QByteArray &Data)
{
    // QBuffer wants a non-const array, hence the local; QByteArray shares its data, so this is
    // cheap. Real SVG markup matches no picture signature and leaves the bitmap unchanged.
    QByteArray copy = Data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(&buffer);
}

// --- TpdfScaledBitmap(s) ---

TpdfScaledBitmap::TpdfScaledBitmap(TCollection *Collection)
    : TCollectionItem(Collection), m_bitmap(std::make_unique<TpdfBitmap>())
{
    // Edits made directly on Bitmap() are reported too, not only those through SetBitmap. With
    // this as context, the connection ends with the item.
    connect(m_bitmap.get(), &TBitmap::Changed, this, [this] { Changed(false); });
}

TpdfScaledBitmap::~TpdfScaledBitmap() = default;

void TpdfScaledBitmap::SetBitmap(TpdfBitmap *Value)
{
    if (Value == m_bitmap.get())
        return;
    m_bitmap->Assign(Value);
    Changed(false);
}

void TpdfScaledBitmap::SetBitmapName(const QString &Value)
{
    if (m_bitmapName == Value)
        return;
    m_bitmapName = Value;
    Changed(false);
}

void TpdfScaledBitmap::SetScale(float Value)
{
    if (m_scale == Value)
        return;
    m_scale = Value;
    Changed(false);
}

void TpdfScaledBitmap::Assign(const TPersistent *Source)
{
    if (auto *s = qobject_cast<const TpdfScaledBitmap *>(Source)) {
        // Name and scale go straight into the fields without a call to Changed; any notification
        // comes from the bitmap's own signal.
        m_bitmap->Assign(s->m_bitmap.get());
        m_bitmapName = s->m_bitmapName;
        m_scale = s->m_scale;
    }
}

TpdfScaledBitmaps::TpdfScaledBitmaps(QObject *AOwner) : TOwnedCollection(AOwner, ItemClassOf<TpdfScaledBitmap>()) {}

TpdfScaledBitmap *TpdfScaledBitmaps::Add(float Scale)
{
    // The base Add is hidden by Add(float) and must be qualified. The cast holds because the
    // constructor registers TpdfScaledBitmap as the item class.
    auto *item = static_cast<TpdfScaledBitmap *>(TCollection::Add());
    item->SetScale(Scale);
    return item;
}

TpdfScaledBitmap *TpdfScaledBitmaps::Insert(int Index) { return static_cast<TpdfScaledBitmap *>(TCollection::Insert(Index)); }

TpdfScaledBitmap *TpdfScaledBitmaps::Insert(int Index, float Scale)
{
    auto *item = Insert(Index);
    item->SetScale(Scale);
    return item;
}

TpdfScaledBitmap *TpdfScaledBitmaps::AddBitmap(const TpdfBitmap *Bitmap, float Scale)
{
    auto *item = Add(Scale);
    item->Bitmap()->Assign(Bitmap);
    return item;
}

TpdfScaledBitmap *TpdfScaledBitmaps::AddDrawBitmap(const TBitmap *Bitmap, float Scale)
{
    auto *item = Add(Scale);
    item->Bitmap()->Assign(Bitmap);
    return item;
}

TpdfScaledBitmap *TpdfScaledBitmaps::AddBitmapFromFile(const QString &FileName, float Scale)
{
    // The item joins the collection before the file is read, so it stays there with an empty
    // picture if loading throws.
    auto *item = Add(Scale);
    item->Bitmap()->LoadFromFile(FileName);
    return item;
}

TpdfScaledBitmap *TpdfScaledBitmaps::AddBitmapFromResource(const QString &ResourceName, float Scale)
{
    return AddBitmapFromResource(ResourceName, TpdfUtils::GetHInstance(), Scale);
}

TpdfScaledBitmap *TpdfScaledBitmaps::AddBitmapFromResource(const QString &ResourceName, quintptr AInstance, float Scale)
{
    auto *item = Add(Scale);
    pdfLoadBitmapFromResource(item->Bitmap(), ResourceName, AInstance);
    return item;
}

TpdfScaledBitmap *TpdfScaledBitmaps::AddBitmapName(const QString &BitmapName, float Scale)
{
    auto *item = Add(Scale);
    item->SetBitmapName(BitmapName);
    return item;
}

TpdfScaledBitmap *TpdfScaledBitmaps::GetItemByScale(float Scale) const
{
    // With scales 1, 2 and 1.5, asking for 1.5 gives the third item, while 1.25 and 3 both give
    // the item of scale 2. The strict comparison keeps the first of equals, and starting at 0
    // leaves items of zero or negative scale to an exact match.
    TpdfScaledBitmap *largest = nullptr;
    float best = 0;
    for (int i = 0; i < Count(); ++i) {
        TpdfScaledBitmap *item = Items(i);
        if (item->Scale() == Scale)
            return item;
        if (item->Scale() > best) {
            best = item->Scale();
            largest = item;
        }
    }
    return largest;
}

TpdfBitmap *TpdfScaledBitmaps::Bitmaps(float Scale) const
{
    TpdfScaledBitmap *item = GetItemByScale(Scale);
    return item ? item->Bitmap() : nullptr;
}

void TpdfScaledBitmaps::SetBitmaps(float Scale, const TBitmap *Value)
{
    // The fallback applies to writing as well: with items of scale 1 and 2, writing scale 3
    // replaces the picture of the scale 2 item.
    TpdfScaledBitmap *item = GetItemByScale(Scale);
    if (!item)
        item = Add(Scale);
    item->Bitmap()->Assign(Value);
}

void TpdfScaledBitmaps::Update(TCollectionItem *Item)
{
    TOwnedCollection::Update(Item);
    if (OnChange)
        OnChange(this);
}

// --- free helpers ---

bool IsBitmapEmpty(const TBitmap *ABitmap) { return !ABitmap || ABitmap->Width() == 0 || ABitmap->Height() == 0; }

void pdfLoadBitmapFromResource(TBitmap *ABitmap, const QString &AResourceName)
{
    pdfLoadBitmapFromResource(ABitmap, AResourceName, TpdfUtils::GetHInstance());
}

void pdfLoadBitmapFromResource(TBitmap *ABitmap, const QString &AResourceName, quintptr AInstance)
{
    std::unique_ptr<QIODevice> stream = TpdfUtils::GetResourceStream(AResourceName, AInstance);
    if (!stream || !ABitmap)
        return;
    // The library's bitmap ignores unrecognised kinds, whereas any other bitmap takes whatever Qt
    // can decode and throws for the rest.
    if (auto *b = qobject_cast<TpdfBitmap *>(ABitmap)) {
        b->LoadFromStream(stream.get());
        return;
    }
    QImage image;
    if (!image.loadFromData(stream->readAll()))
        throw EConvertError(QStringLiteral("The picture of resource %1 cannot be read").arg(AResourceName));
    ABitmap->SetImage(image);
}

std::unique_ptr<TpdfBitmap> pdfCreateBitmapFromResource(const QString &AResourceName)
{
    return pdfCreateBitmapFromResource(AResourceName, TpdfUtils::GetHInstance());
}

std::unique_ptr<TpdfBitmap> pdfCreateBitmapFromResource(const QString &AResourceName, quintptr AInstance)
{
    // A missing resource yields an empty bitmap rather than nullptr; IsBitmapEmpty tells the two
    // outcomes apart.
    auto b = std::make_unique<TpdfBitmap>();
    pdfLoadBitmapFromResource(b.get(), AResourceName, AInstance);
    return b;
}

bool pdfRectIntersects(const TRectF &A, const TRectF &B)
{
    return B.right() > A.left() && A.right() > B.left() && B.bottom() > A.top() && A.bottom() > B.top();
}

void pdfOffsetRect(TRectF &R, double DX, double DY) { R.translate(DX, DY); }

void pdfInflateRect(TRectF &R, float DX, float DY)
{
    R = pdfRect(float(R.left()) - DX, float(R.top()) - DY, float(R.right()) + DX, float(R.bottom()) + DY);
}

bool pdfPointInRect(const TRectF &R, const TPointF &P)
{
    // Where two rectangles share an edge, a point on it belongs to the right or lower one only.
    return R.left() <= P.x() && P.x() < R.right() && R.top() <= P.y() && P.y() < R.bottom();
}

TRectF pdfCenterRect(const TRectF &R, const TRectF &B)
{
    // Only the size of R counts, not its position. A width of 5 in a B from 10 to 30 gives 7.5,
    // rounded to 8, so the result runs from 18 to 23.
    const double w = pdfRectWidth(R), h = pdfRectHeight(R);
    const double dx = RoundHalfEven((pdfRectWidth(B) - w) / 2) + B.left();
    const double dy = RoundHalfEven((pdfRectHeight(B) - h) / 2) + B.top();
    return pdfRect(dx, dy, dx + w, dy + h);
}

TRectF pdfSnapRect(const TRectF &R, double Scale, bool Half)
{
    const double s = Scale <= 0 ? 1 : Scale;
    // At scale 2, 10.25 to 20.75 starts at trunc(20.5) / 2 = 10, and its width of 10.5 is 21
    // steps, so it ends at 20.5. Rounding the size apart from the origin keeps equal widths equal
    // wherever they start.
    const double left = std::trunc(R.left() * s) / s;
    const double top = std::trunc(R.top() * s) / s;
    const double right = left + RoundHalfEven(pdfRectWidth(R) * s) / s;
    const double bottom = top + RoundHalfEven(pdfRectHeight(R) * s) / s;
    const double shift = Half ? 1 / (2 * s) : 0;
    return pdfRect(left + shift, top + shift, right + shift, bottom + shift);
}

TRectF pdfFitRect(const TRectF &R, const TRectF &B)
{
    double ratio;
    return pdfFitRect(R, B, ratio);
}

TRectF pdfFitRect(const TRectF &R, const TRectF &B, double &Ratio)
{
    // A B without area would lead to a division by zero below, so R comes back unscaled.
    if (pdfRectWidth(B) <= 0 || pdfRectHeight(B) <= 0) {
        Ratio = 1;
        return R;
    }
    const double rw = pdfRectWidth(R) / pdfRectWidth(B);
    const double rh = pdfRectHeight(R) / pdfRectHeight(B);
    // The larger ratio makes both sides fit: 200 x 100 in 100 x 100 has ratios 2 and 1, becomes
    // 100 x 50 and is centred with 25 above it.
    Ratio = rw > rh ? rw : rh;
    return pdfCenterRect(pdfRect(0, 0, pdfRectWidth(R) / Ratio, pdfRectHeight(R) / Ratio), B);
}

TRectF pdfClipRect(const TRectF &A, const TRectF &B)
{
    double l = A.left(), t = A.top(), r = A.right(), b = A.bottom();
    if (B.left() > l)
        l = B.left();
    if (B.top() > t)
        t = B.top();
    if (B.right() < r)
        r = B.right();
    if (B.bottom() < b)
        b = B.bottom();
    // Disjoint inputs cross over here: 0 to 10 cut to 20 to 30 gives a left of 20 and a right of
    // 10, which the next line turns into zeros.
    const TRectF result = pdfRect(l, t, r, b);
    return pdfIsRectEmpty(result) ? pdfRect(0, 0, 0, 0) : result;
}

bool pdfIsRectEmpty(const TRectF &R)
{
    // Order is compared in double but sameness in float, so edges that differ only beyond float
    // precision count as equal.
    return R.left() > R.right() || SameValue(float(R.right()), float(R.left())) || R.top() > R.bottom() ||
           SameValue(float(R.bottom()), float(R.top()));
}

double pdfPointLength(const TPointF &P) { return std::sqrt(P.x() * P.x() + P.y() * P.y()); }

QRect pdfRectFToRect(const TRectF &R)
{
    // Each edge is rounded by itself, so neighbours sharing an edge still share it afterwards: 0.5
    // to 2.5 becomes 0 to 2, a width of 2.
    const int l = int(RoundHalfEven(R.left())), t = int(RoundHalfEven(R.top()));
    return QRect(l, t, int(RoundHalfEven(R.right())) - l, int(RoundHalfEven(R.bottom())) - t);
}

// The far edges are computed from the size because QRect::right() and bottom() lie one less than x
// + width and y + height.
TRectF pdfRectToRectF(const QRect &R) { return pdfRect(R.x(), R.y(), R.x() + R.width(), R.y() + R.height()); }

TPointF pdfPointToPointF(const QPoint &P) { return TPointF(P); }

QPoint pdfPointFToPoint(const TPointF &P) { return QPoint(int(RoundHalfEven(P.x())), int(RoundHalfEven(P.y()))); }
