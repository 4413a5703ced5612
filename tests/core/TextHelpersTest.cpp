// Text tests and filters, register names, protected text and project paths.
#include "CoreRegistries.h"
#include "Exception.h"
#include "Strings.h"
#include "TestSupport.h"
#include "TextHelpers.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(TextHelpers, NumericCharacterSet)
{
    // Only the characters are tested, not the form of a number: digits, comma, point and minus
    // pass in any order. A text that passes, such as a lone minus, may still fail to convert.
    EXPECT_TRUE(IsNumericText(QStringLiteral("1,2-.3")));
    EXPECT_TRUE(IsNumericText(QStringLiteral("-")));
    EXPECT_FALSE(IsNumericText(QString()));
    EXPECT_FALSE(IsNumericText(QStringLiteral("+1")));
    EXPECT_FALSE(IsNumericText(QStringLiteral("1e5")));
    // The two filters split a text between them: "T-12.5 kg," gives "-12.5," to one and "T kg" to
    // the other, where the blank counts as not numeric.
    EXPECT_EQ(KeepNumericChars(QStringLiteral("T-12.5 kg,")), QStringLiteral("-12.5,"));
    EXPECT_EQ(RemoveNumericChars(QStringLiteral("T-12.5 kg,")), QStringLiteral("T kg"));
}

TEST(TextHelpers, CharacterFilters)
{
    // Seven characters: a, the codes 1, 20, 21 and 31, a blank and b. The blank also ends the last
    // hex escape, since a b right after it would be read as another hex digit.
    const QString controls = QString::fromLatin1("a\x01\x14\x15\x1F b", 7);
    // The bound is 20: codes 21 to 31 stay.
    EXPECT_EQ(StripControlChars(controls), QString::fromLatin1("a\x15\x1F b", 5));
    // The second argument names further characters to replace, here the semicolon; the tab is
    // replaced without being named.
    EXPECT_EQ(ToPrintableText(QStringLiteral("a\tb;c"), QStringLiteral(";")), QStringLiteral("a.b.c"));
    // Each character gives two upper-case hex digits and a blank, so the dump ends with a blank.
    EXPECT_EQ(TextToHexDump(QStringLiteral("A\n")), QStringLiteral("41 0A "));
    EXPECT_EQ(TextToHexDump(QString()), QString());
    EXPECT_EQ(ToIdentifier(QStringLiteral("Tank 1.Level")), QStringLiteral("Tank_1_Level"));
    EXPECT_EQ(RepeatString(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
    // A negative count gives an empty text, not an error.
    EXPECT_EQ(RepeatString(QStringLiteral("ab"), -1), QString());
}

TEST(TextHelpers, DelimitedListComparesWholeItems)
{
    const QString list = QStringLiteral("TXValue,TXTimer");
    EXPECT_TRUE(TextInDelimitedList(list, QStringLiteral("TXTimer"), u','));
    EXPECT_TRUE(TextInDelimitedList(list, QStringLiteral("TXValue"), u','));
    // "Timer" is the tail of "TXTimer", and below "B" stands right before a separator inside "AB".
    // Both ends of an item must therefore be compared, and the case must match too.
    EXPECT_FALSE(TextInDelimitedList(list, QStringLiteral("Timer"), u','));
    EXPECT_FALSE(TextInDelimitedList(QStringLiteral("AB,C"), QStringLiteral("B"), u','));
    EXPECT_FALSE(TextInDelimitedList(list, QStringLiteral("txtimer"), u','));
    EXPECT_TRUE(TextInDelimitedList(QStringLiteral("Pump1;Pump2"), QStringLiteral("Pump2"), u';'));
}

TEST(TextHelpers, CuttingAndPicking)
{
    // CutBefore changes its argument: it returns what stands before the first separator and leaves
    // what follows it, so later separators survive in "value=x". Without a separator it returns an
    // empty text and leaves the argument whole.
    QString text = QStringLiteral("key=value=x");
    EXPECT_EQ(CutBefore(text, QStringLiteral("=")), QStringLiteral("key"));
    EXPECT_EQ(text, QStringLiteral("value=x"));
    QString plain = QStringLiteral("novalue");
    EXPECT_EQ(CutBefore(plain, QStringLiteral("=")), QString());
    EXPECT_EQ(plain, QStringLiteral("novalue"));

    // Items are counted from 1, so 3 is "c". A number past the end gives an empty text, while 0
    // throws.
    EXPECT_EQ(GetDelimitedItem(QStringLiteral("a;b;c"), QStringLiteral(";"), 3), QStringLiteral("c"));
    EXPECT_EQ(GetDelimitedItem(QStringLiteral("a;b;c"), QStringLiteral(";"), 4), QString());
    // An empty item keeps its number. The result alone cannot tell it from a missing item.
    EXPECT_EQ(GetDelimitedItem(QStringLiteral("a;;c"), QStringLiteral(";"), 2), QString());
    // A line break separates items as well as the given separator does, which makes "c" the third
    // item.
    EXPECT_EQ(GetDelimitedItem(QStringLiteral("a;b\nc"), QStringLiteral(";"), 3), QStringLiteral("c"));
    // A trailing separator adds no item.
    EXPECT_EQ(GetDelimitedItem(QStringLiteral("a;b;"), QStringLiteral(";"), 3), QString());
    EXPECT_THROW(GetDelimitedItem(QStringLiteral("a;b"), QStringLiteral(";"), 0), EListError);

    // The text ends at the first end mark after the start mark, so the second <b> plays no part.
    // If either mark is missing the result is empty.
    EXPECT_EQ(TextBetween(QStringLiteral("<a>x<b>y<b>"), QStringLiteral("<a>"), QStringLiteral("<b>")), QStringLiteral("x"));
    EXPECT_EQ(TextBetween(QStringLiteral("x<b>"), QStringLiteral("<a>"), QStringLiteral("<b>")), QString());
    EXPECT_EQ(TextBetween(QStringLiteral("<a>x"), QStringLiteral("<a>"), QStringLiteral("<b>")), QString());
    EXPECT_EQ(TextAfter(QStringLiteral("D100.5"), u'.'), QStringLiteral("5"));
    // A missing separator gives an empty text here and in TextBefore, not the whole input.
    EXPECT_EQ(TextAfter(QStringLiteral("D100"), u'.'), QString());
    EXPECT_EQ(TextBefore(QStringLiteral("D100.5"), QStringLiteral(".")), QStringLiteral("D100"));
    EXPECT_EQ(TextBefore(QStringLiteral("D100"), QStringLiteral(".")), QString());

    TStringList list;
    // AddUnique ignores case, so "a" counts as a duplicate of "A"; a null list is accepted and
    // nothing happens.
    AddUnique(&list, QStringLiteral("A"));
    AddUnique(&list, QStringLiteral("a"));
    AddUnique(nullptr, QStringLiteral("A"));
    EXPECT_EQ(list.Count(), 1);
}

TEST(TextHelpers, BytesRoundTrip)
{
    // Holds each possible byte value once, zero included, so a conversion that stops at a null
    // byte or changes codes above 127 would fail the round trip.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    EXPECT_EQ(StringToBytes(BytesToString(all)), all);
    // Only the low byte of a character is kept: 0x141 becomes 0x41. The way from text to bytes and
    // back is therefore lossless only for codes up to 255.
    EXPECT_EQ(StringToBytes(QString(QChar(0x141))), QByteArray(1, char(0x41)));
}

TEST(TextHelpers, RegisterNames)
{
    EXPECT_EQ(RegTypeName(TXRegType::tgFloat32), QStringLiteral("Float32"));
    EXPECT_EQ(RegTypeName(TXRegType::tgSint16), QStringLiteral("Sint16"));
    EXPECT_EQ(RegFunctionName(TXModBusRegFunction::fnCoilBit), QStringLiteral("CoilBit"));
    // The texts are not simply the enumerator names without their prefix: fnHoldingReg is written
    // out as "HoldingRegister".
    EXPECT_EQ(RegFunctionName(TXModBusRegFunction::fnHoldingReg), QStringLiteral("HoldingRegister"));
}

TEST(TextHelpers, ProtectedText)
{
    // The marker is written even for an empty text, so an empty input still gives a non-empty
    // result and comes back as empty.
    EXPECT_EQ(ProtectText(QString()), QStringLiteral("?"));
    EXPECT_EQ(UnprotectText(QStringLiteral("?")), QString());
    // The umlaut and the line breaks are there on purpose: characters outside ASCII must survive
    // the round trip, and the protected form must fit on one line.
    const QString project = QStringLiteral("object Scheme1: TXScheme\n  Caption = 'Kühlung'\nend\n");
    const QString protectedText = ProtectText(project);
    EXPECT_TRUE(protectedText.startsWith(u'?'));
    EXPECT_FALSE(protectedText.contains(u'\n'));
    EXPECT_EQ(UnprotectText(protectedText), project);
    // The leading question mark decides. A text without it is returned as it is, so callers can
    // pass plain and protected projects through the same function.
    EXPECT_EQ(UnprotectText(project), project);
    // The asterisk is outside the base64 alphabet. Bad content after the marker throws and does
    // not come back as text.
    EXPECT_THROW(UnprotectText(QStringLiteral("?not*base64")), EConvertError);
}

TEST(TextHelpers, ProjectPaths)
{
    // The folder is kept in a cleaned form, here /srv/plant/, and is shared by the whole program.
    // The test therefore clears it after the checks that need it.
    SetProjectFolder(QStringLiteral("/srv/plant/../plant/"));
    // Outer blanks go, the @ becomes the project folder with its closing slash, and backslashes
    // turn into slashes.
    EXPECT_EQ(ExpandProjectPath(QStringLiteral(" @Data\\log.txt ")), QStringLiteral("/srv/plant/Data/log.txt"));
    EXPECT_EQ(ExpandProjectPath(QStringLiteral("@")), QStringLiteral("/srv/plant/"));
    // A second @ inside the path is dropped, not expanded again: "Da@ta" becomes "Data".
    EXPECT_EQ(ExpandProjectPath(QStringLiteral("@Da@ta/x")), QStringLiteral("/srv/plant/Data/x"));
    EXPECT_EQ(ExpandProjectPath(QStringLiteral("rel/file.txt")), QStringLiteral("rel/file.txt"));
    SetProjectFolder(QString());

    // Despite the name a forward slash is added, after the outer blanks are trimmed. A slash
    // already there is not doubled, and a bare drive or a bare @ gets none.
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral(" /var/log ")), QStringLiteral("/var/log/"));
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/var/")), QStringLiteral("/var/"));
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("C:")), QStringLiteral("C:"));
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("@")), QStringLiteral("@"));
    // Trimming is limited at each end: four slashes leave one, a single one goes entirely. The
    // result can therefore still begin or end with a slash.
    EXPECT_EQ(TrimSlashes(QStringLiteral("////a/b\\\\\\\\")), QStringLiteral("/a/b\\"));
    EXPECT_EQ(TrimSlashes(QStringLiteral("/a/")), QStringLiteral("a"));

    // A bare name stays bare; only the last extension of the file's own name changes.
    EXPECT_EQ(ChangeFileExt(QStringLiteral("Pump"), QStringLiteral("xPrj")), QStringLiteral("Pump.xPrj"));
    EXPECT_EQ(ChangeFileExt(QStringLiteral("Pump.a.txt"), QStringLiteral("xPrj")), QStringLiteral("Pump.a.xPrj"));
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/srv/v1.2/Pump"), QStringLiteral("xObj")), QStringLiteral("/srv/v1.2/Pump.xObj"));
}

// A folder a dialog gave keeps the project's form: the stored value names the chosen folder, and
// names it relative to the project wherever it lies in the project.
TEST(TextHelpers, AChosenFolderKeepsTheProjectsForm)
{
    // Chosen is the folder from the dialog, Current the value stored before, Stored the value
    // expected. If Current already means the chosen folder it is kept as written, closing slash
    // included. Otherwise a folder inside the project gets the @ form without a closing slash, so
    // /srv/plant/logs/day/ gives @logs/day. A folder outside stays as chosen; /srv/plantX is
    // outside although its text begins like the project's.
    const struct
    {
        const char *Project, *Chosen, *Current, *Stored;
    } Cases[] = {
        {"/srv/plant/", "/srv/plant", "@", "@"},
        {"/srv/plant/", "/srv/plant/", "@", "@"},
        {"/srv/plant/", "/srv/plant/logs", "@logs", "@logs"},
        {"/srv/plant/", "/srv/plant/logs/", "@logs/", "@logs/"},
        {"/srv/plant/", "/srv/plant/logs", "@", "@logs"},
        {"/srv/plant/", "/srv/plant/logs/day/", "", "@logs/day"},
        {"/srv/plant/", "/srv/plant", "/srv/plant/", "/srv/plant/"},
        {"/srv/plant/", "/srv/other/", "@", "/srv/other/"},
        {"/srv/plant/", "/srv/plantX", "@", "/srv/plantX"},
        {"/srv/plant/", "/srv/plant/logs", "/srv/other", "@logs"},
        {"", "/srv/plant/logs", "@", "/srv/plant/logs"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(std::string(C.Project) + " " + C.Chosen + " " + C.Current);
        // Set anew for each row, because both the shortening and the expansion below depend on it.
        SetProjectFolder(QString::fromLatin1(C.Project));
        const QString Stored = ProjectRelativeFolder(QString::fromLatin1(C.Chosen), QString::fromLatin1(C.Current));
        EXPECT_EQ(Stored.toStdString(), C.Stored);
        // The stored value must lead back to the chosen folder. Both sides are cleaned because
        // they may differ in a closing slash, as with @logs/day.
        EXPECT_EQ(QDir::cleanPath(ExpandProjectPath(Stored)).toStdString(), QDir::cleanPath(QString::fromLatin1(C.Chosen)).toStdString());
    }
    // The folder outlives this test, so it is cleared for those that follow.
    SetProjectFolder(QString());
}
