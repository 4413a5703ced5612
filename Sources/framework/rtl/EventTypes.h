#pragma once
// Event types beside TXLangEvent: a callable type (a std::function declared with
// Q_DECLARE_METATYPE) registered here makes its properties events. Such an event hands its
// arguments to a handler set from code; by name it is found, listed in declaration order, set
// only to a value of its own type or cleared, and, like every event, never written to or read
// from a text. TXLangEvent is always an event type.
//
// Registration happens in a library's registration function, before the first worker thread
// starts; the look-up may run on any thread.
#include <QMetaType>

void RegisterEventType(QMetaType Type);
template <class T>
void RegisterEventType()
{
    RegisterEventType(QMetaType::fromType<T>());
}
bool IsEventType(QMetaType Type);
