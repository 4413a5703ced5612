#pragma once
// The signs between the operands of rungs and links ("=", "<~", the link direction, "If",
// "loop"). They hold no value and run nothing; they give the sign its place in the text form.
#include "LangBase.h"

class TPath;
class TPathData;

class TXLangGlyphBase : public TXLangBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    QVariant GetValue() override { return QString(); }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtDontDesign}; }
    void IRAfterRun() override;
    TPath *DirectionPath() const { return FDirectionPath; }

protected:
    // Size, alignment (aligned left with margins 3, or placed by the owner) and outline (path
    // text, or a shared path copied as it is).
    TXLangGlyphBase(TComponent *AOwner, double Size, bool AlignedLeft, const QString &Outline,
                    const TPathData *SharedOutline = nullptr);
    ~TXLangGlyphBase() override;

    TPath *FDirectionPath = nullptr;
};

class TXLangLinkDir : public TXLangGlyphBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(XDesign::TXLinkDirection LinkDirection READ LinkDirection WRITE SetLinkDirection)
public:
    explicit TXLangLinkDir(TComponent *AOwner = nullptr);
    TXLinkDirection LinkDirection() const { return FOPeration; }
    // A hidden glyph keeps its outline; the direction changes all the same.
    void SetLinkDirection(TXLinkDirection Value);
    QString GetPrefixString() override;
    TPelmarkTypes IDGetDesignType() override;

private:
    TXLinkDirection FOPeration = TXLinkDirection::ldLeftRight;
};

class TXLangEqualLinkDir : public TXLangGlyphBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXLangEqualLinkDir(TComponent *AOwner = nullptr);
    QString GetPrefixString() override { return QStringLiteral(" <~ "); }
};

class TXLangEqualDir : public TXLangGlyphBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXLangEqualDir(TComponent *AOwner = nullptr);
    // " <- " inside an extended link, " = " elsewhere.
    QString GetPrefixString() override;
};

class TXLangIFDir : public TXLangGlyphBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXLangIFDir(TComponent *AOwner = nullptr);
    QString GetPrefixString() override { return QStringLiteral(" If "); }
};

class TXLangLoopDir : public TXLangGlyphBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXLangLoopDir(TComponent *AOwner = nullptr);
    QString GetPrefixString() override { return QStringLiteral(" loop "); }
};
