#pragma once
// TBitmap: a picture held as a QImage (premultiplied ARGB32), so it can be made, copied,
// streamed and freed on any thread. Drawing on it goes through its canvas between BeginScene and
// EndScene of that canvas.
#include "Persistent.h"
#include "UiTypes.h"
#include <QImage>
#include <memory>

class TCanvas;

class TBitmap : public TPersistent
{
    Q_OBJECT
    // The picture as PNG bytes: how project texts carry it.
    Q_PROPERTY(QByteArray PNG READ ToPNG WRITE FromPNG)
public:
    explicit TBitmap(QObject *Owner = nullptr);
    TBitmap(int Width, int Height, QObject *Owner = nullptr);
    ~TBitmap() override;

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    bool IsEmpty() const { return m_image.isNull() || m_image.width() == 0 || m_image.height() == 0; }
    bool IsNotEmpty() const { return !IsEmpty(); }
    // A new size clears the picture to transparent; 0 x 0 empties it.
    void SetSize(int Width, int Height);
    void Clear(TAlphaColor Color);

    const QImage &Image() const { return m_image; }
    void SetImage(const QImage &Image);
    TAlphaColor Pixel(int X, int Y) const;

    // Raises EConvertError for a file or text that holds no readable picture.
    void LoadFromFile(const QString &FileName);
    // In the format the extension names (EConvertError when there is none); a file that cannot
    // be written raises EFileError with the system's reason and keeps what was there.
    void SaveToFile(const QString &FileName) const;
    QByteArray ToPNG() const;
    void FromPNG(const QByteArray &Data);

    // The canvas that draws on this bitmap; made on first use.
    TCanvas *Canvas();

    void Assign(const TPersistent *Source) override;
    // The picture for a painter of this bitmap's canvas.
    QImage *ImageForPainting() { return &m_image; }
    // Called by this bitmap's canvas when a scene ends.
    void NotifyChanged() { emit Changed(); }

signals:
    void Changed();

private:
    QImage m_image;
    std::unique_ptr<TCanvas> m_canvas;
};
