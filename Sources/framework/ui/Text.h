#pragma once
// TText: a text drawn in the control's rectangle with its text settings.
#include "Control.h"
#include "Font.h"

class TText : public TControl
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TTextSettings *TextSettings READ TextSettings WRITE SetTextSettings)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
public:
    explicit TText(TComponent *AOwner = nullptr);
    QString Text() const { return m_text; }
    void SetText(const QString &Value);
    TTextSettings *TextSettings() const { return m_settings; }
    void SetTextSettings(TTextSettings *Value) { m_settings->Assign(Value); }
    bool AutoSize() const { return m_autoSize; }
    // With AutoSize the control takes the size of its text (wrapped at the current width when
    // WordWrap is on).
    void SetAutoSize(bool Value);

    TFont *Font() const { return m_settings->Font(); }
    TAlphaColor Color() const { return m_settings->FontColor(); }
    void SetColor(TAlphaColor Value) { m_settings->SetFontColor(Value); }
    // The size the text needs.
    TSizeF TextSize() const;

protected:
    void Paint() override;

private:
    void SettingsChanged();
    QString m_text;
    TTextSettings *m_settings;
    bool m_autoSize = false;
};
