// The library's JSON reader and writer, the settings persistence and the remaining utilities.
#include "Bitmap.h"
#include "ClassRegistry.h"
#include "Collection.h"
#include "Component.h"
#include "FormatSettings.h"
#include "Strings.h"
#include "pdfGraphicsTypes.h"
#include "pdfPersistence.h"
#include "pdfTypes.h"
#include "pdfUtils.h"
#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The tokens of a whole document ("{", "}", "[", "]", "n:name", "s:text", "i:42", "d:text",
// "true", "false", "null"), or the message of the error that stopped it.
QString Tokens(const QByteArray &Json)
{
    TpdfJSONReader Reader(Json);
    QStringList Out;
    try {
        for (;;) {
            // Peek only looks at the next token; the Read call in the branch takes it. A branch
            // that did not read would loop on the same token for good.
            switch (Reader.Peek()) {
            case TpdfJSONToken::jstoBeginObject: Reader.ReadBeginObject(); Out << "{"; break;
            case TpdfJSONToken::jstoEndObject: Reader.ReadEndObject(); Out << "}"; break;
            case TpdfJSONToken::jstoBeginArray: Reader.ReadBeginArray(); Out << "["; break;
            case TpdfJSONToken::jstoEndArray: Reader.ReadEndArray(); Out << "]"; break;
            case TpdfJSONToken::jstoName: Out << "n:" + Reader.ReadName(); break;
            case TpdfJSONToken::jstoBoolean: Out << (Reader.ReadBoolean() ? "true" : "false"); break;
            case TpdfJSONToken::jstoNull: Reader.ReadNull(); Out << "null"; break;
            case TpdfJSONToken::jstoText: Out << "s:" + Reader.ReadString(); break;
            // Numbers are taken as text, so "1e5" and "-2.5E-3" show up in the form they have in
            // the document.
            case TpdfJSONToken::jstoNumber: Out << "n=" + Reader.ReadString(); break;
            case TpdfJSONToken::jstoEOF: return Out.join(' ');
            }
        }
    } catch (const Exception &E) {
        // The tokens gathered before the error are dropped, and the message alone is the result.
        return E.Message();
    }
}

TEST(PdfJsonReader, DocumentsReadAsTheirTokensOrStopWithTheirMessage)
{
    const struct
    {
        QByteArray Json;
        QString Expected;
    } Cases[] = {
        {"[]", "[ ]"},
        {"{}", "{ }"},
        {" {\"a\" : 1 } \r\n", "{ n:a n=1 }"},
        {"{\"a\":1}{}", "Multiple root values not allowed"},
        {"\"top\"", "Object or array expected as top-level value"},
        {"12", "Object or array expected as top-level value"},
        {"[1,]", "Value expected but invalid character found"},
        {"{\"a\":1,}", "Name expected"},
        {"{\"a\" 1}", "Colon expected"},
        {"[1 2]", "Unterminated array"},
        {"{\"a\":1 \"b\":2}", "Unterminated object"},
        {"[TRUE,False,nULL]", "[ true false null ]"},
        {"[truex]", "Value expected but invalid character found"},
        {"[01]", "Value expected but invalid character found"},
        {"[0,-0,0.5,1e5,-2.5E-3]", "[ n=0 n=0 n=0.5 n=1e5 n=-2.5E-3 ]"},
        {"[9223372036854775807,-9223372036854775808]", "[ n=9223372036854775807 n=-9223372036854775808 ]"},
        {"[1", "End of JSON input reached."},
        {"[1.]", "Value expected but invalid character found"},
        {"[\"  x\",\"a\\u0022b\\\\c\"]", "[ s:  x s:a\"b\\c ]"},
        {"[\"a\\nb\"]", "Invalid code at position 2"},
        // A backslash does not protect a quote; a string running to the end is no error.
        {"[\"open", "Unterminated array"},
        {"[/* no comments */1]", "Value expected but invalid character found"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Tokens(C.Json), C.Expected) << C.Json.constData();
}

TEST(PdfJsonReader, NumbersConvertOnlyWhereTheyFit)
{
    // The values are chosen at the limits: the first is one above the largest 64-bit integer, the
    // second fits 64 bits but not 32, and the third is no whole number.
    TpdfJSONReader Reader(QByteArray("[9223372036854775808,3000000000,2.5,2.0,\"7\",\"x\",12]"));
    Reader.ReadBeginArray();
    EXPECT_EQ(Reader.Peek(), TpdfJSONToken::jstoNumber);
    // The double reader accepts the number that is too large for any of the integer readers used
    // here.
    EXPECT_DOUBLE_EQ(Reader.ReadDouble(), 9223372036854775808.0);
    try {
        Reader.ReadInteger();
        // Reached only if no exception came; it records the failure and leaves the test.
        FAIL();
    } catch (const TpdfJSONReader::EInvalidStateException &E) {
        EXPECT_EQ(E.Message(), "Invalid Json parser state. Expected state: 11");
    }
    EXPECT_EQ(Reader.ReadInt64(), 3000000000); // still pending after the failed read
    // 2.5 has a fraction, so it is refused and stays pending for ReadString, while 2.0 on the line
    // after that is whole and reads as 2.
    EXPECT_THROW(Reader.ReadInteger(), TpdfJSONReader::EInvalidStateException);
    EXPECT_EQ(Reader.ReadString(), "2.5");
    EXPECT_EQ(Reader.ReadInteger(), 2);
    // A string that holds a number is converted, so "7" serves as an integer.
    EXPECT_EQ(Reader.ReadInteger(), 7);
    EXPECT_THROW(Reader.ReadDouble(), EConvertError);
    EXPECT_EQ(Reader.ReadString(), "x"); // the text that did not convert
    // A failed read of the wrong kind leaves the number in place too, so the text 12 can still be
    // taken and the array closed.
    EXPECT_THROW(Reader.ReadBoolean(), TpdfJSONReader::EInvalidStateException);
    EXPECT_EQ(Reader.ReadString(), "12");
    Reader.ReadEndArray();
    EXPECT_TRUE(Reader.Eof());
}

TEST(PdfJsonReader, NestingStopsAt255AndSkippingTakesWholeValues)
{
    // 255 open arrays are accepted and one more is refused. Counting the brackets among the tokens
    // shows that each level was reported.
    EXPECT_EQ(Tokens(QByteArray(255, '[') + QByteArray(255, ']')).count('['), 255);
    EXPECT_EQ(Tokens(QByteArray(256, '[') + QByteArray(256, ']')), "Maximum level of nested structured reached.");

    // The nested value holds a string with a closing brace. Skipping must go by tokens and not by
    // counting braces, or it would stop inside that string.
    TpdfJSONReader Reader(QByteArray("{\"skip\":{\"a\":[1,{\"b\":\"}\"}]},\"keep\":3}"));
    Reader.ReadBeginObject();
    EXPECT_EQ(Reader.Peek(), TpdfJSONToken::jstoName);
    EXPECT_EQ(Reader.PeekName(), "skip");
    Reader.SkipValue(); // the name alone
    Reader.SkipValue(); // its whole value
    EXPECT_EQ(Reader.ReadName(), "keep");
    EXPECT_EQ(Reader.ReadInteger(), 3);
    // HasNext speaks for the current object, so it is false before the closing brace although that
    // token is still unread.
    EXPECT_FALSE(Reader.HasNext());
}

TEST(PdfJsonWriter, WritesCompactAndIndentedAndDeliversOnlyWhenFreed)
{
    const auto Example = [](int Indent) {
        QBuffer Target;
        Target.open(QIODevice::ReadWrite);
        {
            // The inner block ends the writer's life before the target is read, as the text is
            // delivered by its destructor. Close only checks that the document is complete, and
            // the target is still empty after it.
            TpdfJSONWriter Writer(&Target);
            Writer.SetIndentLength(Indent);
            Writer.WriteBeginObject().WriteName("a").WriteInteger(1).WriteName("b").WriteBeginArray();
            Writer.WriteInteger(1).WriteInteger(2).WriteEndArray().WriteEndObject();
            Writer.Close();
            EXPECT_EQ(Target.size(), 0);
        }
        return QString::fromLatin1(Target.data());
    };
    EXPECT_EQ(Example(0), "{\"a\":1,\"b\":[1,2]}");
    EXPECT_EQ(Example(0).size(), 17);
    // An indent above 0 also brings line ends of carriage return and line feed and a space after
    // each colon; with 0 there is neither.
    EXPECT_EQ(Example(2), "{\r\n  \"a\": 1,\r\n  \"b\": [\r\n    1,\r\n    2\r\n  ]\r\n}");

    QBuffer Target;
    Target.open(QIODevice::ReadWrite);
    {
        TpdfJSONWriter Writer(&Target);
        Writer.WriteBeginArray().WriteString(QStringLiteral("\"\t\u00E9")).WriteDouble(0.5).WriteDouble(1e20)
            .WriteBoolean(false).WriteNull().WriteBeginObject().WriteEndObject().WriteEndArray();
    }
    EXPECT_EQ(Target.data(), "[\"\\u0022\\u0009\\u00E9\",0.5,1E20,false,null,{}]");
}

TEST(PdfJsonWriter, MisuseRaisesAtTheStepThatBreaksTheDocument)
{
    using W = TpdfJSONWriter;
    // A name written inside an array raises nothing by itself, hence the empty message: it is held
    // back, and the value that follows raises the error. An empty name is refused at once.
    const struct
    {
        std::function<void(W &)> Steps;
        QString Message;
    } Cases[] = {
        {[](W &w) { w.WriteString("x"); }, "Object or array expected as top-level value"},
        {[](W &w) { w.WriteInteger(1); }, "Object or array expected as top-level value"},
        {[](W &w) { w.WriteBeginObject().WriteEndObject().WriteBeginObject(); }, "Multiple root values not allowed"},
        {[](W &w) { w.WriteBeginObject().WriteName("a").WriteName("b"); }, "Json value missing"},
        {[](W &w) { w.WriteBeginObject().WriteName("a").WriteEndObject(); }, "Json value missing"},
        {[](W &w) { w.WriteBeginObject().WriteString("x"); }, "Invalid nesting. Not all arrays/objects were properly closed."},
        {[](W &w) { w.WriteBeginObject().WriteEndArray(); }, "Invalid nesting. Not all arrays/objects were properly closed."},
        {[](W &w) { w.Close(); }, "Invalid nesting. Not all arrays/objects were properly closed."},
        {[](W &w) { w.WriteBeginArray().Close(); }, "Invalid nesting. Not all arrays/objects were properly closed."},
        {[](W &w) { w.WriteBeginArray().WriteName("a"); }, ""},
        {[](W &w) { w.WriteBeginArray().WriteName("a").WriteInteger(1); }, "Cannot write name in current Json scope"},
        {[](W &w) { w.WriteBeginArray().WriteName(""); }, "Cannot write empty name"},
        {[](W &w) { for (int i = 0; i < 256; ++i) w.WriteBeginArray(); }, "Maximum level of nested structured reached."},
    };
    for (const auto &C : Cases) {
        QBuffer Target;
        Target.open(QIODevice::ReadWrite);
        // The writer is declared after its target and so is destroyed first. It needs the target
        // in its destructor, also when a step has raised.
        TpdfJSONWriter Writer(&Target);
        QString Message;
        try {
            C.Steps(Writer);
        } catch (const Exception &E) {
            Message = E.Message();
        }
        // Message stays empty when the steps raise nothing, which is what the case with the empty
        // text expects.
        EXPECT_EQ(Message, C.Message);
    }
}

// An object of every kind the walk knows.
class TTestItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    // Q_INVOKABLE makes the constructor known to Qt's meta-object system, so that an item can be
    // created from its class alone.
    Q_INVOKABLE explicit TTestItem(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &Value) { m_caption = Value; }

private:
    QString m_caption;
};

// The object members have no WRITE and hand out pointers to parts held by value. Loading therefore
// has to fill the existing parts and cannot replace them.
class TTestSettings : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString title READ Title WRITE SetTitle)
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(quint32 Flags READ Flags WRITE SetFlags)
    Q_PROPERTY(TStringList *Lines READ Lines)
    Q_PROPERTY(TpdfBitmap *Picture READ Picture)
    Q_PROPERTY(TpdfGraphicsFill *Fill READ Fill)
    Q_PROPERTY(TpdfGraphicsStroke *Stroke READ Stroke)
    Q_PROPERTY(TpdfObjectList *Items READ Items)
    Q_PROPERTY(TpdfIntegerList *Numbers READ Numbers)
    Q_PROPERTY(TCollection *Rows READ Rows)
    Q_PROPERTY(TFont *Font READ Font)
public:
    // The collection is told its item class here, so its Add makes TTestItem objects. The static
    // casts in the tests rely on that.
    Q_INVOKABLE explicit TTestSettings(QObject *Owner = nullptr)
        : TPersistent(Owner), m_rows(TCollection::ItemClassOf<TTestItem>(), this)
    {
    }
    QString Title() const { return m_title; }
    void SetTitle(const QString &V) { m_title = V; }
    int Count() const { return m_count; }
    void SetCount(int V) { m_count = V; }
    double Ratio() const { return m_ratio; }
    void SetRatio(double V) { m_ratio = V; }
    quint32 Flags() const { return m_flags; }
    void SetFlags(quint32 V) { m_flags = V; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool V) { m_enabled = V; }
    TStringList *Lines() { return &m_lines; }
    TpdfBitmap *Picture() { return &m_picture; }
    TpdfGraphicsFill *Fill() { return &m_fill; }
    TpdfGraphicsStroke *Stroke() { return &m_stroke; }
    TpdfObjectList *Items() { return &m_items; }
    TpdfIntegerList *Numbers() { return &m_numbers; }
    TCollection *Rows() { return &m_rows; }
    TFont *Font() { return &m_font; }

private:
    QString m_title;
    int m_count = 0;
    double m_ratio = 0;
    bool m_enabled = false;
    quint32 m_flags = 0;
    TStringList m_lines;
    TpdfBitmap m_picture;
    TpdfGraphicsFill m_fill;
    TpdfGraphicsStroke m_stroke;
    TpdfObjectList m_items;
    TpdfIntegerList m_numbers;
    TCollection m_rows;
    TFont m_font;
};

// With no properties of its own, it shows what is written for an object at the very least: the
// type member alone.
class TEmptySettings : public TPersistent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TEmptySettings(QObject *Owner = nullptr) : TPersistent(Owner) {}
};

class PdfPersistence : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClasses<TTestSettings, TEmptySettings>();
        // This constructor takes a collection and not an owner, so the class is registered with a
        // function that makes the item. It ignores the component it is given and returns an item
        // that belongs to no collection yet.
        RegisterClass(&TTestItem::staticMetaObject, [](TComponent *) -> TPersistent * { return new TTestItem; });
    }
    static QString Save(QObject *Object)
    {
        QBuffer Buffer;
        Buffer.open(QIODevice::ReadWrite);
        TpdfPersistence::SaveSettingsToStream(Object, &Buffer);
        // Latin-1 is enough here because the writer escapes all characters beyond ASCII.
        return QString::fromLatin1(Buffer.data());
    }
    static QObject *Create(const QString &Json, const QMetaObject *Base)
    {
        QBuffer Buffer;
        // QBuffer takes new data only while it is closed, so the data is set before opening.
        Buffer.setData(Json.toLatin1());
        Buffer.open(QIODevice::ReadOnly);
        TpdfReader Reader(&Buffer);
        // The reader makes the object named by the document, and the caller has to delete it. Base
        // is the class that it must inherit from.
        return Reader.Read(Base);
    }
};

TEST_F(PdfPersistence, AnObjectWithEverythingItOwnsRoundTrips)
{
    TTestSettings Source;
    Source.SetTitle("Tank \"A\" – ü");
    Source.SetCount(-7);
    Source.SetRatio(0.25);
    Source.SetEnabled(true);
    Source.SetFlags(0xFFFFFFF0u); // above the signed 32-bit range
    Source.Lines()->Add("one");
    Source.Lines()->Add("");
    Source.Picture()->SetSize(3, 2);
    Source.Picture()->Clear(0xFF336699);
    // Only red, green and blue are saved, as "#FF0000". The half transparent 0x80 is lost, and the
    // colour comes back opaque.
    Source.Fill()->SetColor(0x80FF0000);
    Source.Fill()->SetKind(TpdfGraphicsFillKind::gfkGradient);
    // 0 has a name of its own in the document, "gcNull", and so returns as 0 and not as opaque
    // black.
    Source.Stroke()->SetColor(0);
    Source.Stroke()->SetWidth(2.5f);
    auto *Nested = new TpdfGraphicsStroke;
    Nested->SetWidth(4);
    Source.Items()->Add(Nested);
    // A null item is written as null but not restored, so the copy's list is one shorter than the
    // source's.
    Source.Items()->Add(nullptr);
    Source.Numbers()->Items = {3, -1, 2147483647};
    static_cast<TTestItem *>(Source.Rows()->Add())->SetCaption("r1");
    static_cast<TTestItem *>(Source.Rows()->Add())->SetCaption("r2");
    Source.Font()->SetSize(12);

    const QString Json = Save(&Source);
    // Members are written in order of their names and not of their declaration: title is declared
    // first, yet Count, Enabled and Fill lead. The type comes before them all.
    EXPECT_TRUE(Json.startsWith("{\"$type\":\"TTestSettings\",\"Count\":-7,\"Enabled\":true,\"Fill\":{\"$type\":\"TpdfGraphicsFill\",\"Color\":\"#FF0000\""))
        << Json.toStdString();
    EXPECT_TRUE(Json.contains("\"Color\":\"gcNull\"")) << Json.toStdString();
    // The flag travels with the size and decides how it is read: with true 12 stays 12, whereas
    // another test reads 12 with false and gets 16.
    EXPECT_TRUE(Json.contains("\"Size\":12,\"IsFMX\":true")) << Json.toStdString();
    EXPECT_TRUE(Json.contains("\"title\":\"Tank \\u0022A\\u0022 \\u2013 \\u00FC\"")) << Json.toStdString();
    EXPECT_TRUE(Json.contains("\"Numbers\":[3,-1,2147483647]"));
    EXPECT_TRUE(Json.contains("\"Items\":[{\"$type\":\"TpdfGraphicsStroke\""));

    // The type is looked up by name, so this works only because SetUpTestSuite registered the
    // classes.
    std::unique_ptr<QObject> Read(Create(Json, &TPersistent::staticMetaObject));
    auto *Copy = qobject_cast<TTestSettings *>(Read.get());
    ASSERT_TRUE(Copy);
    EXPECT_EQ(Copy->Title(), Source.Title());
    EXPECT_EQ(Copy->Count(), -7);
    EXPECT_EQ(Copy->Ratio(), 0.25);
    EXPECT_TRUE(Copy->Enabled());
    EXPECT_EQ(Copy->Flags(), 0xFFFFFFF0u);
    EXPECT_EQ(Copy->Lines()->Text(), Source.Lines()->Text());
    ASSERT_EQ(Copy->Picture()->Width(), 3);
    EXPECT_EQ(Copy->Picture()->Pixel(1, 1), 0xFF336699u);
    EXPECT_EQ(Copy->Fill()->Color(), 0xFFFF0000u); // alpha is not kept
    EXPECT_EQ(Copy->Fill()->Kind(), TpdfGraphicsFillKind::gfkGradient);
    EXPECT_EQ(Copy->Stroke()->Color(), 0u);
    EXPECT_EQ(Copy->Stroke()->Width(), 2.5f);
    ASSERT_EQ(Copy->Items()->Count(), 1); // the null item is skipped
    auto *ReadNested = qobject_cast<TpdfGraphicsStroke *>(Copy->Items()->Items(0));
    ASSERT_TRUE(ReadNested);
    EXPECT_EQ(ReadNested->Width(), 4.f);
    EXPECT_EQ(Copy->Numbers()->Items, Source.Numbers()->Items);
    ASSERT_EQ(Copy->Rows()->Count(), 2);
    EXPECT_EQ(static_cast<TTestItem *>(Copy->Rows()->Items(1))->Caption(), "r2");
    EXPECT_EQ(Copy->Font()->Size(), 12);
    // Written again the same, but for the null item, which reading skipped.
    EXPECT_EQ(Save(Copy).toStdString(), QString(Json).replace(",null]", "]").toStdString());
}

TEST_F(PdfPersistence, TypesMembersAndExclusionsFollowTheDocumentRules)
{
    TEmptySettings Empty;
    EXPECT_EQ(Save(&Empty), "{\"$type\":\"TEmptySettings\"}");
    EXPECT_THROW(Save(nullptr), TpdfJSONWriter::EObjectOrArrayExpected);

    // All cases are read with TpdfGraphicsStroke as the base. That is why the fill, a class that
    // exists, is refused, and why the last case gets as far as converting its width.
    const struct
    {
        QString Json;
        QString Message;
    } Errors[] = {
        {"{\"Count\":1}", "\"$type\" property not found in Object descriptor."},
        {"{}", "\"$type\" property not found in Object descriptor."},
        {"{\"$type\":\"TNoSuch\"}", "Type \"TNoSuch\" not found"},
        {"{\"$type\":\"TpdfGraphicsFill\"}", "Type \"TpdfGraphicsFill\" does not inherit from TpdfGraphicsStroke"},
        {"{\"$type\":\"TpdfGraphicsStroke\",\"Width\":\"wide\"}", "'wide' is not a valid floating point value"},
    };
    for (const auto &E : Errors) {
        QString Message;
        try {
            // When the document is accepted against expectation, the object is deleted here and
            // the empty message makes the comparison fail.
            delete Create(E.Json, &TpdfGraphicsStroke::staticMetaObject);
        } catch (const Exception &X) {
            Message = X.Message();
        }
        EXPECT_EQ(Message, E.Message) << E.Json.toStdString();
    }

    // Without a type member FromJSON reads the same document; unknown members go whole.
    TTestSettings Target;
    // The target is already there, so the unknown type "X" is no error. The object under "Nothing"
    // has to be skipped whole, or its inner members would be taken for those of the target.
    pdfFromJSON(&Target, "{\"Nothing\":{\"a\":[1,{\"b\":2}]},\"Count\":5,\"$type\":\"X\",\"Font\":{\"Size\":12,\"IsFMX\":false}}");
    EXPECT_EQ(Target.Count(), 5);
    EXPECT_EQ(Target.Font()->Size(), 16); // a size in pixels becomes points
    EXPECT_EQ(TpdfPersistence::TypePropertyName(), "$type");

    // An exclusion holds for one export only, on writing and on reading.
    Target.SetRatio(1.5);
    // Names to exclude are matched without regard to case: "ratio" removes Ratio.
    EXPECT_FALSE(pdfToJSON(&Target, {"ratio"}).contains("Ratio"));
    EXPECT_TRUE(pdfToJSON(&Target).contains("\"Ratio\":1.5"));
    TpdfPersistence::SetGlobalExcludeProperties({"Count"});
    pdfFromJSON(&Target, "{\"Count\":9,\"Ratio\":2}");
    // The list belongs to the class and not to Target, so it is emptied before it can reach other
    // tests.
    TpdfPersistence::SetGlobalExcludeProperties({});
    // The 9 in the document was passed over, and the value from the earlier load stays, while
    // Ratio was read as usual.
    EXPECT_EQ(Target.Count(), 5);
    EXPECT_EQ(Target.Ratio(), 2);
}

TEST_F(PdfPersistence, FilesAreReplacedWholeAndAFailedLoadKeepsWhatWasRead)
{
    QTemporaryDir Dir;
    const QString Path = Dir.filePath("settings.json");
    TTestSettings Source;
    Source.SetCount(3);
    TpdfPersistence::SaveSettingsToFile(&Source, Path);
    TTestSettings Target;
    TpdfPersistence::LoadSettingsFromFile(&Target, Path);
    EXPECT_EQ(Target.Count(), 3);

    TTestSettings Broken;
    // The text breaks off within Ratio, after Count was already set. Loading goes member by member
    // and does not undo what it has assigned.
    EXPECT_THROW(pdfFromJSON(&Broken, "{\"Count\":4,\"Ratio\":[1,"), Exception);
    EXPECT_EQ(Broken.Count(), 4);
    EXPECT_THROW(TpdfPersistence::LoadSettingsFromFile(&Target, Dir.filePath("none.json")), EFOpenError);
}

TEST(PdfUtilsMore, TextCodecsFiltersAndDatesFollowTheirRules)
{
    EXPECT_EQ(TpdfUtils::UnescapeString(TpdfUtils::EscapeString(QStringLiteral("a\"\\\b\f\n\r\t\u00E9\u20AC"))),
              QStringLiteral("a\"\\\b\f\n\r\t\u00E9\u20AC"));
    // Quotes are escaped by code and not as a backslash with a quote, which matches the reader:
    // there a backslash does not protect a quote.
    EXPECT_EQ(TpdfUtils::EscapeString(QStringLiteral("\"\u00E9")), "\\u0022\\u00E9");
    for (const auto &[Text, Message] : {std::pair{"\\n", "Invalid code at position 1"},
                                        std::pair{"ab\\", "Unexpected end of string"},
                                        std::pair{"\\u12", "Invalid code at position 1"}}) {
        try {
            TpdfUtils::UnescapeString(Text);
            ADD_FAILURE() << Text;
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message(), Message);
        }
    }
    // The text is encoded as UTF-8 first, so the accented letter gives two bytes, C3 and BC. A
    // space becomes "%20", and in decoding a plus sign stays a plus sign.
    EXPECT_EQ(TpdfUtils::URLEncode(QStringLiteral("a b/\u00FC")), "a%20b%2F%C3%BC");
    EXPECT_EQ(TpdfUtils::URLDecode("a%20b%2F%C3%BC"), QStringLiteral("a b/\u00FC"));
    EXPECT_EQ(TpdfUtils::URLDecode("%2f"), "");
    EXPECT_EQ(TpdfUtils::URLDecode(" a+b%"), "a+b");
    // In the URL alphabet "-", "_" and "8" stand for 62, 63 and 60, the bits 111110 111111 111100.
    // They make the bytes FB and FF, with two bits left over, and no padding is needed.
    EXPECT_EQ(TpdfUtils::Decode64ToBytes("-_8", true), QByteArray("\xfb\xff", 2));
    // The fifth digit has no partner and is dropped. Characters that are no digits raise an error.
    EXPECT_EQ(TpdfUtils::HexStrToBytes("0aFf1"), QByteArray("\x0a\xff", 2));
    EXPECT_THROW(TpdfUtils::HexStrToBytes("zz"), EConvertError);
    // The function is its own inverse: a second call on the result restores the text.
    const QString Scrambled = TpdfUtils::EnDeCrypt(QStringLiteral("Secret \u00FF!"));
    EXPECT_NE(Scrambled, QStringLiteral("Secret \u00FF!"));
    EXPECT_EQ(TpdfUtils::EnDeCrypt(Scrambled), QStringLiteral("Secret \u00FF!"));

    EXPECT_EQ(TpdfUtils::FormatBytesAsString(-1), "");
    EXPECT_EQ(TpdfUtils::FormatBytesAsString(0), "0 Bytes");
    // 1536 / 1024 = 1.5, shown with two decimals. Plain bytes have none, a negative count gives an
    // empty text, and TB is the largest unit used, so 2048 of them are not converted further.
    EXPECT_EQ(TpdfUtils::FormatBytesAsString(1536), "1.50 KB");
    EXPECT_EQ(TpdfUtils::FormatBytesAsString(1048576), "1.00 MB");
    EXPECT_EQ(TpdfUtils::FormatBytesAsString(1024.0 * 1024 * 1024 * 1024 * 2048), "2048.00 TB");

    TFormatSettings DayFirst;
    DayFirst.ShortDateFormat = "dd/mm/yyyy";
    // IsDate takes no format of its own. It follows the settings in force, which this object holds
    // at day first for the rest of the test.
    TFormatSettingsPin Pin(DayFirst);
    TDateTime Date;
    EXPECT_TRUE(TpdfUtils::IsDate("31/12/2024 23:59", Date));
    EXPECT_TRUE(TpdfUtils::IsDate("31/12/2024 10:30", Date));
    // A date value counts days, so half past ten adds 10.5 / 24 to the day.
    EXPECT_NEAR(Date.Value - EncodeDate(2024, 12, 31).Value, 10.5 / 24, 1e-9);
    // In turn: a day, an hour and a month out of range, the wrong separator, a day that February
    // lacks, and a letter in place of the year.
    for (const char *Bad : {"32/12/2024", "31/12/2024 24:00", "31/13/2024", "31-12-2024", "31/02/2024", "1/1/x"})
        EXPECT_FALSE(TpdfUtils::IsDate(Bad, Date)) << Bad;
    // 86400 seconds are one day, and 1 January 1970 is day 25569 of the date count.
    EXPECT_EQ(TpdfUtils::EpochToDateTime("86400").Value, 25570);

    // A leading comparison sign compares as numbers: 10 is above 5, though as text it would sort
    // before it. A leading "!" reverses the result. A pattern without wildcards must match the
    // whole value, so "ab" does not match "abc".
    const struct
    {
        const char *Pattern, *Value;
        bool CaseSensitive, Expected;
    } Filters[] = {{"a*", "abc", true, true},   {"a?c", "abc", true, true},  {"A*", "abc", true, false},
                   {"A*", "abc", false, true},  {">5", "10", true, true},    {">=10", "10", true, true},
                   {">5", "3", true, false},    {"<5", "3", true, true},     {"!a*", "abc", true, false},
                   {"ab", "abc", true, false}};
    for (const auto &F : Filters)
        EXPECT_EQ(TpdfUtils::MatchStr(F.Pattern, F.Value, F.CaseSensitive), F.Expected) << F.Pattern << " " << F.Value;
    EXPECT_TRUE(TpdfUtils::MatchStrEx("a*|b*", "bx", true));
    // The group holds through "b*", and "*x" holds as well. In the next case the group still holds
    // but "*y" does not, so the whole fails.
    EXPECT_TRUE(TpdfUtils::MatchStrEx("(a*|b*)&*x", "bx", true));
    EXPECT_FALSE(TpdfUtils::MatchStrEx("(a*|b*)&*y", "bx", true));
    EXPECT_TRUE(TpdfUtils::MatchStrEx("", "", true));
    EXPECT_FALSE(TpdfUtils::MatchStrEx("a", "", true));
    EXPECT_TRUE(TpdfUtils::MatchStrEx("(b*", "bx", true)); // an open group runs to the end

    TStringList Fields;
    // Without quoting, empty fields are kept, also the one after the last comma, which makes four.
    // With quoting below, commas inside quotes belong to the field, doubled quotes become one, and
    // empty fields are left out. The list is emptied before each split.
    TpdfUtils::Split(',', "a,,b,", &Fields, false);
    EXPECT_EQ(Fields.Text(), "a\n\nb\n\n");
    TpdfUtils::Split(',', "\"x,\"\"y\"\" z\",,b,", &Fields, true);
    EXPECT_EQ(Fields.Text(), "x,\"y\" z\nb\n");
    EXPECT_EQ(TpdfUtils::StripLogicSpaces("a b \"c d\" e"), "ab\"c d\"e");
    // The result is the 1-based place of the bracket that closes the first one. The inner pair is
    // passed over, and the stray bracket at the end is not reached.
    EXPECT_EQ(TpdfUtils::ClosingParenthesis("(a(b))c)"), 6);
    int Pos = 0;
    // The bar at 3 lies within quotes and does not count, so the first hit is the ampersand at 7.
    EXPECT_EQ(TpdfUtils::FirstChar(TpdfUtils::CreateCharSet("&|"), "\"a|b\"c&d", Pos), QChar('&'));
    EXPECT_EQ(Pos, 7);
    // The letters are 26 small and 26 capital ones; 52 - 3 = 49.
    EXPECT_EQ(TpdfUtils::SubCharSet(TpdfUtils::AlphaCharSet(), TpdfUtils::CreateCharSet("abc")).size(), 49);
}

TEST(PdfUtilsMore, DialogsGoThroughTheHookAndCloneCopiesAComponent)
{
    QStringList Asked;
    TpdfUtils::SetDialogHooks(
        [&](bool Save, const QString &Folder, const QString &Name, const QString &, QString &Chosen) {
            Asked << QStringLiteral("%1 %2 %3").arg(Save ? "save" : "open", Folder, Name);
            // The hook answers without an extension, and SaveFile adds ".pdf" from its filter.
            // Returning Save confirms the save dialog and declines the open one.
            Chosen = "/tmp/out/report";
            return Save;
        },
        [&](const QString &Message, TMsgDlgType, TMsgDlgButtons Buttons) {
            Asked << Message + QString::number(Buttons);
            return 6;
        });
    QString Name = "/data/old.pdf";
    bool Heard = false;
    EXPECT_TRUE(TpdfUtils::SaveFile(Name, "PDF|*.pdf", [&](const QString &, bool Confirmed) { Heard = Confirmed; }));
    EXPECT_EQ(Name, "/tmp/out/report.pdf");
    EXPECT_TRUE(Heard);
    QString Open = "keep";
    EXPECT_FALSE(TpdfUtils::SelectFile(Open, "/data", "All|*.*"));
    // A declined dialog leaves the caller's path alone, although the hook did fill in its choice.
    EXPECT_EQ(Open, "keep");
    EXPECT_EQ(TpdfUtils::Message("Hi"), 6);
    // The hooks hold a reference to Asked, so they are taken out before it goes out of scope.
    TpdfUtils::SetDialogHooks(nullptr, nullptr);
    // The path given to SaveFile is split into folder and name. The folder for opening gains its
    // closing slash and has no name to offer.
    EXPECT_EQ(Asked, (QStringList{"save /data/ old.pdf", "open /data/ ", "Hi4"}));

    // Clone makes its copy from the class of the source, so that class has to be registered first.
    RegisterClasses<TComponent>();
    TComponent Owner;
    auto *Source = new TComponent(&Owner);
    Source->SetName("Original");
    // The copy has no owner to delete it, unlike Source, which belongs to Owner; the pointer here
    // takes that over. Its name is left empty and does not repeat the source's.
    std::unique_ptr<TComponent> Copy(TpdfUtils::Clone(Source));
    ASSERT_TRUE(Copy);
    EXPECT_EQ(Copy->Owner(), nullptr);
    EXPECT_EQ(Copy->Name(), "");
    EXPECT_EQ(Source->Name(), "Original");
}

} // namespace

#include "JsonPersistenceTest.moc"
