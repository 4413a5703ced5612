// Objects in the binary component stream: whole documents and embedded property values.
#include "BinaryStream.h"
#include "CXFilerHelper.h"
#include "CXGenericsCollections.h"
#include "StreamError.h"
#include "XLangEvent.h"
#include <gtest/gtest.h>

namespace {

// Stand-ins with the document's class name and a property of each common kind.
class TSVGDocument : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(double Width READ Width WRITE SetWidth)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(TXLangEvent OnChange READ OnChange WRITE SetOnChange STORED false)
public:
    using TPersistent::TPersistent;
    double Width() const { return m_width; }
    void SetWidth(double v) { m_width = v; }
    QString Title() const { return m_title; }
    void SetTitle(const QString &v) { m_title = v; }
    TXLangEvent OnChange() const { return m_onChange.Get(); }
    void SetOnChange(const TXLangEvent &v) { m_onChange.Set(v); }

private:
    double m_width = 0;
    QString m_title;
    TXEventField m_onChange;
};

class TOther : public TPersistent
{
    Q_OBJECT
};

class Tsvgdocument : public TPersistent
{
    Q_OBJECT
};

// The bytes are given as ints because a braced list of plain numbers is easier to read against the
// stream markers; each is narrowed to one char.
QByteArray Bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

// The writer appends to the local array it was given, so the array has to be declared before the
// writer and outlive it.
QByteArray Saved(QObject *o)
{
    QByteArray bytes;
    TWriter w(bytes);
    WriteSVGObject(w, o);
    return bytes;
}

} // namespace

TEST(FilerHelper, DocumentStreamFramesItsPropertiesAndReadsBack)
{
    TSVGDocument doc;
    // One third has no exact binary or short decimal form, so the equality test after reading back
    // would fail if the value lost precision on the way, for example through a float.
    doc.SetWidth(1.0 / 3);
    doc.SetTitle(QStringLiteral("Pump"));
    doc.SetOnChange(TXLangEvent());
    const QByteArray bytes = Saved(&doc);
    // The length is passed explicitly because the literal ends in a zero byte that a plain C
    // string would drop. 18 is 4 bytes of signature, 1 length byte (0x0C is 12), 12 letters of
    // class name and 1 byte for the empty component name.
    EXPECT_TRUE(bytes.startsWith(QByteArray("TPF0\x0CTSVGDocument\x00", 18)));
    EXPECT_TRUE(bytes.endsWith(QByteArray("\x00\x00", 2)));
    // The property is declared STORED false, so not even its name may reach the stream.
    EXPECT_FALSE(bytes.contains("OnChange"));

    TSVGDocument copy;
    TReader r(bytes);
    ReadSVGObject(r, &copy);
    EXPECT_EQ(r.BytesLeft(), 0);
    EXPECT_EQ(copy.Width(), doc.Width());
    EXPECT_EQ(copy.Title(), doc.Title());
}

TEST(FilerHelper, DocumentStreamIsRefusedForAnotherClass)
{
    TSVGDocument doc;
    const QByteArray bytes = Saved(&doc);
    // The second target differs from the saved class name only in letter case, which shows that
    // the names are compared case-sensitively.
    struct Case { QObject *target; const char *message; };
    TOther other;
    Tsvgdocument lower;
    const Case cases[] = {
        {&other, "Stream read error: TSVGDocument does not match expected TOther class name"},
        {&lower, "Stream read error: TSVGDocument does not match expected Tsvgdocument class name"},
    };
    for (const Case &c : cases) {
        TReader r(bytes);
        try {
            ReadSVGObject(r, c.target);
            ADD_FAILURE() << c.message;
        } catch (const EReadError &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
    }
    // Only the first letter of the signature is wrong; the class name matches the target, so the
    // error can come from the signature alone.
    TReader unsigned_(QByteArray("XPF0\x0CTSVGDocument\x00\x00\x00", 20));
    try {
        ReadSVGObject(unsigned_, &doc);
        ADD_FAILURE();
    } catch (const EReadError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid stream format"));
    }
}

TEST(FilerHelper, PersistentPropsAreOneCollectionItem)
{
    TOther empty;
    QByteArray bytes;
    TWriter w(bytes);
    WritePersistentProps(w, &empty);
    // 14 is the collection marker, 1 opens the item, the first 0 closes its empty property list
    // and the second 0 closes the collection. HashTableReadsItsLegacySettingsAndNeverWritesThem
    // builds the same frame by hand.
    EXPECT_EQ(bytes, Bytes({14, 1, 0, 0}));
    TReader r(bytes);
    ReadPersistentProps(r, &empty);
    EXPECT_EQ(r.BytesLeft(), 0);

    // Missing markers and cut streams are refused.
    for (const QByteArray &bad : {Bytes({1, 0, 0}), Bytes({14, 0, 0}), Bytes({14, 1, 0}), Bytes({14, 1}), QByteArray()}) {
        TReader br(bad);
        // In turn the inputs lack the collection marker, the item's opening 1, the last closing 0,
        // both closing zeros, and everything.
        EXPECT_THROW(ReadPersistentProps(br, &empty), EReadError);
    }
}

TEST(FilerHelper, HashTableReadsItsLegacySettingsAndNeverWritesThem)
{
    TCXStringHashTable<int> table;
    QByteArray written;
    TWriter w(written);
    WritePersistentProps(w, &table);
    // The same four bytes as for an object with no properties, so none of the settings read below
    // is written.
    EXPECT_EQ(written, Bytes({14, 1, 0, 0}));

    QByteArray old;
    TWriter o(old);
    o.WriteValue(TValueType::vaCollection);
    o.WriteListBegin();
    o.WriteStr(QStringLiteral("LoadFactor"));
    o.WriteFloat(0.75);
    o.WriteStr(QStringLiteral("HashType"));
    o.WriteInteger(2);
    o.WriteStr(QStringLiteral("Capacity"));
    // The value needs more than 32 bits, so the reader must accept a 64-bit integer here. The cast
    // comes before the shift because shifting an int by 33 is undefined.
    o.WriteInteger(qint64(1) << 33);
    o.WriteListEnd();
    o.WriteListEnd();
    TReader r(old);
    ReadPersistentProps(r, &table);
    // Nothing left over means all three settings and both end markers were consumed; a setting
    // left unread would also put the reader out of step with what follows.
    EXPECT_EQ(r.BytesLeft(), 0);
    EXPECT_EQ(table.Count(), 0);
}

#include "FilerHelperTest.moc"
