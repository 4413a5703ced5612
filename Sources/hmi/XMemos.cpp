/*
 * Puts a text of several lines behind values, links and script calls. Whole-text writes go through
 * SetText and line edits through Lines(), with LineIndexOf turning a line number from outside into
 * an index. Operator changes come in through DoChange, which passes them to the links and the
 * event.
 */
#include "XMemos.h"
#include "PopUpMenuForm.h"
#include "ProgramMode.h"
#include "Variants.h"
#include "XListFiles.h"

TXMemos::TXMemos(TComponent *AOwner) : TXListLook(AOwner)
{
    SetStyleLookup(QStringLiteral("_memostyle"));
    SetSize(200, 100);
}

void TXMemos::SetValue(const QVariant &AValue)
{
    SetText(VarToStr(AValue));
}

void TXMemos::DoChange()
{
    TXListLook::DoChange();
    // Loading a project or designing a screen must not write values to links or run event code.
    if (IsDesigning() || IsLoading())
        return;
    FDsignImplObject->AllLinkValueRun(this);
    FOnChangeValue.Fire();
}

void TXMemos::Clear()
{
    Lines()->Clear();
}

void TXMemos::Save()
{
    SaveListFile(ListFileName(FFilePath, FFileName, false), Lines()->ToStringList());
}

void TXMemos::Load()
{
    // Read into a separate list, so a missing file leaves the memo's text as it was.
    QStringList lines;
    if (LoadListFile(ListFileName(FFilePath, FFileName, true), lines))
        Lines()->SetStringList(lines);
}

int TXMemos::LineIndexOf(const QVariant &Index) const
{
    const int index = VarToInt(Index);
    // With three lines, 1 gives 0 and 3 gives 2, while 0 and 4 give -1.
    return index >= 1 && index <= Lines()->Count() ? index - 1 : -1;
}

void TXMemos::LineAdd(const QVariant &Text)
{
    Lines()->Add(VarToStr(Text));
}

void TXMemos::LineDel(const QVariant &Index)
{
    if (const int k = LineIndexOf(Index); k >= 0)
        Lines()->Delete(k);
}

void TXMemos::LineSet(const QVariant &Index, const QVariant &Text)
{
    if (const int k = LineIndexOf(Index); k >= 0)
        Lines()->Put(k, VarToStr(Text));
}

QVariant TXMemos::LineNo(const QVariant &Index) const
{
    const int k = LineIndexOf(Index);
    return k >= 0 ? QVariant(Lines()->Get(k)) : QVariant();
}

QVariant TXMemos::LineFind(const QVariant &Text) const
{
    const QString wanted = VarToStr(Text);
    // The first whole-line match wins, in any case; 0 is never a line number, so passing a failed
    // find on to LineDel deletes nothing.
    for (int k = 0; k < Lines()->Count(); ++k)
        if (Lines()->Get(k).compare(wanted, Qt::CaseInsensitive) == 0)
            return k + 1;
    return 0;
}

bool TXMemos::IDClickPropertyButton(const QString &Value)
{
    return ClickListPropertyButton(Value, FFilePath, FFileName, [this] { return Text(); },
                                   [this](const QString &Edited) { SetText(Edited); });
}

void TXMemos::IDSetPopUp(float PosX, float PosY)
{
    if (ProgramMode() != TProgramMode::pmDesigner)
        return;
    TPopUpMenuForm::BuildPopUpsForm(this, PosX, PosY, [](TPopUpMenuForm *Menu) {
        Menu->AddPopUp(QStringLiteral("TXEventCommad"));
        Menu->AddPopUp(QStringLiteral("TXLinkToValue"));
        Menu->AddPopUp(QStringLiteral("TXPropertyRef"));
        Menu->FormShow();
    });
}
