// The JSON parser and its JSON-path tags through the run phases: texts written to the parser
// feed the tags by path, and scripts look values up in the last document.
#include "ReportRule.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Exception.h"
#include "Shapes.h"
#include "TestSupport.h"
#include "Variants.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XJsonParser.h"
#include "XScript.h"
#include "XValue.h"

#include <gtest/gtest.h>
#include <mutex>

namespace {

// The row values 1, 2 and 3 are what a serialize tag that starts at rows[0] should deliver in
// turn. With only three rows, rows[5] names nothing.
const QString kMessage = QStringLiteral(R"({"t":21.5,"rows":[{"v":1},{"v":2},{"v":3}]})");

// Each test adds tags under the one parser, starts the run with IRAfterRun, hands in texts through
// Write, then compares what the tag events stored in seen and what the two alarms recorded.
struct JsonParser : ::testing::Test
{
    // These tests read the texts of the lines: each event gets its own.
    TEveryReportLine EveryLine;
    TRectangle scheme;
    TXJsonParser *parser = new TXJsonParser(&scheme);
    TXAlarm *errors = new TXAlarm(&scheme);
    TXAlarm *infos = new TXAlarm(&scheme);
    // Held while a tag handler appends to seen and while Seen copies from it, so the handlers need
    // not run on the test's thread.
    std::mutex lock;
    // A tag whose event never fired has no key here, so Seen returns an empty list for it.
    QMap<QString, QStringList> seen; // per tag, the values its events saw

    JsonParser()
    {
        parser->SetName(QStringLiteral("JsonParser1"));
        parser->SetParent(&scheme);
        parser->SetAlarmError(errors);
        parser->SetAlarmInfo(infos);
    }
    // The destructor body runs before the members are destroyed, so the parser is closed while
    // lock and seen, which the tag handlers use, still exist.
    ~JsonParser() override { parser->IRClose(); }

    // The handler reads the tag's value at each event, so a tag that steps through 1, 2, 3 leaves
    // three entries in seen although its Value ends as 3. Entries are keyed by name, so tags in
    // one test need different names.
    TXJPTag *Tag(const QString &Name, const QString &Path, TXJpTagType Type = TXJpTagType::tValue)
    {
        auto *tag = new TXJPTag(&scheme);
        tag->SetName(Name);
        tag->SetPath(Path);
        tag->SetJPTagType(Type);
        tag->SetParent(parser);
        tag->SetOnParseValue(TXLangEvent(nullptr, [this, tag] {
            std::lock_guard guard(lock);
            seen[tag->Name()] << VarToStr(tag->Value());
        }));
        return tag;
    }
    // A value linked to the tag, as a gauge would be.
    TXValue *Linked(TXJPTag *Tag)
    {
        auto *sink = new TXValue(&scheme);
        auto *link = new TXLinkToValue(&scheme);
        link->SetParent(Tag);
        link->SetToObject(sink);
        // Called last, when the link already has the tag as its parent and the sink as its target.
        Tag->IDGetDesignImplementObject()->AddAllLinkToValue(Tag);
        return sink;
    }
    void Write(const QString &Text)
    {
        parser->SetValue(Text);
        // SetValue may return before the text is processed, so results are compared only once the
        // parser is idle. A failed ASSERT leaves just this helper, and the calling test goes on.
        ASSERT_TRUE(WaitUntil([this] { return parser->Idle(); }));
    }
    QStringList Seen(const QString &Tag)
    {
        std::lock_guard guard(lock);
        return seen.value(Tag);
    }
    // Matches the end of a history line, so text in front of the message does not matter. A match
    // may come from an earlier step of the same test; it does not prove that the last step
    // reported it.
    static bool Reported(TXAlarm *Alarm, const QString &Text)
    {
        for (const QString &line : Alarm->History())
            if (line.endsWith(Text))
                return true;
        return Alarm->Text() == Text;
    }
    QVariant Script(const QString &Code)
    {
        auto *script = new TXScript(&scheme);
        script->SetName(QStringLiteral("Script1"));
        auto *ref = new TXObjectRef(&scheme);
        ref->SetRefObject(parser);
        ref->SetParent(script);
        script->SetScriptCode(Code);
        script->IRAfterRun();
        // Frees the script on return and also when Run throws, so the next call can build another
        // Script1. Param1 is copied into the result before the script goes.
        std::unique_ptr<TXScript> owned(script);
        EXPECT_FALSE(script->CompileError());
        script->Run();
        return script->Param1();
    }
};

TEST_F(JsonParser, FeedsTagsByPath)
{
    TXValue *gauge = Linked(Tag(QStringLiteral("JPTag1"), QStringLiteral("t")));
    TXJPTag *one = Tag(QStringLiteral("One"), QStringLiteral("rows[0].v"), TXJpTagType::tOneColSerialize);
    TXValue *logger = Linked(one);
    TXJPTag *named = Tag(QStringLiteral("Named"), QStringLiteral("rows[0].v"), TXJpTagType::tOneColSerialize);
    // With the column name added, the same rows arrive as v:1, v:2 and v:3 instead of 1, 2 and 3.
    named->SetSerializeAddColName(true);
    Tag(QStringLiteral("All"), QStringLiteral("rows[0]"), TXJpTagType::tAllColsSerialize);
    Tag(QStringLiteral("Out"), QStringLiteral("rows[5].v"), TXJpTagType::tOneColSerialize);
    Tag(QStringLiteral("Data"), QStringLiteral("rows[0].v"), TXJpTagType::tDataSerialize);
    Tag(QStringLiteral("JPTag2"), QStringLiteral("x"));
    int parses = 0;
    // Counts the parser's own event, which comes once per written text however many tags are fed,
    // and also for a text that fails to parse.
    parser->SetOnParseValue(TXLangEvent(nullptr, [&] { ++parses; }));
    parser->IRAfterRun();
    EXPECT_TRUE(Reported(infos, QStringLiteral("JsonParser1:JsonParser1 No Default Json.")));

    Write(kMessage);
    EXPECT_EQ(VarToStr(gauge->Value()), "21.5");
    EXPECT_EQ(Seen(QStringLiteral("One")), QStringList({"1", "2", "3"}));
    EXPECT_EQ(VarToStr(one->Value()), "3");
    EXPECT_EQ(VarToStr(logger->Value()), "3");
    EXPECT_EQ(Seen(QStringLiteral("Named")), QStringList({"v:1", "v:2", "v:3"}));
    EXPECT_EQ(Seen(QStringLiteral("All")), QStringList({"1", "2", "3"}));
    EXPECT_TRUE(Seen(QStringLiteral("Out")).isEmpty());
    EXPECT_TRUE(Seen(QStringLiteral("Data")).isEmpty());
    EXPECT_TRUE(Reported(infos, QStringLiteral("JsonParser1:Data Serialize Not work;")));
    EXPECT_TRUE(Reported(errors, QStringLiteral("JsonParser1:JsonParser1 JPTag2 Path:\"x\" No Found")));
    EXPECT_EQ(parses, 1);

    // a blank text feeds the previous document again
    Write(QStringLiteral("  \r\n"));
    EXPECT_EQ(Seen(QStringLiteral("JPTag1")), QStringList({"21.5", "21.5"}));
    EXPECT_EQ(parses, 2);

    // a text that does not parse empties the document
    Write(QStringLiteral(R"({"t":})"));
    EXPECT_TRUE(Reported(errors, QStringLiteral("JsonParser1:JsonParser1 Parse Error -6")));
    EXPECT_TRUE(Reported(errors, QStringLiteral("JsonParser1:JsonParser1 JPTag1 Path:\"t\" No Found")));
    // Still the two values from the earlier writes: a path that is not found raises no tag event.
    EXPECT_EQ(Seen(QStringLiteral("JPTag1")).size(), 2);
    EXPECT_EQ(parses, 3);

    // a JSON null is no value; a number keeps its written text; one object only
    Write(QStringLiteral(R"({"t":null})"));
    EXPECT_EQ(Seen(QStringLiteral("JPTag1")).size(), 2);
    Write(QStringLiteral(R"({"t":1e3} )"));
    // The text survives as 1e3, not 1000, and the blank after the closing brace is accepted.
    EXPECT_EQ(Seen(QStringLiteral("JPTag1")).last(), "1e3");
    Write(QStringLiteral(R"([{"t":1}])"));
    // An array at the top level is refused although it is well-formed JSON.
    EXPECT_TRUE(Reported(errors, QStringLiteral("JsonParser1:JsonParser1 Parse Error -1")));
}

TEST_F(JsonParser, DefaultJsonAndScriptLookUps)
{
    // Before the parser has any document a look-up gives an empty text, not the "?" that a missing
    // path gives later.
    EXPECT_EQ(VarToStr(Script(QStringLiteral("begin Script1.Param1 := JsonParser1.GetPathValue('t'); end."))), "");

    // the text stored in the project is the default JSON: read at run start, no tag fed
    parser->SetState(TComponentStateFlag::csLoading);
    parser->SetValue(QString::fromUtf8(R"({"t":21.5,"name":"caf)" "\xC3\xA9" R"(","o":{"a":[1,2]},"n":null})"));
    parser->SetState(TComponentStateFlag::csLoading, false);
    TXJPTag *t = Tag(QStringLiteral("JPTag1"), QStringLiteral("t"));
    parser->IRAfterRun();
    EXPECT_TRUE(Reported(infos, QStringLiteral("JsonParser1:JsonParser1 Have Default Json.")));
    EXPECT_TRUE(VarIsEmpty(t->Value()));
    EXPECT_FALSE(parser->Visible());

    struct Case
    {
        const char *call;
        const char *result;
    };
    // A missing path and a null both give "?", and an empty path gives the whole document.
    // TestPathValue is true for the number only, not for an object, a null or a missing path.
    const Case cases[] = {
        {"GetPathValue('t')", "21.5"},
        {"GetPathValue('x')", "?"},
        {"GetPathValue('n')", "?"},
        {"GetPathJson('o.a')", "[1,2]"},
        {"GetPathJson('')", R"({"t":21.5,"name":"caf\u00e9","o":{"a":[1,2]},"n":null})"},
        {"GetPathJson('x')", "?"},
        {"TestPathValue('t')", "True"},
        {"TestPathValue('o')", "False"},
        {"TestPathValue('n')", "False"},
        {"TestPathValue('x')", "False"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VarToStr(Script(QStringLiteral("begin Script1.Param1 := JsonParser1.%1; end.").arg(QLatin1String(c.call)))),
                  QString::fromLatin1(c.result))
            << c.call;
    EXPECT_TRUE(Reported(errors, QStringLiteral("JsonParser1:JsonParser1 Path:\"x\" Not Found.")));
    // Asking for the plain value of an object throws, unlike a missing path or a null; GetPathJson
    // is the call that returns nested parts.
    EXPECT_THROW(Script(QStringLiteral("begin Script1.Param1 := JsonParser1.GetPathValue('o'); end.")), Exception);
    parser->SetNoPathResult(QStringLiteral("none"));
    EXPECT_EQ(VarToStr(Script(QStringLiteral("begin Script1.Param1 := JsonParser1.GetPathValue('zz'); end."))), "none");
}

TEST_F(JsonParser, StreamsItsTextAndTagSettings)
{
    TXJPTag *tag = Tag(QStringLiteral("JPTag1"), QStringLiteral("a[0].b"), TXJpTagType::tAllColsSerialize);
    // An empty separator is not kept: the getter then gives ":".
    tag->SetSerializeNameSeparator(QString());
    EXPECT_EQ(tag->SerializeNameSeparator(), ":");
    tag->SetSerializeNameSeparator(QStringLiteral("="));
    parser->SetValue(QStringLiteral(R"({"a":1})"));
    EXPECT_EQ(tag->IDGetShortInfo(), "\"a[0].b\"");

    const QString text = ComponentToText(parser);
    EXPECT_TRUE(text.contains(QStringLiteral("JPTagType = tAllColsSerialize"))) << text.toStdString();
    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *read = qobject_cast<TXJsonParser *>(copy.get());
    // The cast yields null if the text was read back as another class, and ASSERT stops the test
    // before read is used.
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(VarToStr(read->Value()), R"({"a":1})");
    EXPECT_EQ(read->NoPathResult(), "?");
    EXPECT_TRUE(read->Idle()) << "a text read from a project starts no parse";
    // The fixture closes only its own parser, so the copy is closed here before its unique_ptr
    // frees it.
    read->IRClose();
}

} // namespace
