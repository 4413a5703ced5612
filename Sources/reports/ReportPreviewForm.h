#pragma once
// TPreviewForm: the window of a report's bitmap preview ("Preview Form"). The report lays its
// preview pages into PreviewScrollBox; "Save" writes every page as a JPEG picture at the path the
// report gives for its number (Xreport0.jpg, Xreport1.jpg...), replacing files of those names, and
// asks the desktop to open each; "Close" closes the window, which then frees itself. UI thread.
#include "Form.h"
#include "GuardedPtr.h"

class TImage;
class TLayout;
class TRectangle;
class TScrollBox;
class TText;
class TXReport;

class TPreviewForm : public TForm
{
    Q_OBJECT
public:
    explicit TPreviewForm(TComponent *AOwner = nullptr);

    TScrollBox *PreviewScrollBox() const { return FPreviewScrollBox; }
    TRectangle *OkButton() const { return FOkButton; }
    TRectangle *PrintButton() const { return FPrintButton; }
    TImage *PrintImage() const { return FPrintImage; }
    TXReport *CurrReport() const { return FCurrReport; }
    void SetCurrReport(TXReport *Value) { FCurrReport = Value; }

    void OkButtonClick();
    // Saves the pages; answers how many were written.
    int PrintButtonClick();
    void CancelButtonClick();

private:
    TRectangle *MakeButton(const QString &Caption, TImage *&Image);

    TScrollBox *FPreviewScrollBox;
    TLayout *FLayout2;
    TRectangle *FOkButton;
    TImage *FOkButtonImage = nullptr;
    TRectangle *FPrintButton;
    TImage *FPrintButtonImage = nullptr;
    TImage *FPrintImage;
    TLayout *FLayout1;
    TGuardedPtr<TXReport> FCurrReport;
};
