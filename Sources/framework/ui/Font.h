#pragma once
// TFont (family, size in device-independent pixels, style) and TTextSettings (a font with its
// colour, alignment, wrapping and trimming): observable persistent objects owned by controls.
#include "Persistent.h"
#include "UiTypes.h"
#include <QFont>
#include <functional>

class TFont : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString Family READ Family WRITE SetFamily)
    Q_PROPERTY(double Size READ Size WRITE SetSize)
    Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)
public:
    explicit TFont(QObject *Owner = nullptr);

    static QString DefaultFamily();
    static constexpr double DefaultSize = 12;

    QString Family() const { return m_family; }
    // An empty family means the default one.
    void SetFamily(const QString &Value);
    double Size() const { return m_size; }
    // Sizes are clamped to 1..1000 pixels (descendants may allow smaller ones).
    void SetSize(double Value);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles Value);

    // The Qt font; its pixel size is the size rounded (Qt fonts size pixels in integers).
    QFont ToQFont() const;
    void Assign(const TPersistent *Source) override;

    // The owner's own reaction to a change, run before Changed is emitted (and, like it, not
    // while signals are blocked): text settings hear their font so, without a connection.
    void SetOnChanged(std::function<void()> Handler) { m_onChanged = std::move(Handler); }
    // Grows with every change, signals blocked or not.
    quint64 Revision() const { return m_revision; }

signals:
    void Changed();

protected:
    // The smallest size SetSize keeps (1 unless a descendant draws scaled text).
    void SetMinimumSize(double Value) { m_minSize = Value; }

private:
    void NotifyChanged();
    std::function<void()> m_onChanged;
    quint64 m_revision = 0;
    double m_minSize = 1;
    QString m_family;
    double m_size = DefaultSize;
    TFontStyles m_style;
};

class TTextSettings : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(UiTypes::TTextAlign HorzAlign READ HorzAlign WRITE SetHorzAlign)
    Q_PROPERTY(UiTypes::TTextAlign VertAlign READ VertAlign WRITE SetVertAlign)
    Q_PROPERTY(UiTypes::TTextTrimming Trimming READ Trimming WRITE SetTrimming)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TTextSettings(QObject *Owner = nullptr);

    TFont *Font() const { return m_font; }
    void SetFont(TFont *Value) { m_font->Assign(Value); }
    TAlphaColor FontColor() const { return m_color; }
    void SetFontColor(TAlphaColor Value);
    TTextAlign HorzAlign() const { return m_horz; }
    void SetHorzAlign(TTextAlign Value);
    TTextAlign VertAlign() const { return m_vert; }
    void SetVertAlign(TTextAlign Value);
    TTextTrimming Trimming() const { return m_trimming; }
    void SetTrimming(TTextTrimming Value);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool Value);

    void Assign(const TPersistent *Source) override;

    // The owner's own reaction to a change (its font's too), run before Changed is emitted and,
    // like it, not while signals are blocked.
    void SetOnChanged(std::function<void()> Handler) { m_onChanged = std::move(Handler); }

signals:
    void Changed();

private:
    template <typename T>
    void Set(T &field, T value)
    {
        if (field == value)
            return;
        field = value;
        NotifyChanged();
    }
    void NotifyChanged();
    std::function<void()> m_onChanged;
    TFont *m_font;
    TAlphaColor m_color = 0xFF000000;
    TTextAlign m_horz = TTextAlign::Center;
    TTextAlign m_vert = TTextAlign::Center;
    TTextTrimming m_trimming = TTextTrimming::None;
    bool m_wordWrap = false;
};
