#pragma once
// Reading SVG attributes and child texts from XML nodes. Attributes are read by their qualified
// name without namespace, unless a prefix is given; an absent attribute gives the documented
// fallback and nothing here raises.
#include "SVGLength.h"
#include "SVGTypes.h"
#include "XmlDocument.h"

#include <QStringList>
#include <vector>

class TStrings;

// The attribute's text; empty when the node has no such attribute.
QString GetXMLAttribute(const TXMLNode *Node, const QString &Name);
// The reference held by a namespaced attribute (Prefix resolved on the node): "#id" and
// "url(#id)" give the id, anything else comes back whole; Default when the node lacks it.
QString GetXMLAttributeNS(const TXMLNode *Node, const QString &Name, const QString &Default, const QString &Prefix);
// The element a link names, read as GetXMLAttributeNS reads it: a plain "href" before
// "xlink:href"; empty when the node has neither.
QString GetXMLLinkReference(const TXMLNode *Node);
// The text of the first child element of that local name; Default when there is none.
QString GetXMLChildText(const TXMLNode *Node, const QString &Name, const QString &Default);
// The list emptied, then, when the node has the attribute: its trimmed text split at every
// character of Delimiters, parts trimmed and empty ones dropped; a blank attribute gives one
// empty entry (a condition nothing satisfies).
void GetXMLStringsAttribute(const TXMLNode *Node, const QString &Name, TStrings *Strings, const QString &Delimiters);

// Typed readers; each acts only when the node has the attribute (without namespace) and reads it
// with the value readers. Absent: an empty list, the length (and flag) unchanged, the list of
// lengths emptied, no points.
std::vector<float> GetXMLFloatListAttribute(const TXMLNode *Node, const QString &Name, const std::vector<float> &Defaults = {});
TSVGLength *GetXMLLengthAttribute(const TXMLNode *Node, const QString &Name, TSVGLength *Length, float Min, float Max);
TSVGLength *GetXMLRangedLengthAttribute(const TXMLNode *Node, const QString &Name, TSVGLength *Length, bool &Inherited,
                                        float Min, float Max);
void GetXMLLengthListAttribute(const TXMLNode *Node, const QString &Name, TSVGLengths &Lengths,
                               const TSVGLengthCreateEvent &Factory, float Min, float Max);
TCanvasPoints GetXMLPointsAttribute(const TXMLNode *Node, const QString &Name);

// The text split at commas and white space, empty entries dropped.
QStringList SplitAtCommasAndBlanks(const QString &Text);

// ---- writing ----

// The namespaces of SVG 1.1 and of its links.
inline const QString SVGNamespaceURI = QStringLiteral("http://www.w3.org/2000/svg");
inline const QString XLinkNamespaceURI = QStringLiteral("http://www.w3.org/1999/xlink");

// Sets the attribute (created or replaced) and answers true; with Remove, deletes it when
// AllowDelete is set and answers false.
bool SetXMLAttribute(TXMLNode *Node, const QString &Name, const QString &Value, bool Remove = false,
                     bool AllowDelete = true);
// The list as delimited text (an item holding a blank, the delimiter or a quote is quoted).
bool SetXMLStringsAttribute(TXMLNode *Node, const QString &Name, const TStrings *Strings, bool Remove,
                            bool AllowDelete, QChar Delimiter = u' ');
bool SetXMLStringsAttribute(TXMLNode *Node, const QString &Name, const QStringList &Strings, bool Remove,
                            bool AllowDelete, QChar Delimiter = u' ');
// The text of the first child element of that name, which is added in the SVG namespace when
// missing; with Remove, that child is removed when AllowDelete is set.
bool SetXMLChildText(TXMLNode *Node, const QString &Name, const QString &Text, bool Remove, bool AllowDelete);
// Writes one presentation property as an attribute, or, AsStyle, appended to the "style"
// attribute after "; ". An inherited property that is inherited by default writes nothing (and
// an attribute of its name goes); other inherited ones write "inherit". A value is
// written when Compare is off, it differs from Default, or the property is inherited by default
// (so that it overrides the parent). An empty value with the default "none" is "none". Answers
// whether something was written.
bool WriteStyleProperty(TXMLNode *Node, TSVGStyleProperty Property, QString Value, const QString &Default,
                        bool AsStyle, bool Inherited, bool Compare);

