#pragma once
// The JT messages: one compact JSON object each, told apart by its first member (further members
// are ignored; names compare exactly). Names and values travel as JSON strings, so a message never
// holds a raw line break.
//
//   {"LST":<any>}            list request        {"LST":["A","B"]}        list reply
//   {"GET":["A","B"]}        read request        {"SET":{"A":"1"}}        read reply / write request
//   {"SET":1}                write reply: how many pairs of the write named a known tag
//
// Reading is bounded by the JSON reader (512 levels of nesting); a text that is not one JSON
// object does not parse.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TJsonValue;

using TJtPairs = QList<QPair<QString, QString>>;

QString JtListReply(const QStringList &Names);
QString JtReadRequest(const QStringList &Names);
// A read reply or a write request.
QString JtSetPairs(const TJtPairs &Pairs);
QString JtWriteReply(int Count);
// Reads Text as one JSON object; false (and Message null) when it is not one.
bool JtParse(const QString &Text, TJsonValue &Message);
