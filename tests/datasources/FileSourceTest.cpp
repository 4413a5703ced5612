// Reference tags, CSV tables and recipe sets on real files in the project's folder, through the
// scheme's run phases.
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "CoreRegistries.h"
#include "DataSourceTestSupport.h"
#include "CsvFormat.h"
#include "DbRecordSet.h"
#include "Dispatcher.h"
#include "FormatSettings.h"
#include "LogChannel.h"
#include "Strings.h"
#include "TableFilter.h"
#include "TestSupport.h"
#include "ThreadPool.h"
#include "Variants.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XCsvTable.h"
#include "XDatabase.h"
#include "XGaugeC.h"
#include "XLabel.h"
#include "XRTag.h"
#include "XRecipes.h"
#include "XScheme.h"
#include "XScript.h"
#include "XTimer.h"
#include "XValue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

// A property that remembers the thread that wrote it.
class TThreadProbe : public TRectangle
{
    Q_OBJECT
    Q_PROPERTY(double Level READ Level WRITE SetLevel)
public:
    using TRectangle::TRectangle;
    // Qt's property system reads and writes Level through these two accessors, so a tag that names
    // "Level" needs no knowledge of this class.
    double Level() const { return FLevel; }
    // The writer is noted on each call, so a direct call from a test would replace what a tag's
    // write left there.
    void SetLevel(double Value)
    {
        FLevel = Value;
        WriterThread = QThread::currentThread();
    }
    // Null until the first write, so comparing it with the test's own thread fails both for a
    // write from elsewhere and for one that never came.
    QThread *WriterThread = nullptr;

private:
    double FLevel = 0;
};

namespace {

// Separators swapped against the "." convention: "12,5" reads as 12.5. Tests pin these settings to
// show which texts follow the locale and which, such as recipe files, do not.
TFormatSettings CommaSettings()
{
    TFormatSettings s;
    s.DecimalSeparator = QLatin1Char(',');
    s.ThousandSeparator = QLatin1Char('.');
    return s;
}

// Member order matters: project is declared before scheme, so it is destroyed after it and the
// temporary folder outlives the objects that use its files. The alarms are created with the scheme
// as owner and nothing here deletes them.
struct FileSources : ::testing::Test
{
    QTemporaryDir project;
    TXScheme scheme;
    TXAlarm *info = new TXAlarm(&scheme);
    TXAlarm *errors = new TXAlarm(&scheme);

    // Runs before the member initialisers of the derived fixtures, so the objects they create with
    // Make already have a project folder, a scheme and both alarms.
    FileSources()
    {
        SetProjectFolder(project.path());
        info->SetName(QStringLiteral("Info"));
        errors->SetName(QStringLiteral("Errors"));
        scheme.SetAlarmInfo(info);
        scheme.SetAlarmError(errors);
    }
    // Closes the run while the scheme and its folder still exist, since members are destroyed only
    // after this body. The project folder is a global setting; clearing it keeps the next test
    // from seeing a folder that is about to be removed.
    ~FileSources() override
    {
        scheme.RunTimeCloseAll();
        SetProjectFolder(QString());
    }
    template <class T>
    T *Make(const QString &Name, TFmxObject *Parent = nullptr)
    {
        // The scheme is the owner of each object, while Parent only chooses its place in the tree.
        // A tag can therefore sit under a recipe set or table, or be taken out of it, and keep the
        // same owner.
        auto *obj = new T(&scheme);
        obj->SetName(Name);
        obj->SetParent(Parent ? Parent : &scheme);
        return obj;
    }
    // Returns once the connect step on the other thread has been joined. Tests create their tags
    // and tables first, because columns and references are set up at run start.
    void Run() { StartSchemeRun(scheme); }
    QString Path(const QString &Name) const { return QDir(project.path()).absoluteFilePath(Name); }
    void Write(const QString &Name, const QByteArray &Bytes) const
    {
        // A failed open records a failure but leaves only this helper, so the test goes on. The
        // file is truncated, bytes go out untranslated (a "\r\n" stays as given), and closing f at
        // the end of the scope flushes them before the next Load.
        QFile f(Path(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
    }
    QByteArray Read(const QString &Name) const
    {
        // A file that cannot be opened reads as empty, the same as an empty file. Where existence
        // itself is the question, tests ask QFile::exists.
        QFile f(Path(Name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Matches the end of a history line, so whatever the alarm puts in front of the message does
    // not matter.
    static bool Reported(TXAlarm *Alarm, const QString &Text) { return AlarmReported(Alarm, Text); }
    // The looser check, for messages whose ending depends on the system, such as the reason a file
    // could not be written. Reset the alarm first, or an older line may satisfy it.
    static bool ReportedContaining(TXAlarm *Alarm, const QString &Text)
    {
        for (const QString &line : Alarm->History())
            if (line.contains(Text))
                return true;
        return Alarm->Text().contains(Text);
    }
};

// ---------------------------------------------------------------------------------------------
// Reference tags

TEST_F(FileSources, ReferenceTagsReadAndWriteOnTheUiThread)
{
    // Held for the whole test, so the texts written below are read with "," as decimal separator.
    TFormatSettingsPin comma(CommaSettings());
    auto *gauge = Make<TXGaugeC>(QStringLiteral("GaugeC1"));
    gauge->SetValueMax(100);
    auto *label = Make<TXLabel>(QStringLiteral("Label1"));
    auto *probe = Make<TThreadProbe>(QStringLiteral("Probe1"));
    auto *recipes = Make<TXRecipes>(QStringLiteral("Recipes1"));
    // Each tag is a child of the recipe set, though no recipe is saved or loaded here. Property
    // may be a path: "Font.Size" reaches through the label's font object.
    auto tag = [&](const QString &Name, TFmxObject *Object, const QString &Property) {
        auto *t = Make<TXRTag>(Name, recipes);
        t->SetRefObject(Object);
        t->SetPropertyName(Property);
        return t;
    };
    TXRTag *onGauge = tag(QStringLiteral("RTag1"), gauge, QStringLiteral("Value"));
    TXRTag *onFont = tag(QStringLiteral("RTag2"), label, QStringLiteral("Font.Size"));
    TXRTag *onProbe = tag(QStringLiteral("RTag3"), probe, QStringLiteral("Level"));
    TXRTag *onEnum = tag(QStringLiteral("RTag4"), label, QStringLiteral("TextAlignH"));
    // A name the gauge does not have. Writing to this tag and reading it must neither throw nor
    // touch the gauge; its value stays unassigned.
    TXRTag *unknown = tag(QStringLiteral("RTag5"), gauge, QStringLiteral("NoSuchProperty"));
    EXPECT_EQ(onGauge->IDGetShortInfo(), "RTag1.Value <~> GaugeC1.Value");

    // unresolved before the run: unassigned, writes ignored
    EXPECT_TRUE(VarIsEmpty(onFont->Value()));
    // The check that follows relies on the label's default size not being 30.
    onFont->SetValue(QStringLiteral("30"));
    EXPECT_NE(label->Font()->Size(), 30);

    Run();
    EXPECT_FALSE(onGauge->Visible()) << "hidden at run start";
    // The UI thread does nothing but wait between the start of this task and the checks, yet the
    // probe shows that it did the writing. Wait must therefore serve the calls the pool thread
    // hands over; a plain blocking wait would leave both threads waiting for each other.
    TTask task = TThreadPool::Default().Run([&] {
        onGauge->SetValue(QStringLiteral("42"));
        onFont->SetValue(QStringLiteral("12,5"));
        // With "." as the thousand separator of the pinned settings a naive reading would give
        // 325; 3.25 is expected.
        onProbe->SetValue(QStringLiteral("3.25"));
        unknown->SetValue(QStringLiteral("1"));
    });
    task.Wait();
    EXPECT_EQ(VarToFloat(gauge->Value()), 42);
    EXPECT_EQ(label->Font()->Size(), 12.5);
    EXPECT_EQ(probe->Level(), 3.25);
    EXPECT_EQ(probe->WriterThread, QThread::currentThread()) << "written on the UI thread";
    onFont->SetValue(QStringLiteral("14.5"));
    EXPECT_EQ(label->Font()->Size(), 14.5) << "\".\" reads in a comma locale too";
    EXPECT_TRUE(VarIsEmpty(unknown->Value()));

    // reads from a pool thread go through the UI thread; enumerations read as names
    QVariant size, align;
    // The lambda fills two locals by reference, so Wait has to come before they are read and
    // before they go out of scope.
    TThreadPool::Default().Run([&] {
        size = onFont->Value();
        align = onEnum->Value();
    }).Wait();
    EXPECT_EQ(size.toDouble(), 14.5);
    EXPECT_EQ(align.typeId(), QMetaType::QString);
    // The name is compared with what the property system itself gives for the label, so the test
    // does not depend on the default alignment.
    EXPECT_EQ(align.toString(), GetEnumOrSetText(label, QStringLiteral("TextAlignH")));

    // a value link runs into the tag
    auto *source = Make<TXValue>(QStringLiteral("Value1"));
    // Running the link by hand copies the source's 7 over the 3.25 that the pool thread left in
    // the probe.
    source->SetValue(7);
    onProbe->IRRunLinkToValue(source);
    EXPECT_EQ(probe->Level(), 7);

    // a value the property refuses reaches the writer
    EXPECT_THROW(onFont->SetValue(QStringLiteral("big")), Exception);
}

TEST_F(FileSources, DeletingTheReferencedObjectClearsTheTag)
{
    // The run is never started here: the reference has to be dropped at design time too, when the
    // tag has not been resolved.
    scheme.SetState(TComponentStateFlag::csDesigning);
    auto *gauge = Make<TXGaugeC>(QStringLiteral("GaugeC1"));
    auto *recipes = Make<TXRecipes>(QStringLiteral("Recipes1"));
    auto *tag = Make<TXRTag>(QStringLiteral("RTag1"), recipes);
    tag->SetRefObject(gauge);
    tag->SetPropertyName(QStringLiteral("Value"));
    // The tag must hear of the deletion, or it would keep a dangling pointer. The property name
    // goes with the object, because it has a meaning only for that object.
    delete gauge;
    EXPECT_EQ(tag->RefObject(), nullptr);
    EXPECT_TRUE(tag->PropertyName().isEmpty());
    // Without an object the text shows "?" and an empty property name after the dot.
    EXPECT_EQ(tag->IDGetShortInfo(), "RTag1.Value <~> ?.");
}

// ---------------------------------------------------------------------------------------------
// The CSV reader, the filter language

TEST(CsvFormat, ReadsWhatItWrites)
{
    const QString longText(200, u'x');
    // Each row holds something a plain join would lose: delimiters and quotes inside a field, null
    // beside empty text, outer blanks that the reader trims from unquoted fields, and a line end
    // within a field. Null is written as nothing and empty text as \"\", which is how the reader
    // tells them apart.
    const QList<QVariantList> rows{
        {QStringLiteral("a;b"), QStringLiteral("say \"hi\""), longText},
        {VarNull(), QString(u""_qs), QStringLiteral("  padded  ")},
        {QStringLiteral("two\nlines"), QStringLiteral("caf\u00e9"), QStringLiteral("1")},
        // white space other than blanks at the ends: a no-break space, a vertical tab
        {QStringLiteral("12\u00a0"), QStringLiteral("\u00a0x"), QStringLiteral("v\v")},
    };
    QString text;
    // CsvLine gives the record without its line end, so the caller adds one.
    for (const QVariantList &row : rows)
        text += CsvLine(row, u';') + u'\n';
    const QList<TCsvRecord> read = ReadCsvBytes(text.toUtf8(), {.Delimiter = u';'});
    // Stops the test on a mismatch, since the loops below index both lists with the same numbers.
    ASSERT_EQ(read.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(read[i].Fields.size(), rows[i].size()) << i;
        for (qsizetype f = 0; f < rows[i].size(); ++f) {
            // Null is compared apart from the text, so a null that comes back as empty text is
            // caught even where both print alike.
            EXPECT_EQ(VarIsNull(read[i].Fields[f]), VarIsNull(rows[i][f])) << i << "/" << f;
            EXPECT_EQ(VarToStr(read[i].Fields[f]), VarToStr(rows[i][f])) << i << "/" << f;
        }
    }
    EXPECT_EQ(read[2].Line, 3);
    // a first field that begins with a byte-order mark is not taken for the file's own
    const QString first = CsvLine({QStringLiteral("\ufeffx"), QStringLiteral("y")}, u';');
    // The reader drops a byte-order mark at the start of a file, as the first case of the next
    // test shows. CsvLine must therefore not leave the field's own mark as the first bytes of the
    // text.
    EXPECT_EQ(ReadCsvBytes((first + u'\n').toUtf8(), {.Delimiter = u';'}).value(0).Fields.value(0).toString(),
              QStringLiteral("\ufeffx"));
}

TEST(CsvFormat, ReadingRules)
{
    struct Case
    {
        QByteArray text;
        QChar delimiter;
        QList<QStringList> rows; // "<null>" for a null field
    };
    // What the cases fix: a byte-order mark is dropped and "\r\n" is one line end; blanks around
    // an unquoted field are trimmed; an empty line gives no record; nothing between delimiters is
    // null while \"\" is empty text; a doubled quote is one quote, blanks may follow the closing
    // quote, and a last line without a line end still counts; a lone "\r" ends a line.
    const QList<Case> cases{
        {"\xEF\xBB\xBFID;NAME\r\n1; Ann \r\n", u';', {{"ID", "NAME"}, {"1", "Ann"}}},
        {"a,b\n\n c ,\"d,e\"\n", u',', {{"a", "b"}, {"c", "d,e"}}},
        {"x;;\"\"\n", u';', {{"x", "<null>", ""}}},
        {"\"a\"\"b\" ;c", u';', {{"a\"b", "c"}}},
        {"one\rtwo\r", u';', {{"one"}, {"two"}}},
        // a tab delimiter is no blank to trim: empty fields keep their place
        {"a\t\t b\n\"q\"\t\n\t\"r\" \tc\n", u'\t', {{"a", "<null>", "b"}, {"q", "<null>"}, {"<null>", "r", "c"}}},
    };
    for (const Case &c : cases) {
        const QList<TCsvRecord> read = ReadCsvBytes(c.text, {.Delimiter = c.delimiter});
        // Turning nulls into a marker allows whole lists to be compared, which also checks the
        // number of records and of fields in each.
        QList<QStringList> rows;
        for (const TCsvRecord &r : read) {
            QStringList fields;
            for (const QVariant &f : r.Fields)
                fields << (VarIsNull(f) ? QStringLiteral("<null>") : f.toString());
            rows << fields;
        }
        EXPECT_EQ(rows, c.rows) << c.text.constData();
    }
    // malformed files name their line
    const QList<QPair<QByteArray, QString>> bad{
        {"a;b\n\"open;c\nd;e\n", QStringLiteral("Line 2: a quoted field is not closed.")},
        {"a;b\nc;d\n\"x\"y;z\n", QStringLiteral("Line 3: text after the closing quote of a field.")},
        {"a;b\nc;\xFF\xFE\n", QStringLiteral("Line 2: the file is not UTF-8 text.")},
    };
    for (const auto &[text, message] : bad) {
        try {
            ReadCsvBytes(text, {.Delimiter = u';'});
            ADD_FAILURE() << text.constData();
        } catch (const ECsvError &e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
}

TEST(TableFilter, BindsAndCompares)
{
    const QStringList columns{QStringLiteral("ID"), QStringLiteral("NAME")};
    // The row's values stand in the order of the columns list: the first is ID, the second NAME.
    // Parsing and matching are done anew on each call.
    auto matches = [&](const QString &text, const std::vector<QVariant> &row, const QHash<QString, QVariant> &params = {}) {
        return TTableFilter(text, columns).Matches(row, params);
    };
    const std::vector<QVariant> ann{QStringLiteral("10"), QStringLiteral("ANN")};
    EXPECT_TRUE(matches(QStringLiteral("name = 'ann'"), ann));
    EXPECT_FALSE(matches(QStringLiteral("NAME = 'an'"), ann)) << "whole texts only";
    // The stored ID is the text "10". Against the bare number 9 it is compared as 10 > 9, which
    // holds; as texts "10" would sort before "9".
    EXPECT_TRUE(matches(QStringLiteral("ID > 9 AND [NAME] <> 'bob'"), ann)) << "numbers compare as numbers";
    // Quotes around the constant choose text comparison: "1" comes before "9", so "10" is not
    // greater.
    EXPECT_FALSE(matches(QStringLiteral("ID > '9'"), ann)) << "texts compare as texts";
    EXPECT_TRUE(matches(QStringLiteral("NOT (ID = 1 OR ID = 2) AND NAME IS NOT NULL"), ann));
    EXPECT_TRUE(matches(QStringLiteral("NAME IS NULL"), {QStringLiteral("1"), VarNull()}));
    EXPECT_FALSE(matches(QStringLiteral("NAME <> 'x'"), {QStringLiteral("1"), VarNull()})) << "null compares false";
    // A parameter may stand inside quotes or bare. Its value is compared like a written text,
    // without regard to case, so "Ann" finds "ANN".
    EXPECT_TRUE(matches(QStringLiteral("NAME = ':P'"), ann, {{u"P"_qs, u"Ann"_qs}}));
    EXPECT_TRUE(matches(QStringLiteral("ID = :N"), ann, {{u"N"_qs, 10}}));
    // The value is bound as one text and never parsed. Pasted into the filter it would read NAME =
    // 'x' OR 'a'='a' and match the row.
    EXPECT_FALSE(matches(QStringLiteral("NAME = ':P'"), ann, {{u"P"_qs, u"x' OR 'a'='a"_qs}}));
    // The filter asks for p and only P is given. The missing parameter does not throw; the
    // comparison is just false.
    EXPECT_FALSE(matches(QStringLiteral("NAME = :p"), ann, {{u"P"_qs, u"Ann"_qs}})) << "parameter names keep their case";
    // Each name is listed once, in the order of first appearance, whether it was written in quotes
    // or not.
    EXPECT_EQ(TTableFilter(QStringLiteral("NAME = :P OR ID = ':Q' OR NAME = :P"), columns).ParamNames(),
              QStringList({"P", "Q"}));
    // Positions count characters from 1 and point at the offending token: in the first text the
    // opening quote is the 8th character. When something is missing at the end, the position is
    // one past the last character, so the 7 characters of "(ID = 1" give 8.
    const QList<QPair<QString, QString>> bad{
        {QStringLiteral("NAME = 'x"), QStringLiteral("Filter: a text is not closed at position 8.")},
        {QStringLiteral("AGE = 1"), QStringLiteral("Filter: the column AGE does not exist at position 1.")},
        {QStringLiteral("NAME 'x'"), QStringLiteral("Filter: a comparison (=, <>, <, >, <=, >=) or IS NULL is expected at position 6.")},
        {QStringLiteral("(ID = 1"), QStringLiteral("Filter: \")\" is expected at position 8.")},
        {QStringLiteral("ID = 1 NAME"), QStringLiteral("Filter: AND, OR or the end is expected at position 8.")},
    };
    for (const auto &[text, message] : bad) {
        try {
            // Parsing and the lookup of columns both happen in the constructor, so a wrong filter
            // is refused before any row is tested.
            TTableFilter(text, columns);
            ADD_FAILURE() << text.toStdString();
        } catch (const EFilterError &e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// CSV tables

struct CsvTables : FileSources
{
    // Tests that set no file name work on CSV.csv in the project folder, the table's default.
    TXCsvTable *table = Make<TXCsvTable>(QStringLiteral("CsvTable1"));
    TXValue *nameSink = Make<TXValue>(QStringLiteral("NameSink"));
    int changes = 0;

    CsvTables()
    {
        // Counts the table's record-change events. Tests should compare the count before and after
        // one action instead of relying on its absolute value.
        table->SetOnChangeRecord(TXLangEvent(nullptr, [this] { ++changes; }));
    }
    // A tag under the table defines one of its columns. With a Sink it also gets a link child that
    // passes the tag's value on, so the test can see what the current record shows.
    TXDbTag *Tag(const QString &Name, const QString &Field, TXValue *Sink = nullptr)
    {
        auto *tag = Make<TXDbTag>(Name, table);
        tag->SetFieldName(Field);
        if (Sink) {
            auto *link = new TXLinkToValue(&scheme);
            link->SetParent(tag);
            link->SetToObject(Sink);
        }
        return tag;
    }
    TXDbParam *Param(const QString &Name, const QString &ParamName)
    {
        auto *param = Make<TXDbParam>(Name, table);
        param->SetParamName(ParamName);
        return param;
    }
    // Walks the table with its own cursor and leaves it at the end, so call First again before
    // relying on a current record. Only rows the filter lets through are seen, and null comes out
    // as empty text.
    QStringList Column(const QString &Field)
    {
        QStringList values;
        for (table->First(); !VarToBool(table->Eof()); table->Next())
            values << VarToStr(table->GetFieldName(Field));
        return values;
    }
};

TEST_F(CsvTables, LoadEditSaveAndReload)
{
    const QString longText(200, u'z');
    // The file's column order differs from the order of the tags below, and OTHER has no tag. With
    // field names on, columns are matched by name without regard to case, so the tag "id" finds
    // "ID".
    Write(QStringLiteral("data.csv"), "NAME;OTHER;ID\n"
                                      "Ann;x;1\n"
                                      "\"Semi;colon \"\"quoted\"\"\";y;2\n"
                                      + longText.toUtf8() + ";;3\n");
    // The extension is replaced: data.txt becomes data.csv in the full name checked below.
    table->SetFileName(QStringLiteral("data.txt"));
    table->SetWithFieldName(true);
    // The rows are there after Run although the test calls no Load between the two.
    table->SetAutoLoad(true);
    TXDbTag *id = Tag(QStringLiteral("DbTag1"), QStringLiteral("id"));
    TXDbTag *name = Tag(QStringLiteral("DbTag2"), QStringLiteral("NAME"), nameSink);
    // Fills NAME in a record that is appended without one, which gives the last line of the saved
    // file, "4;new one".
    name->SetDefaultValue(QStringLiteral("new one"));
    auto *note = Tag(QStringLiteral("DbTag3"), QStringLiteral("NOTE"));
    // A virtual column belongs to the table but not to the file: NOTE is missing from the header
    // that Save writes.
    note->SetTagType(TXDBTagType::ttVirtual);

    EXPECT_EQ(table->FullFileName(), Path(QStringLiteral("data.csv")));
    table->Load();
    // The columns come from the tags at run start. Until then Load has nowhere to put fields, and
    // the record count is -1.
    EXPECT_EQ(VarToInt(table->RecordCount()), -1) << "no columns before the run starts";
    EXPECT_EQ(VarToStr(table->Open()), "Table Is Closed.");

    Run();
    EXPECT_EQ(VarToStr(table->Open()), "OK");
    EXPECT_EQ(Column(QStringLiteral("ID")), QStringList({"1", "2", "3"}));
    EXPECT_EQ(Column(QStringLiteral("NAME")), QStringList({"Ann", "Semi;colon \"quoted\"", longText}));
    EXPECT_THROW(table->GetFieldName(QStringLiteral("OTHER")), Exception) << "columns of the file only by name";
    // Column left the cursor at the end; going back to the first record sends its name through the
    // link to the sink.
    table->First();
    EXPECT_EQ(VarToStr(nameSink->Value()), "Ann");

    // edit, append and save
    name->SetValue(QStringLiteral("Anna"));
    // Post ends the edit, and the linked sink then shows the changed value.
    table->Post();
    EXPECT_EQ(VarToStr(nameSink->Value()), "Anna");
    const int before = changes;
    table->Append();
    EXPECT_EQ(changes, before + 1);
    // Only the ID of the new record is set; NAME is left to its default.
    id->SetValue(4);
    table->Post();
    EXPECT_EQ(VarToInt(table->RecordCount()), 4);
    table->Save();
    // Save writes the table's columns, not the file's: the header takes the tags' spelling and
    // order, so "ID" turns into "id", and OTHER is gone. Only the field that needs quotes gets
    // them.
    EXPECT_EQ(Read(QStringLiteral("data.csv")),
              "id;NAME\n1;Anna\n2;\"Semi;colon \"\"quoted\"\"\"\n3;" + longText.toUtf8() + "\n4;new one\n");

    // another delimiter, and back through Load
    table->SetDelimiter(QStringLiteral(", "));
    // Only the first character is kept as delimiter. An empty text, tried further down, brings
    // back ";".
    EXPECT_EQ(table->Delimiter(), ",");
    table->Save();
    // The field no longer contains the delimiter, but its inner quotes still force quoting.
    EXPECT_EQ(Read(QStringLiteral("data.csv")).split('\n').value(2), "2,\"Semi;colon \"\"quoted\"\"\"");
    // Removes a record in memory only. The file still has all four rows, and Load brings them
    // back.
    table->Delete();
    table->Load();
    EXPECT_EQ(Column(QStringLiteral("NAME")), QStringList({"Anna", "Semi;colon \"quoted\"", longText, "new one"}));
    table->SetDelimiter(QString());
    EXPECT_EQ(table->Delimiter(), ";");

    // without field names, columns go by position
    table->SetWithFieldName(false);
    // With no header the first field goes to the first tag, ID, and the second to NAME. The line
    // "8" is one field short, and its NAME becomes null.
    Write(QStringLiteral("data.csv"), "7;Seven\n8\n");
    table->Load();
    EXPECT_EQ(Column(QStringLiteral("NAME")), QStringList({"Seven", ""}));
    // Checked apart from the texts above, because VarToStr shows null and empty text alike.
    EXPECT_TRUE(VarIsNull(table->DataSet()->Value(1)));
}

TEST_F(CsvTables, FailuresKeepTheData)
{
    Tag(QStringLiteral("DbTag1"), QStringLiteral("ID"));
    Tag(QStringLiteral("DbTag2"), QString());
    Write(QStringLiteral("CSV.csv"), "1\n2\n");
    Run();
    // A tag without a field name is reported and left aside; the table still works with the
    // columns that remain.
    EXPECT_TRUE(Reported(errors, QStringLiteral("CsvTable1:DbTag2 Need Field Name.")));
    table->Load();
    EXPECT_EQ(Column(QStringLiteral("ID")), QStringList({"1", "2"}));

    // a malformed file is reported with its line and changes nothing
    Write(QStringLiteral("CSV.csv"), "3\n\"4\n");
    // The first line, 3, is well formed, yet it must not appear: the file is read completely
    // before any of the table's rows are replaced.
    table->Load();
    EXPECT_TRUE(Reported(errors, QStringLiteral("CsvTable1:File  ") + Path(QStringLiteral("CSV.csv"))
                                     + QStringLiteral(" Line 2: a quoted field is not closed.")));
    EXPECT_EQ(Column(QStringLiteral("ID")), QStringList({"1", "2"}));

    // a missing file
    table->SetFileName(QStringLiteral("missing.csv"));
    table->Load();
    EXPECT_TRUE(Reported(errors, QStringLiteral("CsvTable1:File  ") + Path(QStringLiteral("missing.csv"))
                                     + QStringLiteral(" Not Found.")));
    EXPECT_EQ(VarToInt(table->RecordCount()), 2);

    // a save that cannot write is reported
    table->SetFilePath(Path(QStringLiteral("no such folder")));
    // Earlier failures also began with "CsvTable1:". Without this reset the loose match below
    // would find one of them.
    errors->ResetState();
    table->Save();
    EXPECT_TRUE(ReportedContaining(errors, QStringLiteral("CsvTable1:"))) << errors->Text().toStdString();
    // The failed save must neither create a file in the project folder nor disturb the one that is
    // there.
    EXPECT_EQ(QDir(project.path()).entryList(QDir::Files), QStringList({"CSV.csv"}));
}

// Fields past the table's columns load nothing and are reported once, with the first line that
// holds one; the empty fields a trailing delimiter leaves are not.
TEST_F(CsvTables, ExtraFieldsAreReportedOnceWithTheirLine)
{
    Tag(QStringLiteral("DbTag1"), QStringLiteral("ID"));
    Tag(QStringLiteral("DbTag2"), QStringLiteral("TEXT"));
    Tag(QStringLiteral("DbTag3"), QStringLiteral("NOTE"));
    Run();
    const QString file = Path(QStringLiteral("CSV.csv"));
    struct Case
    {
        bool Header;
        QByteArray Text;
        // The ending expected after the file's name, which the test adds itself.
        QString Report; // empty: none
    };
    const Case cases[] = {
        {true, "ID;TEXT;NOTE\n1;a;b;\n2;b;c;d;e\n3;c;d;x\n", QStringLiteral(" Line 3: 5 fields, only the first 3 are loaded.")},
        {true, "ID;TEXT;NOTE\n1;a;b;\n2;b;c;;\n3;c;d\n", QString()},
        {false, "1;a;b\n2;b;c;d\n", QStringLiteral(" Line 2: 4 fields, only the first 3 are loaded.")},
        {false, "1;a;b;\n2;b;c; \n3;c;d\n", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        table->SetWithFieldName(c.Header);
        Write(QStringLiteral("CSV.csv"), c.Text);
        // The history must hold the reports of this Load alone, since their number is what is
        // checked.
        errors->ResetState();
        table->Load();
        const QStringList reports = errors->History();
        if (c.Report.isEmpty()) {
            EXPECT_TRUE(reports.isEmpty()) << reports.join(u'|').toStdString();
        } else {
            // Ends the test on a mismatch, because reports[0] would not exist in an empty list.
            ASSERT_EQ(reports.size(), 1) << reports.join(u'|').toStdString();
            EXPECT_TRUE(reports[0].endsWith(QStringLiteral("CsvTable1:File  ") + file + c.Report)) << reports[0].toStdString();
        }
        // Surplus fields must not shift the others: the second record still has b in TEXT and c in
        // NOTE.
        EXPECT_EQ(Column(QStringLiteral("TEXT")).mid(0, 2), QStringList({"a", "b"}));
        EXPECT_EQ(Column(QStringLiteral("NOTE")).value(1), "c");
    }
}

TEST_F(CsvTables, ParametersFilterTheRows)
{
    Write(QStringLiteral("CSV.csv"), "1;Ann\n2;ANN\n3;Bob\n4;ann\n5;annie\n");
    table->SetFilter(QStringLiteral("NAME = ':P'"));
    table->SetAutoLoad(true);
    Tag(QStringLiteral("DbTag1"), QStringLiteral("ID"));
    Tag(QStringLiteral("DbTag2"), QStringLiteral("NAME"), nameSink);
    TXDbParam *p = Param(QStringLiteral("DbParam1"), QStringLiteral("P"));
    TXDbParam *q = Param(QStringLiteral("DbParam2"), QStringLiteral("Q"));
    Run();
    EXPECT_EQ(VarToInt(table->RecordCount()), 5) << "no filter before a parameter is written";

    // Writing a parameter applies the filter. The comparison takes whole texts without regard to
    // case, so rows 1, 2 and 4 match and "annie" does not.
    p->SetValue(QStringLiteral("Ann"));
    EXPECT_EQ(Column(QStringLiteral("ID")), QStringList({"1", "2", "4"}));
    // Q does not occur in the filter. Writing it applies the filter again, with the value P
    // already has.
    q->SetValue(QStringLiteral("anything"));
    EXPECT_EQ(Column(QStringLiteral("ID")), QStringList({"1", "2", "4"})) << "P stays applied";
    p->SetValue(QStringLiteral("x' OR 'a'='a"));
    // The record count follows the filter, and a table with no visible row is at its end at once.
    EXPECT_EQ(VarToInt(table->RecordCount()), 0);
    EXPECT_TRUE(VarToBool(table->Eof()));

    // a filter over both, and one that does not parse
    table->SetFilter(QStringLiteral("NAME = :P OR ID >= :Q"));
    // Writing Q puts the new filter to work. P still holds the odd text from above and matches no
    // name, so only ID >= 4 selects rows.
    q->SetValue(4);
    EXPECT_EQ(Column(QStringLiteral("ID")), QStringList({"4", "5"}));
    table->SetFilter(QStringLiteral("NAME = = 'x'"));
    p->SetValue(QStringLiteral("Bob"));
    // The second "=" is the 8th character of the filter. Here the error goes to the alarm instead
    // of being thrown at whoever wrote the parameter.
    EXPECT_TRUE(Reported(errors, QStringLiteral("CsvTable1:Filter: a value is expected at position 8.")));

    // Save writes every row, whatever the filter shows
    table->SetFilter(QStringLiteral("ID = 1"));
    // This filter names no parameter at all; writing one still makes the table apply it.
    p->SetValue(QString());
    EXPECT_EQ(VarToInt(table->RecordCount()), 1);
    table->Save();
    EXPECT_EQ(Read(QStringLiteral("CSV.csv")), "1;Ann\n2;ANN\n3;Bob\n4;ann\n5;annie\n");
}

TEST_F(CsvTables, WizardMakesTagsFromTheFirstLine)
{
    QStringList posted;
    // Lines from other senders are left out, so the exact lists below hold whatever else is
    // logged. The list is declared first because the subscription, destroyed before it, writes to
    // it.
    TLogSubscription log([&](QObject *sender, const QString &text) {
        if (sender == table)
            posted << text;
    });
    SetBeepHandler([] {});
    // The wizard is used while designing; the run is never started in this test.
    scheme.SetState(TComponentStateFlag::csDesigning);
    table->SetState(TComponentStateFlag::csDesigning);
    table->RunWizard();
    EXPECT_EQ(posted, QStringList({"CsvTable1:File:  " + Path(QStringLiteral("CSV.csv")) + " Not Found"}));
    posted.clear();

    Write(QStringLiteral("CSV.csv"), "ID;;NAME\n1;x;Ann\n");
    table->RunWizard();
    // Columns are counted from 1 here: the empty second header field is skipped. It uses up no tag
    // number, so NAME becomes DbTag2, not DbTag3.
    EXPECT_EQ(posted, QStringList({" Skip Empy Column No:2"}));
    QStringList fields, names;
    for (TFmxObject *child : table->ChildList())
        if (auto *tag = qobject_cast<TXDbTag *>(child)) {
            fields << tag->FieldName();
            names << tag->Name();
        }
    EXPECT_EQ(fields, QStringList({"ID", "NAME"}));
    EXPECT_EQ(names, QStringList({"DbTag1", "DbTag2"}));
    posted.clear();
    table->RunWizard();
    // With tags already under the table the wizard refuses and adds nothing, so a second run
    // cannot double the columns.
    EXPECT_EQ(posted, QStringList({"CsvTable1: Before Need Clear Tags. "}));
    int tags = 0;
    for (TFmxObject *child : table->ChildList())
        tags += qobject_cast<TXDbTag *>(child) != nullptr;
    EXPECT_EQ(tags, 2);

    // the wizard's reader
    TCSVParser parser;
    parser.SetDataFile = Path(QStringLiteral("CSV.csv"));
    parser.SetDelimeter = u';';
    parser.Open();
    // The header has three fields, and the result is 2: it is the highest index, not the number of
    // fields. This agrees with Field(3) failing below with "Max: Fields[2]".
    EXPECT_EQ(parser.GetFieldsCount(), 2);
    // The header line is not counted as a row.
    EXPECT_EQ(parser.RowCount(), 1);
    EXPECT_EQ(parser.Field(QStringLiteral("name")), "Ann");
    // The inner catch checks the message and throws on, so that EXPECT_THROW still sees the
    // exception and its type.
    EXPECT_THROW(
        {
            try {
                parser.Field(3);
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), "out of index column, Max: Fields[2]");
                throw;
            }
        },
        Exception);
    EXPECT_THROW(
        {
            try {
                parser.Field(QStringLiteral("AGE"));
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), "Column AGE Not Found");
                throw;
            }
        },
        Exception);
    // One step past the only data row has to reach the end.
    parser.Next();
    EXPECT_TRUE(parser.Eof());
}

// ---------------------------------------------------------------------------------------------
// Recipes

struct Recipes : FileSources
{
    TXRecipes *recipes = Make<TXRecipes>(QStringLiteral("Recipes1"));
    TXGaugeC *gauge = Make<TXGaugeC>(QStringLiteral("GaugeC1"));
    TXRTag *rtag1 = Make<TXRTag>(QStringLiteral("RTag1"), recipes);
    // Has no reference here. Tests either give it one or expect the complaint that it has none.
    TXRTag *rtag2 = Make<TXRTag>(QStringLiteral("RTag2"), recipes);

    Recipes()
    {
        // The recipe set gets its alarms explicitly, so its reports land where the helpers look
        // for them.
        recipes->SetAlarmError(errors);
        recipes->SetAlarmInfo(info);
        // Turns on the information lines for saved, loaded and renamed files; error lines do not
        // depend on it.
        recipes->SetIOInfo(true);
        gauge->SetValueMax(100);
        rtag1->SetRefObject(gauge);
        rtag1->SetPropertyName(QStringLiteral("Value"));
    }
};

TEST_F(Recipes, SaveAndLoad)
{
    TFormatSettingsPin comma(CommaSettings());
    Run();
    gauge->SetValue(12.5);
    recipes->Save();
    const QString file = Path(QStringLiteral("Recipe1.rec"));
    // The file holds one line only: RTag2 has no reference and is reported instead of written.
    EXPECT_EQ(Read(QStringLiteral("Recipe1.rec")), "RTag1.Value=12.5\n") << "a comma locale still writes \".\"";
    EXPECT_TRUE(Reported(errors, QStringLiteral("Recipes1:RTag2 No Referance in Recipe.")));
    EXPECT_TRUE(Reported(info, QStringLiteral("Recipes1:Save File :") + file));
    EXPECT_EQ(recipes->LastFileName(), file);

    // loaded under the "." locale
    {
        // The file was saved under the comma settings and must give the same number under these,
        // so its form cannot depend on the locale.
        TFormatSettingsPin dot(TFormatSettings::Invariant());
        // Moves the gauge away from the saved value, or a Load that did nothing would pass.
        gauge->SetValue(1);
        recipes->Load();
        EXPECT_EQ(VarToFloat(gauge->Value()), 12.5);
        EXPECT_TRUE(Reported(info, QStringLiteral("Recipes1:Load File :") + file));
    }
    gauge->SetValue(100.0 / 3);
    recipes->Save();
    // Read back from the gauge and not taken from the division, so the comparison is with what the
    // property really held when it was saved.
    const double third = VarToFloat(gauge->Value());
    const QByteArray line = Read(QStringLiteral("Recipe1.rec"));
    EXPECT_EQ(line, "RTag1.Value=" + QString::number(third, 'g', QLocale::FloatingPointShortest).toLatin1() + "\n");
    // "RTag1.Value=" is 12 characters long; the rest of the line is the number.
    EXPECT_EQ(line.mid(12).trimmed().toDouble(), third) << "all the digits the value needs";

    struct Case
    {
        QByteArray text;
        double value;      // the gauge afterwards
        QString error;     // the last error, empty for none
    };
    // The cases build on each other, because the gauge keeps its value when a line is refused: 3
    // from the second case is still there after the third. Only the name before the dot selects
    // the tag, and its case counts, so "RTag1.Speed" works and "rtag1" does not. A blank line or
    // one without "=" is reported with an empty tag name, and the lines after it still apply.
    const QList<Case> cases{
        {" RTag1.Value = 7 \r\n", 7, {}},
        {"RTag1.Speed=3\n", 3, {}},
        {"rtag1.Value=9\n", 3, QStringLiteral("Recipes1:TTag rtag1 Not Fount.")},
        {"RTag1.Value=4\n\nRTag1.Value=5\n", 5, QStringLiteral("Recipes1:TTag  Not Fount.")},
        {"no equals sign\n", 5, QStringLiteral("Recipes1:TTag  Not Fount.")},
        {"RTag1.Value=\n", 5, QStringLiteral("Recipes1:RTag1 No Value.")},
    };
    for (const Case &c : cases) {
        errors->ResetState();
        // A marker in place of the last error: if it is still there after Load, nothing was
        // reported.
        errors->SetSystemText(QStringLiteral("-"));
        Write(QStringLiteral("Recipe1.rec"), c.text);
        recipes->Load();
        EXPECT_EQ(VarToFloat(gauge->Value()), c.value) << c.text.constData();
        EXPECT_EQ(errors->Text(), c.error.isEmpty() ? QStringLiteral("-") : c.error) << c.text.constData();
    }

    // a missing file
    recipes->SetFileName(QStringLiteral("other.rec"));
    EXPECT_TRUE(Reported(info, QStringLiteral("Recipes1:Set File Name  other.rec")));
    recipes->Load();
    EXPECT_TRUE(Reported(errors, QStringLiteral("Recipes1:File Not Found :") + Path(QStringLiteral("other.rec"))));
    EXPECT_EQ(VarToFloat(gauge->Value()), 5);

    // without IOInfo no information line is written; errors still are
    recipes->SetIOInfo(false);
    // Renaming, saving and loading would each add a line with IOInfo on, so an unchanged history
    // covers all three.
    const QStringList infoBefore = info->History();
    recipes->SetFileName(QStringLiteral("Recipe1.rec"));
    recipes->Save();
    recipes->Load();
    EXPECT_EQ(info->History(), infoBefore);
    EXPECT_EQ(VarToFloat(gauge->Value()), 5);
}

// Whatever a property holds comes back from the file as it was: a text with line ends or blanks
// around it (written in quotes with "\" escapes, a form only such texts take), a double to its
// last bit; no text can add a line of its own that sets another tag.
TEST_F(Recipes, EveryValueRoundTrips)
{
    auto *value = Make<TXValue>(QStringLiteral("V1"));
    auto *timer = Make<TXTimer>(QStringLiteral("T0"));
    // The timer's delay is the witness: some texts below contain a line that names its tag,
    // RTagT0, with the value 5. The delay must still be 1000 after each Load.
    timer->SetDelay(1000);
    auto *text = Make<TXRTag>(QStringLiteral("RTagS1"), recipes);
    text->SetRefObject(value);
    text->SetPropertyName(QStringLiteral("Description"));
    auto *number = Make<TXRTag>(QStringLiteral("RTagV1"), recipes);
    number->SetRefObject(value);
    number->SetPropertyName(QStringLiteral("Value"));
    auto *delay = Make<TXRTag>(QStringLiteral("RTagT0"), recipes);
    delay->SetRefObject(timer);
    delay->SetPropertyName(QStringLiteral("Delay"));
    Run();
    const QString texts[] = {
        QStringLiteral("line1\nRTagT0.Value=5"), QStringLiteral("line1\rRTagT0.Value=5"), QStringLiteral("a\r\nb\r\n"),
        QStringLiteral("  padded  "), QStringLiteral("\"quoted\""), QStringLiteral("\"open"), QStringLiteral("C:\\recipes\\n1\\"),
        QStringLiteral("x = y"), QStringLiteral("Grüße \t tab"), QString(),
    };
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        value->SetDescription(t);
        recipes->Save();
        // Four tags have a reference and write one line each: RTag1, RTagS1, RTagV1 and RTagT0. A
        // raw line end from a text would raise the count.
        EXPECT_EQ(Read(QStringLiteral("Recipe1.rec")).count('\n'), 4) << "one line per tag";
        // Overwritten before Load, so that the text compared below can only have come from the
        // file.
        value->SetDescription(QStringLiteral("-"));
        timer->SetDelay(1000);
        recipes->Load();
        if (t.isEmpty())
            EXPECT_EQ(value->Description(), "-") << "an empty value is not applied";
        else
            EXPECT_EQ(value->Description(), t);
        EXPECT_EQ(timer->Delay(), 1000);
    }
    // plain texts stay as they were written before
    value->SetDescription(QStringLiteral("C:\\recipes\\n1"));
    // Backslashes alone do not call for the quoted form: "\n" inside this path is written as two
    // characters and must not be read as a line end.
    recipes->Save();
    EXPECT_TRUE(Read(QStringLiteral("Recipe1.rec")).contains("RTagS1.Value=C:\\recipes\\n1\n"));

    // The comparison below is exact. 0.1 + 0.2, for instance, needs 17 digits,
    // 0.30000000000000004; fewer would come back as another number.
    for (const double d : {0.1 + 0.2, 12.5, 1.0 / 3, 1e-300, -2.5e17, 123456789.123456789}) {
        value->SetValue(d);
        recipes->Save();
        value->SetValue(0);
        recipes->Load();
        EXPECT_EQ(VarToFloat(value->Value(), TFormatSettings::Invariant()), d) << Read(QStringLiteral("Recipe1.rec")).constData();
    }
    value->SetValue(12.5);
    recipes->Save();
    EXPECT_TRUE(Read(QStringLiteral("Recipe1.rec")).contains("RTagV1.Value=12.5\n"));
}

// The tags a Load finds by name follow the set: a tag renamed, taken out or added since the last
// Load is found by its name of now, and only while it is the set's.
TEST_F(Recipes, LoadFollowsTheTagsOfNow)
{
    Run();
    // Loads a file of one line and returns the last error, or "-" if there was none.
    const auto load = [&](const QByteArray &Line) {
        errors->ResetState();
        errors->SetSystemText(QStringLiteral("-"));
        Write(QStringLiteral("Recipe1.rec"), Line + "\n");
        recipes->Load();
        return errors->Text();
    };
    // A first Load under the old name, so that anything the set remembers about its tags is in
    // place before they change.
    EXPECT_EQ(load("RTag1.Value=7"), "-");
    EXPECT_EQ(VarToFloat(gauge->Value()), 7);
    rtag1->SetName(QStringLiteral("RTagA"));
    EXPECT_EQ(load("RTag1.Value=8"), "Recipes1:TTag RTag1 Not Fount.");
    EXPECT_EQ(load("RTagA.Value=8"), "-");
    EXPECT_EQ(VarToFloat(gauge->Value()), 8);
    // Takes the tag out of the set without deleting it; the pointer is used again below.
    rtag1->SetParent(nullptr);
    EXPECT_EQ(load("RTagA.Value=9"), "Recipes1:TTag RTagA Not Fount.");
    EXPECT_EQ(VarToFloat(gauge->Value()), 8);
    auto *added = Make<TXRTag>(QStringLiteral("RTagB"), recipes);
    added->SetRefObject(gauge);
    added->SetPropertyName(QStringLiteral("Value"));
    // The tag is made after the run has started and so missed the step that resolves the others.
    // It is initialised by hand here, since an unresolved tag ignores writes.
    added->IRInitialize();
    EXPECT_EQ(load("RTagB.Value=10"), "-");
    EXPECT_EQ(VarToFloat(gauge->Value()), 10);
    // Back in the set, the tag is found again under the name it was given above.
    rtag1->SetParent(recipes);
    EXPECT_EQ(load("RTagA.Value=11"), "-");
    EXPECT_EQ(VarToFloat(gauge->Value()), 11);
}

// A file that is not the set's own: a line that is not UTF-8 is refused with its number, a
// carriage return alone ends a line, and a float property takes no "nan" or "inf".
TEST_F(Recipes, DamagedFilesAreReadLineByLine)
{
    auto *limit = Make<TXRTag>(QStringLiteral("RTagMax"), recipes);
    limit->SetRefObject(gauge);
    limit->SetPropertyName(QStringLiteral("ValueMax"));
    auto *value = Make<TXValue>(QStringLiteral("V1"));
    rtag2->SetRefObject(value);
    rtag2->SetPropertyName(QStringLiteral("Description"));
    Run();
    // Two bytes that are not valid UTF-8 in this place. The literal is split before "e" because a
    // hex escape takes every hex digit that follows and would swallow it.
    Write(QStringLiteral("Recipe1.rec"), "RTag2.Value=Gr\xfc\xdf" "e\nRTag1.Value=42\n");
    value->SetDescription(QStringLiteral("-"));
    recipes->Load();
    EXPECT_EQ(value->Description(), "-");
    EXPECT_TRUE(Reported(errors, QStringLiteral("Recipes1:Line 1: the line is not UTF-8 text.")));
    EXPECT_EQ(VarToFloat(gauge->Value()), 42) << "the other lines apply";

    Write(QStringLiteral("Recipe1.rec"), "RTag2.Value=a\rRTag1.Value=43\r");
    recipes->Load();
    // The "\r" ends the line and is not part of the text, so the description is just "a" and the
    // second line reaches the gauge.
    EXPECT_EQ(value->Description(), "a");
    EXPECT_EQ(VarToFloat(gauge->Value()), 43);

    // The last one is a number in form, but beyond the range of a double, about 1.8e308. It has to
    // be refused like the written infinities.
    for (const char *bad : {"nan", "inf", "-inf", "1e309"}) {
        errors->ResetState();
        Write(QStringLiteral("Recipe1.rec"), QByteArray("RTagMax.Value=") + bad + "\n");
        recipes->Load();
        EXPECT_EQ(gauge->ValueMax(), 100) << bad;
        EXPECT_TRUE(Reported(errors, QStringLiteral("Recipes1:RTagMax Invalid value for property ValueMax: '%1'").arg(QLatin1String(bad))))
            << bad << errors->Text().toStdString();
    }
}

TEST_F(Recipes, IntegerValuesOutOfRangeAreRefused)
{
    auto *timer = Make<TXTimer>(QStringLiteral("Timer1"));
    rtag2->SetRefObject(timer);
    rtag2->SetPropertyName(QStringLiteral("Delay"));
    Run();
    struct Case
    {
        const char *value;
        bool taken;
    };
    // Delay takes a 32-bit signed integer: 2147483647 is the largest that fits, and one more must
    // be refused, neither wrapped round nor cut to the limit. The last case has a number followed
    // by a stray letter.
    const Case cases[] = {
        {"2147483647", true}, {"2147483648", false}, {"-2147483649", false}, {"99999999999999", false}, {"12.5x", false},
    };
    for (const Case &c : cases) {
        // A known start value, so a refused line shows as 500 left unchanged.
        timer->SetDelay(500);
        errors->ResetState();
        errors->SetSystemText(QStringLiteral("-"));
        Write(QStringLiteral("Recipe1.rec"), QByteArray("RTag2.Value=") + c.value + "\nRTag1.Value=42\n");
        recipes->Load();
        EXPECT_EQ(timer->Delay(), c.taken ? 2147483647 : 500) << c.value;
        EXPECT_EQ(errors->Text(), c.taken ? QStringLiteral("-")
                                          : QStringLiteral("Recipes1:RTag2 Invalid value for property Delay: '%1'")
                                                .arg(QLatin1String(c.value)))
            << c.value;
        EXPECT_EQ(VarToFloat(gauge->Value()), 42) << "the next line still applies";
    }
}

TEST_F(Recipes, LinkedFileNamesMustBeBare)
{
    Run();
    // Names that arrive through a value link are limited to a plain file name, unlike those given
    // to SetFileName.
    recipes->IRSetLinkToValue(QStringLiteral("batch7.rec"));
    EXPECT_EQ(recipes->FileName(), "batch7.rec");
    EXPECT_EQ(VarToStr(recipes->IRGetLinkToValue()), "batch7.rec");
    // A step to the parent, an absolute path, the parent itself, and a backslash, which is refused
    // on every platform, also where it is no separator.
    for (const QString &name : {QStringLiteral("../x.rec"), QStringLiteral("/tmp/x.rec"), QStringLiteral(".."),
                                QStringLiteral("sub\\x.rec")}) {
        recipes->IRSetLinkToValue(name);
        EXPECT_TRUE(Reported(errors, QStringLiteral("Recipes1:File Name Not Allowed :") + name));
        // A refused name leaves the last accepted one in force, so the Save below still writes
        // batch7.rec.
        EXPECT_EQ(recipes->FileName(), "batch7.rec");
    }
    recipes->Save();
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("batch7.rec"))));
    EXPECT_FALSE(QFile::exists(QDir(project.path()).absoluteFilePath(QStringLiteral("../x.rec"))));
    // the engineer's own names stand as written
    recipes->SetFilePath(Path(QStringLiteral("sub")));
    QDir(project.path()).mkdir(QStringLiteral("sub"));
    // No check applies on this way in: from the folder sub the name leads one level up, so the
    // file lands in the project folder itself.
    recipes->SetFileName(QStringLiteral("../up.rec"));
    recipes->Save();
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("up.rec"))));
}

// ---------------------------------------------------------------------------------------------
// Scripts and the project text

TEST_F(FileSources, ScriptsCallTablesAndRecipes)
{
    auto *table = Make<TXCsvTable>(QStringLiteral("CsvTable1"));
    auto *tag = Make<TXDbTag>(QStringLiteral("DbTag1"), table);
    tag->SetFieldName(QStringLiteral("ID"));
    auto *recipes = Make<TXRecipes>(QStringLiteral("Recipes1"));
    auto *gauge = Make<TXGaugeC>(QStringLiteral("GaugeC1"));
    gauge->SetValueMax(100);
    auto *rtag = Make<TXRTag>(QStringLiteral("RTag1"), recipes);
    rtag->SetRefObject(gauge);
    rtag->SetPropertyName(QStringLiteral("Value"));
    Write(QStringLiteral("CSV.csv"), "1\n2\n3\n");
    Run();
    // AutoLoad is not set on this table, so the rows have to be loaded explicitly before the
    // script uses them.
    table->Load();
    auto *script = Make<TXScript>(QStringLiteral("Script1"));
    // A script reaches other objects by name through reference children, one for each. The casts
    // give the list a common element type.
    for (TFmxObject *target : {static_cast<TFmxObject *>(table), static_cast<TFmxObject *>(recipes)}) {
        auto *ref = new TXObjectRef(&scheme);
        ref->SetRefObject(target);
        ref->SetParent(script);
    }
    gauge->SetValue(33);
    // Save puts the gauge's 33 into the recipe file. Last moves to the third row, so the field is
    // 3 and, with three records, Param3 becomes "3/3". The three parameters carry the results back
    // to the test.
    script->SetScriptCode(QStringLiteral(
        "begin\n"
        "  Recipes1.Save;\n"
        "  CsvTable1.Last;\n"
        "  Script1.Param1 := CsvTable1.Open;\n"
        "  Script1.Param2 := CsvTable1.RecordsAffected;\n"
        "  Script1.Param3 := CsvTable1.GetFieldName('ID') + '/' + IntToStr(CsvTable1.RecordCount);\n"
        "end."));
    // Has to follow SetScriptCode and come before Run: the compile result is read right after it,
    // and it is called again for the second script.
    script->IRAfterRun();
    ASSERT_FALSE(script->CompileError()) << errors->Text().toStdString();
    script->Run();
    EXPECT_EQ(VarToStr(script->Param1()), "OK");
    EXPECT_EQ(VarToInt(script->Param2()), 0);
    EXPECT_EQ(VarToStr(script->Param3()), "3/3");
    EXPECT_EQ(Read(QStringLiteral("Recipe1.rec")), "RTag1.Value=33\n");
    // Changed so that 33 can only come back through the script's Load.
    gauge->SetValue(1);
    script->SetScriptCode(QStringLiteral("begin Recipes1.Load; end."));
    script->IRAfterRun();
    script->Run();
    EXPECT_EQ(VarToFloat(gauge->Value()), 33);
}

TEST_F(FileSources, ProjectTextKeepsTheSettings)
{
    auto *table = Make<TXCsvTable>(QStringLiteral("CsvTable1"));
    table->SetFileName(QStringLiteral("plant.csv"));
    table->SetDelimiter(QStringLiteral(","));
    table->SetFilter(QStringLiteral("NAME = ':P'"));
    const QString tableText = ComponentToText(table);
    EXPECT_FALSE(tableText.contains(QStringLiteral("AutoLoad"))) << "the default is not written";
    // The reader's result belongs to the caller, hence the unique_ptr. The copy stands alone and
    // has no owner in the scheme.
    std::unique_ptr<TComponent> tableCopy(ComponentFromText(tableText));
    auto *readTable = qobject_cast<TXCsvTable *>(tableCopy.get());
    ASSERT_NE(readTable, nullptr);
    EXPECT_EQ(readTable->FileName(), "plant.csv");
    EXPECT_EQ(readTable->Delimiter(), ",");
    EXPECT_EQ(readTable->Filter(), "NAME = ':P'");
    // Never set in this test, so the copy shows the default, which is on.
    EXPECT_TRUE(readTable->IOInfo());

    auto *recipes = Make<TXRecipes>(QStringLiteral("Recipes1"));
    auto *label = Make<TXLabel>(QStringLiteral("Label1"));
    auto *rtag = Make<TXRTag>(QStringLiteral("RTag1"), recipes);
    rtag->SetRefObject(label);
    rtag->SetPropertyName(QStringLiteral("Font.Size"));
    recipes->SetFileName(QStringLiteral("batch.rec"));
    // Writes the whole tree, so both the references between objects and the parents can be checked
    // in the copy.
    const QString schemeText = ComponentToText(&scheme);
    EXPECT_TRUE(schemeText.contains(QStringLiteral("RefObject = Label1"))) << schemeText.toStdString();
    std::unique_ptr<TComponent> schemeCopy(ComponentFromText(schemeText));
    ASSERT_NE(schemeCopy, nullptr);
    auto *readTag = qobject_cast<TXRTag *>(schemeCopy->FindComponent(QStringLiteral("RTag1")));
    ASSERT_NE(readTag, nullptr);
    EXPECT_EQ(readTag->PropertyName(), "Font.Size");
    // The reference is written as a name and must be resolved within the copy: the tag points to
    // the copy's own label, not to the one it was saved from.
    EXPECT_EQ(readTag->RefObject(), schemeCopy->FindComponent(QStringLiteral("Label1")));
    auto *readRecipes = qobject_cast<TXRecipes *>(schemeCopy->FindComponent(QStringLiteral("Recipes1")));
    ASSERT_NE(readRecipes, nullptr);
    EXPECT_EQ(readRecipes->FileName(), "batch.rec");
    // The tag is looked up from the copied scheme, yet its parent must again be the recipe set, or
    // the set would not include it when saving.
    EXPECT_EQ(readTag->Parent(), readRecipes);
}

} // namespace

#include "FileSourceTest.moc"
