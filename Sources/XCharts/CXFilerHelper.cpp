/*
 * Frames an object's properties for the binary stream, either standalone behind a signature and
 * class name or nested as a collection item; each reader takes the markers in its writer's order,
 * so both must change together.
 */
#include "CXFilerHelper.h"
#include "BinaryStream.h"
#include "StreamError.h"
#include <QObject>

void WriteStoredProps(TWriter &Writer, QObject *Object) { Writer.WriteProperties(Object); }

void WriteSVGObject(TWriter &Writer, QObject *Object)
{
    Writer.WriteSignature();
    Writer.WriteStr(QString::fromLatin1(Object->metaObject()->className()));
    Writer.WriteStr(QString());
    WriteStoredProps(Writer, Object);
    // The first end closes the property list, the second the empty list of child objects.
    Writer.WriteListEnd();
    Writer.WriteListEnd();
}

void ReadSVGObject(TReader &Reader, QObject *Object)
{
    Reader.ReadSignature();
    const QString stored = Reader.ReadStr();
    const QString expected = QString::fromLatin1(Object->metaObject()->className());
    // Checked before any property is read, so a mismatch leaves Object untouched.
    if (stored != expected)
        throw EReadError(QStringLiteral("Stream read error: %1 does not match expected %2 class name").arg(stored, expected), 0);
    (void)Reader.ReadStr();
    Reader.ReadProperties(Object);
    Reader.ReadListEnd();
    Reader.ReadListEnd();
}

void WritePersistentProps(TWriter &Writer, QObject *Object)
{
    Writer.WriteValue(TValueType::vaCollection);
    Writer.WriteListBegin();
    WriteStoredProps(Writer, Object);
    // The first end closes the item, the second the collection.
    Writer.WriteListEnd();
    Writer.WriteListEnd();
}

void ReadPersistentProps(TReader &Reader, QObject *Object)
{
    Reader.CheckValue(TValueType::vaCollection);
    Reader.ReadListBegin();
    Reader.ReadProperties(Object);
    Reader.ReadListEnd();
    Reader.ReadListEnd();
}
