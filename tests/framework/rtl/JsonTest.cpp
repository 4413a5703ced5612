#include "Json.h"
#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

TJsonValue Parse(const QByteArray &Text, qsizetype *Result = nullptr, const TJsonReadOptions &Options = {})
{
    TJsonValue v;
    qsizetype r = JsonRead(QByteArrayView(Text), v, Options);
    if (Result)
        *Result = r;
    return v;
}

// Reading a text and writing it back compactly: what stays and what is normalised.
TEST(JsonTest, ReadAndWriteBack)
{
    struct Case
    {
        const char *in;
        const char *out;
    };
    const Case cases[] = {
        {R"({"b":1,"a":2})", R"({"b":1,"a":2})"},                       // document order
        {R"({"a":1,"a":2})", R"({"a":1,"a":2})"},                       // duplicates kept
        {R"([1e3,-0,0.50,1E+2,-12.5e-3])", R"([1e3,-0,0.50,1E+2,-12.5e-3])"}, // numbers as written
        {" \t\r\n{ \"x\" : [ true , false , null ] } \n", R"({"x":[true,false,null]})"},
        {R"(["\"\\\/\b\f\n\r\t"])", R"(["\"\\/\b\f\n\r\t"])"},
        {R"(["\u0001"])", R"(["\u0001"])"},
        {"\xEF\xBB\xBF[1]", "[1]"},                                      // byte-order mark
        {R"({})", R"({})"},
        {R"([])", R"([])"},
        {R"("")", R"("")"},
        {"\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {R"(["\ud83d\ude00"])", "[\"\xF0\x9F\x98\x80\"]"}, // an escaped pair becomes one character
        {R"(["\ud800x"])", R"(["\ud800x"])"}, // a lone half stays an escape
    };
    for (const Case &c : cases) {
        qsizetype r = 0;
        TJsonValue v = Parse(c.in, &r);
        EXPECT_EQ(r, qsizetype(strlen(c.in))) << c.in;
        EXPECT_EQ(JsonToBytes(v), QByteArray(c.out)) << c.in;
    }
}

TEST(JsonTest, MembersKeepOrderAndFirstWins)
{
    TJsonValue v = Parse(R"({"SET":{"ID":7,"NAME":"abc"},"GET":[],"SET":1})");
    ASSERT_TRUE(v.IsObject());
    ASSERT_EQ(v.Count(), 3);
    EXPECT_EQ(v.NameAt(0), "SET");
    EXPECT_EQ(v.NameAt(1), "GET");
    ASSERT_TRUE(v.Find(u"SET"));
    EXPECT_TRUE(v.Find(u"SET")->IsObject());
    EXPECT_EQ(v.Find(u"SET")->Find(u"ID")->Text(), "7");
    EXPECT_TRUE(v.Find(u"SET")->Find(u"ID")->IsNumber());
    EXPECT_TRUE(v.Find(u"SET")->Find(u"NAME")->IsString());
    EXPECT_EQ(v.Find(u"set"), nullptr); // names compare exactly

    // 1 and "1" stay apart, and a number keeps its text
    TJsonValue n = Parse(R"([1,"1",1.0])");
    EXPECT_TRUE(n.At(0).IsNumber());
    EXPECT_TRUE(n.At(1).IsString());
    EXPECT_EQ(n.At(2).ValueText(), "1.0");
    bool ok = false;
    EXPECT_EQ(Parse("1e3").ToInt64(&ok), 1000);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(Parse("-12.5e-3").ToDouble(), -0.0125);
}

// Failures answer minus the 1-based byte position where the text stops being JSON.
TEST(JsonTest, ErrorPositions)
{
    struct Case
    {
        QByteArray in;
        qsizetype result;
    };
    const Case cases[] = {
        {R"({"t":})", -6},
        {"", -1},
        {"   ", -4},
        {R"({"t":1)", -7},            // unfinished
        {R"({"t":1,})", -8},          // trailing comma
        {R"([1,])", -4},
        {R"({'t':1})", -2},           // single quotes
        {R"({"t":01})", -7},          // leading zero
        {R"({"t":+1})", -6},
        {R"({"t":1.})", -8},
        {R"({"t":.5})", -6},
        {R"({"t":1e})", -8},
        {R"({"t":tru})", -9},
        {R"({"t":nul})", -9},
        {R"({"t" 1})", -6},
        {R"({"t":1} x)", -9},         // something after the value
        {QByteArray("[\"a\tb\"]"), -4}, // raw control character
        {R"(["\x"])", -4},            // unknown escape
        {R"(["\u12G4"])", -7},
        {QByteArray("[\"\xC3\"]"), -4}, // a truncated sequence: the quote is no continuation byte
        {QByteArray("[\"\xC0\xAF\"]"), -3}, // overlong
        {QByteArray("[\"\xED\xA0\x80\"]"), -4}, // an encoded surrogate
        {QByteArray("[\"\xF4\x90\x80\x80\"]"), -4}, // beyond U+10FFFF
        {QByteArray("[\"\xFF\"]"), -3},
        {R"(/*c*/1)", -1},
        {R"(NaN)", -1},
    };
    for (const Case &c : cases) {
        qsizetype r = 0;
        QString reason;
        TJsonValue v;
        r = JsonRead(QByteArrayView(c.in), v, {}, &reason);
        EXPECT_EQ(r, c.result) << c.in.constData();
        EXPECT_TRUE(v.IsNull()) << c.in.constData();
        EXPECT_FALSE(reason.isEmpty()) << c.in.constData();
    }
}

TEST(JsonTest, OptionsDepthAndSize)
{
    qsizetype r = 0;
    // at most 512 arrays and objects deep
    QByteArray deep = QByteArray(512, '[') + QByteArray(512, ']');
    Parse(deep, &r);
    EXPECT_EQ(r, deep.size());
    QByteArray tooDeep = QByteArray(513, '[') + QByteArray(513, ']');
    Parse(tooDeep, &r);
    EXPECT_EQ(r, -513);
    QByteArray deepObjects;
    for (int i = 0; i < 600; ++i)
        deepObjects += "{\"a\":";
    Parse(deepObjects, &r);
    EXPECT_EQ(r, -(512 * 5 + 1));

    TJsonReadOptions small;
    small.MaxBytes = 8;
    Parse("[1,2,3,4]", &r, small);
    EXPECT_EQ(r, -9);

    TJsonReadOptions objectOnly;
    objectOnly.ObjectOnly = true;
    Parse("[1]", &r, objectOnly);
    EXPECT_EQ(r, -1);
    Parse(" {\"a\":1} ", &r, objectOnly);
    EXPECT_EQ(r, 9);

    TJsonReadOptions prefix;
    prefix.WholeText = false;
    TJsonValue v = Parse("{\"a\":1}  {\"b\":2}", &r, prefix);
    EXPECT_EQ(r, 9); // the value and the blanks after it
    EXPECT_EQ(JsonToBytes(v), "{\"a\":1}");
}

TEST(JsonTest, AsciiWriter)
{
    TJsonValue v = TJsonValue::Object();
    v.AddMember(QString::fromUtf8("n\xC3\xA9"), TJsonValue::String(QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80")));
    v.AddMember("c", TJsonValue::String(QString("a\nb\x1f\"\\/\x7f")));
    v.AddMember("x", TJsonValue::NumberText("1e3"));
    EXPECT_EQ(JsonToAscii(v), QString(R"({"n\u00e9":"caf\u00e9 \u20ac\ud83d\ude00","c":"a\u000ab\u001f\"\\/)") + QChar(0x7f) + R"(","x":1e3})");
    // the compact writer keeps the characters and uses the short escapes
    EXPECT_EQ(JsonToBytes(v), QByteArray("{\"n\xC3\xA9\":\"caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80\",\"c\":\"a\\nb\\u001f\\\"\\\\/\x7f\",\"x\":1e3}"));
    // both read back to the same document
    TJsonValue back;
    ASSERT_GT(JsonRead(JsonToAscii(v), back), 0);
    EXPECT_EQ(back, v);
    ASSERT_GT(JsonRead(QByteArrayView(JsonToBytes(v)), back), 0);
    EXPECT_EQ(back, v);
}

TEST(JsonTest, BuiltNumbers)
{
    EXPECT_EQ(TJsonValue::Number(qint64(-42)).Text(), "-42");
    EXPECT_EQ(TJsonValue::Number(0.1).Text(), "0.1");
    EXPECT_EQ(TJsonValue::Number(21.5).Text(), "21.5");
    EXPECT_TRUE(TJsonValue::Number(std::nan("")).IsNull());
    EXPECT_EQ(JsonQuote(u"a\"b"), R"("a\"b")");
}

TEST(JsonTest, Paths)
{
    TJsonValue doc = Parse(R"({"a":{"b":[{"c":1},{"c":"two"}]},"x y":{"q":true},"it's":3,"t":21.5,"n":null})");
    struct Case
    {
        const char16_t *path;
        const char *found; // ValueText of the value found, or nullptr for none
    };
    const Case cases[] = {
        {u"t", "21.5"},
        {u"a.b[0].c", "1"},
        {u"a.b[1].c", "two"},
        {u"a.b[2].c", nullptr},       // out of range
        {u"['x y'].q", "true"},
        {u"[\"x y\"].q", "true"},
        {u"['it\\'s']", "3"},
        {u"a['b'][1]['c']", "two"},
        {u"n", "null"},
        {u"missing", nullptr},
        {u"t.x", nullptr},            // into a number
        {u"a[0]", nullptr},           // an index on an object
        {u"a.b.c", nullptr},          // a name on an array
        {u"a..b", nullptr},           // malformed
        {u"a.b[x]", nullptr},
        {u"a.b[0", nullptr},
        {u"a.b[0]c", nullptr},
        {u"['x y'", nullptr},
        {u".t", nullptr},
    };
    for (const Case &c : cases) {
        const TJsonValue *v = JsonFindPath(doc, QStringView(c.path));
        if (!c.found)
            EXPECT_EQ(v, nullptr) << QString::fromUtf16(c.path).toStdString();
        else {
            ASSERT_NE(v, nullptr) << QString::fromUtf16(c.path).toStdString();
            EXPECT_EQ(v->ValueText(), c.found);
        }
    }
    EXPECT_EQ(JsonFindPath(doc, u""), &doc);

    // the steps one by one, as a serializing walk sees them
    TJsonPathParser p(u"list[0].temp");
    EXPECT_EQ(p.Next(), TJsonPathParser::TToken::Name);
    EXPECT_EQ(p.TokenName(), "list");
    EXPECT_EQ(p.Next(), TJsonPathParser::TToken::ArrayIndex);
    EXPECT_EQ(p.TokenIndex(), 0);
    EXPECT_EQ(p.Next(), TJsonPathParser::TToken::Name);
    EXPECT_EQ(p.TokenName(), "temp");
    EXPECT_EQ(p.Next(), TJsonPathParser::TToken::Eof);
    EXPECT_EQ(p.Next(), TJsonPathParser::TToken::Eof);
}

// What QJsonDocument cannot do and this document must: order, duplicates, written numbers.
TEST(JsonTest, KeepsWhatQJsonDocumentLoses)
{
    const QByteArray text = R"({"z":1e3,"a":1,"z":2})";
    EXPECT_NE(QJsonDocument::fromJson(text).toJson(QJsonDocument::Compact), text);
    EXPECT_EQ(JsonToBytes(Parse(text)), text);
}

} // namespace
