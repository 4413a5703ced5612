// Feeds arbitrary text to the JT message reader and to a JT server with two tags, as a peer's
// request line arrives. Every input must end in a reply, no reply, or a reported error, never a
// crash; a message that parses must write back as a text that parses to the same members, and
// the server's reply must itself be a JT message.
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "DataSourceRegistration.h"
#include "FuzzApplication.h"
#include "FuzzFail.h"
#include "Json.h"
#include "JtMessage.h"
#include "LogicRegistration.h"
#include "NetworkRegistration.h"
#include "UiRegistration.h"
#include "XJTServer.h"
#include "XRTag.h"
#include "XScheme.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct TServerSetup
{
    TServerSetup()
    {
        StartFuzzApplication("JtMessageFuzzer", [] {
            RegisterRtlClasses();
            RegisterUiClasses();
            RegisterCoreClasses();
            RegisterLogicClasses();
            RegisterDataSourceClasses();
            RegisterNetworkClasses();
        });
        Scheme = new TXScheme;
        Server = new TXJTServer(Scheme);
        Server->SetName(QStringLiteral("JT1"));
        Server->SetParent(Scheme);
        for (const char *TagName : {"A", "B"}) {
            TXRTag *Tag = Server->AddNewTag();
            Tag->SetName(QString::fromLatin1(TagName));
        }
        Server->IRInitialize();
    }
    // Kept for the process's life, not torn down by static destructors after the leak check.
    TXScheme *Scheme = nullptr;
    TXJTServer *Server = nullptr;
};

TServerSetup &Setup()
{
    static TServerSetup &s = *new TServerSetup;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TServerSetup &S = Setup();
    const QString Text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    TJsonValue Message;
    if (JtParse(Text, Message)) {
        if (!Message.IsObject())
            FuzzFail("a parsed message that is not an object", Text);
        // A read reply or write request written again must read back to the same pairs.
        if (Message.Count() > 0 && Message.NameAt(0) == QLatin1String("SET") && Message.At(0).IsObject()) {
            TJtPairs Pairs;
            const TJsonValue &Set = Message.At(0);
            for (qsizetype i = 0; i < Set.Count(); ++i)
                Pairs.append({Set.NameAt(i), Set.At(i).ValueText()});
            TJsonValue Again;
            if (!JtParse(JtSetPairs(Pairs), Again) || Again.At(0).Count() != Set.Count())
                FuzzFail("a SET message does not survive being written", Text);
            for (qsizetype i = 0; i < Set.Count(); ++i)
                if (Again.At(0).NameAt(i) != Set.NameAt(i) || Again.At(0).At(i).ValueText() != Set.At(i).ValueText())
                    FuzzFail("a SET pair changed on being written", Text);
        }
    }

    S.Server->SetValue(Text);
    const QString Reply = S.Server->Value().toString();
    TJsonValue ReplyMessage;
    if (!Reply.isEmpty() && !JtParse(Reply, ReplyMessage))
        FuzzFail("the server's reply is no JT message", Reply);
    return 0;
}
