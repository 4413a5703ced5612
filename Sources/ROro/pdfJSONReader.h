#pragma once
// The PDF library's JSON pull reader: the caller asks for the kind of the next token (Peek) and
// reads it with the matching operation, walking one document whose top level is an object or an
// array. The settings persistence reads its documents with it.
//
// The grammar is the library's own, not RFC 8259: each input byte is one character (Latin-1),
// keywords are accepted in any letter case, a string ends at the first double quote (a backslash
// does not protect it) and is unescaped afterwards (only "\\" and "\uXXXX"), numbers have no
// leading zeros, and at most 255 objects and arrays may be open at once. Every syntax error
// raises at once; after an exception the reader is not used further.
//
// Threads: one reader belongs to one thread at a time.
#include "Exception.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class QIODevice;

// The scope of the reader's and the writer's stacks.
enum class TpdfJSONScope : uint8_t {
    jscEmptyDocument,
    jscEmptyArray,
    jscEmptyObject,
    jscNonEmptyDocument,
    jscNonEmptyArray,
    jscNonEmptyObject,
    jscDanglingName, // a name was read, its colon and value are due
};

enum class TpdfJSONToken {
    jstoBeginObject,
    jstoEndObject,
    jstoBeginArray,
    jstoEndArray,
    jstoName,
    jstoBoolean,
    jstoNull,
    jstoText,
    jstoNumber,
    jstoEOF,
};

// A character source over a private copy of the whole input.
class TpdfJSONStreamReader
{
public:
    class EEndOfInputReached : public Exception
    {
    public:
        EEndOfInputReached() : Exception(QStringLiteral("End of JSON input reached.")) {}
    };

    // Copies the stream's whole content, from its start; the stream is not read again.
    explicit TpdfJSONStreamReader(QIODevice *AStream);
    explicit TpdfJSONStreamReader(QByteArray Bytes) : FReadStream(std::move(Bytes)) {}

    // The character at the position, advancing; the zero character at the end (not moving).
    char16_t ReadChar();
    // As ReadChar, but the end raises EEndOfInputReached.
    char16_t NextChar();
    char16_t PeekChar() const;
    void Backup(char16_t);
    void MoveNext(int Count);
    bool Eof() const { return FPosition >= FReadStream.size(); }
    qsizetype Position() const { return FPosition; }
    void SetPosition(qsizetype Value) { FPosition = Value; }

private:
    QByteArray FReadStream;
    qsizetype FPosition = 0;
};

class TpdfJSONReader
{
public:
    // The internal token states; their ordinals appear in EInvalidStateException's message.
    enum TpdfJSONState {
        jstNone,
        jstBeginObject,
        jstEndObject,
        jstBeginArray,
        jstEndArray,
        jstTrue,
        jstFalse,
        jstNull,
        jstDoubleQuoted,
        jstBuffered,
        jstDoubleQuotedName,
        jstInt64,
        jstNumber,
        jstEOF,
    };

    class EInvalidStateException : public Exception
    {
    public:
        explicit EInvalidStateException(TpdfJSONState Expected)
            : Exception(QStringLiteral("Invalid Json parser state. Expected state: %1").arg(int(Expected)))
        {
        }
    };
#define XS_PDF_JSON_ERROR(Name, Text)                                                                                  \
    class Name : public Exception                                                                                      \
    {                                                                                                                  \
    public:                                                                                                            \
        Name() : Exception(QStringLiteral(Text)) {}                                                                    \
    };
    XS_PDF_JSON_ERROR(EUnterminatedArray, "Unterminated array")
    XS_PDF_JSON_ERROR(EUnterminatedObject, "Unterminated object")
    XS_PDF_JSON_ERROR(ENameExpected, "Name expected")
    XS_PDF_JSON_ERROR(EColonExpected, "Colon expected")
    XS_PDF_JSON_ERROR(EMultipleRootNotAllowed, "Multiple root values not allowed")
    XS_PDF_JSON_ERROR(EExpectedValue, "Value expected but invalid character found")
    XS_PDF_JSON_ERROR(EObjectOrArrayExpected, "Object or array expected as top-level value")
    XS_PDF_JSON_ERROR(ETooManyDepthLevels, "Maximum level of nested structured reached.")
#undef XS_PDF_JSON_ERROR

    explicit TpdfJSONReader(QIODevice *AStream);
    explicit TpdfJSONReader(const QByteArray &Bytes);
    ~TpdfJSONReader();
    TpdfJSONReader(const TpdfJSONReader &) = delete;
    TpdfJSONReader &operator=(const TpdfJSONReader &) = delete;

    TpdfJSONToken Peek();
    // False only when the next token ends an object or an array.
    bool HasNext();
    bool IsNull() { return Peek() == TpdfJSONToken::jstoNull; }
    bool Eof() { return Peek() == TpdfJSONToken::jstoEOF; }

    void ReadBeginObject();
    void ReadEndObject();
    void ReadBeginArray();
    void ReadEndArray();
    QString ReadName();
    // The text of the name that starts at the position (after Peek reported a name), unescaped;
    // nothing moves.
    QString PeekName();
    // A string, or the text of a number as written; unescaped.
    QString ReadString();
    bool ReadBoolean();
    void ReadNull();
    double ReadDouble();
    qint64 ReadInt64();
    qint32 ReadInteger();
    // Skips the next value with everything nested in it (a name alone; at an end token, that
    // token).
    void SkipValue();

private:
    void Push(TpdfJSONScope Scope);
    void Pop();
    TpdfJSONScope &Top() { return FStack[FStackSize - 1]; }
    char16_t NextNonWhitespace();
    TpdfJSONState Scan();
    TpdfJSONState ScanValue(TpdfJSONScope Was);
    TpdfJSONState ScanKeyword(char16_t First);
    TpdfJSONState ScanNumber();
    TpdfJSONState Pending();
    QString ReadStringText();
    template <typename T> T ReadWhole(TpdfJSONState Expected);

    std::unique_ptr<TpdfJSONStreamReader> FReader;
    TpdfJSONScope FStack[256];
    int FStackSize = 0;
    TpdfJSONState FPeeked = jstNone;
    qint64 FPeekedInt64 = 0;
    QString FPeekedNumber;
    QString FPeekedString;
};
