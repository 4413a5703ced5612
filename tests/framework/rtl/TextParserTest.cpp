/*
 * Checks the reader and the writer of the object text format against each other and against fixed
 * texts. Parsing turns a text into a tree of objects, properties and child objects, and each
 * property carries its value kind and its line; the writer turns such a tree, or a series of
 * begin, write and end calls, back into text. The tests cover the value kinds, string escapes,
 * floats under a foreign default locale, error messages, the nesting limit and exact number
 * conversion. Several wrap a single value in a minimal object so that it can be parsed by itself.
 */
#include "NumberFormat.h"
#include "StreamError.h"
#include "TextParser.h"
#include "TextWriter.h"
#include "TestSupport.h"
#include <QLocale>
#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <random>

namespace {

// Returns the first property with this exact name as a reference into the vector, so the tree must
// stay alive while the result is used. A missing name throws, which fails the test with the name
// in the message.
const TTextProperty &Prop(const std::vector<TTextProperty> &props, const QString &name)
{
    for (const TTextProperty &p : props)
        if (p.Name == name)
            return p;
    throw std::runtime_error("no property " + name.toStdString());
}

// Every value kind, in the layout the writer produces.
const char *const AllKinds = R"(object Scheme1: TXScheme
  Count = -12
  Color = $FF00A0B0
  Ratio = 0.1
  Big = 1E300
  Whole = 100.0
  Caption =
    'It''s'#13#10 +
    'two lines'
  Unicode = #955'x'#128512
  Empty = ''
  Kind = tgUint16
  Target = Label2
  Options = [ctSerial, ctTag]
  NoOptions = []
  Lines.Strings = (
    'first'
    'second'
    12)
  Data = {
    00FF10}
  Columns = <
    item
      Title = 'A'
      Sub = <
        item
          Width = 3
        end>
    end
    item
    end>
  NoColumns = <>
  object Label2: TXLabel
    Font.Size = 12.5
  end
  object TXHelper
  end
end
)";

} // namespace

TEST(TextParser, EveryValueKindAndBackToTheSameText)
{
    const TTextObject root = TextParser::Parse(QString::fromUtf8(AllKinds));
    EXPECT_EQ(root.Name, "Scheme1");
    EXPECT_EQ(root.ClassName, "TXScheme");
    const auto &p = root.Properties;

    EXPECT_EQ(Prop(p, "Count").Value.Kind, TTextValueKind::Integer);
    EXPECT_EQ(Prop(p, "Count").Value.Integer, -12);
    // The value lies above the range of a signed 32-bit integer and must stay positive,
    // 4278231216, instead of wrapping to a negative number.
    EXPECT_EQ(Prop(p, "Color").Value.Integer, qint64(0xFF00A0B0));
    EXPECT_EQ(Prop(p, "Ratio").Value.Kind, TTextValueKind::Float);
    EXPECT_EQ(Prop(p, "Ratio").Value.Float, 0.1);
    // The decimal point decides the kind: 100.0 is a Float even though it is a whole number.
    EXPECT_EQ(Prop(p, "Whole").Value.Kind, TTextValueKind::Float);
    // Inside quotes, '' stands for one quote; #13#10 adds the line break, and the + joins the
    // piece on the next line.
    EXPECT_EQ(Prop(p, "Caption").Value.Text, "It's\r\ntwo lines");
    EXPECT_EQ(Prop(p, "Caption").Line, 7);
    EXPECT_EQ(Prop(p, "Unicode").Value.Text, QString::fromUtf8("\u03bbx\U0001F600"));
    EXPECT_EQ(Prop(p, "Empty").Value.Kind, TTextValueKind::String);
    EXPECT_EQ(Prop(p, "Kind").Value.Kind, TTextValueKind::Ident);
    const TTextValue &set = Prop(p, "Options").Value;
    ASSERT_EQ(set.Items.size(), 2u);
    EXPECT_EQ(set.Items[1].Text, "ctTag");
    EXPECT_TRUE(Prop(p, "NoOptions").Value.Items.empty());
    const TTextValue &list = Prop(p, "Lines.Strings").Value;
    ASSERT_EQ(list.Items.size(), 3u);
    EXPECT_EQ(list.Items[1].Text, "second");
    EXPECT_EQ(list.Items[2].Kind, TTextValueKind::Integer);
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(Prop(p, "Data").Value.Binary, QByteArray("\x00\xff\x10", 3));
    const TTextValue &cols = Prop(p, "Columns").Value;
    ASSERT_EQ(cols.Collection.size(), 2u);
    // Goes into the first item, to its second property Sub, and on to Width in the one item nested
    // there.
    EXPECT_EQ(cols.Collection[0].Properties[1].Value.Collection[0].Properties[0].Value.Integer, 3);
    EXPECT_TRUE(cols.Collection[1].Properties.empty());
    ASSERT_EQ(root.Children.size(), 2u);
    EXPECT_EQ(root.Children[0].Name, "Label2");
    EXPECT_EQ(root.Children[0].Properties[0].Name, "Font.Size");
    // A header with a single word gives the class; the name stays empty.
    EXPECT_EQ(root.Children[1].Name, "");
    EXPECT_EQ(root.Children[1].ClassName, "TXHelper");

    // Comparing the whole text also fixes the layout and the notation: Color has to come back in
    // hexadecimal while Count stays decimal, and 100.0 keeps its ".0".
    EXPECT_EQ(TTextWriter::WriteTree(root), QString::fromUtf8(AllKinds));
}

TEST(TextParser, StringForms)
{
    struct Case {
        const char *text;
        QString value;
    } cases[] = {
        {"'It''s'", "It's"},
        {"''''", "'"},
        {"#65#$42'c'", "ABc"},
        {"'a' +\n  'b' +\r\n#33", "ab!"},
        {"#955", QString(QChar(0x3bb))},
        {"#128512", QString::fromUtf8("\U0001F600")},
        {"#55357#56832", QString::fromUtf8("\U0001F600")}, // a surrogate pair as two codes
        {"'\xce\xbb'", QString(QChar(0x3bb))},             // non-ASCII written literally is accepted
    };
    for (const Case &c : cases) {
        // The value sits inside a one-property object, so the cases with + and line breaks run on
        // over the following lines until "end".
        const QString text = QStringLiteral("object A: T\n  S = %1\nend").arg(QString::fromUtf8(c.text));
        const TTextObject o = TextParser::Parse(text);
        EXPECT_EQ(o.Properties.at(0).Value.Text, c.value) << c.text;
    }
}

TEST(TextWriter, QuotingAndLongStrings)
{
    EXPECT_EQ(TTextWriter::QuotedString(u"It's"), "'It''s'");
    EXPECT_EQ(TTextWriter::QuotedString(u""), "''");
    // Characters outside printable ASCII leave the quotes and become decimal codes, so the "t"
    // between two accented letters gets quotes of its own. A character beyond 16 bits is written
    // as one code, not as its two surrogates.
    EXPECT_EQ(TTextWriter::QuotedString(QString::fromUtf8("\u00e9t\u00e9\r\n")), "#233't'#233#13#10");
    EXPECT_EQ(TTextWriter::QuotedString(QString::fromUtf8("\U0001F600")), "#128512");

    // A long text with line breaks: split into pieces joined by "+", one line each, ASCII only.
    QString value;
    for (int i = 0; i < 40; ++i)
        value += QStringLiteral("line %1 with a quote ' and \u00fcml\u00e4uts\n").arg(i);
    QString out;
    // The writer puts its text into this string, so the string has to outlive it. Each begin call
    // needs its matching end call, with exactly one value written between BeginProperty and
    // EndProperty.
    TTextWriter w(out);
    w.BeginObject("A", "T");
    w.BeginProperty(u"S");
    w.WriteString(value);
    w.EndProperty();
    w.BeginProperty(u"L");
    w.WriteStringList({value, "x", ""});
    w.EndProperty();
    w.EndObject();
    const QStringList lines = out.split(u'\n');
    // The value has 40 line breaks and is written twice, once as a property and once as a list
    // item, which alone makes 80 lines.
    EXPECT_GT(lines.size(), 80);
    for (const QString &line : lines) {
        EXPECT_LE(line.size(), 100) << line.toStdString();
        for (QChar c : line)
            EXPECT_TRUE(c.unicode() >= 32 && c.unicode() < 127);
    }
    // A string that needs several lines starts on the line below the name, with nothing left after
    // the equals sign.
    EXPECT_EQ(lines[1], "  S =");
    const TTextObject o = TextParser::Parse(out);
    EXPECT_EQ(o.Properties[0].Value.Text, value);
    ASSERT_EQ(o.Properties[1].Value.Items.size(), 3u);
    EXPECT_EQ(o.Properties[1].Value.Items[0].Text, value);
    EXPECT_EQ(o.Properties[1].Value.Items[2].Text, "");
    // Line counts from 1 and indexOf from 0, hence the 1 added.
    EXPECT_EQ(o.Properties[1].Line, lines.indexOf("  L = (") + 1);
}

TEST(TextWriter, FloatsReadBackExactlyWhateverTheLocale)
{
    const QLocale saved;
    // German writes 0.1 as "0,1", so a conversion that followed the default locale would fail
    // here. The default applies to the whole process and is put back at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        double value;
        const char *text;
    } cases[] = {
        {0.1, "0.1"}, {100, "100.0"}, {-2.5e-7, "-2.5E-7"}, {1e300, "1E300"}, {-0.0, "0.0"},
        {1.0 / 3, "0.3333333333333333"}, {INFINITY, "INF"}, {-INFINITY, "-INF"},
    };
    // 100 is written with ".0" so that it reads back as a Float and not as an Integer. Negative
    // zero loses its sign in the text, and the comparison below still holds because 0.0 == -0.0.
    for (const Case &c : cases) {
        const QString text = TTextWriter::FloatText(c.value);
        EXPECT_EQ(text, c.text);
        const TTextObject o = TextParser::Parse(QStringLiteral("object A: T\n X = %1\nend").arg(text));
        const TTextValue &v = o.Properties[0].Value;
        if (v.Kind == TTextValueKind::Ident) // INF is an identifier the reader converts
            EXPECT_EQ(v.Text, "INF");
        else
            EXPECT_EQ(v.Float, c.value) << c.text;
    }
    QLocale::setDefault(saved);
}

TEST(TextParser, ErrorsNameTheObjectThePropertyAndTheLine)
{
    struct Case {
        const char *text;
        const char *message;
    } cases[] = {
        {"", "'object' expected (line 1)"},
        {"object A: T\n  V = 'abc\nend", "Error reading A.V: Unterminated string (line 2)"},
        {"object A: T\n  V = ?\nend", "Error reading A.V: Invalid property value (line 2)"},
        {"object A: T\n  V = [a, b\nend", "Error reading A.V: ']' expected (line 3)"},
        {"object A: T\n  D = {0A1}\nend", "Error reading A.D: Invalid binary value (line 2)"},
        {"object A: T\n  S = #1114112\nend", "Error reading A.S: Invalid character code (line 2)"},
        {"object A: T\n  S = 'a' +\nend", "Error reading A.S: String expected after '+' (line 3)"},
        {"object A: T\n  N = $12345678901234567\nend", "Error reading A.N: Invalid integer value (line 2)"},
        {"object A: T\n  N = 12abc\nend", "Error reading A.N: Invalid number (line 2)"},
        {"object A: T\n  N 12\nend", "Error reading A.N: '=' expected (line 2)"},
        {"object A: T\n  C = <\n    item\n      X = ?\n    end>\nend",
         "Error reading A.C[0].X: Invalid property value (line 4)"},
        {"object A: T\n  object B: T\n    X = 1\n", "Error reading B: 'end' expected (line 4)"},
        {"object A: T\n  'left over' +\nend", "Error reading A: Property name expected (line 2)"},
        {"object A: T\nend\nxyz", "End of text expected (line 3)"},
    };
    for (const Case &c : cases) {
        try {
            TextParser::Parse(QString::fromUtf8(c.text));
            // Records the failure without leaving the function, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EReadError &e) {
            EXPECT_EQ(e.Message(), c.message) << c.text;
        }
    }
}

TEST(TextParser, RefusesNestingBeyondTheLimit)
{
    QString deep;
    // One object more than the limit, each properly closed, so the depth is the only thing wrong
    // with this text.
    for (int i = 0; i < TextParser::MaxDepth + 1; ++i)
        deep += QStringLiteral("object O%1: T\n").arg(i);
    for (int i = 0; i < TextParser::MaxDepth + 1; ++i)
        deep += QStringLiteral("end\n");
    EXPECT_THROW(TextParser::Parse(deep), EReadError);

    QString collections = QStringLiteral("object A: T\n X = ");
    // Each round opens a collection inside a property of the item before it. A reader that
    // recursed without a limit would go 100000 levels deep before it reached the end of the text.
    for (int i = 0; i < 100000; ++i)
        collections += QStringLiteral("<item X = ");
    EXPECT_THROW(TextParser::Parse(collections), EReadError);
}

// Numbers are read by a short road where it is exact; every text must still give the bits the
// full conversion gives, and integers what toLongLong gives, at the edges of both roads too.
TEST(TextParser, NumbersMatchTheFullConversionBitForBit)
{
    // 9007199254740992 is 2^53, up to which a double holds each whole number exactly; the next one
    // has to be rounded. 1e22 is the largest power of ten a double holds exactly. The long
    // integers are the two ends of the 64-bit range and their neighbours just outside.
    QStringList texts = {
        QStringLiteral("0.0"), QStringLiteral("-0.0"), QStringLiteral("10."), QStringLiteral("6000.0"),
        QStringLiteral("9007199254740992.0"), QStringLiteral("9007199254740993.0"), QStringLiteral("1e22"),
        QStringLiteral("1e23"), QStringLiteral("1.5E-22"), QStringLiteral("1.5E-23"), QStringLiteral("123456789012345678.5"),
        QStringLiteral("0.000000000000000000000001"), QStringLiteral("+2.5"), QStringLiteral("-1E-7"), QStringLiteral("1E308"),
        QStringLiteral("9223372036854775807"), QStringLiteral("-9223372036854775808"), QStringLiteral("9223372036854775808"),
        QStringLiteral("-9223372036854775809"), QStringLiteral("+17"), QStringLiteral("-0"), QStringLiteral("007"),
    };
    // The fixed seed gives the same 3000 texts on each run, so a failure can be repeated.
    std::mt19937_64 random(23);
    for (int i = 0; i < 3000; ++i) {
        // There are 1 to 19 digits. The point follows digit number "point": 0 means no point, and
        // a value equal to the digit count leaves it at the end, as in "12.".
        const int digits = 1 + int(random() % 19), point = int(random() % (digits + 1));
        QString text = random() % 2 ? QStringLiteral("-") : QString();
        for (int d = 0; d < digits; ++d)
            text += QChar(u'0' + char16_t(random() % 10)) + (d + 1 == point ? QStringLiteral(".") : QString());
        // About a third of the texts get an exponent from -30 to 29.
        if (random() % 3 == 0)
            text += QStringLiteral("E%1").arg(int(random() % 60) - 30);
        texts << text;
    }
    for (const QString &text : std::as_const(texts)) {
        const TTextValue v = TextParser::Parse(QStringLiteral("object A: T\n X = %1\nend").arg(text)).Properties[0].Value;
        bool whole = false;
        const qint64 integer = text.toLongLong(&whole);
        // Whatever toLongLong accepts must come out as an Integer, "007" as 7 for example.
        // 9223372036854775808 is one too large for that and has to become a Float.
        if (whole) {
            ASSERT_EQ(v.Kind, TTextValueKind::Integer) << qPrintable(text);
            EXPECT_EQ(v.Integer, integer) << qPrintable(text);
            continue;
        }
        double expected = 0;
        ASSERT_TRUE(TryStreamTextToFloat(text, expected)) << qPrintable(text);
        ASSERT_EQ(v.Kind, TTextValueKind::Float) << qPrintable(text);
        // Comparing the bits also tells -0.0 from 0.0, which == treats as equal.
        EXPECT_EQ(std::bit_cast<quint64>(v.Float), std::bit_cast<quint64>(expected)) << qPrintable(text);
    }
}
