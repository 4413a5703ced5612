#pragma once
// TXLangRungSubBlock: a group of rungs inside a block. It runs its rungs when the block's rung
// loop reaches it, or when a rung or script calls its Run; a call while it is already running
// (a rung of it calling it again) is dropped.
#include "LangBlockBase.h"

class TXLangRungSubBlock : public TXLangBlockBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool Track READ Track WRITE SetTrack)
    Q_PROPERTY(bool Remark READ Remark WRITE SetRemark)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXLangRungSubBlock(TComponent *AOwner = nullptr);
    ~TXLangRungSubBlock() override;

    Q_INVOKABLE void Run() override;
    Q_INVOKABLE void ResetPassCounter() override;
    QString CaptionText() const override;

    TXClassTypes IDGetClassType() override { return {TXClassType::ctBlockLang}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDAfterChangeParent() override;
    void IDDoAfterMove() override { ChildIsChangePos(); }
    void IDDoAfterPaste() override { IDAfterChangeParent(); }
    void IDDoChildAftereDelete() override { FormatRungsBack(); }
    void IDDoAfterNew() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRInitialize() override { SetCursor(crArrow); }
    void IRAfterRun() override { SetVisible(RunVisible()); }
};
