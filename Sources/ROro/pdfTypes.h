#pragma once
// The small value types of the PDF library: margins with change notification, the library's
// bitmap (a framework bitmap with an SVG slot), per-scale bitmap collections, the abstract SVG
// import type, the product-information interface, and the rectangle, point and bitmap helpers
// the drawing code shares.
//
// Rectangles are TRectF read as (Left, Top, Right, Bottom); helpers compute in double precision.
// Objects here belong to the thread that draws with them; nothing is locked.
#include "Bitmap.h"
#include "Collection.h"
#include "UiTypes.h"
#include <QIODevice>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>

class TCanvas;
class TpdfBitmap;

// Four float margins; a setter notifies OnChange only when the value really changes.
class TpdfMargins : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(float Left READ Left WRITE SetLeft)
    Q_PROPERTY(float Top READ Top WRITE SetTop)
    Q_PROPERTY(float Right READ Right WRITE SetRight)
    Q_PROPERTY(float Bottom READ Bottom WRITE SetBottom)
public:
    Q_INVOKABLE explicit TpdfMargins(QObject *Owner = nullptr);
    // Left, Top, Right and Bottom from the rectangle's edges, without notification.
    explicit TpdfMargins(const TRectF &ARect, QObject *Owner = nullptr);

    float Left() const { return m_left; }
    void SetLeft(float Value) { Set(m_left, Value); }
    float Top() const { return m_top; }
    void SetTop(float Value) { Set(m_top, Value); }
    float Right() const { return m_right; }
    void SetRight(float Value) { Set(m_right, Value); }
    float Bottom() const { return m_bottom; }
    void SetBottom(float Value) { Set(m_bottom, Value); }

    std::function<void(QObject *Sender)> OnChange;

    // Copies the four sides of other margins without notification; any other source is ignored.
    void Assign(const TPersistent *Source) override;
    // The sides read as a rectangle have no area (all zero, or equal on all sides, too).
    bool Empty() const;
    TRectF Rect() const;
    // R moved inwards by the margins.
    TRectF PaddingRect(const TRectF &R) const;

private:
    void Set(float &Field, float Value);
    float m_right = 0, m_bottom = 0, m_top = 0, m_left = 0;
};

// Reading and drawing an SVG picture. No concrete import exists in the system; a bitmap's SVG
// slot stays empty.
class TpdfSVGImport
{
public:
    virtual ~TpdfSVGImport() = default;
    TRectF ViewRect;
    bool GrayScale = false;

    virtual bool HasElements() = 0;
    virtual int ElementCount() = 0;
    virtual TpdfBitmap *GenerateBitmap(float AWidth, float AHeight) = 0;
    virtual void Clear() = 0;
    virtual void Draw(TCanvas *ACanvas, const TRectF &ARect, bool ANative) = 0;
    virtual void LoadFromText(const QString &AText) = 0;
    virtual void LoadFromFile(const QString &AFile) = 0;
    virtual void LoadFromStream(QIODevice *AStream) = 0;
    virtual void SaveToStream(QIODevice *AStream) = 0;
    virtual void SaveToFile(const QString &AFile) = 0;
};

// The library's bitmap. Loading accepts only the kinds the image-type test names (GIF, BMP, PNG,
// TIFF, JPEG and the two icon-like signatures) and leaves the bitmap unchanged for any other
// data; saving always writes PNG.
class TpdfBitmap : public TBitmap
{
    Q_OBJECT
    // Component streams may carry the picture under "SVG"; it is read like a stream and never
    // written.
    Q_PROPERTY(QByteArray SVG READ SVGStreamData WRITE SetSVGStreamData STORED false)
public:
    Q_INVOKABLE explicit TpdfBitmap(QObject *Owner = nullptr);
    TpdfBitmap(int Width, int Height, QObject *Owner = nullptr);
    ~TpdfBitmap() override;

    static std::unique_ptr<TpdfBitmap> CreateFromStream(QIODevice *AStream);
    static std::unique_ptr<TpdfBitmap> CreateFromFile(const QString &AFileName);

    TpdfSVGImport *SVG() const { return m_svg.get(); }
    bool HasSVG() const { return m_svg != nullptr; }

    // Draws the whole picture into Rect at full opacity (nothing while an SVG is held).
    virtual void Draw(TCanvas *ACanvas, const TRectF &Rect);
    // Reads from the stream's current position. Data of a kind the image-type test does not name
    // leaves the bitmap as it was; data of a named kind that cannot be decoded (or that claims a
    // picture beyond the decoder's allocation limit) raises EConvertError naming the picture.
    virtual void LoadFromStream(QIODevice *Stream);
    // EFOpenError for a file that cannot be opened; otherwise as LoadFromStream.
    virtual void LoadFromFile(const QString &AFileName);
    virtual void LoadFromText(const QString &AText);
    // PNG; EConvertError "Saving bitmap failed." when the encoder fails.
    virtual void SaveToStream(QIODevice *Stream) const;
    // PNG whatever the extension; EFCreateError (EFileError) with the system's reason for a file
    // that cannot be written, which keeps what was there.
    virtual void SaveToFile(const QString &AFilename) const;

    // The picture of any TBitmap; nullptr empties it. An empty TpdfBitmap source drops the SVG.
    void Assign(const TPersistent *Source) override;

private:
    void LoadNamed(QIODevice *Stream, const QString &What);
    QByteArray SVGStreamData() const { return {}; }
    void SetSVGStreamData(const QByteArray &Data);
    std::unique_ptr<TpdfSVGImport> m_svg;
};

// One bitmap for one display scale.
class TpdfScaledBitmap : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(TpdfBitmap *Bitmap READ Bitmap WRITE SetBitmap)
    Q_PROPERTY(QString BitmapName READ BitmapName WRITE SetBitmapName)
    Q_PROPERTY(float Scale READ Scale WRITE SetScale)
public:
    Q_INVOKABLE explicit TpdfScaledBitmap(TCollection *Collection = nullptr);
    ~TpdfScaledBitmap() override;

    TpdfBitmap *Bitmap() const { return m_bitmap.get(); }
    // Copies the picture into the owned bitmap.
    void SetBitmap(TpdfBitmap *Value);
    QString BitmapName() const { return m_bitmapName; }
    void SetBitmapName(const QString &Value);
    float Scale() const { return m_scale; }
    void SetScale(float Value);

    // From another scaled bitmap: picture, name and scale; anything else is ignored.
    void Assign(const TPersistent *Source) override;

private:
    std::unique_ptr<TpdfBitmap> m_bitmap;
    float m_scale = 1;
    QString m_bitmapName;
};

class TpdfScaledBitmaps : public TOwnedCollection
{
    Q_OBJECT
public:
    explicit TpdfScaledBitmaps(QObject *AOwner = nullptr);

    std::function<void(QObject *Sender)> OnChange;

    TpdfScaledBitmap *Items(int Index) const { return ItemAs<TpdfScaledBitmap>(Index); }
    void SetItems(int Index, const TpdfScaledBitmap *Value) { Items(Index)->Assign(Value); }
    TpdfScaledBitmap *Add(float Scale);
    TpdfScaledBitmap *Insert(int Index);
    TpdfScaledBitmap *Insert(int Index, float Scale);
    TpdfScaledBitmap *AddBitmap(const TpdfBitmap *Bitmap, float Scale);
    TpdfScaledBitmap *AddDrawBitmap(const TBitmap *Bitmap, float Scale);
    TpdfScaledBitmap *AddBitmapFromFile(const QString &FileName, float Scale);
    TpdfScaledBitmap *AddBitmapFromResource(const QString &ResourceName, float Scale);
    TpdfScaledBitmap *AddBitmapFromResource(const QString &ResourceName, quintptr AInstance, float Scale);
    // An item with a name and no picture: drawing looks the name up in a bitmap container.
    TpdfScaledBitmap *AddBitmapName(const QString &BitmapName, float Scale);

    // The first item of exactly that scale, else the first of the largest positive scale, else
    // nullptr.
    TpdfScaledBitmap *GetItemByScale(float Scale) const;
    TpdfBitmap *GetBitmapByScale(float Scale) const { return Bitmaps(Scale); }
    // The Bitmaps[Scale] read and write: the selected item's picture; writing adds an item only
    // when none is selected.
    TpdfBitmap *Bitmaps(float Scale) const;
    void SetBitmaps(float Scale, const TBitmap *Value);

protected:
    void Update(TCollectionItem *Item) override;
};

// Version and extra texts of a library component.
class IpdfProductInfo
{
public:
    virtual ~IpdfProductInfo() = default;
    virtual QString GetVersionText() = 0;
    virtual QString GetExtraText1() = 0;
    virtual QString GetExtraText2() = 0;
};

// The names a settings writer leaves out.
using TpdfObjectExcludePropertyListArray = QStringList;

bool IsBitmapEmpty(const TBitmap *ABitmap);
// Loads a resource of the program into the bitmap; a missing resource leaves it unchanged.
void pdfLoadBitmapFromResource(TBitmap *ABitmap, const QString &AResourceName);
void pdfLoadBitmapFromResource(TBitmap *ABitmap, const QString &AResourceName, quintptr AInstance);
std::unique_ptr<TpdfBitmap> pdfCreateBitmapFromResource(const QString &AResourceName);
std::unique_ptr<TpdfBitmap> pdfCreateBitmapFromResource(const QString &AResourceName, quintptr AInstance);

// The rectangle with these edges.
inline TRectF pdfRect(double Left, double Top, double Right, double Bottom)
{
    return TRectF(QPointF(Left, Top), QPointF(Right, Bottom));
}
// True only when they overlap; rectangles that only touch do not intersect.
bool pdfRectIntersects(const TRectF &A, const TRectF &B);
void pdfOffsetRect(TRectF &R, double DX, double DY);
// Left - DX, Top - DY, Right + DX, Bottom + DY, in 32-bit arithmetic.
void pdfInflateRect(TRectF &R, float DX, float DY);
// Left and Top inside, Right and Bottom outside.
bool pdfPointInRect(const TRectF &R, const TPointF &P);
inline double pdfRectWidth(const TRectF &R) { return R.right() - R.left(); }
inline double pdfRectHeight(const TRectF &R) { return R.bottom() - R.top(); }
// R moved to be centred in B (offsets rounded to whole units, halves to even), its size kept.
TRectF pdfCenterRect(const TRectF &R, const TRectF &B);
// The origin cut to the scale's grid and the size rounded on its own; with Half, moved by half a
// grid step.
TRectF pdfSnapRect(const TRectF &R, double Scale, bool Half = false);
// R scaled (up or down) to fit B, centred in it; Ratio gets the divisor used.
TRectF pdfFitRect(const TRectF &R, const TRectF &B);
TRectF pdfFitRect(const TRectF &R, const TRectF &B, double &Ratio);
// A cut to B; (0, 0, 0, 0) when nothing is left.
TRectF pdfClipRect(const TRectF &A, const TRectF &B);
// No area: Left beyond Right, Top beyond Bottom, or either pair the same within a tolerance.
bool pdfIsRectEmpty(const TRectF &R);
double pdfPointLength(const TPointF &P);
// Edges rounded to the nearest integer, halves to even; x() + width() is the right edge.
QRect pdfRectFToRect(const TRectF &R);
TRectF pdfRectToRectF(const QRect &R);
TPointF pdfPointToPointF(const QPoint &P);
QPoint pdfPointFToPoint(const TPointF &P);
