/*
 * Makes the network classes known to the program in one straight pass at start-up. It registers
 * them with their captions, nesting rules and special properties, calls the script module
 * registrations in between, starts curl, and ends by recording the property values that
 * constructors set over the inherited ones. Class and property names in the entries are plain
 * strings, so a misspelt one still compiles and has to be checked against the class by hand.
 */
#include "NetworkRegistration.h"
#include "CoreRegistries.h"
#include "PropertyDefaults.h"
#include "XJsonParser.h"
#include "XHParam.h"
#include "XEmailSend.h"
#include "XHTTPApiMethod.h"
#include "XHTTPClient.h"
#include "XHTTPServer.h"
#include "XJTClient.h"
#include "XJTServer.h"
#include "XLZClient.h"
#include "CurlTransfer.h"
#include "XSms.h"
#include "XTCPClient.h"
#include "XTCPPipeClient.h"
#include "XTCPPipeServer.h"
#include "XTCPServer.h"
#include "XMqttClient.h"
#include "XMqttTag.h"
#include "XUserMenager.h"
#include "XUtilsLib.h"

void RegisterNetworkClasses()
{
    // The spelling is that of the class itself; correcting it in the string alone would name a
    // class that does not exist.
    const QString eventCommand = QStringLiteral("TXEventCommad");
    // The entry "<No>" cannot be the name of a class, so the list is not empty yet matches none.
    // That differs from leaving AllowedChildren out, which keeps the field at its default.
    RegisterDesignClass<TXUtilsLib>({.Caption = QStringLiteral("Utils Library"), .AllowedChildren = {QStringLiteral("<No>")}});
    // Special properties are named with their class in front, as "Class.Property", here and in the
    // entries below.
    RegisterDesignClass<TXJsonParser>({.Caption = QStringLiteral("Json Parser"),
                                       .AllowedChildren = {eventCommand, QStringLiteral("TXJPTag")},
                                       .SpecialProperties = {QStringLiteral("TXJsonParser.Value")}});
    // The tie between parser and tag is stated on both sides: the parser lists the tag as a child,
    // and the tag lists the parser as a parent. Renaming or moving either class means changing
    // both entries. No caption is given, so that field keeps its default.
    RegisterDesignClass<TXJPTag>({.AllowedChildren = {eventCommand, QStringLiteral("TXLinkToValue"), QStringLiteral("TXPropertyRef")},
                                  .AllowedParents = {QStringLiteral("TXJsonParser")}});
    RegisterDesignClass<TXMqttClient>(
        {.Caption = QStringLiteral("Mqtt Client"), .AllowedChildren = {QStringLiteral("TXLabel"), QStringLiteral("TXMqttTag")}});
    RegisterDesignClass<TXMqttTag>({.Caption = QStringLiteral("Mqtt Tag"),
                                    .AllowedChildren = {eventCommand, QStringLiteral("TXLinkToValue"), QStringLiteral("TXPropertyRef")},
                                    .AllowedParents = {QStringLiteral("TXMqttClient")}});
    RegisterUtilsLibScriptModule();
    RegisterJsonParserScriptModule();

    // Shared by the TCP client, both pipe classes and the JT and LZ tags. The JSON and MQTT tags
    // above spell out the same three names for themselves, so a class added here does not reach
    // them.
    const QStringList LinkChildren{QStringLiteral("TXEventCommad"), QStringLiteral("TXLinkToValue"),
                                   QStringLiteral("TXPropertyRef")};
    RegisterDesignClass<TXTCPClient>({.Caption = QStringLiteral("TCP Client"), .AllowedChildren = LinkChildren});
    RegisterDesignClass<TXTCPPipeClient>({.Caption = QStringLiteral("TCP Pipe Client"), .AllowedChildren = LinkChildren});
    RegisterDesignClass<TXTCPPipeServer>({.Caption = QStringLiteral("TCP Pipe Server"), .AllowedChildren = LinkChildren});
    RegisterDesignClass<TXTCPServer>(
        {.Caption = QStringLiteral("TCP Server"), .AllowedChildren = {QStringLiteral("TXTCPServerMethod")}});
    RegisterDesignClass<TXJTTag>({.Caption = QStringLiteral("JT Tag"),
                                  .AllowedChildren = LinkChildren,
                                  .AllowedParents = {QStringLiteral("TXJTClient"), QStringLiteral("TXJTServer")}});
    RegisterDesignClass<TXJTServer>(
        {.Caption = QStringLiteral("JT Server"),
         .AllowedChildren = {QStringLiteral("TXRTag"), QStringLiteral("TXLinkToValue"), QStringLiteral("TXLabel")}});
    RegisterDesignClass<TXJTClient>({.Caption = QStringLiteral("JT Client"),
                                     .AllowedChildren = {QStringLiteral("TXJTTag"), QStringLiteral("TXLinkToValue"),
                                                         QStringLiteral("TXLabel"), eventCommand}});
    RegisterDesignClass<TXLZTag>(
        {.Caption = QStringLiteral("LZ Tag"), .AllowedChildren = LinkChildren, .AllowedParents = {QStringLiteral("TXLZClient")}});
    // Only the caption is given here; the tie to the LZ tag is stated in the tag's own entry,
    // through AllowedParents.
    RegisterDesignClass<TXLZClient>({.Caption = QStringLiteral("LZ Client")});
    // These are the parts a server method can be built from. Of them TMethodClone::Run picks a
    // rung block or an event command by itself, while a script child is picked only as the target
    // of such a command.
    RegisterDesignClass<TXTCPServerMethod>(
        {.AllowedChildren = {QStringLiteral("TXStorage"), QStringLiteral("TXScript"), QStringLiteral("TXLangRungBlock"),
                             QStringLiteral("TXEventCommad"), QStringLiteral("TXCsvTable"), QStringLiteral("TXJTServer"),
                             QStringLiteral("TXQuery"), QStringLiteral("TXLabel"), QStringLiteral("TXLangLinkValues"),
                             QStringLiteral("TXHParam")}});
    RegisterTCPServerMethodScriptModule();
    // A parameter serves three kinds of parent, so a new parent class needs its name here as well
    // as the parameter's name in its own child list, as both method classes have it.
    RegisterDesignClass<TXHParam>(
        {.Caption = QStringLiteral("HTTP Parameter"),
         .AllowedParents = {QStringLiteral("TXHTTPApiMethod"), QStringLiteral("TXQuery"),
                            QStringLiteral("TXTCPServerMethod")}});
    RegisterDesignClass<TXHTTPServer>({.Caption = QStringLiteral("HTTP Server"),
                                       .AllowedChildren = {QStringLiteral("TXHTTPApiMethod"), QStringLiteral("TXLabel")},
                                       .SpecialProperties = {QStringLiteral("TXHTTPServer.UserMenager")}});
    // The child list is that of the TCP server method plus the two report classes, TXReport and
    // TXfReport. The two lists are separate, so a class meant for both kinds of method has to be
    // added twice.
    RegisterDesignClass<TXHTTPApiMethod>(
        {.Caption = QStringLiteral("HTTP Api Method"),
         .AllowedChildren = {QStringLiteral("TXHParam"), QStringLiteral("TXStorage"), QStringLiteral("TXScript"),
                             QStringLiteral("TXLangRungBlock"), QStringLiteral("TXEventCommad"), QStringLiteral("TXCsvTable"),
                             QStringLiteral("TXJTServer"), QStringLiteral("TXQuery"), QStringLiteral("TXReport"),
                             QStringLiteral("TXfReport"), QStringLiteral("TXLabel"), QStringLiteral("TXLangLinkValues")}});
    RegisterHTTPApiMethodScriptModule();
    RegisterDesignClass<TXUserMenager>(
        {.Caption = QStringLiteral("User Menager"),
         .AllowedChildren = {eventCommand, QStringLiteral("TXUserGroup")},
         .SpecialProperties = {QStringLiteral("TXUserMenager.DBTagUser"), QStringLiteral("TXUserMenager.DBTagPassword"),
                               QStringLiteral("TXUserMenager.DBTagGroup")}});
    // The group names itself among its children, which lets groups be nested within groups.
    RegisterDesignClass<TXUserGroup>({.AllowedChildren = {QStringLiteral("TXUserGroup"), QStringLiteral("TXUserAccess"),
                                                          QStringLiteral("TXUserHtmlAccess"), QStringLiteral("TXHttpApiAccess"),
                                                          QStringLiteral("TXLabel")}});
    RegisterDesignClass<TXHttpApiAccess>(
        {.Caption = QStringLiteral("HTTP Api Access"), .SpecialProperties = {QStringLiteral("TXHttpApiAccess.RefObject")}});
    // Streamed, with the reference's button, but in no class list.
    RegisterClass<TXUserAccess>();
    // RegisterClass alone brings no designer entry, so the special property is added by class name
    // in a second step. Platforms is set empty explicitly rather than left at its default.
    AddDesignClassEntries(QStringLiteral("TXUserAccess"),
                          {.Platforms = {}, .SpecialProperties = {QStringLiteral("TXUserAccess.RefObject")}});
    // This class gets the streaming registration and no entry of its own, though the user group
    // above names it as a child.
    RegisterClass<TXUserHtmlAccess>();
    // The libcurl library wants its global set-up done before the first transfer and while no
    // other thread is using it, which makes start-up the place for it.
    CurlGlobalInit();
    RegisterDesignClass<TXHTTPClient>(
        {.Caption = QStringLiteral("HTTP Client"), .AllowedChildren = {QStringLiteral("TXHTTPCParam"), eventCommand}});
    RegisterDesignClass<TXHTTPCParam>(
        {.Caption = QStringLiteral("HTTP Client Parameter"), .AllowedParents = {QStringLiteral("TXHTTPClient")}});
    RegisterDesignClass<TXEmailSend>({.Caption = QStringLiteral("Email Send"), .AllowedChildren = {QStringLiteral("<No>")}});
    RegisterDesignClass<TXSms>(
        {.Caption = QStringLiteral("SmS Box"), .AllowedChildren = {eventCommand, QStringLiteral("TXLinkToValue")}});

    // What the constructors set over the inherited defaults, so that a value saved apart from
    // them is written. The polling and MQTT communicators: a caption strip on top, the top-left
    // corner square.
    for (const QMetaObject *communicator : {&TXPollComunicator::staticMetaObject, &TXProtocolMqttComunicator::staticMetaObject})
        RegisterPropertyDefaults(communicator, {{"Margins.Top", 22.0},
                                                {"Cursor", int(crArrow)},
                                                {"Corners", QStringLiteral("[TopRight, BottomLeft, BottomRight]")},
                                                {"XRadius", 10.0},
                                                {"YRadius", 10.0}});
    // The servers' and their methods' panels: radius 8, the TCP ones and the HTTP client with
    // only the bottom-right corner, bevelled.
    for (const QMetaObject *panel : {&TXTCPServer::staticMetaObject, &TXTCPServerMethod::staticMetaObject,
                                     &TXHTTPClient::staticMetaObject})
        RegisterPropertyDefaults(panel, {{"Corners", QStringLiteral("[BottomRight]")},
                                         {"CornerType", QStringLiteral("Bevel")},
                                         {"XRadius", 8.0},
                                         {"YRadius", 8.0}});
    // Only the radii are recorded for these four, so their corner settings still compare with the
    // inherited defaults. The numbers must follow the constructors: if one set 10 while 8 stayed
    // here, a panel changed to 8 would count as unchanged, would not be written, and would come
    // back with 10.
    for (const QMetaObject *panel : {&TXHTTPServer::staticMetaObject, &TXHTTPApiMethod::staticMetaObject,
                                     &TXUserMenager::staticMetaObject, &TXUserGroup::staticMetaObject})
        RegisterPropertyDefaults(panel, {{"XRadius", 8.0}, {"YRadius", 8.0}});
    // With false recorded as the default, a tag's TabStop is written only when it was turned on.
    RegisterPropertyDefaults(&TXJPTag::staticMetaObject, {{"TabStop", false}});
}
