/*
 * Builds the message of a read error from the parts that are known and stores those parts in the
 * error as well.
 */
#include "StreamError.h"

EReadError EReadError::Make(const QString &Reason, int Line, const QString &ObjectName,
                            const QString &PropertyName)
{
    QString text;
    if (!ObjectName.isEmpty() || !PropertyName.isEmpty()) {
        // One arg() call fills all three places at once, so a "%1" inside a name is not replaced
        // again.
        text = QStringLiteral("Error reading %1%2%3: ")
                   .arg(ObjectName, PropertyName.isEmpty() ? QString() : QStringLiteral("."), PropertyName);
    }
    text += Reason;
    if (Line > 0)
        text += QStringLiteral(" (line %1)").arg(Line);
    return EReadError(text, Line, ObjectName, PropertyName);
}
