/*
 * Runs parameterless calls on weakly held receivers and reaches them by property name. ToMethod
 * looks a published method up once and wraps it in a shared handler; BindEventToMethod stores the
 * result in the source's event property, and FireEvent reads a copy back and calls it. The three
 * functions that work by event name go through EventProperty, which raises EPropertyError before a
 * value is touched.
 */
#include "XLangEvent.h"
#include "Exception.h"
#include "PublishedMethod.h"
#include "Rtti.h"

TXLangEvent::TXLangEvent(QObject *Receiver, std::function<void()> Handler, QString MethodName)
    : m_receiver(Receiver),
      m_hasReceiver(Receiver != nullptr),
      m_handler(Handler ? std::make_shared<const std::function<void()>>(std::move(Handler)) : nullptr),
      m_methodName(std::move(MethodName))
{
}

TXLangEvent TXLangEvent::ToMethod(QObject *Receiver, const QString &MethodName)
{
    if (!Receiver)
        throw EPropertyError(QStringLiteral("Cannot bind method %1 of nothing").arg(MethodName));
    const QMetaMethod method = FindPublishedMethod(Receiver->metaObject(), MethodName, 0);
    if (!method.isValid())
        throw EPropertyError(QStringLiteral("Method %1 does not exist").arg(MethodName));
    // The closure needs a weak pointer of its own: the handler gets no argument, and a plain
    // pointer would dangle once the receiver is destroyed.
    QPointer<QObject> weak(Receiver);
    return TXLangEvent(
        Receiver,
        [weak, method] {
            if (QObject *r = weak.data())
                InvokeMethod(r, method);
        },
        QString::fromLatin1(method.name()));
}

bool TXLangEvent::IsAssigned() const
{
    // An event made without a receiver holds a null pointer from the start, so m_hasReceiver tells
    // it from one whose receiver has died: the first still fires, the second does not.
    return m_handler && (!m_hasReceiver || !m_receiver.isNull());
}

void TXLangEvent::Fire() const
{
    if (IsAssigned())
        (*m_handler)();
}

namespace {

TRttiProperty EventProperty(QObject *Source, const QString &EventName)
{
    const TRttiProperty p = GetRttiProperty(Source, EventName);
    if (!p)
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(EventName));
    if (p.Kind() != TPropertyKind::pkEvent)
        throw EPropertyError(QStringLiteral("Property %1 is not an event").arg(p.Name()));
    return p;
}

} // namespace

void BindEventToMethod(QObject *Source, const QString &EventName, QObject *Receiver, const QString &MethodName)
{
    const TRttiProperty p = EventProperty(Source, EventName);
    p.SetValue(Source, QVariant::fromValue(TXLangEvent::ToMethod(Receiver, MethodName)));
}

void ClearEvent(QObject *Source, const QString &EventName)
{
    EventProperty(Source, EventName).SetValue(Source, QVariant::fromValue(TXLangEvent()));
}

void FireEvent(QObject *Source, const QString &EventName)
{
    EventProperty(Source, EventName).GetValue(Source).value<TXLangEvent>().Fire();
}
