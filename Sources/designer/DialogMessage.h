#pragma once
// The message shown inside a designer dialog: a panel of the given size and colour centred over
// Host, with a caption (object name "MessageCaption"), a close button and the word-wrapped text
// ("MessageText"), closing itself after TimeOut ms (0: stays). The panel's object name is
// "MessagePanel"; it belongs to Host. Not modal. UI thread only.
#include "UiTypes.h"
#include <QString>

class QFrame;
class QWidget;

QFrame *BuildMessageInWidget(QWidget *Host, TAlphaColor FormColor, const QString &Caption, const QString &MessageStr,
                             int FormWidth, int FormHeight, int FormTimeOut);
