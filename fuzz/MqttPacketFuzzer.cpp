// Feeds arbitrary bytes from a broker to the MQTT packet reader, whole and split at points the
// input chooses, and hands every packet to the decoders the client uses. Every input must end in
// packets, a wait for more, or a refusal, never a crash or an allocation past the kept limit; the
// packets must not depend on how the bytes were split, and each decoder must answer within the
// packet's own bytes.
#include "FuzzFail.h"
#include "MqttPacket.h"

#include <QByteArray>
#include <QList>
#include <cstdio>
#include <cstdlib>

namespace {

struct TOutcome
{
    QList<QByteArray> Packets; // fixed header, Remaining Length bytes and data of each
    bool Broken = false;
};

void Decode(const TMQTTMessage &M)
{
    if (quint64(M.Data.size()) > Mqtt::MaxKeptPacket)
        FuzzFail("a packet past the kept limit was kept");
    if (M.RL.isEmpty() || M.RL.size() > 4)
        FuzzFail("a packet with no or too many length bytes");
    const std::span<const uint8_t> Data(reinterpret_cast<const uint8_t *>(M.Data.constData()), size_t(M.Data.size()));
    switch (M.Type()) {
    case Mqtt::TPacketType::ConnAck: {
        const int Code = Mqtt::ConnAckCode(Data);
        if (Code < -1 || Code > 255)
            FuzzFail("a CONNACK code out of its byte");
        (void)Mqtt::ConnAckText(Data);
        break;
    }
    case Mqtt::TPacketType::Publish: {
        QString Topic, Payload;
        // Each byte decodes to one UTF-16 unit at most (a bad one to U+FFFD).
        if (Mqtt::ParsePublish(Data, Topic, Payload) && Topic.size() + Payload.size() + 2 > M.Data.size())
            FuzzFail("a topic longer than its packet");
        break;
    }
    case Mqtt::TPacketType::SubAck: {
        int Id = 0, QoS = 0;
        if (Mqtt::ParseSubAck(Data, Id, QoS) && (Id < 0 || Id > 65535))
            FuzzFail("a packet identifier out of its two bytes");
        break;
    }
    default:
        break;
    }
}

TOutcome Run(std::span<const uint8_t> Bytes, size_t SplitA, size_t SplitB)
{
    TMqttPacketReader Reader;
    TOutcome Out;
    const auto OnPacket = [&](TMQTTMessage &&M) {
        Decode(M);
        Out.Packets.append(QByteArray(1, char(M.FixedHeader)) + M.RL + M.Data);
    };
    const auto OnReport = [](const QString &Text) {
        if (Text.isEmpty())
            FuzzFail("an empty report");
    };
    const size_t Cuts[] = {0, SplitA, SplitB, Bytes.size()};
    for (size_t i = 0; i + 1 < std::size(Cuts); ++i)
        if (!Reader.Feed(Bytes.subspan(Cuts[i], Cuts[i + 1] - Cuts[i]), OnPacket, OnReport)) {
            Out.Broken = true;
            break;
        }
    if (Out.Broken != Reader.Broken())
        FuzzFail("Feed's answer and Broken disagree");
    return Out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const std::span<const uint8_t> Bytes(data + 2, size - 2);
    const size_t A = Bytes.empty() ? 0 : data[0] % (Bytes.size() + 1);
    const size_t B = A + (Bytes.size() - A == 0 ? 0 : data[1] % (Bytes.size() - A + 1));
    const TOutcome Whole = Run(Bytes, Bytes.size(), Bytes.size());
    const TOutcome Split = Run(Bytes, A, B);
    if (Whole.Packets != Split.Packets || Whole.Broken != Split.Broken)
        FuzzFail("a split changed the packets");
    return 0;
}
