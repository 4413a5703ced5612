/*
 * Turns calls for objects, arrays, names and values into JSON text and raises on a call that the
 * current scope does not allow. A value goes through Scalar or Begin: WriteDeferredName puts out a
 * waiting name, BeforeValue adds the comma or colon and moves the enclosing scope on, and then the
 * text itself is appended. The scope stack and FDeferredName are the state behind these decisions.
 * End closes a scope, and Close confirms that one whole document was written.
 */
#include "pdfJSONWriter.h"
#include "NumberFormat.h"
#include "pdfUtils.h"
#include <QIODevice>

TpdfJSONStreamWriter::~TpdfJSONStreamWriter()
{
    if (FStream && !FWriteStream.isEmpty())
        FStream->write(FWriteStream);
}

TpdfJSONWriter::TpdfJSONWriter(QIODevice *AStream) : FWriter(std::make_unique<TpdfJSONStreamWriter>(AStream))
{
    // This bottom entry stays for the writer's life, so of the 256 stack places 255 are left for
    // nested objects and arrays.
    Push(TpdfJSONScope::jscEmptyDocument);
}

TpdfJSONWriter::~TpdfJSONWriter() = default;

void TpdfJSONWriter::SetIndentLength(int Value)
{
    if (Value > 0) {
        FIndent = QString(Value, QLatin1Char(' '));
        FSeparator = QStringLiteral(": ");
    } else {
        FIndent.clear();
        FSeparator = QStringLiteral(":");
    }
}

void TpdfJSONWriter::Push(TpdfJSONScope Scope)
{
    if (FStackSize == 256)
        throw ETooManyDepthLevels();
    FStack[FStackSize++] = Scope;
}

TpdfJSONScope &TpdfJSONWriter::Top()
{
    if (FStackSize == 0)
        throw EEmptyJson();
    return FStack[FStackSize - 1];
}

void TpdfJSONWriter::LineBreak()
{
    if (FIndent.isEmpty())
        return;
    QString Text = QStringLiteral("\r\n");
    // The document scope at index 0 adds no indent: with two spaces per level and a stack of 3,
    // the line begins with four spaces.
    for (int i = 1; i < FStackSize; ++i)
        Text += FIndent;
    FWriter->Write(Text);
}

void TpdfJSONWriter::WriteDeferredName()
{
    if (FDeferredName.isNull())
        return;
    TpdfJSONScope &T = Top();
    if (T == TpdfJSONScope::jscNonEmptyObject)
        FWriter->Write(",");
    else if (T != TpdfJSONScope::jscEmptyObject)
        throw ECannotWriteName();
    LineBreak();
    // BeforeValue recognises this state, writes the colon and sets the object to non-empty.
    T = TpdfJSONScope::jscDanglingName;
    FWriter->Write(QLatin1Char('"') + TpdfUtils::EscapeString(FDeferredName) + QLatin1Char('"'));
    FDeferredName = QString();
}

void TpdfJSONWriter::BeforeValue(bool Container)
{
    TpdfJSONScope &T = Top();
    switch (T) {
    case TpdfJSONScope::jscEmptyDocument:
        if (!Container)
            throw EObjectOrArrayExpected();
        T = TpdfJSONScope::jscNonEmptyDocument;
        break;
    case TpdfJSONScope::jscEmptyArray:
        T = TpdfJSONScope::jscNonEmptyArray;
        LineBreak();
        break;
    case TpdfJSONScope::jscNonEmptyArray:
        FWriter->Write(",");
        LineBreak();
        break;
    case TpdfJSONScope::jscDanglingName:
        FWriter->Write(FSeparator);
        T = TpdfJSONScope::jscNonEmptyObject;
        break;
    case TpdfJSONScope::jscNonEmptyDocument:
        throw EMultipleRootNotAllowed();
    // A value directly inside an object has no name before it, since a written name would have
    // left jscDanglingName here.
    case TpdfJSONScope::jscEmptyObject:
    case TpdfJSONScope::jscNonEmptyObject:
        throw EInvalidNesting();
    }
}

TpdfJSONWriter &TpdfJSONWriter::Begin(TpdfJSONScope Scope, const char *Text)
{
    WriteDeferredName();
    // The parent's scope must change before Push, because BeforeValue works on the top of the
    // stack.
    BeforeValue(true);
    Push(Scope);
    FWriter->Write(Text);
    return *this;
}

TpdfJSONWriter &TpdfJSONWriter::End(TpdfJSONScope Empty, TpdfJSONScope NonEmpty, const char *Text)
{
    const TpdfJSONScope T = Top();
    if (T != Empty && T != NonEmpty)
        throw EInvalidNesting();
    if (!FDeferredName.isNull())
        throw EMissingValue();
    // Leaving the scope first puts the closing bracket at the parent's indent; an empty container
    // gets no line break and comes out as "{}" or "[]".
    --FStackSize;
    if (T == NonEmpty)
        LineBreak();
    FWriter->Write(Text);
    return *this;
}

TpdfJSONWriter &TpdfJSONWriter::Scalar(const QString &Text)
{
    WriteDeferredName();
    BeforeValue(false);
    FWriter->Write(Text);
    return *this;
}

TpdfJSONWriter &TpdfJSONWriter::WriteBeginObject()
{
    return Begin(TpdfJSONScope::jscEmptyObject, "{");
}

TpdfJSONWriter &TpdfJSONWriter::WriteBeginArray()
{
    return Begin(TpdfJSONScope::jscEmptyArray, "[");
}

TpdfJSONWriter &TpdfJSONWriter::WriteEndObject()
{
    return End(TpdfJSONScope::jscEmptyObject, TpdfJSONScope::jscNonEmptyObject, "}");
}

TpdfJSONWriter &TpdfJSONWriter::WriteEndArray()
{
    return End(TpdfJSONScope::jscEmptyArray, TpdfJSONScope::jscNonEmptyArray, "]");
}

TpdfJSONWriter &TpdfJSONWriter::WriteName(const QString &Name)
{
    if (Name.isEmpty())
        throw EEmptyName();
    if (!FDeferredName.isNull())
        throw EMissingValue();
    if (FStackSize == 0)
        throw EEmptyJson();
    // The scope is not checked until the value call, where WriteDeferredName raises if the top is
    // not an object.
    FDeferredName = Name;
    return *this;
}

TpdfJSONWriter &TpdfJSONWriter::WriteString(const QString &Value)
{
    return Scalar(QLatin1Char('"') + TpdfUtils::EscapeString(Value) + QLatin1Char('"'));
}

TpdfJSONWriter &TpdfJSONWriter::WriteRawString(const QString &Value)
{
    return Scalar(QLatin1Char('"') + Value + QLatin1Char('"'));
}

TpdfJSONWriter &TpdfJSONWriter::WriteBoolean(bool Value)
{
    return Scalar(Value ? QStringLiteral("true") : QStringLiteral("false"));
}

TpdfJSONWriter &TpdfJSONWriter::WriteNull()
{
    return Scalar(QStringLiteral("null"));
}

TpdfJSONWriter &TpdfJSONWriter::WriteInteger(qint64 Value)
{
    return Scalar(QString::number(Value));
}

TpdfJSONWriter &TpdfJSONWriter::WriteDouble(double Value)
{
    return Scalar(FloatToStr(Value, TFormatSettings::Invariant()));
}

void TpdfJSONWriter::Close()
{
    // One entry left means that the containers were closed, and the non-empty state means that a
    // top-level value was begun.
    if (FStackSize != 1 || FStack[0] != TpdfJSONScope::jscNonEmptyDocument)
        throw EInvalidNesting();
    FClosed = true;
}
