#pragma once
// Reading SVG attributes and child texts from XML nodes. Attributes are read by their qualified
// name without namespace, unless a prefix is given; an absent attribute gives the documented
// fallback and nothing here raises.
#include "XmlDocument.h"

#include <QStringList>

class TStrings;

// The attribute's text; empty when the node has no such attribute.
QString GetXMLAttribute(const TXMLNode *Node, const QString &Name);
// The reference held by a namespaced attribute (Prefix resolved on the node): "#id" and
// "url(#id)" give the id, anything else comes back whole; Default when the node lacks it.
QString GetXMLAttributeNS(const TXMLNode *Node, const QString &Name, const QString &Default, const QString &Prefix);
// The text of the first child element of that local name; Default when there is none.
QString GetXMLChildText(const TXMLNode *Node, const QString &Name, const QString &Default);
// The list emptied, then, when the node has the attribute: its trimmed text split at every
// character of Delimiters, parts trimmed and empty ones dropped; a blank attribute gives one
// empty entry (a condition nothing satisfies).
void GetXMLStringsAttribute(const TXMLNode *Node, const QString &Name, TStrings *Strings, const QString &Delimiters);

// The text split at commas and white space, empty entries dropped.
QStringList SplitAtCommasAndBlanks(const QString &Text);
