#pragma once
// TXLangBlockBase: the base of every rung container (the block and the sub, then and else
// blocks): it stacks its rungs top to bottom, keeps them in that order, runs them with the rung
// loop and counts completed runs (0 to 999).
#include "LangBase.h"
#include "PopUpMenuForm.h"
#include <memory>

class TFont;
class TGlyphBase;

class TXLangBlockBase : public TXLangBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXLangBlockBase(TComponent *AOwner = nullptr);
    ~TXLangBlockBase() override;

    TFont *Font() const { return FFont.get(); }
    // The button at the top left that reorders and stacks the rungs again; shown while the
    // handles are (ShowExpands). Part of the block, never stored.
    TGlyphBase *FormatButton() const { return FFormatButton; }

    void ChildIsChangePos() override;
    void SetShowExpands(bool Value) override;
    float GetAddPointHeight() override;
    // The rung loop, then the pass counter (not advanced when the loop raised).
    void Run() override;
    bool IsRung() const override { return true; }
    // The format button's click: reorder the rungs by their height and stack them again.
    virtual void FormatButtonClick(QObject *Sender);
    // The text drawn at the top of the block over its rectangle; empty: none.
    virtual QString CaptionText() const { return {}; }

protected:
    void Paint() override;
    void AfterPaint() override;
    virtual TAlphaColor CaptionColor() const { return 0xFF000000; }
    // Text, or Small when the block is too small to show a caption (below 50 x 30).
    QString CaptionOrSmall(const QString &Text, const QString &Small) const;
    // The sub block's re-entry guard.
    std::atomic<bool> FRunActive{false};

private:
    std::unique_ptr<TFont> FFont;
    TGlyphBase *FFormatButton = nullptr;
};
