#pragma once
// A memo on an offscreen form, with the fixed font the tests measure with.
#include "Form.h"
#include "XSynMemo.h"
#include <QStringList>
#include <memory>

class TMemoOnForm
{
public:
    explicit TMemoOnForm(int Width = 640, int Height = 400)
    {
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, Width, Height);
        Memo = new TXSynMemo(nullptr);
        Memo->SetParent(Form.get());
        Memo->SetAlign(TAlignLayout::Client);
        Memo->Font()->SetFamily(QStringLiteral("DejaVu Sans Mono"));
    }
    // The lines, the caret at (0, 0), an empty history.
    void SetLines(const QStringList &Lines)
    {
        Memo->Lines()->SetStringList(Lines);
        Memo->SetCursor(0, 0);
        Memo->ClearUndoRedo();
    }
    QStringList Lines() const { return Memo->Lines()->ToStringList(); }

    std::unique_ptr<TForm> Form;
    TXSynMemo *Memo;
};
