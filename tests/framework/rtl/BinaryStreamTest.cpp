// The binary component stream and the properties objects define themselves, in both streams.
#include "BinaryStream.h"
#include "ClassRegistry.h"
#include "Collection.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Filer.h"
#include "SetType.h"
#include "StreamError.h"
#include "Strings.h"
#include "XLangEvent.h"
#include <QIODevice>
#include <QPointer>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <memory>

namespace XBinTest {
// Gives the namespace a meta-object; Q_ENUM_NS needs it to make the enum's names available at run
// time.
Q_NAMESPACE
enum class TXShade { shLight, shDark, shAuto };
Q_ENUM_NS(TXShade)
} // namespace XBinTest
using XBinTest::TXShade;
using TXShades = TSet<TXShade>;

namespace {

// A nested object that mixes declared properties with one it streams by hand, so its owner's
// stream has to carry both kinds under the Font property.
class TXBinFont : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(double Size READ Size WRITE SetSize)
    Q_PROPERTY(float Weight READ Weight WRITE SetWeight)
public:
    using TPersistent::TPersistent;
    double Size() const { return m_size; }
    void SetSize(double v) { m_size = v; }
    float Weight() const { return m_weight; }
    void SetWeight(float v) { m_weight = v; }

    // A setting this object streams itself.
    int Spacing = 0;
    void DefineProperties(TFiler *Filer) override
    {
        // The last argument tells whether there is anything to write: a Spacing of 0 leaves no
        // trace in the stream, and a reader then keeps the value the object already has.
        Filer->DefineProperty(QStringLiteral("Spacing"), [this](TReader &r) { Spacing = int(r.ReadInteger()); },
                              [this](TWriter &w) { w.WriteInteger(Spacing); }, Spacing != 0);
    }

private:
    double m_size = 12;
    float m_weight = 1;
};

// Names of any length: a name's length byte may look like any value kind.
class TXBinLongNames : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int GlyphOrientationHorizontal MEMBER First)
    Q_PROPERTY(int ANameOfExactlyTwentyTwo MEMBER Second)
public:
    using TPersistent::TPersistent;
    // GlyphOrientationHorizontal has 26 letters, so its length byte is 26, a small number that a
    // reader could mistake for a value kind if it looked at the byte in the wrong place.
    int First = 0;
    int Second = 0;
};

class TXBinItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    using TCollectionItem::TCollectionItem;
    QString Text() const { return m_text; }
    void SetText(const QString &v) { m_text = v; }

private:
    QString m_text;
};

class TXBinObject : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(TXShade Shade READ Shade WRITE SetShade)
    Q_PROPERTY(TXShades Shades READ Shades WRITE SetShades)
    Q_PROPERTY(TXBinFont *Font READ Font)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(QByteArray Data READ Data WRITE SetData)
    Q_PROPERTY(TStrings *Lines READ Lines)
    Q_PROPERTY(TCollection *Items READ Items)
    Q_PROPERTY(TXLangEvent OnChange READ OnChange WRITE SetOnChange STORED false)
public:
    // Font, Lines and Items have no WRITE accessor, so reading can only fill the objects made
    // here. They must exist before the first property is read. The collection is told its item
    // class because it creates the items itself when Add is called.
    explicit TXBinObject(TComponent *AOwner = nullptr)
        : TComponent(AOwner), m_font(new TXBinFont(this)), m_lines(new TStringList(this)),
          m_items(new TCollection(TCollection::ItemClassOf<TXBinItem>(), this))
    {
    }
    int Count() const { return m_count; }
    void SetCount(int v) { m_count = v; }
    qint64 Big() const { return m_big; }
    void SetBig(qint64 v) { m_big = v; }
    quint32 Color() const { return m_color; }
    void SetColor(quint32 v) { m_color = v; }
    double Ratio() const { return m_ratio; }
    void SetRatio(double v) { m_ratio = v; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &v) { m_caption = v; }
    bool Active() const { return m_active; }
    void SetActive(bool v) { m_active = v; }
    TXShade Shade() const { return m_shade; }
    void SetShade(TXShade v) { m_shade = v; }
    TXShades Shades() const { return m_shades; }
    void SetShades(const TXShades &v) { m_shades = v; }
    TXBinFont *Font() const { return m_font; }
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant &v) { m_value = v; }
    QByteArray Data() const { return m_data; }
    void SetData(const QByteArray &v) { m_data = v; }
    TStrings *Lines() const { return m_lines; }
    TCollection *Items() const { return m_items; }
    TXLangEvent OnChange() const { return m_onChange.Get(); }
    void SetOnChange(const TXLangEvent &v) { m_onChange.Set(v); }

    QByteArray Blob;
    QString Legacy;
    void DefineProperties(TFiler *Filer) override
    {
        // The writer and the reader get a device rather than a TWriter or TReader, so the bytes
        // pass through unparsed. An empty Blob is not written at all.
        Filer->DefineBinaryProperty(QStringLiteral("Blob"), [this](QIODevice &s) { Blob = s.readAll(); },
                                    [this](QIODevice &s) { s.write(Blob); }, !Blob.isEmpty());
        // Read from older texts, never written.
        Filer->DefineProperty(QStringLiteral("Legacy"), [this](TReader &r) { Legacy = r.ReadString(); }, nullptr, true);
    }

private:
    int m_count = 0;
    qint64 m_big = 0;
    quint32 m_color = 0;
    double m_ratio = 0;
    QString m_caption;
    bool m_active = false;
    TXShade m_shade = TXShade::shLight;
    TXShades m_shades;
    TXBinFont *m_font;
    QVariant m_value;
    QByteArray m_data;
    TStringList *m_lines;
    TCollection *m_items;
    TXEventField m_onChange;
};

// The static initialiser runs on the first call only, so tests may call this in any order and
// number without registering twice. Building an object from text needs the class registered first;
// tests get that by calling Sample().
void RegisterOnce()
{
    static const bool done = [] {
        RegisterSetType<TXShade>();
        RegisterClass<TXBinObject>();
        return true;
    }();
    (void)done;
}

// Builds the object the round trips start from, with values that differ from the defaults, so that
// a property lost on the way shows up in the comparison.
std::unique_ptr<TXBinObject> Sample()
{
    RegisterOnce();
    auto o = std::make_unique<TXBinObject>();
    o->setObjectName(QStringLiteral("Obj"));
    // The numbers are picked by width: -70000 does not fit 16 bits, 1 << 40 does not fit 32, and
    // the colour is above the largest signed 32-bit value, so a wrong sign or a narrowing would
    // change it.
    o->SetCount(-70000);
    o->SetBig(qint64(1) << 40);
    o->SetColor(0xFFEEDDCC);
    o->SetRatio(0.1);
    o->SetCaption(QStringLiteral("Grüße"));
    o->SetActive(true);
    o->SetShade(TXShade::shAuto);
    o->SetShades(TXShades{TXShade::shLight, TXShade::shAuto});
    o->Font()->SetSize(9.75);
    o->Font()->SetWeight(0.3f);
    o->Font()->Spacing = 3;
    o->SetValue(QVariant(2.5));
    // The length is given because the data starts with a zero byte; without it the array would end
    // there and be empty.
    o->SetData(QByteArray("\x00\x01\xFF", 3));
    o->Lines()->Add(QStringLiteral("one"));
    // 300 characters exceed the 255 that a one-byte length can count, so this line needs the long
    // string form.
    o->Lines()->Add(QString(300, u'x'));
    static_cast<TXBinItem *>(o->Items()->Add())->SetText(QStringLiteral("first"));
    static_cast<TXBinItem *>(o->Items()->Add())->SetText(QStringLiteral("second"));
    o->Blob = QByteArray("\x10\x20", 2);
    return o;
}

// Writes just the properties, without a signature or class name, and closes the list. A reader
// must therefore call ReadProperties and then ReadListEnd, in that order.
QByteArray PropertiesOf(QObject *o)
{
    QByteArray bytes;
    TWriter w(bytes);
    w.WriteProperties(o);
    w.WriteListEnd();
    return bytes;
}

// Takes int so that values such as 0xFF can stand in the braces; a list of char would reject them
// as narrowing where char is signed.
QByteArray Bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

} // namespace

TEST(BinaryStream, EveryPropertyKindRoundTripsAndEventsAreNotWritten)
{
    auto source = Sample();
    const QByteArray bytes = PropertiesOf(source.get());
    // Property names are stored as plain letters, so searching the raw bytes is enough to show
    // that one was not written.
    EXPECT_FALSE(bytes.contains("OnChange"));
    EXPECT_FALSE(bytes.contains("Legacy"));

    TXBinObject copy;
    // The name is not among the streamed properties the copy relies on here, yet it appears in the
    // text form; without the same name the two texts below would differ.
    copy.setObjectName(QStringLiteral("Obj"));
    TReader r(bytes);
    r.ReadProperties(&copy);
    r.ReadListEnd();
    // Nothing left over shows that the reader consumed exactly what the writer produced.
    EXPECT_EQ(r.BytesLeft(), 0);
    EXPECT_EQ(ComponentToText(&copy), ComponentToText(source.get()));
    EXPECT_EQ(copy.Font()->Spacing, 3);
    EXPECT_EQ(copy.Blob, source->Blob);
    EXPECT_EQ(copy.Ratio(), 0.1);
}

TEST(BinaryStream, LongPropertyNamesReadBack)
{
    TXBinLongNames source;
    source.First = 7;
    source.Second = 8;
    QByteArray bytes;
    TWriter w(bytes);
    w.WriteProperties(&source);
    w.WriteListEnd();
    TXBinLongNames copy;
    TReader r(bytes);
    r.ReadProperties(&copy);
    r.ReadListEnd();
    EXPECT_EQ(copy.First, 7);
    EXPECT_EQ(copy.Second, 8);
}

TEST(BinaryStream, WriterTakesTheSmallestKind)
{
    // The size counts the kind byte, the length field if there is one, and the payload. "abc"
    // takes 1 + 1 + 3 = 5 bytes, 256 letters take 1 + 4 + 256 = 261, and "é" takes 1 + 4 + 2 = 7,
    // as it is two bytes in UTF-8. 200 is past the signed 8-bit limit of 127 and so takes 1 + 2 =
    // 3.
    struct Case { QVariant value; TValueType kind; int size; };
    const Case cases[] = {
        {QVariant(qint64(-128)), TValueType::vaInt8, 2},
        {QVariant(qint64(200)), TValueType::vaInt16, 3},
        {QVariant(qint64(-70000)), TValueType::vaInt32, 5},
        {QVariant(qint64(1) << 40), TValueType::vaInt64, 9},
        {QVariant(QStringLiteral("abc")), TValueType::vaString, 5},
        {QVariant(QString(256, u'a')), TValueType::vaLString, 261},
        {QVariant(QStringLiteral("é")), TValueType::vaUTF8String, 7},
    };
    for (const Case &c : cases) {
        QByteArray b;
        TWriter w(b);
        if (c.value.metaType().id() == QMetaType::QString)
            w.WriteString(c.value.toString());
        else
            w.WriteInteger(c.value.toLongLong());
        ASSERT_EQ(b.size(), c.size) << c.value.toString().left(10).toStdString();
        EXPECT_EQ(TValueType(quint8(b[0])), c.kind);
        TReader r(b);
        // Compared as text, so that one check serves both integers and strings whatever type the
        // variant holds.
        EXPECT_EQ(r.ReadVariant().toString(), c.value.toString());
        EXPECT_EQ(r.BytesLeft(), 0);
    }
}

TEST(BinaryStream, DoublesSurviveTheExtendedFormExactly)
{
    // Includes the edges of the format: the smallest subnormal, the smallest normal number, a
    // negative zero and infinity.
    for (double d : {0.1, -1.0 / 3, 1e308, -4.9e-324, 2.2250738585072014e-308, 123456789.125, -0.0,
                     std::numeric_limits<double>::infinity()}) {
        QByteArray b;
        TWriter(b).WriteFloat(d);
        ASSERT_EQ(b.size(), 11);
        const double back = TReader(b).ReadFloat();
        // Compares bits, since == would accept 0.0 for -0.0.
        EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0) << d;
    }
    // 1.0: mantissa with its explicit integer bit, exponent bias 16383.
    QByteArray one;
    TWriter(one).WriteFloat(1.0);
    // After the kind byte come eight mantissa bytes, lowest first, with only the top bit set, then
    // the exponent 0x3FFF, which is 16383 + 0.
    EXPECT_EQ(one, Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
    QByteArray nan;
    TWriter(nan).WriteFloat(std::nan(""));
    // NaN is unequal even to itself, so it is tested by class and not by value.
    EXPECT_TRUE(std::isnan(TReader(nan).ReadFloat()));
}

TEST(BinaryStream, ReaderAcceptsEveryKind)
{
    struct Case { QByteArray bytes; QString expected; };
    // The wide string's length of 2 counts 16-bit units, so four bytes follow it. The currency
    // bytes hold 0x2710, or 10000, and read as 1: the value is scaled by 10000.
    const Case cases[] = {
        {Bytes({int(TValueType::vaWString), 2, 0, 0, 0, 0x41, 0, 0xE9, 0}), QStringLiteral("Aé")},
        {Bytes({int(TValueType::vaLString), 2, 0, 0, 0, 'h', 'i'}), QStringLiteral("hi")},
        {Bytes({int(TValueType::vaCurrency), 0x10, 0x27, 0, 0, 0, 0, 0, 0}), QStringLiteral("1")},
        {Bytes({int(TValueType::vaSingle), 0, 0, 0xC0, 0x3F}), QStringLiteral("1.5")},
        {Bytes({int(TValueType::vaDouble), 0, 0, 0, 0, 0, 0, 0x04, 0x40}), QStringLiteral("2.5")},
        {Bytes({int(TValueType::vaInt64), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), QStringLiteral("-1")},
        {Bytes({int(TValueType::vaTrue)}), QStringLiteral("true")},
    };
    for (const Case &c : cases) {
        TReader r(c.bytes);
        EXPECT_EQ(r.ReadVariant().toString(), c.expected);
        EXPECT_EQ(r.BytesLeft(), 0);
    }
}

TEST(BinaryStream, MalformedStreamsAreRefusedNeverOverread)
{
    auto source = Sample();
    const QByteArray whole = PropertiesOf(source.get());
    // Every cut of a good stream ends in an error, read from a copy exactly that long.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        const QByteArray cut = whole.left(n);
        // A fresh target for each cut keeps values from an earlier, partly read stream out of the
        // next attempt.
        TXBinObject target;
        TReader r(cut);
        // Both calls stand inside the check because the longest cut lacks only the closing list
        // end.
        EXPECT_THROW({ r.ReadProperties(&target); r.ReadListEnd(); }, EReadError) << n;
    }
    struct Case { QByteArray bytes; const char *message; };
    // Among these, the binary value claims 0x7FFFFFFF bytes with one left, the string claims 3
    // characters and has 1, the 64-bit value is 1 << 56 and does not fit the int Count, and "zz"
    // names no TXShade value.
    const Case cases[] = {
        {Bytes({5, 'C', 'o', 'u', 'n', 't', int(TValueType::vaBinary), 0xFF, 0xFF, 0xFF, 0x7F, 0}), "Invalid property value"},
        {Bytes({5, 'C', 'o', 'u', 'n', 't', 99}), "Invalid property value"},
        {Bytes({5, 'C', 'o', 'u', 'n', 't', int(TValueType::vaString), 3, 'a'}), "Invalid property value"},
        {Bytes({5, 'C', 'o', 'u', 'n', 't', int(TValueType::vaInt64), 0, 0, 0, 0, 0, 0, 0, 1, 0}), "Invalid property value"},
        {Bytes({4, 'N', 'o', 'n', 'e', int(TValueType::vaInt8), 1, 0}), "Property None does not exist"},
        {Bytes({5, 'S', 'h', 'a', 'd', 'e', int(TValueType::vaIdent), 2, 'z', 'z', 0}), "Invalid property value"},
    };
    for (const Case &c : cases) {
        TXBinObject target;
        TReader r(c.bytes);
        try {
            // The list end is not read here: each case has to fail while its property is being
            // read.
            r.ReadProperties(&target);
            ADD_FAILURE() << c.message;
        } catch (const EReadError &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
    }
    // Nesting deeper than any real stream is refused, not followed down the stack.
    QByteArray deep(1, char(TValueType::vaList));
    deep = deep.repeated(100000);
    EXPECT_THROW(TReader(deep).SkipValue(), EReadError);
    EXPECT_THROW(TReader(QByteArray("TPF1")).ReadSignature(), EReadError);
}

TEST(DefinedProperties, TextStreamWritesAndReadsThem)
{
    auto source = Sample();
    const QString text = ComponentToText(source.get());
    // The nested object's own property is written under its dotted path, like a declared one, and
    // Blob's two bytes 0x10 and 0x20 appear as hexadecimal digits.
    EXPECT_TRUE(text.contains(QStringLiteral("  Font.Spacing = 3\n"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("  Blob = {\n    1020}\n"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("Legacy")));

    std::unique_ptr<TComponent> copy(ComponentFromText(text + QString()));
    auto *obj = qobject_cast<TXBinObject *>(copy.get());
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->Font()->Spacing, 3);
    EXPECT_EQ(obj->Blob, source->Blob);
    // Writing the copy again must give the same text, which also covers the properties not checked
    // one by one.
    EXPECT_EQ(ComponentToText(obj), text);

    // Without data nothing is written: the text is what it was before objects defined properties.
    TXBinObject plain;
    plain.setObjectName(QStringLiteral("P"));
    EXPECT_FALSE(ComponentToText(&plain).contains(QStringLiteral("Blob")));

    // The lower-case name still finds Legacy, so names match without regard to case, and empty
    // braces are accepted as a binary value without data.
    std::unique_ptr<TComponent> old(ComponentFromText(
        u"object P: TXBinObject\n  legacy = 'kept'\n  Blob = { }\nend\n"));
    EXPECT_EQ(qobject_cast<TXBinObject *>(old.get())->Legacy, QStringLiteral("kept"));

    try {
        std::unique_ptr<TComponent> bad(ComponentFromText(u"object P: TXBinObject\n  Font.Spacing = 'x'\nend\n"));
        ADD_FAILURE();
    } catch (const EReadError &e) {
        // The message carries the full path through the nested object and the line, counted from 1
        // at the "object" line, so the bad value on the second line is reported there.
        EXPECT_EQ(e.Message(), QStringLiteral("Error reading P.Font.Spacing: Invalid property value (line 2)"));
    }
}

#include "BinaryStreamTest.moc"
