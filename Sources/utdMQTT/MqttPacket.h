#pragma once
// The MQTT 3.1.1 packets the client speaks (CONNECT, PUBLISH at QoS 0 with RETAIN, SUBSCRIBE,
// PINGREQ) and the reading of the broker's packets (CONNACK, PUBLISH, SUBACK, PINGRESP). Pure
// functions over bytes: no socket, no thread.
//
// Texts travel as UTF-8. A length-prefixed text longer than 65535 bytes cannot be written and
// raises EMqttError, as does a packet whose Remaining Length would exceed 268435455.
#include "Exception.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>

class EMqttError : public Exception
{
public:
    using Exception::Exception;
};

namespace Mqtt {

enum class TPacketType : uint8_t {
    Connect = 1,
    ConnAck = 2,
    Publish = 3,
    PubAck = 4,
    Subscribe = 8,
    SubAck = 9,
    UnsubAck = 11,
    PingReq = 12,
    PingResp = 13,
};

inline constexpr uint8_t KeepAliveSeconds = 40;
// The largest Remaining Length four bytes can carry.
inline constexpr uint32_t MaxRemainingLength = 268435455;
// Packets with more data than this are read past without being kept.
inline constexpr uint32_t MaxKeptPacket = 1024 * 1024;

QByteArray EncodeRemainingLength(uint32_t Length);

// ClientID + "." + the first 16 upper-case hexadecimal digits of the MD5 of a new GUID's
// braced upper-case text: a new identifier for every connection.
QString MakeClientIdentifier(const QString &ClientID);

QByteArray BuildConnect(const QString &ClientIdentifier, const QString &User, const QString &Password);
QByteArray BuildPublish(const QString &Topic, const QString &Payload);
QByteArray BuildSubscribe(uint16_t PacketId, const QString &TopicFilter);
QByteArray BuildPingReq();

// The text of a CONNACK's return code; empty for an unknown code or a CONNACK of the wrong size.
QString ConnAckText(std::span<const uint8_t> Data);
// The return code of a well-formed CONNACK, -1 otherwise.
int ConnAckCode(std::span<const uint8_t> Data);
// Topic and payload of a PUBLISH at QoS 0; false when the topic length exceeds the data.
bool ParsePublish(std::span<const uint8_t> Data, QString &Topic, QString &Payload);
// Packet identifier and granted QoS of a SUBACK (QoS 0 when absent); false with less than two
// bytes.
bool ParseSubAck(std::span<const uint8_t> Data, int &MessageID, int &GrantedQoS);

} // namespace Mqtt

struct TMQTTMessage;
namespace Mqtt {
// Why a packet from the broker cannot be used (malformed, or of a kind this client never asks
// for), as a report line; a null string for a packet the client takes.
QString PacketProblem(const TMQTTMessage &Message);
} // namespace Mqtt

// One received packet: its first byte, the Remaining Length bytes as read and the data after them.
struct TMQTTMessage
{
    uint8_t FixedHeader = 0;
    QByteArray RL;
    QByteArray Data;

    Mqtt::TPacketType Type() const { return Mqtt::TPacketType(FixedHeader >> 4); }
};

// Cuts a byte stream into packets. Fed whatever the socket delivered; a packet split across reads
// (and read time-outs) is completed by later feeds, so the stream stays in step. A packet with more
// than MaxKeptPacket data bytes is reported at its header and read past. A Remaining Length
// that still continues after four bytes leaves the stream impossible to follow: Feed reports it and
// answers false, and nothing more can be fed.
class TMqttPacketReader
{
public:
    using TPacketHandler = std::function<void(TMQTTMessage &&Message)>;
    using TReportHandler = std::function<void(const QString &Text)>;

    bool Feed(std::span<const uint8_t> Bytes, const TPacketHandler &OnPacket, const TReportHandler &OnReport);
    bool Broken() const { return FBroken; }

private:
    enum class TStage { FixedHeader, RemainingLength, Data, Skip };
    TStage FStage = TStage::FixedHeader;
    TMQTTMessage FCurrent;
    uint32_t FLength = 0;
    uint32_t FLeft = 0;
    bool FBroken = false;
};
