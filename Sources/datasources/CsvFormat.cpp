/*
 * Turns CSV text into records and fields back into CSV lines. ReadCsvBytes decodes UTF-8 and
 * passes the text to ReadCsvText, which scans it once from front to back. Reader and writer share
 * one convention: an empty field without quotes is null, while a quoted empty field is an empty
 * text. TCSVParser loads a whole file through the same reader; its file name and delimiter must be
 * set before Open, after which Next moves a cursor and Field reads the row under it. Bad input is
 * reported as an ECsvError.
 */
#include "CsvFormat.h"
#include "Variants.h"

#include <QFile>
#include <QStringDecoder>

namespace {

bool IsBlank(QChar C)
{
    return C == u' ' || C == u'\t';
}

// A lone CR ends a line too, not only LF and CR LF.
bool IsLineEnd(QChar C)
{
    return C == u'\r' || C == u'\n';
}

[[noreturn]] void Malformed(int Line, const QString &Reason)
{
    // Line counts lines of the text from 1, not records; the two differ once a quoted field spans
    // lines.
    throw ECsvError(QStringLiteral("Line %1: %2").arg(Line).arg(Reason));
}

} // namespace

// Each pass of the outer loop reads one record, each pass of the inner loop one field. Both field
// branches stop at a delimiter, a line end or the end of the text, and the code after them relies
// on that.
QList<TCsvRecord> ReadCsvText(QStringView Text, const TCsvReadOptions &Options)
{
    QList<TCsvRecord> Records;
    qsizetype Pos = 0;
    const qsizetype End = Text.size();
    // A byte-order mark is skipped only at the very start; anywhere else it is ordinary text.
    if (End > 0 && Text[0] == QChar(0xFEFF))
        Pos = 1;
    int Line = 1;
    // Steps over one line end (CR LF counts once).
    auto SkipLineEnd = [&] {
        // Needs Pos on a line end; callers check that first.
        if (Text[Pos] == u'\r' && Pos + 1 < End && Text[Pos + 1] == u'\n')
            ++Pos;
        ++Pos;
        ++Line;
    };
    qsizetype Width = 0; // the fields of the last record, as room for the next
    while (Pos < End) {
        TCsvRecord Record;
        Record.Line = Line;
        Record.Fields.reserve(Width);
        bool HasContent = false;
        for (;;) {
            // one field
            qsizetype Start = Pos;
            // A blank that is the delimiter (a tab) ends the field instead.
            const auto Blank = [&](QChar C) { return IsBlank(C) && C != Options.Delimiter; };
            // Without Trim a blank before a quote stays, so the field does not start with the
            // quote and is read as plain text, quotes included.
            if (Options.Trim)
                while (Pos < End && Blank(Text[Pos]))
                    ++Pos;
            if (Pos < End && Text[Pos] == u'"') {
                // Remembered because Line moves on with each break inside the quotes; an unclosed
                // field is reported where it opened, not at the end of the text.
                const int QuoteLine = Line;
                // Starts as an empty but non-null string, so "" gives an empty text and not a
                // null.
                QString Field(u""_qs);
                ++Pos;
                for (;;) {
                    if (Pos >= End)
                        Malformed(QuoteLine, QStringLiteral("a quoted field is not closed."));
                    const QChar C = Text[Pos];
                    if (C == u'"') {
                        // A doubled quote stands for one quote and the field goes on; a single one
                        // closes it. So "a""b" reads as a"b.
                        if (Pos + 1 < End && Text[Pos + 1] == u'"') {
                            Field += u'"';
                            Pos += 2;
                            continue;
                        }
                        ++Pos;
                        break;
                    }
                    if (IsLineEnd(C)) {
                        // a line break inside the quotes belongs to the field, as LF
                        Field += u'\n';
                        SkipLineEnd();
                        continue;
                    }
                    Field += C;
                    ++Pos;
                }
                // Blanks after the closing quote are dropped even without Trim. So "a" ,b is
                // accepted, while "a"b is an error.
                while (Pos < End && Blank(Text[Pos]))
                    ++Pos;
                if (Pos < End && Text[Pos] != Options.Delimiter && !IsLineEnd(Text[Pos]))
                    Malformed(Line, QStringLiteral("text after the closing quote of a field."));
                Record.Fields.append(Field);
                HasContent = true;
            } else {
                if (!Options.Trim)
                    Pos = Start;
                Start = Pos;
                while (Pos < End && Text[Pos] != Options.Delimiter && !IsLineEnd(Text[Pos]))
                    ++Pos;
                QStringView Field = Text.mid(Start, Pos - Start);
                if (Options.Trim)
                    Field = Field.trimmed();
                // With Trim a field of blanks alone becomes null too; without Trim it keeps its
                // blanks as text.
                if (Field.isEmpty()) {
                    Record.Fields.append(VarNull());
                } else {
                    Record.Fields.append(Field.toString());
                    HasContent = true;
                }
            }
            // A delimiter always promises another field, even at the end of the text: "a," gives a
            // text and a null, and "," gives two nulls. It also counts as content, so such a line
            // is kept.
            if (Pos < End && Text[Pos] == Options.Delimiter) {
                ++Pos;
                HasContent = true;
                continue;
            }
            break;
        }
        // Pos is at a line end or at the end of the text here. A final line end therefore closes
        // the last record without starting another.
        if (Pos < End)
            SkipLineEnd();
        Width = Record.Fields.size();
        // Drops lines that hold a single empty field, that is, blank lines. A line of just "" is
        // kept, with one empty text.
        if (HasContent)
            Records.append(std::move(Record));
    }
    return Records;
}

QList<TCsvRecord> ReadCsvBytes(const QByteArray &Bytes, const TCsvReadOptions &Options)
{
    QStringDecoder Decoder(QStringDecoder::Utf8);
    const QString Text = Decoder(Bytes);
    // The whole text is decoded first; the search line by line runs only after a failure.
    // Splitting the bytes at LF cannot cut a character, because UTF-8 uses that byte for nothing
    // else.
    if (Decoder.hasError()) {
        // name the first line that does not decode
        const QList<QByteArray> Lines = Bytes.split('\n');
        for (qsizetype i = 0; i < Lines.size(); ++i) {
            QStringDecoder LineDecoder(QStringDecoder::Utf8);
            (void)QString(LineDecoder(Lines[i]));
            if (LineDecoder.hasError())
                Malformed(int(i) + 1, QStringLiteral("the file is not UTF-8 text."));
        }
        // Reached when the text fails as a whole but no line fails alone; the last line is named
        // then.
        Malformed(int(Lines.size()), QStringLiteral("the file is not UTF-8 text."));
    }
    return ReadCsvText(Text, Options);
}

namespace {

// Whether a field's text must go in quotes to read back as it is.
bool NeedsQuotes(QStringView Text, QChar Delimiter)
{
    // Without quotes an empty text would read back as null.
    if (Text.isEmpty())
        return true;
    // Any white space at either end, not only the blanks a quote may follow: reading with Trim
    // drops all of it from an unquoted field; at the start of a file a byte-order mark would read
    // as the file's.
    if (Text.front().isSpace() || Text.back().isSpace() || Text.front() == QChar::ByteOrderMark)
        return true;
    for (QChar C : Text)
        if (C == Delimiter || C == u'"' || C == u'\n' || C == u'\r')
            return true;
    return false;
}

} // namespace

// Appends to Line and adds no line end, so the caller can reuse one buffer and choose the line
// end.
void AppendCsvLine(QString &Line, const QVariant *Fields, qsizetype Count, QChar Delimiter)
{
    for (qsizetype i = 0; i < Count; ++i) {
        if (i > 0)
            Line += Delimiter;
        const QVariant &V = Fields[i];
        // A null writes nothing between its delimiters: a, null, b becomes a,,b.
        if (VarIsNull(V) || VarIsEmpty(V))
            continue;
        const QString Text = V.typeId() == QMetaType::QString ? V.toString() : VarToStr(V);
        if (!NeedsQuotes(Text, Delimiter)) {
            Line += Text;
            continue;
        }
        Line += u'"';
        // Quotes inside the text are doubled, the form ReadCsvText undoes: say "hi" becomes "say
        // ""hi""".
        for (QChar C : Text) {
            if (C == u'"')
                Line += u'"';
            Line += C;
        }
        Line += u'"';
    }
}

QString CsvLine(const QVariantList &Fields, QChar Delimiter)
{
    QString Line;
    AppendCsvLine(Line, Fields.constData(), Fields.size(), Delimiter);
    return Line;
}

// ---------------------------------------------------------------------------------------------
// The wizard's reader

void TCSVParser::Open()
{
    QFile File(SetDataFile);
    if (!File.exists())
        throw ECsvError(QStringLiteral("File:  ") + SetDataFile + QStringLiteral(" Not Found"));
    if (!File.open(QIODevice::ReadOnly))
        throw ECsvError(QStringLiteral("File:  ") + SetDataFile + QStringLiteral(" ") + File.errorString());
    // Read completely before the old contents are cleared, so malformed input throws and leaves
    // the earlier columns and rows in place. Trim is off, so blanks around unquoted fields are
    // kept.
    const QList<TCsvRecord> Records = ReadCsvBytes(File.readAll(), {.Delimiter = SetDelimeter, .Trim = false});
    FColumns.clear();
    FRows.clear();
    for (qsizetype i = 0; i < Records.size(); ++i) {
        QStringList Fields;
        for (const QVariant &F : Records[i].Fields)
            Fields.append(VarIsNull(F) ? QString() : F.toString());
        // The first record names the columns. Blank lines give no record, so the header may follow
        // some of them.
        if (i == 0)
            FColumns = Fields;
        else
            FRows.append(Fields);
    }
    FRow = 0;
    FEof = false;
}

void TCSVParser::Next()
{
    // With two rows FRow goes 0, 1, 2, and the step to 2 sets FEof.
    ++FRow;
    if (FRow >= FRows.size())
        FEof = true;
}

QString TCSVParser::Field(int Index) const
{
    if (Index < 0 || Index > GetFieldsCount())
        throw ECsvError(QStringLiteral("out of index column, Max: Fields[%1]").arg(GetFieldsCount()));
    // A row shorter than the header gives an empty string for the fields it lacks, because value()
    // answers a default outside the list.
    return FRows.value(FRow).value(Index);
}

QString TCSVParser::Field(const QString &Name) const
{
    // When two columns share a name, ignoring case, the first one wins.
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].compare(Name, Qt::CaseInsensitive) == 0)
            return Field(i);
    throw ECsvError(QStringLiteral("Column ") + Name + QStringLiteral(" Not Found"));
}
