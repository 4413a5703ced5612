// The code editor's painting.
// (a) A generated 100,000-line Pascal text rendered page by page into an image, against the same
//     lines drawn with one QPainter::drawText call per line in the same font and image size (the
//     floor). Prints lines per second of both and ratio=<ours / floor> (goal: at least 0.25).
// (b) 1,000 keys typed through the input router at line 50,000 of that text, rendering after
//     each, and the same at line 500 of a 1,000-line text. Prints keys per second and
//     ratio=<rate at 100,000 lines / rate at 1,000> (near 1: no work per key grows with the text).
#include "ClassRegistry.h"
#include "CodeEditorRegistration.h"
#include "Form.h"
#include "KeyCodes.h"
#include "UiRegistration.h"
#include "XMemoSyntaxes.h"
#include "XSynMemo.h"
#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <chrono>
#include <cstdio>

namespace {

QStringList PascalText(int Lines)
{
    QStringList lines;
    lines.reserve(Lines);
    for (int i = 0; i < Lines; ++i) {
        switch (i % 6) {
        case 0: lines += QStringLiteral("procedure TForm%1.Button%1Click(Sender: TObject);").arg(i); break;
        case 1: lines += QStringLiteral("begin"); break;
        case 2: lines += QStringLiteral("  if Value%1 > 10 then Caption := 'Value is ' + IntToStr(Value%1); // check").arg(i); break;
        case 3: lines += QStringLiteral("  { block comment %1 }").arg(i); break;
        case 4: lines += QStringLiteral("  for i := 0 to Count - 1 do Total := Total + Items[i] * 2;"); break;
        default: lines += QStringLiteral("end;"); break;
        }
    }
    return lines;
}

double Seconds(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

struct TEditor
{
    TEditor(const QStringList &Lines)
    {
        Form.SetBounds(0, 0, 800, 600);
        Memo = new TXSynMemo(nullptr);
        Memo->SetParent(&Form);
        Memo->SetAlign(TAlignLayout::Client);
        Memo->Font()->SetFamily(QStringLiteral("DejaVu Sans Mono"));
        Memo->SetSyntaxStyles(&Pascal);
        TStringList source;
        source.SetStringList(Lines);
        Memo->SetLines(&source);
        Image = QImage(800, 600, QImage::Format_ARGB32_Premultiplied);
    }
    void Render()
    {
        Image.fill(Qt::white);
        QPainter p(&Image);
        Form.Scene()->render(&p, QRectF(0, 0, 800, 600), QRectF(0, 0, 800, 600));
    }
    TForm Form;
    TXSynMemo *Memo;
    TXMemoPascalSyntax Pascal;
    QImage Image;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterCodeEditorClasses();

    const QStringList text = PascalText(100000);
    TEditor editor(text);
    const int rows = editor.Memo->VisibleExtent(1);
    auto start = std::chrono::steady_clock::now();
    int painted = 0;
    for (int top = 0; top < text.size(); top += rows) {
        editor.Memo->SetTopLine(top);
        editor.Render();
        painted += std::min(rows, int(text.size()) - top);
    }
    const double ours = painted / Seconds(start);

    // The floor: one drawText per line, same font and image.
    QFont font = editor.Memo->TextQFont();
    const double h = editor.Memo->CellSize().H;
    QImage floorImage(800, 600, QImage::Format_ARGB32_Premultiplied);
    start = std::chrono::steady_clock::now();
    int drawn = 0;
    for (int top = 0; top < text.size(); top += rows) {
        floorImage.fill(Qt::white);
        QPainter p(&floorImage);
        p.setFont(font);
        p.setPen(Qt::black);
        for (int r = 0; r < rows && top + r < text.size(); ++r, ++drawn)
            p.drawText(QRectF(41, r * h, 740, h), Qt::AlignLeft | Qt::AlignVCenter, text.at(top + r));
    }
    const double floorRate = drawn / Seconds(start);
    std::printf("(a) render: %.0f lines/s, plain drawText: %.0f lines/s\n", ours, floorRate);
    std::printf("ratio=%.2f\n", ours / floorRate);

    auto typeAt = [](TEditor &E, int Line) {
        E.Memo->SetFocus();
        E.Memo->SetCursor(10, Line);
        E.Memo->ClearSelection();
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < 1000; ++k) {
            int key = k % 20 == 19 ? vkBack : 'A';
            QChar c = key == vkBack ? QChar() : QChar(u'a');
            E.Form.KeyDown(key, c, {});
            E.Render();
        }
        return 1000 / Seconds(t0);
    };
    const double large = typeAt(editor, 50000);
    TEditor small(PascalText(1000));
    const double smallRate = typeAt(small, 500);
    std::printf("(b) keys at line 50000 of 100000: %.0f keys/s, at line 500 of 1000: %.0f keys/s\n", large, smallRate);
    std::printf("ratio=%.2f\n", large / smallRate);
    return 0;
}
