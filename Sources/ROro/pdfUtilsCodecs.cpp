// TpdfUtils: fields, filters, character sets, JSON strings, encodings, dates and dialogs.
#include "Component.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Exception.h"
#include "NumberFormat.h"
#include "Strings.h"
#include "pdfTypes.h"
#include "pdfUtils.h"
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <mutex>

namespace {

// Matches values against filter patterns, converts between text and bytes, fields, dates, bitmaps
// or components, and runs the file and message dialogs. A filter goes from MatchStrEx, which cuts
// it into terms, through MatchStr, which folds case, to Matches, which settles ">" and "<" clauses
// and hands the rest to WildcardMatch; that one calls Matches again for what follows a star. The
// bitmap routines build on the hex routines, and those on HexValue. The dialogs share the two
// hooks below, which are copied under HookLock and called after it is released. The date and
// thousands routines read the process-wide format settings, so their results change with them.
std::mutex HookLock;
TpdfUtils::TFileDialogHook FileHook;
TpdfUtils::TMessageHook MessageHook;

// Returns 0 to 15, or -1 for a character that is no digit, which callers must test before using
// the value. UpperOnly serves URLDecode, where "%2F" is a byte but "%2f" is not.
int HexValue(QChar C, bool UpperOnly)
{
    const ushort U = C.unicode();
    if (U >= '0' && U <= '9')
        return U - '0';
    if (U >= 'A' && U <= 'F')
        return U - 'A' + 10;
    if (!UpperOnly && U >= 'a' && U <= 'f')
        return U - 'a' + 10;
    return -1;
}

// Reads one operand of the filter matcher starting at the operator at Op (0-based).
QString ReadOperand(const QString &P, qsizetype Op, bool GreaterClause, bool &Inclusive)
{
    qsizetype I = Op + 1;
    Inclusive = false;
    // The "=" counts only directly after ">" or "<". For ">=10" Inclusive becomes true and reading
    // goes on at the "1"; for an operand after "!" it stays false.
    if ((P.at(Op) == QLatin1Char('>') || P.at(Op) == QLatin1Char('<')) && I < P.size() && P.at(I) == QLatin1Char('=')) {
        Inclusive = true;
        ++I;
    }
    while (I < P.size() && P.at(I) == QLatin1Char(' '))
        ++I;
    QString Taken;
    int Quotes = 0;
    QChar Last;
    while (I < P.size()) {
        const QChar C = P.at(I);
        if (C == QLatin1Char(' '))
            break;
        // An odd quote count means the position is inside quotes, where "&" and "|" belong to the
        // operand instead of ending it.
        if ((C == QLatin1Char('&') || C == QLatin1Char('|')) && Quotes % 2 == 0)
            break;
        Last = C;
        if (C == QLatin1Char('"')) {
            ++Quotes;
            // Quotes ahead of the first character are skipped. Later ones are stored in Taken, and
            // the step after the loop takes the closing one off again.
            if (Taken.isEmpty()) {
                ++I;
                continue;
            }
        }
        Taken += C;
        // Inside quotes a ">" operand may contain a blank. It is taken together with the character
        // before it and stepped over, because the blank test at the top of the loop would end the
        // operand there: the operand "a b" in quotes comes out whole.
        if (GreaterClause && I + 1 < P.size() && P.at(I + 1) == QLatin1Char(' ') && Quotes % 2 == 1) {
            Taken += QLatin1Char(' ');
            I += 2;
            Last = QLatin1Char(' ');
            continue;
        }
        ++I;
    }
    // The closing quote was stored like any other character, so it has to go before the operand is
    // compared as a number or date.
    if (Last == QLatin1Char('"') && !Taken.isEmpty() && Taken.back() == QLatin1Char('"'))
        Taken.chop(1);
    return Taken;
}

bool ReadFilterNumber(const QString &Text, double &Value)
{
    // Dates are refused first, so that a text readable as both goes to the date comparison in
    // CompareClause.
    TDateTime Date;
    if (TpdfUtils::IsDate(Text, Date))
        return false;
    // The thousands separator must go before parsing: with "," as separator, "1,234.5" is read as
    // 1234.5.
    return TryStrToFloat(TpdfUtils::StripThousandSep(Text), Value, TFormatSettings::Invariant());
}

// The comparison of one ">" or "<" clause: -1, 0 or 1 for value against operand.
int CompareClause(const QString &Value, const QString &Operand)
{
    double A = 0, B = 0;
    // Both sides must read as numbers, else both as dates, else they compare as texts. The order
    // matters: 9 is below 10 as a number, yet "9" sorts after "10" as text.
    if (ReadFilterNumber(Value, A) && ReadFilterNumber(Operand, B))
        return A < B ? -1 : (A > B ? 1 : 0);
    TDateTime DA, DB;
    if (TpdfUtils::IsDate(Value, DA) && TpdfUtils::IsDate(Operand, DB))
        return DA.Value < DB.Value ? -1 : (DA.Value > DB.Value ? 1 : 0);
    const int C = QString::compare(Value, Operand, Qt::CaseSensitive);
    return C < 0 ? -1 : (C > 0 ? 1 : 0);
}

// Walks the pattern P with J and the value V with K until both are used up or a character fails to
// match.
bool WildcardMatch(const QString &P, const QString &V)
{
    // An empty pattern matches whatever is left, which lets a star at the end of a pattern
    // succeed: its remainder is empty. MatchStrEx settles empty values and empty whole patterns
    // before they get here.
    if (P.isEmpty() || V.isEmpty())
        return true;
    qsizetype J = 0, K = 0;
    bool Ok = true, Negate = false;
    while (Ok && !(J >= P.size() && K >= V.size())) {
        // When the pattern ends before the value, C is the zero character and the last branch
        // below turns Ok to false.
        const QChar C = J < P.size() ? P.at(J) : QChar();
        // Once reached, the mark negates the whole result and uses up no character of the value.
        // It sets a flag rather than toggling it, so a second "!" changes nothing. "!abc" on "abd"
        // fails at the third character and therefore returns true.
        if (J < P.size() && C == QLatin1Char('!')) {
            Negate = true;
            ++J;
        } else if (J < P.size() && C == QLatin1Char('"')) {
            // Quotes in the pattern are skipped without using up a character of the value.
            ++J;
        } else if (J < P.size() && C == QLatin1Char('*')) {
            // A run of stars means the same as one; collapsing it saves a nested search for each
            // star.
            while (J < P.size() && P.at(J) == QLatin1Char('*'))
                ++J;
            const QString Rest = P.mid(J);
            bool Found = false;
            // Tries the rest of the pattern on ever longer tails of the value. For "a*c" on "abc"
            // the rest is "c" and the first tail, "c", already fits. The bound K - 1 leaves a tail
            // to try when the value is used up: "abc*" on "abc" arrives with K = 3 and would
            // otherwise fail.
            for (qsizetype Start = V.size() - 1; Start >= std::max<qsizetype>(K - 1, 0); --Start)
                if (TpdfUtils::Matches(Rest, V.mid(Start))) {
                    Found = true;
                    break;
                }
            if (Found) {
                // The nested call has already judged everything that was left, so both positions
                // jump to the end to stop the loop.
                J = P.size();
                K = V.size();
            } else
                Ok = false;
        } else if (J < P.size() && C == QLatin1Char('?')) {
            Ok = K < V.size();
            if (Ok) {
                ++J;
                ++K;
            }
        } else {
            Ok = J < P.size() && K < V.size() && C == V.at(K);
            if (Ok) {
                ++J;
                ++K;
            }
        }
    }
    return Negate ? !Ok : Ok;
}

bool ReadDecimal(const QString &Text, int &Value)
{
    bool Ok = false;
    // Blanks around the number are accepted and leading zeros are plain decimal, so " 08" reads as
    // 8. Empty text or a number too large for an int returns false.
    Value = Text.trimmed().toInt(&Ok, 10);
    return Ok;
}

} // namespace

void TpdfUtils::Split(QChar ADelimiter, const QString &AInput, TStrings *AStrings, bool AClearEmptyStrings)
{
    AStrings->Clear();
    // Empty input gives an empty list, not one empty field.
    if (AInput.isEmpty())
        return;
    QStringList Fields;
    QString Field;
    qsizetype I = 0;
    const qsizetype N = AInput.size();
    for (;;) {
        Field.clear();
        // Quotes have their special meaning only as the first character of a field; further in
        // they are ordinary text.
        if (I < N && AInput.at(I) == QLatin1Char('"')) {
            ++I;
            while (I < N) {
                if (AInput.at(I) == QLatin1Char('"')) {
                    if (I + 1 < N && AInput.at(I + 1) == QLatin1Char('"')) {
                        Field += QLatin1Char('"');
                        I += 2;
                        continue;
                    }
                    ++I;
                    break;
                }
                Field += AInput.at(I++);
            }
            // Text between the closing quote and the next delimiter joins the same field, so a
            // quoted ab followed by c gives abc.
            while (I < N && AInput.at(I) != ADelimiter)
                Field += AInput.at(I++);
        } else {
            while (I < N && AInput.at(I) != ADelimiter)
                Field += AInput.at(I++);
        }
        Fields.append(Field);
        if (I >= N)
            break;
        ++I; // the delimiter
        // A delimiter at the very end stands for one more, empty field: "a," gives "a" and an
        // empty field.
        if (I == N) {
            Fields.append(QString());
            break;
        }
    }
    // Empty fields are dropped only here, after parsing, so a quoted empty field disappears with
    // AClearEmptyStrings as well.
    for (const QString &F : Fields)
        if (!AClearEmptyStrings || !F.isEmpty())
            AStrings->Add(F);
}

QString TpdfUtils::StripLogicSpaces(const QString &AValue)
{
    QString R;
    int Quotes = 0;
    for (QChar C : AValue) {
        if (C == QLatin1Char('"'))
            ++Quotes;
        // An even count means outside quotes. The quotes themselves stay in the result because
        // FirstChar and ReadOperand still need them; after an unclosed quote the remaining blanks
        // are kept.
        if (C == QLatin1Char(' ') && Quotes % 2 == 0)
            continue;
        R += C;
    }
    return R;
}

QString TpdfUtils::StripThousandSep(const QString &ps)
{
    QString R = ps;
    R.remove(FormatSettings().ThousandSeparator);
    return R;
}

int TpdfUtils::ClosingParenthesis(const QString &s1)
{
    int Open = 0, Close = 0;
    for (qsizetype I = 0; I < s1.size(); ++I) {
        if (s1.at(I) == QLatin1Char('('))
            ++Open;
        else if (s1.at(I) == QLatin1Char(')')) {
            ++Close;
            // For "(a(b))c" the first ")" brings the counts to 2 and 1, the second to 2 and 2, so
            // the result is 6.
            if (Close == Open)
                return int(I + 1);
        }
    }
    return 0;
}

QChar TpdfUtils::FirstChar(const TpdfUtilsCharSet &ACharset, const QString &AValue, int &spos)
{
    int Quotes = 0;
    for (qsizetype I = 0; I < AValue.size(); ++I) {
        const QChar C = AValue.at(I);
        if (C == QLatin1Char('"'))
            ++Quotes;
        // The quote count is updated first, so a character between quotes is passed over even when
        // it is in the set. This is how MatchStrEx leaves quoted operators alone.
        if (Quotes % 2 == 0 && ACharset.contains(C)) {
            spos = int(I + 1);
            return C;
        }
    }
    spos = -1;
    return QChar();
}

TpdfUtilsCharSet TpdfUtils::NumericCharSet()
{
    return CreateCharSet(QStringLiteral("0123456789"));
}

TpdfUtilsCharSet TpdfUtils::AlphaCharSet()
{
    return CreateCharSet(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
}

TpdfUtilsCharSet TpdfUtils::CreateCharSet(const QString &AValue)
{
    return TpdfUtilsCharSet(AValue.begin(), AValue.end());
}

TpdfUtilsCharSet TpdfUtils::AddCharSet(const TpdfUtilsCharSet &ACharSet1, const TpdfUtilsCharSet &ACharSet2)
{
    return ACharSet1 + ACharSet2;
}

TpdfUtilsCharSet TpdfUtils::SubCharSet(const TpdfUtilsCharSet &ACharSet1, const TpdfUtilsCharSet &ACharSet2)
{
    TpdfUtilsCharSet R;
    // Drops each occurrence of a character found in the second set and keeps the order of the
    // others: "aab" without "a" gives "b".
    for (QChar C : ACharSet1)
        if (!ACharSet2.contains(C))
            R.append(C);
    return R;
}

bool TpdfUtils::CharInSet(QChar ch, const TpdfUtilsCharSet &ACharSet)
{
    return ACharSet.contains(ch);
}

bool TpdfUtils::Matches(const QString &s0a, const QString &s1a)
{
    const QString &P = s0a;
    const QString &V = s1a;
    bool Gt = true, Lt = true, GtUsed = false, LtUsed = false, Inclusive = false;
    const qsizetype GtAt = P.indexOf(QLatin1Char('>'));
    const qsizetype LtAt = P.indexOf(QLatin1Char('<'));
    const qsizetype NotAt = P.indexOf(QLatin1Char('!'));
    if (GtAt >= 0) {
        // Passing true lets a quoted operand after ">" contain blanks.
        const QString Operand = ReadOperand(P, GtAt, true, Inclusive);
        const int C = CompareClause(V, Operand);
        Gt = Inclusive ? C >= 0 : C > 0;
        GtUsed = true;
    }
    if (LtAt >= 0) {
        const QString Operand = ReadOperand(P, LtAt, false, Inclusive);
        const int C = CompareClause(V, Operand);
        Lt = Inclusive ? C <= 0 : C < 0;
        LtUsed = true;
    }
    if (NotAt >= 0) {
        ReadOperand(P, NotAt, false, Inclusive);
        if (GtAt < 0)
            GtUsed = true;
        if (LtAt < 0)
            LtUsed = true;
    }
    // "<10^>20" on 25 is true because one side holds. MatchStrEx cuts its pattern at an unquoted
    // "^" or "&" beforehand, so such pairs come from direct calls of Matches or MatchStr.
    if (P.contains(QLatin1Char('^')) && (GtUsed || LtUsed))
        return Gt || Lt;
    // ">=10&<=20" accepts 15, while 25 fails the second clause and with it the pair.
    if (P.contains(QLatin1Char('&')) && GtUsed && LtUsed)
        return Gt && Lt;
    // A clause that holds settles the match. One that fails falls through to WildcardMatch, where
    // ">" is an ordinary character, so ">5" on "3" fails at the first position.
    if ((GtAt >= 0 && Gt) || (LtAt >= 0 && Lt))
        return true;
    return WildcardMatch(P, V);
}

bool TpdfUtils::MatchStr(const QString &AValue1, const QString &AValue2, bool ACaseSensitive)
{
    if (ACaseSensitive)
        return Matches(AValue1, AValue2);
    // Only a to z are folded, so accented letters still have to agree in case.
    return Matches(pdfAsciiUpper(AValue1), pdfAsciiUpper(AValue2));
}

bool TpdfUtils::MatchStrEx(const QString &AValue1, const QString &AValue2, bool ACaseSensitive)
{
    // Removing the blanks first lets "> 5" reach Matches as ">5", while quoted blanks survive.
    QString P = StripLogicSpaces(AValue1.trimmed());
    // One leading "=" is optional: "=abc" means "abc", and "=" alone matches just an empty value.
    if (P.startsWith(QLatin1Char('=')))
        P.remove(0, 1);
    if (P.isEmpty())
        return AValue2.isEmpty();
    // Must come before any term is matched, because WildcardMatch accepts an empty value for every
    // pattern. Of the non-empty patterns only a lone star passes here.
    if (P != QLatin1String("*") && AValue2.isEmpty())
        return false;
    // The ")" is missing on purpose of the scan: a group is consumed up to its closing parenthesis
    // in one step, so the set needs just what begins a group or separates terms.
    static const TpdfUtilsCharSet Operators = CreateCharSet(QStringLiteral("(;^&|"));
    bool Result = true;
    QChar Pending;
    // Joins a term to the result with the operator that stood before it. After a group Pending is
    // "(", and the empty text between the ")" and the next operator, or the end of the pattern, is
    // then ignored; otherwise it would count as a match. Working left to right, "a|b&c" on "a"
    // gives true, true, then false.
    const auto Combine = [&](bool R) {
        if (Pending.isNull())
            Result = R;
        else if (Pending == QLatin1Char('&'))
            Result = Result && R;
        else if (Pending != QLatin1Char('('))
            Result = Result || R;
    };
    for (;;) {
        int Pos = -1;
        const QChar Found = FirstChar(Operators, P, Pos);
        if (Pos < 0)
            break;
        bool R;
        if (P.startsWith(QLatin1Char('('))) {
            int E = ClosingParenthesis(P);
            if (E == 0) // an unbalanced group runs to the end of the pattern
                E = int(P.size()) + 1;
            // E is the 1-based position of the ")". For "(a|b)&c" it is 5: the inner three
            // characters are matched by a nested call, and removing five leaves "&c".
            R = MatchStrEx(P.mid(1, E - 2), AValue2, ACaseSensitive);
            P.remove(0, E);
        } else {
            R = MatchStr(P.left(Pos - 1), AValue2, ACaseSensitive);
            P.remove(0, Pos);
        }
        Combine(R);
        // The operator found now belongs to the next term, so it is stored only after this term
        // has been combined with the previous one.
        Pending = Found;
    }
    Combine(MatchStr(P, AValue2, ACaseSensitive));
    return Result;
}

QString TpdfUtils::EscapeString(const QString &AValue)
{
    QString R;
    R.reserve(AValue.size());
    for (QChar C : AValue) {
        const ushort U = C.unicode();
        const bool Escaped = U >= 128 || U == '"' || U == '\\' || U == 8 || U == 12 || U == 10 || U == 13 || U == 9;
        // Upper-casing covers just the digits; the "u" must stay lower case because UnescapeString
        // accepts no other. A character beyond 16 bits is written as its two surrogates, each with
        // its own escape.
        if (Escaped)
            R += QLatin1String("\\u") + QStringLiteral("%1").arg(U, 4, 16, QLatin1Char('0')).toUpper();
        else
            R += C;
    }
    return R;
}

QString TpdfUtils::UnescapeString(const QString &AValue)
{
    QString R;
    R.reserve(AValue.size());
    const qsizetype N = AValue.size();
    for (qsizetype I = 0; I < N; ++I) {
        const QChar C = AValue.at(I);
        if (C != QLatin1Char('\\')) {
            R += C;
            continue;
        }
        if (I + 1 >= N)
            throw Exception(QStringLiteral("Unexpected end of string"));
        const QChar Next = AValue.at(I + 1);
        if (Next == QLatin1Char('\\')) {
            R += Next;
            ++I;
            continue;
        }
        if (Next == QLatin1Char('u') && I + 5 < N) {
            int Code = 0;
            bool Ok = true;
            for (int K = 2; Ok && K <= 5; ++K) {
                const int D = HexValue(AValue.at(I + K), false);
                Ok = D >= 0;
                Code = Code * 16 + D;
            }
            if (Ok) {
                R += QChar(ushort(Code));
                I += 5;
                continue;
            }
        }
        // The position reported is the 1-based place of the backslash, not of the faulty digit.
        throw Exception(QStringLiteral("Invalid code at position %1").arg(I + 1));
    }
    return R;
}

QString TpdfUtils::URLEncode(const QString &AURL)
{
    QString R;
    // Encoding works on bytes, so a letter outside ASCII becomes several groups: "é" gives
    // "%C3%A9", and a blank gives "%20".
    for (const char B : AURL.toUtf8()) {
        const uchar U = uchar(B);
        if (U == '-' || U == '.' || U == '_' || (U >= '0' && U <= '9') || (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z'))
            R += QLatin1Char(char(U));
        else
            R += QStringLiteral("%%1").arg(U, 2, 16, QLatin1Char('0')).toUpper();
    }
    return R;
}

QString TpdfUtils::URLDecode(const QString &AURL)
{
    QByteArray Bytes;
    const qsizetype N = AURL.size();
    for (qsizetype I = 0; I < N; ++I) {
        const QChar C = AURL.at(I);
        if (C != QLatin1Char('%')) {
            Bytes.append(char(C.unicode() & 0xFF));
            continue;
        }
        if (I + 2 >= N)
            continue; // a "%" without two characters after it is dropped alone
        const int Hi = HexValue(AURL.at(I + 1), true), Lo = HexValue(AURL.at(I + 2), true);
        if (Hi >= 0 && Lo >= 0)
            Bytes.append(char(Hi * 16 + Lo));
        // Both characters are skipped even when they form no byte, so "a%2fb" gives "ab".
        I += 2;
    }
    // Converted in one go after the loop, since one character may be spread over several "%XX"
    // groups.
    QString R = QString::fromUtf8(Bytes);
    qsizetype Start = 0, End = R.size();
    while (Start < End && R.at(Start).unicode() <= 32)
        ++Start;
    while (End > Start && R.at(End - 1).unicode() <= 32)
        --End;
    return R.mid(Start, End - Start);
}

QByteArray TpdfUtils::Decode64ToBytes(const QString &AValue, bool AURL)
{
    if (AValue.isEmpty())
        return {};
    QString Text = AValue;
    if (AURL) {
        // URL-safe text often comes without padding; "YWI" becomes "YWI=" and decodes to "ab".
        while (Text.size() % 4 != 0)
            Text += QLatin1Char('=');
        // The decoder is called with its standard alphabet, in which "-" and "_" have no value.
        Text.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    }
    return QByteArray::fromBase64(Text.toLatin1());
}

QByteArray TpdfUtils::HexStrToBytes(const QString &AValue)
{
    QByteArray R;
    R.reserve(AValue.size() / 2);
    for (qsizetype I = 0; I + 1 < AValue.size(); I += 2) {
        const int Hi = HexValue(AValue.at(I), false), Lo = HexValue(AValue.at(I + 1), false);
        if (Hi < 0 || Lo < 0)
            throw EConvertError(QStringLiteral("'$%1' is not a valid integer value").arg(AValue.mid(I, 2)));
        R.append(char(Hi * 16 + Lo));
    }
    return R;
}

QString TpdfUtils::SaveStreamToHexStr(QIODevice *AStream)
{
    if (!AStream)
        return {};
    // Reads from the start wherever the stream stands, which SaveBitmapToHexStr relies on: its
    // buffer is at the end after writing. The stream is left at its end.
    AStream->seek(0);
    return QString::fromLatin1(AStream->readAll().toHex().toUpper());
}

void TpdfUtils::LoadStreamFromHexStr(const QString &AHexStr, QIODevice *AStream)
{
    // The whole text is decoded before the first write, so an invalid pair raises its error with
    // the stream untouched.
    const QByteArray Bytes = HexStrToBytes(AHexStr);
    constexpr qsizetype Chunk = 1048576;
    // Writes in pieces of at most 1048576 bytes; 2500000 bytes go out as two full pieces and one
    // of 402848.
    for (qsizetype I = 0; I < Bytes.size(); I += Chunk)
        AStream->write(Bytes.constData() + I, std::min(Chunk, Bytes.size() - I));
}

QString TpdfUtils::SaveBitmapToHexStr(const TBitmap *ABitmap)
{
    if (IsBitmapEmpty(ABitmap))
        return {};
    QBuffer Buffer;
    Buffer.open(QIODevice::ReadWrite);
    // A TpdfBitmap writes itself; any other bitmap is stored as PNG.
    if (auto *Pdf = qobject_cast<const TpdfBitmap *>(ABitmap))
        Pdf->SaveToStream(&Buffer);
    else
        Buffer.write(ABitmap->ToPNG());
    return SaveStreamToHexStr(&Buffer);
}

void TpdfUtils::LoadBitmapFromHexStr(const QString &AHexStr, TBitmap *ABitmap)
{
    const QByteArray Bytes = HexStrToBytes(AHexStr);
    // The marker is looked for in the decoded bytes, so an invalid hex pair raises its error
    // before this test and even for a null bitmap.
    if (Bytes.contains(";base64,") || !ABitmap)
        return;
    QBuffer Buffer;
    Buffer.setData(Bytes);
    Buffer.open(QIODevice::ReadOnly);
    if (auto *Pdf = qobject_cast<TpdfBitmap *>(ABitmap)) {
        Pdf->LoadFromStream(&Buffer);
        return;
    }
    const QImage Image = QImage::fromData(Bytes);
    // Thrown before SetImage, so the bitmap keeps its former picture when the data cannot be read.
    if (Image.isNull())
        throw EConvertError(QStringLiteral("Bitmap data is not a readable picture"));
    ABitmap->SetImage(Image);
}

std::unique_ptr<TpdfBitmap> TpdfUtils::CreateBitmapFromHexStr(const QString &AHexStr)
{
    // The caller gets a bitmap object even when the data held the ";base64," marker and nothing
    // was loaded into it.
    auto Bitmap = std::make_unique<TpdfBitmap>();
    LoadBitmapFromHexStr(AHexStr, Bitmap.get());
    return Bitmap;
}

QString TpdfUtils::EnDeCrypt(const QString &AValue)
{
    constexpr ushort Scramble = 0x15;
    QString R;
    R.reserve(AValue.size());
    for (QChar C : AValue) {
        const ushort B = C.unicode() & 0xFF;
        // The upper three bits stay and the lower five are XORed with a constant, which undoes
        // itself: "A" (0x41) becomes "T" (0x54), and "T" becomes "A" again.
        R += QChar(ushort((B & 0xE0) | ((B & 0x1F) ^ Scramble)));
    }
    return R;
}

QString TpdfUtils::FormatBytesAsString(double ASize)
{
    static const char *const Units[] = {"Bytes", "KB", "MB", "GB", "TB"};
    if (ASize <= -1)
        return {};
    int N = 0;
    // Stops at the last unit, so larger sizes simply grow there: 1536 gives 1.50 KB, and 2048 TB
    // stays 2048.00 TB.
    while (ASize >= 1024 && N < 4) {
        ASize /= 1024;
        ++N;
    }
    const QString Number = N == 0 ? FloatToStr(ASize) : FormatFloat(QStringLiteral("0.00"), ASize);
    return Number + QLatin1Char(' ') + QLatin1String(Units[N]);
}

bool TpdfUtils::IsDate(const QString &AValue, TDateTime &ADate)
{
    const TFormatSettings &Settings = FormatSettings();
    const QString Format = Settings.ShortDateFormat.toUpper();
    struct TPart
    {
        qsizetype Position;
        int *Value;
    };
    int Day = 0, Month = 0, Year = 0;
    // Each part ties the place of its letter in the format to the variable it fills. After
    // sorting, the first number of the text goes to Parts[0]: with a day-first format "31/12/2024"
    // sets Day to 31, with a month-first format the first number is the month.
    TPart Parts[3] = {{Format.indexOf(QLatin1Char('D')), &Day},
                      {Format.indexOf(QLatin1Char('M')), &Month},
                      {Format.indexOf(QLatin1Char('Y')), &Year}};
    std::sort(std::begin(Parts), std::end(Parts), [](const TPart &A, const TPart &B) { return A.Position < B.Position; });
    const QChar Sep = Settings.DateSeparator;
    const qsizetype S1 = AValue.indexOf(Sep);
    if (S1 < 0)
        return false;
    const qsizetype S2 = AValue.indexOf(Sep, S1 + 1);
    if (S2 < 0)
        return false;
    // Trimmed before the search for a blank, so that blanks around the last date field are not
    // taken for the start of a time.
    QString Last = AValue.mid(S2 + 1).trimmed();
    QString TimeText;
    if (const qsizetype Space = Last.indexOf(QLatin1Char(' ')); Space >= 0) {
        TimeText = Last.mid(Space);
        Last = Last.left(Space);
    }
    if (!ReadDecimal(AValue.left(S1), *Parts[0].Value) || !ReadDecimal(AValue.mid(S1 + 1, S2 - S1 - 1), *Parts[1].Value)
        || !ReadDecimal(Last, *Parts[2].Value))
        return false;
    // Only a quick upper limit; a zero day or month and days the month does not have are left to
    // TryEncodeDate.
    if (Day >= 32 || Month > 12)
        return false;
    int Hour = 0, Minute = 0, Second = 0;
    if (!TimeText.isEmpty()) {
        const QChar TSep = Settings.TimeSeparator;
        const qsizetype T1 = TimeText.indexOf(TSep);
        // A time needs at least hours and minutes: "10:30" passes, a lone "10" makes the whole
        // text no date.
        if (T1 < 0 || !ReadDecimal(TimeText.left(T1), Hour) || Hour > 23)
            return false;
        const qsizetype T2 = TimeText.indexOf(TSep, T1 + 1);
        if (T2 >= 0) {
            if (!ReadDecimal(TimeText.mid(T1 + 1, T2 - T1 - 1), Minute) || !ReadDecimal(TimeText.mid(T2 + 1), Second)
                || Second > 60)
                return false;
        } else if (!ReadDecimal(TimeText.mid(T1 + 1), Minute))
            return false;
        if (Minute > 59)
            return false;
    }
    TDateTime Date, Time;
    if (!TryEncodeDate(Year, Month, Day, Date) || !TryEncodeTime(Hour, Minute, Second, 0, Time))
        return false;
    // Days and the fraction of a day add up, 10:30 being 0.4375. ADate is written only here, so it
    // keeps its value whenever the result is false.
    ADate = TDateTime(Date.Value + Time.Value);
    return true;
}

TDateTime TpdfUtils::EpochToDateTime(const QString &AEpoch)
{
    constexpr double UnixDateDelta = 25569;
    // 86400 seconds are one day, so "86400" gives 25570, midnight of 2 January 1970.
    return TDateTime(UnixDateDelta + double(StrToInt64(AEpoch)) / 86400.0);
}

void TpdfUtils::SetDialogHooks(TFileDialogHook AFileHook, TMessageHook AMessageHook)
{
    // Both hooks change under one lock; passing nullptr for one of them brings back its real
    // dialog.
    std::lock_guard Guard(HookLock);
    FileHook = std::move(AFileHook);
    MessageHook = std::move(AMessageHook);
}

namespace {

bool RunFileDialog(bool Save, const QString &Folder, const QString &Name, const QString &Filter, QString &Chosen)
{
    TpdfUtils::TFileDialogHook Hook;
    {
        std::lock_guard Guard(HookLock);
        // Copied so that the lock is free during the call. The mutex is not recursive, and a hook
        // that called SetDialogHooks would otherwise block itself.
        Hook = FileHook;
    }
    if (Hook)
        return Hook(Save, Folder, Name, Filter, Chosen);
    // The library's filters are "Text|*.ext;*.ext2|..."; Qt wants "Text (*.ext *.ext2);;...".
    const QStringList Items = Filter.split(QLatin1Char('|'));
    QStringList QtFilters;
    // Takes label and pattern in pairs; a last label without a pattern is ignored.
    for (qsizetype I = 0; I + 1 < Items.size(); I += 2)
        QtFilters << Items[I] + QStringLiteral(" (") + QString(Items[I + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))
                         + QLatin1Char(')');
    QFileDialog Dialog(QApplication::activeWindow(), QString(), Folder, QtFilters.join(QStringLiteral(";;")));
    if (Save) {
        Dialog.setAcceptMode(QFileDialog::AcceptSave);
        Dialog.selectFile(Name);
    } else {
        Dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Chosen is left alone on cancel, so callers use it only after a true result.
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return false;
    Chosen = Dialog.selectedFiles().constFirst();
    return true;
}

} // namespace

bool TpdfUtils::SaveFile(QString &AFileName, const QString &AFilter, const TpdfUtilsFileCallBackEvent &ACallBack)
{
    const QFileInfo Info(AFileName);
    // Tested on the text because QFileInfo reports "." as the path of a bare name, which would
    // open the current folder instead of the documents folder.
    const bool HasFolder = AFileName.contains(QLatin1Char('/'));
    const QString Folder = AddBackslash(HasFolder ? Info.path() : GetDocumentsPath());
    QString Chosen;
    const bool Confirmed = RunFileDialog(true, Folder, Info.fileName(), AFilter, Chosen);
    if (Confirmed) {
        const QString Extension = Info.suffix();
        // With "report.pdf" suggested and "copy" chosen, the result is "copy.pdf"; a chosen name
        // that has an extension stays as it is.
        if (QFileInfo(Chosen).suffix().isEmpty() && !Extension.isEmpty())
            Chosen += QLatin1Char('.') + Extension;
        AFileName = Chosen;
    }
    // Called after a cancel too, then with the caller's unchanged name and false.
    if (ACallBack)
        ACallBack(AFileName, Confirmed);
    return Confirmed;
}

bool TpdfUtils::SelectFile(QString &AFileName, const QString &ADefaultFolder, const QString &AFilter,
                           const TpdfUtilsFileCallBackEvent &ACallBack)
{
    // An empty folder argument means the documents folder.
    const QString Folder = AddBackslash(ADefaultFolder.isEmpty() ? GetDocumentsPath() : ADefaultFolder);
    QString Chosen;
    const bool Confirmed = RunFileDialog(false, Folder, QString(), AFilter, Chosen);
    if (Confirmed)
        AFileName = Chosen;
    if (ACallBack)
        ACallBack(AFileName, Confirmed);
    return Confirmed;
}

int TpdfUtils::Message(const QString &AMessage)
{
    return Message(AMessage, TMsgDlgType::mtInformation, mbOK, 0);
}

int TpdfUtils::Message(const QString &AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int)
{
    TMessageHook Hook;
    {
        // Same pattern as in RunFileDialog: copy under the lock, call without it.
        std::lock_guard Guard(HookLock);
        Hook = MessageHook;
    }
    if (Hook)
        return Hook(AMessage, ADialogType, AButtons);
    // Ties a flag of AButtons to its Qt button and to the number returned for it; mbYes, for
    // instance, shows Yes and returns 6.
    static const struct
    {
        int Button;
        QMessageBox::StandardButton Qt;
        int Result;
    } Buttons[] = {{mbYes, QMessageBox::Yes, 6},          {mbNo, QMessageBox::No, 7},
                   {mbOK, QMessageBox::Ok, 1},            {mbCancel, QMessageBox::Cancel, 2},
                   {mbAbort, QMessageBox::Abort, 3},      {mbRetry, QMessageBox::Retry, 4},
                   {mbIgnore, QMessageBox::Ignore, 5},    {mbAll, QMessageBox::YesToAll, 12},
                   {mbNoToAll, QMessageBox::NoToAll, 13}, {mbYesToAll, QMessageBox::YesToAll, 14},
                   {mbHelp, QMessageBox::Help, 9},        {mbClose, QMessageBox::Close, 8}};
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    switch (ADialogType) {
    case TMsgDlgType::mtWarning: Icon = QMessageBox::Warning; break;
    case TMsgDlgType::mtError: Icon = QMessageBox::Critical; break;
    case TMsgDlgType::mtInformation: Icon = QMessageBox::Information; break;
    case TMsgDlgType::mtConfirmation: Icon = QMessageBox::Question; break;
    case TMsgDlgType::mtCustom: break;
    }
    QMessageBox Box(Icon, QString(), AMessage, QMessageBox::NoButton, QApplication::activeWindow());
    for (const auto &B : Buttons)
        if (AButtons & B.Button)
            Box.addButton(B.Qt);
    if (AButtons & mbYes)
        Box.setDefaultButton(QMessageBox::Yes);
    Box.exec();
    const auto Clicked = Box.standardButton(Box.clickedButton());
    for (const auto &B : Buttons)
        if (B.Qt == Clicked)
            return B.Result;
    // Reached when the clicked button belongs to no row of the table.
    return 0;
}

std::unique_ptr<QBuffer> TpdfUtils::DownloadImage(const QString &)
{
    return nullptr;
}

TComponent *TpdfUtils::Clone(TComponent *AComponent)
{
    if (!AComponent)
        return nullptr;
    const QString Name = AComponent->Name();
    QString Text;
    // The original is renamed for the time of writing, so no other thread may use it meanwhile.
    AComponent->SetName(QString());
    try {
        Text = ComponentToText(AComponent);
    } catch (...) {
        // The name has to come back on failure as well, or the caller's component would stay
        // nameless.
        AComponent->SetName(Name);
        throw;
    }
    // Restored before the copy is read, so an error while reading leaves the original intact.
    AComponent->SetName(Name);
    return ComponentFromText(Text);
}

QStringList TpdfUtils::ClipboardFormatNames()
{
    return {QStringLiteral("public.utf8-plain-text"), QStringLiteral("public.rtf"), QStringLiteral("public.html"),
            QStringLiteral("public.image"), QStringLiteral("TpdfClipBoard.StreamFormat"), QStringLiteral("RichEditorText")};
}
