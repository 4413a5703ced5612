#pragma once
// The PDF library's streaming JSON writer: the caller emits begin and end of objects and arrays,
// names and values in document order; the writer adds the separators, checks that they form one
// well-nested document whose top level is an object or an array, and optionally indents it
// (CR LF and IndentLength spaces per level). Strings go through TpdfUtils::EscapeString, so the
// output is pure ASCII.
//
// Nothing reaches the target stream before the writer is destroyed: the whole text is then
// written at the target's position, also after a failure (a failed export leaves the text
// written so far). Every misuse raises at once; after an exception the writer is not used
// further. Numbers always use "." whatever the locale.
//
// Threads: one writer belongs to one thread at a time.
#include "Exception.h"
#include "pdfJSONReader.h"
#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

// A buffered character sink: collects everything and delivers it to the target when destroyed.
class TpdfJSONStreamWriter
{
public:
    explicit TpdfJSONStreamWriter(QIODevice *AStream) : FStream(AStream) {}
    ~TpdfJSONStreamWriter();
    TpdfJSONStreamWriter(const TpdfJSONStreamWriter &) = delete;
    TpdfJSONStreamWriter &operator=(const TpdfJSONStreamWriter &) = delete;

    // Appends the text, one byte per character (the writer hands it ASCII only).
    void Write(const QString &Value) { FWriteStream.append(Value.toLatin1()); }
    void Write(const char *Value) { FWriteStream.append(Value); }

private:
    QIODevice *FStream;
    QByteArray FWriteStream;
};

class TpdfJSONWriter
{
public:
#define XS_PDF_JSON_ERROR(Name, Text)                                                                                  \
    class Name : public Exception                                                                                      \
    {                                                                                                                  \
    public:                                                                                                            \
        Name() : Exception(QStringLiteral(Text)) {}                                                                    \
    };
    XS_PDF_JSON_ERROR(ECannotWriteName, "Cannot write name in current Json scope")
    XS_PDF_JSON_ERROR(EMultipleRootNotAllowed, "Multiple root values not allowed")
    XS_PDF_JSON_ERROR(EObjectOrArrayExpected, "Object or array expected as top-level value")
    XS_PDF_JSON_ERROR(EInvalidNesting, "Invalid nesting. Not all arrays/objects were properly closed.")
    XS_PDF_JSON_ERROR(EMissingValue, "Json value missing")
    XS_PDF_JSON_ERROR(ETooManyDepthLevels, "Maximum level of nested structured reached.")
    XS_PDF_JSON_ERROR(EEmptyJson, "Json is still empty. Cannot perform operation.")
    XS_PDF_JSON_ERROR(EEmptyName, "Cannot write empty name")
#undef XS_PDF_JSON_ERROR

    explicit TpdfJSONWriter(QIODevice *AStream);
    ~TpdfJSONWriter();
    TpdfJSONWriter(const TpdfJSONWriter &) = delete;
    TpdfJSONWriter &operator=(const TpdfJSONWriter &) = delete;

    int IndentLength() const { return int(FIndent.size()); }
    void SetIndentLength(int Value);

    TpdfJSONWriter &WriteBeginObject();
    TpdfJSONWriter &WriteBeginArray();
    TpdfJSONWriter &WriteEndObject();
    TpdfJSONWriter &WriteEndArray();
    // Keeps the name until the next value; nothing is written yet.
    TpdfJSONWriter &WriteName(const QString &Name);
    TpdfJSONWriter &WriteString(const QString &Value);
    // The text between the quotes as it is, unescaped.
    TpdfJSONWriter &WriteRawString(const QString &Value);
    TpdfJSONWriter &WriteBoolean(bool Value);
    TpdfJSONWriter &WriteNull();
    TpdfJSONWriter &WriteInteger(qint64 Value);
    // At most 15 significant digits, "1E20" for large and small values, always ".".
    TpdfJSONWriter &WriteDouble(double Value);
    // Raises EInvalidNesting unless exactly one complete top-level value was written.
    void Close();

private:
    void Push(TpdfJSONScope Scope);
    TpdfJSONScope &Top();
    void LineBreak();
    void WriteDeferredName();
    void BeforeValue(bool Container);
    TpdfJSONWriter &Scalar(const QString &Text);
    TpdfJSONWriter &Begin(TpdfJSONScope Scope, const char *Text);
    TpdfJSONWriter &End(TpdfJSONScope Empty, TpdfJSONScope NonEmpty, const char *Text);

    std::unique_ptr<TpdfJSONStreamWriter> FWriter;
    TpdfJSONScope FStack[256];
    int FStackSize = 0;
    QString FIndent;
    QString FSeparator = QStringLiteral(":");
    QString FDeferredName;
    bool FClosed = false;
};
