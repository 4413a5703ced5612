// The SMS box: it keeps its number trimmed, loads and saves unchanged, reports its start at the
// run start, and a written value changes nothing.
#include "ClassRegistry.h"
#include "CoreRegistries.h"
#include "DesignerRegistries.h"
#include "NetworkRegistration.h"
#include "ObjectText.h"
#include "Strings.h"
#include "TcpProjectFixture.h"
#include "Timer.h"
#include "Variants.h"
#include "XSms.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The blanks around the number are deliberate: loading must strip them. The fragment names
// ErrAlarm and InfoAlarm but does not define them, so the project around it has to supply both.
const char *const kSmsObjects = "  object Sms1: TXSms\n"
                                "    CsmNo = ' +48 600 100 200 '\n"
                                "    AlarmError = ErrAlarm\n"
                                "    AlarmInfo = InfoAlarm\n"
                                "  end\n"
                                "  object Value1: TXValue\n"
                                "  end\n";

TEST(Sms, NumberTrimmedAndWrittenValueInert)
{
    TXSms Sms;
    Sms.SetCsmNo(QStringLiteral(" 123 "));
    EXPECT_EQ(Sms.CsmNo(), "123");
    // Both ways of writing are tried, SetValue and the link setter, with an integer and a string.
    // Neither may leave anything behind, so both getters must still return an invalid QVariant.
    Sms.SetValue(QVariant(42));
    Sms.IRSetLinkToValue(QStringLiteral("text"));
    EXPECT_FALSE(Sms.Value().isValid());
    EXPECT_FALSE(Sms.IRGetLinkToValue().isValid());
    EXPECT_EQ(Sms.IdleTimer()->Interval(), 2000);
    // On a bare object, outside a running project, the timer has its interval but must not be
    // ticking.
    EXPECT_FALSE(Sms.IdleTimer()->Enabled());
}

TEST(Sms, RegisteredWithItsCaptionAndChildren)
{
    EXPECT_TRUE(FindClass(QStringLiteral("TXSms")));
    // The class lookup above comes before this object is built; the nesting and caption checks
    // below come after RegisterNetworkClasses has been handed to it.
    TDesignerRegistries Designer([] { RegisterNetworkClasses(); });
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXSms"), QStringLiteral("TXLinkToValue")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXSms"), QStringLiteral("TXEventCommad")));
    // The negative case shows that nesting is selective: without it, a check that accepted every
    // child class would pass too.
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXSms"), QStringLiteral("TXLabel")));
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXSms")), "SmS Box");
}

TEST(Sms, ProjectTextSavesUnchanged)
{
    // Wraps the shared fragment in a scheme that defines the two alarms, so the references in Sms1
    // have something to resolve to.
    const QString Text = QStringLiteral("object Main: TXScheme\n"
                                        "  object ErrAlarm: TXAlarm\n"
                                        "  end\n"
                                        "  object InfoAlarm: TXAlarm\n"
                                        "  end\n")
        + QString::fromLatin1(kSmsObjects) + QStringLiteral("end\n");
    QString Error;
    std::unique_ptr<TComponent> Scheme(DfmTextToObject(Text, Error, true));
    ASSERT_TRUE(Scheme) << Error.toStdString();
    auto *Sms = qobject_cast<TXSms *>(Scheme->FindComponent(QStringLiteral("Sms1")));
    ASSERT_TRUE(Sms);
    EXPECT_EQ(Sms->CsmNo(), "+48 600 100 200");
    // The cast brings both sides to the same pointer type. Comparing addresses proves that the
    // name in the text was resolved to the very alarm object in this scheme, not just kept as
    // text.
    EXPECT_EQ(static_cast<TComponent *>(Sms->AlarmInfo()), Scheme->FindComponent(QStringLiteral("InfoAlarm")));
    const QString Saved = ObjectToDfmText(Scheme.get());
    EXPECT_TRUE(Saved.contains(QStringLiteral("CsmNo = '+48 600 100 200'"))) << Saved.toStdString();
    EXPECT_TRUE(Saved.contains(QStringLiteral("AlarmError = ErrAlarm")));
    // Value must not be written to the project text, since the box never holds one.
    EXPECT_FALSE(Saved.contains(QStringLiteral("Value =")));
    std::unique_ptr<TComponent> Again(DfmTextToObject(Saved, Error, true));
    ASSERT_TRUE(Again) << Error.toStdString();
    // The saved text is compared with a second save, not with the input, because the first load
    // already changes the number: ' +48 600 100 200 ' becomes '+48 600 100 200'. From then on,
    // loading and saving must give identical text.
    EXPECT_EQ(ObjectToDfmText(Again.get()), Saved);
}

using SmsRun = TcpProjectTest;

TEST_F(SmsRun, ReportsItsStartAndIgnoresWrites)
{
    Run(QString::fromLatin1(kSmsObjects));
    auto *Sms = Find<TXSms>("Sms1");
    ASSERT_TRUE(Sms);
    // The run's connect phase logs on a worker: it ends before the history is compared.
    Window->TestMainProject()->MainScene()->WaitConnectTask();
    // The filter picks out this object's own start message, so other entries in the alarm's
    // history do not affect the count. Exactly one is expected: none means the start went
    // unreported, two that it was reported twice.
    EXPECT_EQ(Info->History().filter(QStringLiteral("Sms1:Sms1: Start.")).size(), 1) << History(Info).toStdString();
    EXPECT_FALSE(Sms->Visible());
    // Snapshot taken after the connect phase has ended; a late start message would otherwise look
    // like an effect of the write below.
    const QStringList InfoBefore = Info->History();
    Sms->SetValue(QStringLiteral("hello"));
    EXPECT_EQ(Info->History(), InfoBefore);
    EXPECT_TRUE(Errors->History().isEmpty()) << History(Errors).toStdString();
    EXPECT_FALSE(Sms->Value().isValid());
}

} // namespace
