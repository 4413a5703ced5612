// A record set without a database: the cursor, the edit states, Locate, the filter, the clone
// cursor and the JSON conversions.
#include "DbError.h"
#include "DbRecordSet.h"
#include "TestSupport.h"
#include "Variants.h"

#include <gtest/gtest.h>

namespace {

// Builds an open two-column record set with no connection, running each row through Append,
// SetValue and Post, so the tests start from posted records rather than pending ones. The rows
// keep the order given. An empty list leaves the set open with no records.
std::unique_ptr<TDbRecordSet> Table(std::initializer_list<std::pair<int, const char *>> Rows)
{
    auto set = std::make_unique<TDbRecordSet>();
    set->SetFieldDefs({{"ID", TFieldType::ftInteger, 0}, {"NAME", TFieldType::ftString, 50}});
    set->Open();
    for (const auto &row : Rows) {
        set->Append();
        set->SetValue(u"id", row.first);
        // A null pointer stands for a null name. It has to be tested first, because fromUtf8 would
        // turn it into a string value instead of VarNull.
        set->SetValue(u"Name", row.second ? QVariant(QString::fromUtf8(row.second)) : VarNull());
        set->Post();
    }
    // The appends leave the cursor on the last row added, so this gives the tests a known start on
    // record 1.
    set->First();
    return set;
}

// Joins the names in cursor order, which shows both the content and the sequence of the visible
// rows in one comparison. It moves the caller's cursor to Eof, so a test that needs a position
// afterwards must set it again. A null name adds an empty entry.
QString Walk(TDbRecordSet &Set)
{
    QStringList names;
    for (Set.First(); !Set.Eof(); Set.Next())
        names << VarToStr(Set.Value(u"NAME"));
    return names.join(u',');
}

TEST(RecordSetTest, CursorMoves)
{
    auto set = Table({{1, "a"}, {2, "b"}, {3, "c"}});
    EXPECT_EQ(set->RecordCount(), 3);
    EXPECT_EQ(set->RecNo(), 1);
    EXPECT_TRUE(set->Bof());
    EXPECT_FALSE(set->Eof());
    set->Next();
    set->Next();
    EXPECT_EQ(set->RecNo(), 3);
    EXPECT_FALSE(set->Eof());
    set->Next(); // past the last record: Eof, still on it
    EXPECT_TRUE(set->Eof());
    EXPECT_EQ(set->RecNo(), 3);
    set->Prior();
    EXPECT_EQ(set->RecNo(), 2);
    EXPECT_FALSE(set->Eof());
    set->Last();
    EXPECT_TRUE(set->Eof());
    EXPECT_EQ(VarToStr(set->Value(u"name")), "c");
    // Record numbers count from 1 while field indexes count from 0: record 2 holds ID 2, read
    // through index 0. In the middle of the set neither end flag is up.
    set->GoToRecord(2);
    EXPECT_EQ(VarToInt(set->Value(0)), 2);
    EXPECT_FALSE(set->Bof() || set->Eof());
    set->First();
    set->Prior();
    EXPECT_TRUE(set->Bof());
    EXPECT_EQ(set->RecNo(), 1);
    EXPECT_EQ(Walk(*set), "a,b,c");
    // One past the count of three is an error here, unlike Next, which stops quietly at the last
    // record.
    EXPECT_THROW(set->GoToRecord(4), EDatabaseError);

    // With no rows both end flags are up at once and RecNo is 0. Reading a field gives null, but
    // Delete throws because there is no record to remove.
    auto empty = Table({});
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_EQ(empty->RecNo(), 0);
    EXPECT_TRUE(VarIsNull(empty->Value(u"ID")));
    EXPECT_THROW(empty->Delete(), EDatabaseError);
}

TEST(RecordSetTest, FieldsAndStateErrors)
{
    auto set = Table({{1, "a"}});
    // The try block is used instead of EXPECT_THROW so that the message can be compared too;
    // ADD_FAILURE reports the case where nothing was thrown.
    try {
        set->Value(u"Nope");
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), "Field Nope not found");
    }
    try {
        set->SetValue(u"NAME", "x");
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), "The record set is not in edit or insert state.");
    }
    set->Edit();
    set->SetValue(u"ID", "42"); // a text takes the field's type
    // The ftInteger field holds a 64-bit value after the conversion, so the text does not stay in
    // the record as a string.
    EXPECT_EQ(set->Value(u"ID").typeId(), QMetaType::LongLong);
    EXPECT_THROW(set->SetValue(u"ID", "forty"), Exception);
    // Cancel drops the pending 42 and brings back the posted value 1.
    set->Cancel();
    EXPECT_EQ(VarToInt(set->Value(u"ID")), 1);

    // A closed set still answers Eof, with true, so a loop on Eof ends at once. Moving the cursor
    // is what throws.
    set->Close();
    EXPECT_TRUE(set->Eof());
    try {
        set->Next();
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), "The record set is not open.");
    }
}

TEST(RecordSetTest, EditInsertPostCancelDelete)
{
    auto set = Table({{1, "a"}, {2, "b"}});
    // leaving a modified record posts it
    set->Edit();
    set->SetValue(u"NAME", "A");
    EXPECT_TRUE(set->Modified());
    EXPECT_EQ(set->State(), TDbState::dsEdit);
    set->Next();
    EXPECT_EQ(set->State(), TDbState::dsBrowse);
    EXPECT_EQ(Walk(*set), "A,b");

    // an appended record that is left unchanged goes again
    set->Append();
    EXPECT_EQ(set->RecordCount(), 3);
    EXPECT_EQ(set->RecNo(), 3);
    set->First();
    EXPECT_EQ(set->RecordCount(), 2);

    // Cancel removes an appended record even when it has values, where moving away from it would
    // have posted it.
    set->Append();
    set->SetValue(u"ID", 3);
    set->SetValue(u"NAME", "c");
    set->Cancel();
    EXPECT_EQ(Walk(*set), "A,b");

    // NAME gets no value in this record, and Post accepts that: the field reads back as empty and
    // the record counts.
    set->Append();
    set->SetValue(u"ID", 3);
    set->Post();
    EXPECT_TRUE(VarIsEmpty(set->Value(u"NAME")));
    EXPECT_EQ(set->RecordCount(), 3);

    // The cursor's place after each Delete is the point here. Removing record 2 of IDs 1, 2, 3
    // lands on 3; removing 3, now the last, falls back to 1; removing that leaves the set empty
    // and at Eof.
    set->GoToRecord(2);
    set->Delete();
    EXPECT_EQ(set->RecordCount(), 2);
    EXPECT_EQ(VarToInt(set->Value(u"ID")), 3); // the record after the deleted one
    set->Delete();
    EXPECT_EQ(VarToInt(set->Value(u"ID")), 1);
    set->Delete();
    EXPECT_EQ(set->RecordCount(), 0);
    EXPECT_TRUE(set->Eof());

    // Edit on an empty set appends
    set->Edit();
    EXPECT_EQ(set->State(), TDbState::dsInsert);
}

TEST(RecordSetTest, LocateFilterAndClone)
{
    // ID 10 sits on record 3 and ID 4 on record 4, so a record number cannot be mistaken for an
    // ID. "Ann" and "ann" differ only in case, so a search for "ANN" has two matches and must stop
    // at the first.
    auto set = Table({{1, "Ann"}, {2, "Bob"}, {10, "ann"}, {4, nullptr}});
    struct Case
    {
        const char16_t *field;
        QVariant value;
        bool found;
        int recNo;
    };
    // The order of the cases matters: the last one expects record 4 only because the null search
    // before it left the cursor there.
    const Case cases[] = {
        {u"NAME", "ANN", true, 1},      // text without case
        {u"name", "bob", true, 2},
        {u"ID", "10", true, 3},         // numbers by value
        {u"ID", 10.0, true, 3},
        {u"ID", "1e1", true, 3},
        {u"NAME", VarNull(), true, 4},
        {u"NAME", "Carl", false, 4},    // not found: the cursor stays
    };
    for (const Case &c : cases) {
        EXPECT_EQ(set->Locate(QStringView(c.field), c.value), c.found) << VarToStr(c.value).toStdString();
        EXPECT_EQ(set->RecNo(), c.recNo) << VarToStr(c.value).toStdString();
    }
    // An unknown field is an error, not a search that finds nothing.
    EXPECT_THROW(set->Locate(u"AGE", 1), EDatabaseError);

    // a clone walks the same rows with a cursor of its own
    set->GoToRecord(2);
    // The clone starts on its first record although the original stands on record 2, and moving
    // the clone to its end leaves the original where it was.
    auto clone = set->CloneCursor();
    EXPECT_EQ(clone->RecNo(), 1);
    clone->Last();
    EXPECT_EQ(set->RecNo(), 2);
    // The trailing comma is the null name of the fourth row.
    EXPECT_EQ(Walk(*clone), "Ann,Bob,ann,");

    // The filter gets the bare row values by position, so the field index is looked up once
    // beforehand and captured.
    const int name = set->FieldIndex(u"NAME");
    set->SetFilter([name](const std::vector<QVariant> &Row) {
        return VarToStr(Row[size_t(name)]).compare(u"ann", Qt::CaseInsensitive) == 0;
    });
    EXPECT_EQ(set->RecordCount(), 4); // not yet on
    set->SetFiltered(true);
    EXPECT_EQ(Walk(*set), "Ann,ann");
    EXPECT_EQ(set->RecordCount(), 2);
    // an appended record stays in sight until it is posted
    set->Append();
    set->SetValue(u"NAME", "Zed");
    // Two matching rows plus the pending one make 3. "Zed" fails the filter, so Post brings the
    // count back to 2; without the filter there are the four original rows and the new one, 5.
    EXPECT_EQ(set->RecordCount(), 3);
    set->Post();
    EXPECT_EQ(set->RecordCount(), 2);
    set->SetFiltered(false);
    EXPECT_EQ(set->RecordCount(), 5);
    // the clone sees the added row too
    EXPECT_EQ(clone->RecordCount(), 5);
}

TEST(RecordSetTest, JsonBothWays)
{
    TDbRecordSet set;
    const std::vector<TDbFieldDef> fields{{"ID", TFieldType::ftLargeint, 0}, {"NAME", TFieldType::ftString, 0},
                                          {"V", TFieldType::ftFloat, 0},     {"OK", TFieldType::ftBoolean, 0},
                                          {"AT", TFieldType::ftDateTime, 0}, {"D", TFieldType::ftDate, 0},
                                          {"RAW", TFieldType::ftBlob, 0}};
    set.SetFieldDefs(fields);
    set.Open();
    EXPECT_EQ(set.RecordsToJson(), "[]");
    set.Append();
    set.SetValue(u"ID", 1);
    set.SetValue(u"NAME", QString::fromUtf8("caf\xC3\xA9 \"q\""));
    set.SetValue(u"V", 2.5);
    set.SetValue(u"OK", true);
    set.SetValue(u"AT", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)));
    set.SetValue(u"D", QDate(2024, 1, 2));
    // The explicit length is needed because the data starts with a zero byte, which would
    // otherwise end the string. The three bytes come out in the JSON as the Base64 text "AAH/".
    set.SetValue(u"RAW", QByteArray("\x00\x01\xff", 3));
    set.Post();
    set.Append();
    set.SetValue(u"ID", 2);
    set.SetValue(u"NAME", VarNull());
    set.Post();
    set.First();
    const QString json = set.RecordsToJson();
    // The expected text is split around the accented letter because escapes such as \xC3 are not
    // interpreted inside a raw string. The second row shows that fields without a value are
    // written as null, just like the NAME set to null, and the time keeps three digits of
    // milliseconds.
    EXPECT_EQ(json, QString::fromUtf8(
                        R"([{"ID":1,"NAME":"caf)" "\xC3\xA9" R"( \"q\"","V":2.5,"OK":true,"AT":"2024-05-06T07:08:09.010","D":"2024-01-02","RAW":"AAH/"},)"
                        R"({"ID":2,"NAME":null,"V":null,"OK":null,"AT":null,"D":null,"RAW":null}])"));
    EXPECT_EQ(set.RecNo(), 1); // the cursor did not move

    // back into a second table of the same fields: the same JSON comes out
    TDbRecordSet copy;
    copy.SetFieldDefs(fields);
    copy.Open();
    TJsonValue array;
    // JsonRead gives a positive result on success; the ASSERT stops the test here, since the steps
    // below need the parsed array.
    ASSERT_GT(JsonRead(json, array), 0);
    copy.AppendJsonRecords(array);
    EXPECT_EQ(copy.RecordCount(), 2);
    EXPECT_EQ(copy.RecordsToJson(), json);
    // members match exactly by name; other members are left out
    TJsonValue other;
    // Both "id" and "ID" are present with different values, so the 3 read back below proves that
    // "id" was not taken for the field. This differs from SetValue, which ignores case in field
    // names.
    ASSERT_GT(JsonRead(QStringLiteral(R"([{"id":9,"ID":3,"extra":1}])"), other), 0);
    copy.AppendJsonRecords(other);
    copy.Last();
    EXPECT_EQ(VarToInt(copy.Value(u"ID")), 3);
    // The argument must be an array; even an empty object is refused.
    EXPECT_THROW(copy.AppendJsonRecords(TJsonValue::Object()), EDatabaseError);
}

} // namespace
