#pragma once
// The drawing API's font, fill and stroke. The font notifies OnChanged on every setter call (no
// comparison with the old value), except inside BeginUpdate/EndUpdate, which report once at the
// outermost EndUpdate.
#include "pdfGraphicsTypes.h"
#include <QString>

class TpdfPDFGraphicsLibFont : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(float Size READ Size WRITE SetSize)
    Q_PROPERTY(float SizeNoScale READ Size WRITE SetSizeNoScale STORED false)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
public:
    Q_INVOKABLE explicit TpdfPDFGraphicsLibFont(QObject *Owner = nullptr);

    TpdfNotifyEvent OnChanged;

    QString Name() const { return m_name; }
    void SetName(const QString &Value);
    float Size() const { return m_size; }
    // 0 becomes 12; fractions are cut down to the whole number below (Floor).
    void SetSize(float Value);
    // Kept as given, fractions and 0 included.
    void SetSizeNoScale(float Value);
    TAlphaColor Color() const { return m_color; }
    void SetColor(TAlphaColor Value);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles Value);
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &Value);

    // From another drawing font: every value, one notification. Anything else is ignored.
    void Assign(const TPersistent *Source) override;
    virtual void Changed();
    virtual void BeginUpdate();
    virtual void EndUpdate();

private:
    int m_updateCount = 0;
    QString m_name = QStringLiteral("Arial");
    float m_size = 12;
    TAlphaColor m_color = 0xFF000000;
    TFontStyles m_style;
    QString m_fileName;
};

class TpdfPDFGraphicsFill : public TpdfCustomGraphicsFill
{
    Q_OBJECT
    Q_PROPERTY(pdfGraphicsTypes::TpdfGraphicsFillKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(pdfGraphicsTypes::TpdfGraphicsFillOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(quint32 ColorTo READ ColorTo WRITE SetColorTo)
public:
    using TpdfCustomGraphicsFill::TpdfCustomGraphicsFill;
    Q_INVOKABLE explicit TpdfPDFGraphicsFill(QObject *Owner = nullptr)
        : TpdfCustomGraphicsFill(TpdfGraphicsFillKind::gfkSolid, 0xFFFFFFFF, Owner) {}
};

class TpdfPDFGraphicsStroke : public TpdfCustomGraphicsStroke
{
    Q_OBJECT
    Q_PROPERTY(pdfGraphicsTypes::TpdfGraphicsStrokeKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
public:
    using TpdfCustomGraphicsStroke::TpdfCustomGraphicsStroke;
    Q_INVOKABLE explicit TpdfPDFGraphicsStroke(QObject *Owner = nullptr)
        : TpdfCustomGraphicsStroke(TpdfGraphicsStrokeKind::gskSolid, 0xFFC0C0C0, Owner) {}
};
