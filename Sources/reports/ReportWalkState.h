#pragma once
// The state of one output walk of a report (XReportOutput.cpp); internal to the reports library.
#include "PDFLib.h"
#include "XReport.h"
#include <QString>
#include <memory>

// The state of one walk: the PDF document or the preview target, the page and the cursor.
struct TXReport::TWalkState
{
    bool Preview = false;
    TReportContent *Content = nullptr;
    TXReportPage *Page = nullptr;
    float CursorX = 0;
    float CursorY = 0;
    // PDF
    std::unique_ptr<TpdfPDFLib> Lib;
    QString FileName;
    // Preview
    TControl *Target = nullptr;
    TXReportPage *PreviewPage = nullptr;
    int PreviewPages = 0;
};
