#pragma once
// The message shown inside a designer dialog: a panel of the given size and colour centred over
// Host, with a caption (object name "MessageCaption"), a close button and the word-wrapped text
// ("MessageText"), closing itself after TimeOut ms (0: stays). The panel's object name is
// "MessagePanel"; it belongs to Host. Not modal. UI thread only.
#include "UiTypes.h"
#include <QDialog>
#include <QPointer>
#include <QString>

class QFrame;
class QWidget;

QFrame *BuildMessageInWidget(QWidget *Host, TAlphaColor FormColor, const QString &Caption, const QString &MessageStr,
                             int FormWidth, int FormHeight, int FormTimeOut);

// The error and information colours of the messages inside dialogs.
inline constexpr TAlphaColor DialogErrorColor = 0xFF8B0000;
inline constexpr TAlphaColor DialogInfoColor = 0xFF006400;

// A designer dialog that shows its messages inside itself, one at a time (a new one replaces the
// one showing).
class TMessageDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    QFrame *BuildMessageIn(TAlphaColor FormColor, const QString &Caption, const QString &MessageStr, int FormWidth,
                           int FormHeight, int FormTimeOut);
    // The message panel shown now, or null; and its text (empty when none shows).
    QFrame *MessagePanel() const { return FMessage; }
    QString MessageText() const;

private:
    QPointer<QFrame> FMessage;
};
