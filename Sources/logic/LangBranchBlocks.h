#pragma once
// The rung containers that live only inside an If or a Loop rung: the then block (the If's true
// branch, the Loop's body) and the else block (the If's false branch). They run like any block;
// the designer places them with their rung and never lets them be moved or copied, and only the
// else block may be deleted (the If then offers it again).
#include "LangBlockBase.h"

class TXLangBranchBlock : public TXLangBlockBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    Q_INVOKABLE void Run() override { TXLangBlockBase::Run(); }

    TXClassTypes IDGetClassType() override { return {}; }
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoChildAftereDelete() override { FormatRungsBack(); }
    void IRInitialize() override { SetCursor(crArrow); }

protected:
    explicit TXLangBranchBlock(TComponent *AOwner);
    ~TXLangBranchBlock() override;
    TAlphaColor CaptionColor() const override { return 0xFF808080; }
};

class TXLangThenBlock : public TXLangBranchBlock
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(double Height READ Height WRITE SetHeight STORED false)
    Q_PROPERTY(bool Track READ Track WRITE SetTrack)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXLangThenBlock(TComponent *AOwner = nullptr) : TXLangBranchBlock(AOwner) {}
    QString CaptionText() const override { return CaptionOrSmall(QStringLiteral("< then >"), QStringLiteral("...")); }
    TPelmarkTypes IDGetDesignType() override;
    void IRAfterRun() override;
};

class TXLangElseBlock : public TXLangBranchBlock
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(double Width READ Width WRITE SetWidth STORED false)
    Q_PROPERTY(double Height READ Height WRITE SetHeight STORED false)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXLangElseBlock(TComponent *AOwner = nullptr) : TXLangBranchBlock(AOwner) {}
    QString CaptionText() const override { return CaptionOrSmall(QStringLiteral("< else >"), QStringLiteral("...")); }
    TPelmarkTypes IDGetDesignType() override;
    // One else block per If rung.
    int IDGetMaxCountInParent() override { return 1; }
    // A new else block (the If offers it again after a deletion) takes its place under the
    // condition.
    void IDDoAfterNew() override;
    // An else block hidden in the designer stays hidden in the run.
    void IRAfterRun() override;
};
