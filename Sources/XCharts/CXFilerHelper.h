#pragma once
// One object's published state in the binary component stream (BinaryStream.h), either as a
// stream of its own (the SVG document's binary form) or as the value of a property another
// object defines (a document embedded in its component). The caller owns the reader or writer;
// nothing here keeps state. Every failure is an EReadError: "Invalid stream format" (no
// signature), "Stream read error: <stored> does not match expected <class> class name", or
// "Invalid property value" (a missing or wrong marker, a truncated or malformed record); the
// object keeps what was read before it.
class QObject;
class TReader;
class TWriter;

// "TPF0", the class name, an empty object name, the stored properties, vaNull, vaNull.
void WriteSVGObject(TWriter &Writer, QObject *Object);
// The stored published properties (events never), then the object's defined properties.
void WriteStoredProps(TWriter &Writer, QObject *Object);
// Reads a stream written by WriteSVGObject for an object of exactly Object's class.
void ReadSVGObject(TReader &Reader, QObject *Object);
// The object's state as a collection of one item: vaCollection, vaList, properties, vaNull, vaNull.
void WritePersistentProps(TWriter &Writer, QObject *Object);
void ReadPersistentProps(TReader &Reader, QObject *Object);
