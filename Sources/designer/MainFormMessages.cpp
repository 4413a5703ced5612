// The main window's share of the log channel: the Messages and Log panes and the refresh commands.
#include "MainForm.h"
#include "Dispatcher.h"
#include "SelectionCursor.h"
#include "ShowMessage.h"
#include "TestMainForm.h"
#include "XScheme.h"
#include <QGraphicsEffect>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTime>
#include <QTimer>

using namespace Qt::StringLiterals;

void TMainForm::LogListener(QObject *Sender, const QString &Text)
{
    if (FDestroying)
        return;
    // A test run whose designer is hidden keeps the panes and the counters as they were.
    if (FTestForm) {
        TXScheme *Scheme = ActiveScheme();
        if (!Scheme || !Scheme->RunTestIDEVisible())
            return;
    }
    if (Sender) {
        MessageMemoAdd(Text);
        return;
    }
    int *const Counters[] = {&RebuildObjInspectorItems_count, &CursorBoxD2ResizeToSlave_count, &CursorBoxD2ResizeSlave_count,
                             &RebuildPropertyItems_count,     &CursorBoxD2SelectScheme_count,  &RefreshPropertyItems_count,
                             &DisableSelectScheme_count,      &EnableSelectScheme_count,       &RefreshMainForm_count};
    static const char *const Commands[] = {"ROI", "RTS", "RSS", "RBI", "SBS", "RPI", "DSS", "ESS", "RMF"};
    for (int i = 0; i < 9; ++i)
        if (Text == QLatin1String(Commands[i])) {
            SetCounterTimer(*Counters[i]);
            break;
        }
    LogMemoAdd(Text);
}

void TMainForm::SetCounterTimer(int &Value)
{
    ++Value;
    // 100 ms after the last command.
    FMessageProcessTimer->start();
}

void TMainForm::MessageProcessTimerTimer()
{
    FMessageProcessTimer->stop();
    TXScene *Scene = MainScene();
    if (!Scene)
        return;
    IXCursorD2 *Cursor = Scene->CursorD2();
    // Each command whose counter is set runs once; a failing action leaves the later counters for
    // the next tick.
    auto Run = [](int &Counter, const std::function<void()> &Action) {
        if (Counter <= 0)
            return;
        Action();
        Counter = 0;
    };
    try {
        Run(RebuildObjInspectorItems_count, [&] { Scene->RebuildObjInspectorItems(); });
        Run(CursorBoxD2ResizeToSlave_count, [&] {
            if (Cursor)
                Cursor->ResizeToSlave();
        });
        Run(CursorBoxD2ResizeSlave_count, [&] {
            if (Cursor)
                Cursor->ResizeSlave();
        });
        Run(RebuildPropertyItems_count, [&] { Scene->RebuildPropertyItems(); });
        Run(CursorBoxD2SelectScheme_count, [&] {
            if (Cursor)
                Cursor->SetSlave(Scene->ActiveScheme());
        });
        Run(RefreshPropertyItems_count, [&] { Scene->RefreshPropertyItems(); });
        Run(DisableSelectScheme_count, [&] {
            if (TXScheme *Scheme = Scene->ActiveScheme())
                Scheme->SetDisableSelect(true);
        });
        Run(EnableSelectScheme_count, [&] {
            if (TXScheme *Scheme = Scene->ActiveScheme())
                Scheme->SetDisableSelect(false);
        });
        Run(RefreshMainForm_count, [&] { update(); });
    } catch (...) {
        ShowMessage(ExceptionText(std::current_exception()));
    }
}

namespace {

// One line of a pane: time of day, ": ", the text. A line that arrives while the pane is adding
// one (a listener reached from inside the add) is dropped; the glow stays lit.
void AddPaneLine(QPlainTextEdit *Memo, QGraphicsEffect *Glow, int &UpdateCount, const QString &Text)
{
    Glow->setEnabled(true);
    if (UpdateCount > 0)
        return;
    QScopedValueRollback<int> Update(UpdateCount, UpdateCount + 1);
    // The pane's block limit drops the oldest line first: at most 201 lines.
    Memo->appendPlainText(QTime::currentTime().toString(u"HH:mm:ss"_s) + u": "_s + Text);
}

} // namespace

void TMainForm::MessageMemoAdd(const QString &NewMessage)
{
    AddPaneLine(FMessagesMemo, FMessagesGlow, FMessagesUpdateCount, NewMessage);
}

void TMainForm::LogMemoAdd(const QString &NewLogMessage)
{
    AddPaneLine(FLogMemo, FLogGlow, FLogUpdateCount, NewLogMessage);
}

void TMainForm::MessagesClearButtonClick()
{
    FMessagesMemo->clear();
    FMessagesGlow->setEnabled(false);
}

void TMainForm::ClearLogButtonClick()
{
    FLogMemo->clear();
    FLogGlow->setEnabled(false);
}
