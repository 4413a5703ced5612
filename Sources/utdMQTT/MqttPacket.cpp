/*
 * Builds the MQTT packets a client sends and takes apart those a broker sends back. The Build
 * functions assemble a body and pass it to Packet, which puts the type byte and the encoded length
 * in front. In the other direction TMqttPacketReader::Feed cuts a byte stream into messages,
 * keeping its place between calls so that a packet may arrive in pieces. PacketProblem then tells
 * whether a message is usable, and the Parse functions read its fields.
 */
#include "MqttPacket.h"
#include <QCryptographicHash>
#include <QUuid>

namespace Mqtt {

namespace {

uint8_t FirstByte(TPacketType Type, uint8_t Flags)
{
    return uint8_t(uint8_t(Type) << 4 | Flags);
}

void AppendString(QByteArray &Out, const QByteArray &Utf8)
{
    // The length goes in two bytes, high byte first, which is where the limit of 65535 comes from.
    // A text of 300 bytes starts with 0x01 0x2C.
    if (Utf8.size() > 0xFFFF)
        throw EMqttError(QStringLiteral("Text of %1 bytes is too long for MQTT (65535 at most).").arg(Utf8.size()));
    Out.append(char(Utf8.size() >> 8));
    Out.append(char(Utf8.size() & 0xFF));
    Out.append(Utf8);
}

QByteArray Packet(uint8_t First, const QByteArray &Body)
{
    if (uint32_t(Body.size()) > MaxRemainingLength)
        throw EMqttError(QStringLiteral("Packet of %1 bytes is too long for MQTT.").arg(Body.size()));
    QByteArray Out;
    const QByteArray Length = EncodeRemainingLength(uint32_t(Body.size()));
    Out.reserve(1 + Length.size() + Body.size());
    Out.append(char(First));
    Out.append(Length);
    Out.append(Body);
    return Out;
}

} // namespace

QByteArray EncodeRemainingLength(uint32_t Length)
{
    QByteArray Out;
    // Seven bits go into each byte, lowest first, and the top bit says that another follows: 321
    // gives 65 with the bit set (0xC1), then 2 (0x02). The test at the end makes a length of 0
    // still write one byte.
    do {
        uint8_t Digit = Length % 128;
        Length /= 128;
        if (Length > 0)
            Digit |= 0x80;
        Out.append(char(Digit));
    } while (Length > 0);
    return Out;
}

QString MakeClientIdentifier(const QString &ClientID)
{
    // A fresh GUID makes the identifier differ on each call, as a broker drops the older
    // connection when a second client uses the same identifier.
    const QByteArray Guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toLatin1();
    const QByteArray Digest = QCryptographicHash::hash(Guid, QCryptographicHash::Md5).toHex().toUpper();
    return ClientID + QLatin1Char('.') + QString::fromLatin1(Digest.left(16));
}

QByteArray BuildConnect(const QString &ClientIdentifier, const QString &User, const QString &Password)
{
    QByteArray Body;
    AppendString(Body, QByteArrayLiteral("MQTT"));
    Body.append(char(4));    // protocol level 3.1.1
    Body.append(char(0xC2)); // user name, password, clean session
    // The keep-alive field has two bytes and the high one is fixed at 0, so KeepAliveSeconds must
    // not exceed 255.
    Body.append(char(0));
    Body.append(char(KeepAliveSeconds));
    AppendString(Body, ClientIdentifier.toUtf8());
    AppendString(Body, User.toUtf8());
    AppendString(Body, Password.toUtf8());
    return Packet(FirstByte(TPacketType::Connect, 0), Body);
}

QByteArray BuildPublish(const QString &Topic, const QString &Payload)
{
    QByteArray Body;
    AppendString(Body, Topic.toUtf8());
    Body.append(Payload.toUtf8());
    return Packet(FirstByte(TPacketType::Publish, 0x01), Body); // QoS 0, retained
}

QByteArray BuildSubscribe(uint16_t PacketId, const QString &TopicFilter)
{
    QByteArray Body;
    Body.append(char(PacketId >> 8));
    Body.append(char(PacketId & 0xFF));
    AppendString(Body, TopicFilter.toUtf8());
    Body.append(char(0)); // requested QoS 0
    // MQTT demands the flag bits 0x02 for SUBSCRIBE; a broker closes the connection on other
    // values.
    return Packet(FirstByte(TPacketType::Subscribe, 0x02), Body);
}

QByteArray BuildPingReq()
{
    return Packet(FirstByte(TPacketType::PingReq, 0), {});
}

int ConnAckCode(std::span<const uint8_t> Data)
{
    // A wrong size gives -1, which PacketProblem reports as malformed and ConnAckText turns into a
    // null string.
    if (Data.size() != 2 && Data.size() != 3)
        return -1;
    return Data[1];
}

QString ConnAckText(std::span<const uint8_t> Data)
{
    switch (ConnAckCode(Data)) {
    case 0: return QStringLiteral("Connection accepted");
    case 1: return QStringLiteral("Connection refused, protocol version not supported");
    case 2: return QStringLiteral("Connection refused, unqualified client identifier");
    case 3: return QStringLiteral("Connection refused, server is unavailable");
    case 4: return QStringLiteral("Connection refused, invalid username or password");
    case 5: return QStringLiteral("Connection refused, not authorized");
    default: return {};
    }
}

bool ParsePublish(std::span<const uint8_t> Data, QString &Topic, QString &Payload)
{
    if (Data.size() < 2)
        return false;
    const size_t TopicLength = size_t(Data[0]) << 8 | Data[1];
    // The test above keeps the subtraction from wrapping. For 00 03 a / b h i the size is 7 and 3
    // is within 5, so the topic is a/b and the payload the remaining 2 bytes, hi.
    if (TopicLength > Data.size() - 2)
        return false;
    Topic = QString::fromUtf8(reinterpret_cast<const char *>(Data.data() + 2), qsizetype(TopicLength));
    Payload = QString::fromUtf8(reinterpret_cast<const char *>(Data.data() + 2 + TopicLength),
                                qsizetype(Data.size() - 2 - TopicLength));
    return true;
}

bool ParseSubAck(std::span<const uint8_t> Data, int &MessageID, int &GrantedQoS)
{
    if (Data.size() < 2)
        return false;
    MessageID = int(Data[0]) << 8 | Data[1];
    // A missing code counts as 0. One code is enough, since BuildSubscribe sends one filter per
    // packet.
    GrantedQoS = Data.size() > 2 ? Data[2] : 0;
    return true;
}

QString PacketProblem(const TMQTTMessage &Message)
{
    const auto Data = std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(Message.Data.constData()),
                                               size_t(Message.Data.size()));
    const uint8_t Flags = Message.FixedHeader & 0x0F;
    const auto Malformed = [](const char *Name) { return QStringLiteral("Malformed %1 packet dropped.").arg(QLatin1String(Name)); };
    switch (Message.Type()) {
    case TPacketType::ConnAck:
        return ConnAckCode(Data) < 0 || Flags ? Malformed("CONNACK") : QString();
    case TPacketType::Publish: {
        QString Topic, Payload;
        // QoS 3 does not exist; QoS 1 and 2 are never asked for by this client.
        return (Flags & 0x06) || !ParsePublish(Data, Topic, Payload) ? Malformed("PUBLISH") : QString();
    }
    case TPacketType::SubAck:
        return Data.size() < 2 || Flags ? Malformed("SUBACK") : QString();
    case TPacketType::PingResp:
        return !Data.empty() || Flags ? Malformed("PINGRESP") : QString();
    default:
        break;
    }
    static const char *const Names[] = {"reserved (0)", "CONNECT",   "CONNACK",     "PUBLISH",  "PUBACK",
                                        "PUBREC",       "PUBREL",    "PUBCOMP",     "SUBSCRIBE", "SUBACK",
                                        "UNSUBSCRIBE",  "UNSUBACK",  "PINGREQ",     "PINGRESP", "DISCONNECT",
                                        "reserved (15)"};
    // The high four bits give 0 to 15, with one name for each: 0x62 picks entry 6, PUBREL.
    return QStringLiteral("Unexpected %1 packet dropped.").arg(QLatin1String(Names[Message.FixedHeader >> 4]));
}

} // namespace Mqtt

bool TMqttPacketReader::Feed(std::span<const uint8_t> Bytes, const TPacketHandler &OnPacket,
                             const TReportHandler &OnReport)
{
    // After a bad length the start of the next packet is unknown, so the reader refuses all later
    // bytes.
    if (FBroken)
        return false;
    size_t At = 0;
    const auto Deliver = [&] {
        FStage = TStage::FixedHeader;
        OnPacket(std::move(FCurrent));
        FCurrent = {};
    };
    while (At < Bytes.size()) {
        switch (FStage) {
        case TStage::FixedHeader:
            FCurrent = {};
            FCurrent.FixedHeader = Bytes[At++];
            FLength = 0;
            FStage = TStage::RemainingLength;
            break;
        case TStage::RemainingLength: {
            const uint8_t Digit = Bytes[At++];
            // RL holds the earlier length bytes, so its size gives the shift: 0xC1 0x02 adds 65
            // and then 2 << 7, which makes 321.
            FLength += uint32_t(Digit & 0x7F) << (7 * FCurrent.RL.size());
            FCurrent.RL.append(char(Digit));
            if (Digit & 0x80) {
                if (FCurrent.RL.size() == 4) {
                    FBroken = true;
                    OnReport(QStringLiteral("Malformed Remaining Length: connection closed."));
                    return false;
                }
                break;
            }
            FLeft = FLength;
            // No data byte will follow to trigger the delivery, so an empty packet such as
            // PINGRESP is handed over here.
            if (FLength == 0) {
                Deliver();
            } else if (FLength > Mqtt::MaxKeptPacket) {
                // Told at its header: a long packet may take a while to pass, or never end.
                OnReport(QStringLiteral("Packet of %1 bytes dropped: larger than %2 bytes.")
                             .arg(FLength)
                             .arg(Mqtt::MaxKeptPacket));
                FStage = TStage::Skip;
            } else {
                FCurrent.Data.reserve(qsizetype(FLength));
                FStage = TStage::Data;
            }
            break;
        }
        case TStage::Data: {
            // With 10 bytes due and 4 at hand it takes 4 and leaves FLeft at 6 for the next call.
            const size_t Take = std::min<size_t>(FLeft, Bytes.size() - At);
            FCurrent.Data.append(reinterpret_cast<const char *>(Bytes.data() + At), qsizetype(Take));
            At += Take;
            FLeft -= uint32_t(Take);
            if (FLeft == 0)
                Deliver();
            break;
        }
        case TStage::Skip: {
            // Counted off but not stored, so the next header is still found after an oversized
            // packet.
            const size_t Take = std::min<size_t>(FLeft, Bytes.size() - At);
            At += Take;
            FLeft -= uint32_t(Take);
            if (FLeft == 0)
                FStage = TStage::FixedHeader;
            break;
        }
        }
    }
    return true;
}
