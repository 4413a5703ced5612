/*
 * Checks a logger that writes each value it is given as a line of a text file. The fixture points
 * the project folder at a temporary directory, so the tests set values and then read the real file
 * back. Failures and notices are read from two alarm objects. Project folder and clock are shared
 * by the whole process, which is why the fixture restores them after each test.
 */
#include "CoreRegistries.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "FakeDesignerServices.h"
#include "FileSizeLimit.h"
#include "FormatSettings.h"
#include "TestSupport.h"
#include "XAlarm.h"
#include "XTextLogger.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Drops a single closing newline, so "12\nabc\n" gives two entries and not a third empty one. A
// file that cannot be opened gives the one entry "<missing>", which differs from an empty file,
// whose only entry is an empty string.
QStringList FileLines(const QString &Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

struct TextLoggerFixture : ::testing::Test
{
    // Fixes the number and time formats, so the expected texts do not depend on the machine's
    // locale.
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    QTemporaryDir folder;
    // Read while the members are initialised, before the constructor body sets the temporary
    // folder; read later, it would save the wrong one.
    QString previousFolder = ProjectFolder();
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>();
    TXTextLogger *logger = new TXTextLogger(owner.get());
    TXAlarm *errors = new TXAlarm(owner.get());
    TXAlarm *infos = new TXAlarm(owner.get());

    TextLoggerFixture()
    {
        SetProjectFolder(folder.path() + QLatin1Char('/'));
        logger->SetName(QStringLiteral("TextLogger1"));
        logger->SetAlarmError(errors);
    }
    ~TextLoggerFixture() override
    {
        // Runs before the members are destroyed, so the project folder no longer points at the
        // temporary directory when that is removed.
        SetProjectFolder(previousFolder);
        TXTextLogger::SetClock(nullptr);
    }
    QString DefaultFile() const { return folder.filePath(QStringLiteral("TextLogger.txt")); }
};

TEST_F(TextLoggerFixture, AppendsToTheDefaultFileInTheProjectFolder)
{
    EXPECT_EQ(logger->LogFileName(), DefaultFile());
    logger->SetValue(12);
    logger->SetValue(QStringLiteral("abc"));
    logger->SetValue(true);
    // Numbers and texts are written as they are, while a boolean becomes "True" with a capital,
    // unlike Qt's own "true".
    EXPECT_EQ(FileLines(DefaultFile()), (QStringList{"12", "abc", "True"}));
    EXPECT_EQ(errors->Count(), 0);
}

TEST_F(TextLoggerFixture, RewriteKeepsOnlyTheLastLineAndInfoReportsEachLine)
{
    logger->SetMethod(TXSaveMethodType::svRewrite);
    logger->SetIOInfo(true);
    logger->SetAlarmInfo(infos);
    logger->SetValue(1.5);
    logger->SetValue(2.5);
    EXPECT_EQ(FileLines(DefaultFile()), QStringList{"2.5"});
    // Both lines were reported although the file keeps only the second; Text shows the latest
    // report.
    EXPECT_EQ(infos->Count(), 2);
    EXPECT_EQ(infos->Text(), QStringLiteral("TextLogger1:") + DefaultFile() + QStringLiteral(" <- 2.5"));
}

TEST_F(TextLoggerFixture, AddTimePutsTheTimeOfDayInTheLocaleFormatFirst)
{
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.DecimalSeparator = QLatin1Char(',');
    settings.TimeSeparator = QLatin1Char('.');
    settings.LongTimeFormat = QStringLiteral("hh:nn:ss");
    // Lies over the fixture's pin and ends with this test.
    TFormatSettingsPin local(settings);
    TXTextLogger::SetClock([] { return QTime(7, 5, 9); });
    logger->SetAddTime(true);
    logger->SetValue(12);
    logger->SetValue(0.5);
    // The colons of the format become the time separator, so 7:05:09 reads "07.05.09". The colon
    // after it is the logger's own and stays whatever the locale, and 0.5 gets the decimal comma.
    EXPECT_EQ(FileLines(DefaultFile()), (QStringList{"07.05.09:12", "07.05.09:0,5"}));
}

TEST_F(TextLoggerFixture, AMissingFolderIsReportedAndNothingRaises)
{
    const QString missing = folder.filePath(QStringLiteral("no/such"));
    logger->SetFilePath(missing);
    logger->SetValue(1);
    const QString path = missing + QStringLiteral("/TextLogger.txt");
    EXPECT_EQ(errors->Count(), 1);
    EXPECT_TRUE(errors->Text().startsWith(QStringLiteral("TextLogger1:") + path + QLatin1Char(' '))) << errors->Text().toStdString();
    // Longer than name, path and the space together, so some reason must follow; its wording is
    // left open.
    EXPECT_GT(errors->Text().size(), QStringLiteral("TextLogger1:").size() + path.size() + 1);
    EXPECT_FALSE(QFile::exists(path));
}

// A line that does not fit on the disk is the system's reason, and the lines before it stay.
TEST_F(TextLoggerFixture, ALineTheDiskRefusesIsTheSystemsReason)
{
    logger->SetValue(QStringLiteral("first"));
    {
        // "first" and its newline take 6 bytes and fit under 16, but the 36 characters of the next
        // line do not. The limit ends with the block, before the file is read back.
        const TFileSizeLimit limit(16);
        logger->SetValue(QStringLiteral("a line longer than the file may grow"));
    }
    EXPECT_EQ(errors->Count(), 1);
    EXPECT_EQ(errors->Text(), QStringLiteral("TextLogger1:") + DefaultFile() + QStringLiteral(" File too large"));
    // Only the first line is compared, because part of the refused one may have reached the file.
    EXPECT_EQ(FileLines(DefaultFile()).first(), QStringLiteral("first"));
}

TEST_F(TextLoggerFixture, NothingIsWrittenWhileDesigningOrLoading)
{
    logger->SetState(TComponentStateFlag::csDesigning);
    logger->SetValue(1);
    // Each flag is cleared before the next is set, so either one alone must keep the logger from
    // creating the file.
    logger->SetState(TComponentStateFlag::csDesigning, false);
    logger->SetState(TComponentStateFlag::csLoading);
    logger->SetValue(2);
    logger->SetState(TComponentStateFlag::csLoading, false);
    EXPECT_FALSE(QFile::exists(DefaultFile()));
}

TEST_F(TextLoggerFixture, ThePickerStoresAFolderAndAName)
{
    QString offeredFilter;
    TFakeDesignerServices services;
    // Stands in for the file dialog: it notes the filter it was offered and answers with a path
    // whose folder need not exist.
    services.OpenFiles.Answer = [&](const TFileDialogRequest &Request) -> std::optional<QString> {
        offeredFilter = Request.Filter;
        return folder.filePath(QStringLiteral("logs/run.txt"));
    };
    EXPECT_TRUE(logger->IDClickPropertyButton(QStringLiteral("FileName")));
    // A folder in the project is kept relative to it.
    EXPECT_EQ(logger->FilePath(), QStringLiteral("@logs"));
    EXPECT_EQ(logger->FileName(), QStringLiteral("run.txt"));
    EXPECT_EQ(offeredFilter, QStringLiteral(" Files (*.txt)|*.txt|All files (*.*)|*.*"));
    // The "@" is resolved against the project folder again when the full name is built.
    EXPECT_EQ(logger->LogFileName(), folder.filePath(QStringLiteral("logs/run.txt")));

    services.OpenFiles.Answer = nullptr; // cancelled
    // True says that the property has a button, not that a file was chosen: a cancelled dialog
    // gives it too and keeps the old name, while FilePath has no button and gives False.
    EXPECT_TRUE(logger->IDClickPropertyButton(QStringLiteral("FileName")));
    EXPECT_EQ(logger->FileName(), QStringLiteral("run.txt"));
    EXPECT_FALSE(logger->IDClickPropertyButton(QStringLiteral("FilePath")));
}

TEST_F(TextLoggerFixture, SettingsSurviveAReload)
{
    logger->SetMethod(TXSaveMethodType::svRewrite);
    logger->SetAddTime(true);
    logger->SetFileName(QStringLiteral("x.txt"));
    const QString text = ComponentToText(logger);
    EXPECT_TRUE(text.contains(QStringLiteral("Method = svRewrite"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("FilePath = '@'"))) << text.toStdString();
    // The last value is not stored, so reloading a project cannot log it again.
    EXPECT_FALSE(text.contains(QStringLiteral("Value ="))) << text.toStdString();
    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *read = qobject_cast<TXTextLogger *>(copy.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Method(), TXSaveMethodType::svRewrite);
    EXPECT_TRUE(read->AddTime());
    EXPECT_EQ(read->FileName(), QStringLiteral("x.txt"));
}

} // namespace
