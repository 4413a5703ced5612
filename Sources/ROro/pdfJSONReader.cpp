/*
 * Pulls tokens one at a time from a JSON document held wholly in memory. Pending scans the next
 * token once and caches its state in FPeeked, so peeking is repeatable until a read or skip clears
 * it. That scan already consumes brackets, keywords and numbers, while the text of a quoted string
 * or name stays unread in the buffer until it is fetched. A stack of scopes tells the scan what
 * may come next; begin calls push a scope and end calls pop it, so callers must read in document
 * order. A read that meets the wrong kind of token throws and leaves that token pending.
 */
#include "pdfJSONReader.h"
#include "NumberFormat.h"
#include "pdfUtils.h"
#include <QIODevice>
#include <cmath>
#include <limits>

namespace {

bool IsWhitespace(char16_t C)
{
    return C == 9 || C == 10 || C == 12 || C == 13 || C == 32;
}

// Characters that may directly follow a number or keyword. The double quote is not among them, so
// 12"a" is rejected instead of being split into two tokens.
bool IsDelimiter(char16_t C)
{
    switch (C) {
    case '/': case '\\': case ';': case '#': case '{': case '}': case '[': case ']': case ':': case ',':
    case '\'': case ' ': case 13: case 10: case 12: case 9:
        return true;
    default:
        return false;
    }
}

bool IsDigit(char16_t C)
{
    return C >= '0' && C <= '9';
}

// Folds ASCII a to z only; other characters pass through unchanged, so the result can be compared
// with the upper-case keyword letters.
char16_t Upper(char16_t C)
{
    return C >= 'a' && C <= 'z' ? char16_t(C - 32) : C;
}

} // namespace

// Copies the device's whole content, from its start when it can seek, and then puts the device
// back where the caller had it. A sequential device cannot seek, so it is read from its current
// point and stays drained. A null device leaves the buffer unfilled.
TpdfJSONStreamReader::TpdfJSONStreamReader(QIODevice *AStream)
{
    if (!AStream)
        return;
    const qint64 Was = AStream->pos();
    if (!AStream->isSequential())
        AStream->seek(0);
    FReadStream = AStream->readAll();
    if (!AStream->isSequential())
        AStream->seek(Was);
}

char16_t TpdfJSONStreamReader::ReadChar()
{
    if (Eof())
        return 0;
    // The cast through uint8_t keeps bytes above 127 in the range 128 to 255; a signed char would
    // be sign-extended to a value near 65535.
    return char16_t(uint8_t(FReadStream.at(FPosition++)));
}

// Unlike ReadChar, which returns 0 at the end, this throws there, for callers that need another
// character.
char16_t TpdfJSONStreamReader::NextChar()
{
    if (Eof())
        throw EEndOfInputReached();
    return ReadChar();
}

char16_t TpdfJSONStreamReader::PeekChar() const
{
    return FPosition < FReadStream.size() ? char16_t(uint8_t(FReadStream.at(FPosition))) : char16_t(0);
}

// Steps back one byte; the argument is ignored because the buffer still holds the character. At
// the start it does nothing.
void TpdfJSONStreamReader::Backup(char16_t)
{
    if (FPosition > 0)
        --FPosition;
}

void TpdfJSONStreamReader::MoveNext(int Count)
{
    // Clamped to the buffer's size, so moving past the end lands exactly on end of input.
    FPosition = std::min<qsizetype>(FPosition + Count, FReadStream.size());
}

TpdfJSONReader::TpdfJSONReader(QIODevice *AStream) : FReader(std::make_unique<TpdfJSONStreamReader>(AStream))
{
    // The bottom entry stands for the document itself and stays on the stack, so a stack size of 1
    // means that no array or object is open.
    FStack[0] = TpdfJSONScope::jscEmptyDocument;
    FStackSize = 1;
}

TpdfJSONReader::TpdfJSONReader(const QByteArray &Bytes) : FReader(std::make_unique<TpdfJSONStreamReader>(Bytes))
{
    FStack[0] = TpdfJSONScope::jscEmptyDocument;
    FStackSize = 1;
}

TpdfJSONReader::~TpdfJSONReader() = default;

void TpdfJSONReader::Push(TpdfJSONScope Scope)
{
    // The document entry counts towards the 256, which leaves room for 255 nested arrays and
    // objects.
    if (FStackSize == 256)
        throw ETooManyDepthLevels();
    FStack[FStackSize++] = Scope;
}

void TpdfJSONReader::Pop()
{
    if (FStackSize > 1)
        --FStackSize;
}

// Skips whitespace and returns the next character without consuming it. At the end of input it
// returns 0, which a zero byte in the data would also give, so callers consult Eof to tell them
// apart.
char16_t TpdfJSONReader::NextNonWhitespace()
{
    while (IsWhitespace(FReader->PeekChar()))
        FReader->MoveNext(1);
    return FReader->PeekChar();
}

TpdfJSONReader::TpdfJSONState TpdfJSONReader::Pending()
{
    if (FPeeked == jstNone)
        FPeeked = Scan();
    return FPeeked;
}

// Picks the grammar rule from the innermost scope and advances that scope before the token is
// returned. Containers are not pushed here but by the read or skip that accepts the token, so
// peeking at a bracket does not change the depth.
TpdfJSONReader::TpdfJSONState TpdfJSONReader::Scan()
{
    const TpdfJSONScope T = Top();
    switch (T) {
    case TpdfJSONScope::jscEmptyArray:
        Top() = TpdfJSONScope::jscNonEmptyArray;
        // The old scope is passed on because a closing bracket is acceptable as the first thing in
        // an array but not after a comma: [] passes, [1,] throws.
        return ScanValue(T);
    case TpdfJSONScope::jscNonEmptyArray: {
        const char16_t C = NextNonWhitespace();
        if (C == ',') {
            FReader->MoveNext(1);
            return ScanValue(T);
        }
        if (C == ']' && !FReader->Eof()) {
            FReader->MoveNext(1);
            return jstEndArray;
        }
        throw EUnterminatedArray();
    }
    case TpdfJSONScope::jscEmptyObject:
    case TpdfJSONScope::jscNonEmptyObject: {
        // After a name the next scan must find the colon. If the object ends here instead, the
        // mark does no harm, since accepting the end token pops this scope.
        Top() = TpdfJSONScope::jscDanglingName;
        if (T == TpdfJSONScope::jscNonEmptyObject) {
            const char16_t C = NextNonWhitespace();
            if (C == ',')
                FReader->MoveNext(1);
            else if (C == '}' && !FReader->Eof()) {
                FReader->MoveNext(1);
                return jstEndObject;
            } else
                throw EUnterminatedObject();
        }
        const char16_t C = NextNonWhitespace();
        if (C == '"' && !FReader->Eof()) {
            FReader->MoveNext(1);
            return jstDoubleQuotedName;
        }
        // A closing brace is accepted here only for an object without members. After a comma the
        // scope was non-empty, so {"a":1,} ends in ENameExpected.
        if (C == '}' && !FReader->Eof() && T == TpdfJSONScope::jscEmptyObject) {
            FReader->MoveNext(1);
            return jstEndObject;
        }
        throw ENameExpected();
    }
    case TpdfJSONScope::jscDanglingName:
        Top() = TpdfJSONScope::jscNonEmptyObject;
        if (NextNonWhitespace() != ':' || FReader->Eof())
            throw EColonExpected();
        FReader->MoveNext(1);
        return ScanValue(T);
    case TpdfJSONScope::jscEmptyDocument:
        Top() = TpdfJSONScope::jscNonEmptyDocument;
        return ScanValue(T);
    case TpdfJSONScope::jscNonEmptyDocument:
        // Whitespace after the root value is allowed; any other remaining character counts as a
        // second root.
        NextNonWhitespace();
        if (FReader->Eof())
            return jstEOF;
        throw EMultipleRootNotAllowed();
    }
    throw EExpectedValue();
}

TpdfJSONReader::TpdfJSONState TpdfJSONReader::ScanValue(TpdfJSONScope Was)
{
    const char16_t C = NextNonWhitespace();
    const bool AtEnd = FReader->Eof();
    if (!AtEnd && C == '{') {
        FReader->MoveNext(1);
        return jstBeginObject;
    }
    if (!AtEnd && C == '[') {
        FReader->MoveNext(1);
        return jstBeginArray;
    }
    if (!AtEnd && C == ']' && Was == TpdfJSONScope::jscEmptyArray) {
        FReader->MoveNext(1);
        return jstEndArray;
    }
    // With nothing but the document scope on the stack the value is the root, which must be an
    // object or array; a bare string, number or keyword is refused.
    if (FStackSize == 1)
        throw EObjectOrArrayExpected();
    if (!AtEnd && C == '"') {
        FReader->MoveNext(1);
        return jstDoubleQuoted;
    }
    if (!AtEnd) {
        const TpdfJSONState Keyword = ScanKeyword(C);
        if (Keyword != jstNone)
            return Keyword;
        const TpdfJSONState Number = ScanNumber();
        if (Number != jstNone)
            return Number;
    }
    throw EExpectedValue();
}

// Matches true, false and null in any letter case. Returns jstNone with nothing consumed when the
// first letter fits none of them, so the caller can go on to try a number; after a matching first
// letter, a wrong spelling throws.
TpdfJSONReader::TpdfJSONState TpdfJSONReader::ScanKeyword(char16_t First)
{
    const char *Rest;
    TpdfJSONState Result;
    switch (Upper(First)) {
    case 'T':
        Rest = "RUE";
        Result = jstTrue;
        break;
    case 'F':
        Rest = "ALSE";
        Result = jstFalse;
        break;
    case 'N':
        Rest = "ULL";
        Result = jstNull;
        break;
    default:
        return jstNone;
    }
    FReader->MoveNext(1);
    for (const char *P = Rest; *P; ++P)
        if (Upper(FReader->ReadChar()) != char16_t(*P))
            throw EExpectedValue();
    // The word must end here, so "nullx" fails, while the end of the input is accepted.
    if (!FReader->Eof() && !IsDelimiter(FReader->PeekChar()))
        throw EExpectedValue();
    return Result;
}

// Runs a small state machine over the number and leaves the delimiter after it unread. Returns
// jstNone, consuming nothing, if the text starts with neither a minus nor a digit. Whole numbers
// that fit become jstInt64; fractions, exponents and larger values are kept as text in
// FPeekedNumber for later conversion.
TpdfJSONReader::TpdfJSONState TpdfJSONReader::ScanNumber()
{
    const char16_t First = FReader->PeekChar();
    if (First != '-' && !IsDigit(First))
        return jstNone;
    enum { None, Sign, Digit, DecimalPoint, FractionDigit, ExpMark, ExpSign, ExpDigit } State = None;
    constexpr qint64 MinIncomplete = std::numeric_limits<qint64>::min() / 10;
    // Negative accumulation works because the qint64 minimum has a magnitude one greater than the
    // maximum, so -9223372036854775808 can be built without overflow.
    qint64 Value = 0; // accumulated negatively
    bool Fits = true;
    bool Negative = false;
    QString Text;
    int Count = 0;
    for (;;) {
        // The count includes the closing delimiter, so a number may have at most 254 characters.
        if (++Count >= 256)
            throw EExpectedValue();
        const char16_t C = FReader->NextChar();
        if (IsDelimiter(C)) {
            FReader->Backup(C);
            break;
        }
        if (C == '-' && State == None) {
            Negative = true;
            State = Sign;
        } else if ((C == '-' || C == '+') && State == ExpMark) {
            State = ExpSign;
        } else if ((C == 'e' || C == 'E') && (State == Digit || State == FractionDigit)) {
            State = ExpMark;
        } else if (C == '.' && State == Digit) {
            State = DecimalPoint;
        } else if (IsDigit(C)) {
            const int D = C - '0';
            if (State == None || State == Sign) {
                Value = -D;
                State = Digit;
            } else if (State == Digit) {
                // A zero already read as the first digit may not be followed by another digit, so
                // 01 throws while 0.1 and 10 pass.
                if (Value == 0)
                    throw EExpectedValue();
                if (Fits) {
                    // Tests before multiplying, so the product cannot overflow. With Value at
                    // -922337203685477580, one more digit up to 8 still fits and 9 does not. Once
                    // Fits is false, digits are gathered in Text only.
                    Fits = Value > MinIncomplete || (Value == MinIncomplete && D <= 8);
                    if (Fits)
                        Value = Value * 10 - D;
                }
            } else if (State == DecimalPoint) {
                State = FractionDigit;
            } else if (State == ExpMark || State == ExpSign) {
                State = ExpDigit;
            }
        } else {
            throw EExpectedValue();
        }
        Text.append(QChar(C));
    }
    // Unsigned 9223372036854775808 also reaches the minimum but has no positive qint64, so it
    // falls through and is kept as text.
    if (State == Digit && Fits && (Value != std::numeric_limits<qint64>::min() || Negative)) {
        FPeekedInt64 = Negative ? Value : -Value;
        return jstInt64;
    }
    // Ending in any other state means an unfinished number such as "-", "1." or "1e+", which
    // throws.
    if (State == Digit || State == FractionDigit || State == ExpDigit) {
        FPeekedNumber = Text;
        return jstNumber;
    }
    throw EExpectedValue();
}

QString TpdfJSONReader::ReadStringText()
{
    QString Text;
    while (!FReader->Eof()) {
        const char16_t C = FReader->ReadChar();
        if (C == '"')
            break;
        Text.append(QChar(C));
    }
    return Text;
}

TpdfJSONToken TpdfJSONReader::Peek()
{
    switch (Pending()) {
    case jstBeginObject: return TpdfJSONToken::jstoBeginObject;
    case jstEndObject: return TpdfJSONToken::jstoEndObject;
    case jstBeginArray: return TpdfJSONToken::jstoBeginArray;
    case jstEndArray: return TpdfJSONToken::jstoEndArray;
    case jstTrue:
    case jstFalse: return TpdfJSONToken::jstoBoolean;
    case jstNull: return TpdfJSONToken::jstoNull;
    case jstDoubleQuoted:
    case jstBuffered: return TpdfJSONToken::jstoText;
    case jstDoubleQuotedName: return TpdfJSONToken::jstoName;
    case jstInt64:
    case jstNumber: return TpdfJSONToken::jstoNumber;
    case jstNone:
    case jstEOF: break;
    }
    return TpdfJSONToken::jstoEOF;
}

// False exactly when the pending token closes an array or object, which makes it the loop
// condition for reading elements or members.
bool TpdfJSONReader::HasNext()
{
    const TpdfJSONState S = Pending();
    return S != jstEndObject && S != jstEndArray;
}

void TpdfJSONReader::ReadBeginObject()
{
    if (Pending() != jstBeginObject)
        throw EInvalidStateException(jstBeginObject);
    Push(TpdfJSONScope::jscEmptyObject);
    FPeeked = jstNone;
}

void TpdfJSONReader::ReadEndObject()
{
    if (Pending() != jstEndObject)
        throw EInvalidStateException(jstEndObject);
    Pop();
    FPeeked = jstNone;
}

void TpdfJSONReader::ReadBeginArray()
{
    if (Pending() != jstBeginArray)
        throw EInvalidStateException(jstBeginArray);
    Push(TpdfJSONScope::jscEmptyArray);
    FPeeked = jstNone;
}

void TpdfJSONReader::ReadEndArray()
{
    if (Pending() != jstEndArray)
        throw EInvalidStateException(jstEndArray);
    Pop();
    FPeeked = jstNone;
}

QString TpdfJSONReader::ReadName()
{
    if (Pending() != jstDoubleQuotedName)
        throw EInvalidStateException(jstDoubleQuotedName);
    const QString Text = ReadStringText();
    FPeeked = jstNone;
    return TpdfUtils::UnescapeString(Text);
}

// Returns the name without consuming it by restoring the position afterwards. It does not scan by
// itself, so Peek or HasNext must already have found the name and moved past its opening quote.
QString TpdfJSONReader::PeekName()
{
    const qsizetype Was = FReader->Position();
    const QString Text = ReadStringText();
    FReader->SetPosition(Was);
    return TpdfUtils::UnescapeString(Text);
}

// Accepts numbers as well as strings: a whole number is formatted from its value, any other keeps
// its spelling, so 1.50 gives "1.50". It also returns text that an unsuccessful numeric read left
// buffered.
QString TpdfJSONReader::ReadString()
{
    QString Text;
    switch (Pending()) {
    case jstDoubleQuoted:
        Text = ReadStringText();
        break;
    case jstBuffered:
        Text = FPeekedString;
        FPeekedString.clear();
        break;
    case jstInt64:
        Text = QString::number(FPeekedInt64);
        break;
    case jstNumber:
        Text = FPeekedNumber;
        break;
    default:
        throw EInvalidStateException(jstDoubleQuoted);
    }
    FPeeked = jstNone;
    return TpdfUtils::UnescapeString(Text);
}

bool TpdfJSONReader::ReadBoolean()
{
    const TpdfJSONState S = Pending();
    if (S != jstTrue && S != jstFalse)
        throw EInvalidStateException(jstTrue);
    FPeeked = jstNone;
    return S == jstTrue;
}

void TpdfJSONReader::ReadNull()
{
    if (Pending() != jstNull)
        throw EInvalidStateException(jstNull);
    FPeeked = jstNone;
}

double TpdfJSONReader::ReadDouble()
{
    switch (Pending()) {
    case jstInt64:
        FPeeked = jstNone;
        return double(FPeekedInt64);
    case jstNumber: {
        double Value = 0;
        if (TryStrToFloat(FPeekedNumber, Value, TFormatSettings::Invariant())) {
            FPeeked = jstNone;
            return Value;
        }
        FPeekedString = FPeekedNumber;
        break;
    }
    case jstDoubleQuoted:
        FPeekedString = ReadStringText();
        break;
    case jstBuffered:
        break;
    default:
        throw EInvalidStateException(jstNumber);
    }
    // Marked as buffered before the conversion: if that throws, the text, already taken from the
    // input, stays pending and ReadString can still fetch it.
    FPeeked = jstBuffered;
    const double Value = StrToFloat(FPeekedString, TFormatSettings::Invariant());
    FPeekedString.clear();
    FPeeked = jstNone;
    return Value;
}

// Shared by the integer reads. Tries an exact whole-number parse first and falls back to double,
// so "1e3" yields 1000 while 1.5 throws and stays buffered as text.
template <typename T> T TpdfJSONReader::ReadWhole(TpdfJSONState Expected)
{
    switch (Pending()) {
    case jstInt64:
        // The token stays pending on failure: 3000000000 makes ReadInteger throw, after which
        // ReadInt64 can still read it.
        if (FPeekedInt64 < std::numeric_limits<T>::min() || FPeekedInt64 > std::numeric_limits<T>::max())
            throw EInvalidStateException(Expected);
        FPeeked = jstNone;
        return T(FPeekedInt64);
    case jstDoubleQuoted:
    case jstNumber: {
        FPeekedString = Pending() == jstNumber ? FPeekedNumber : ReadStringText();
        qint64 Whole = 0;
        bool Ok = false;
        // A whole decimal number, nothing around it.
        const QString &S = FPeekedString;
        // Parsing directly as qint64 keeps every digit of a quoted value such as
        // "9223372036854775807", which a double would round up to 2^63.
        if (!S.isEmpty() && !S.at(0).isSpace() && !S.back().isSpace())
            Whole = S.toLongLong(&Ok, 10);
        if (Ok && Whole >= std::numeric_limits<T>::min() && Whole <= std::numeric_limits<T>::max()) {
            FPeekedString.clear();
            FPeeked = jstNone;
            return T(Whole);
        }
        break;
    }
    case jstBuffered:
        break;
    default:
        throw EInvalidStateException(Expected);
    }
    FPeeked = jstBuffered;
    const double Value = StrToFloat(FPeekedString, TFormatSettings::Invariant());
    const double Rounded = std::nearbyint(Value);
    // The negated comparison also catches NaN. The upper bound is the negated minimum, exclusive,
    // because that power of two is exact in a double while the qint64 maximum is not: for qint32,
    // values must lie below 2147483648.
    if (!(Rounded == Value) || Rounded < double(std::numeric_limits<T>::min())
        || Rounded >= -double(std::numeric_limits<T>::min()))
        throw EInvalidStateException(Expected);
    FPeekedString.clear();
    FPeeked = jstNone;
    return T(Rounded);
}

qint64 TpdfJSONReader::ReadInt64()
{
    return ReadWhole<qint64>(jstInt64);
}

qint32 TpdfJSONReader::ReadInteger()
{
    return ReadWhole<qint32>(jstInt64);
}

// Skips one whole value, nested content included, by counting open containers. For [1,{"a":2}] the
// count goes 1, 1, 2, 2, 2, 1, 0 and the loop stops. If a name is pending, only the name is
// skipped.
void TpdfJSONReader::SkipValue()
{
    int Open = 0;
    do {
        switch (Pending()) {
        case jstBeginArray:
            // Scopes are pushed and popped just as the read methods do, because the scan relies on
            // the stack to tell names, commas and closing brackets apart.
            Push(TpdfJSONScope::jscEmptyArray);
            ++Open;
            break;
        case jstBeginObject:
            Push(TpdfJSONScope::jscEmptyObject);
            ++Open;
            break;
        case jstEndArray:
        case jstEndObject:
            Pop();
            --Open;
            break;
        case jstDoubleQuoted:
        case jstDoubleQuotedName:
            // The scan consumed only the opening quote, so the text must be read past here;
            // numbers and keywords are already behind the position and need nothing more.
            ReadStringText();
            break;
        default:
            break;
        }
        FPeeked = jstNone;
    } while (Open > 0);
}
