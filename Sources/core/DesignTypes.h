#pragma once
// The enumerations and sets that every design object and the run time share: the design flags
// (how an object may be edited), the class flags (what kind of object it is), notification and
// link-point kinds, and the small enumerations that several subsystems publish as properties.
//
// All are `enum class` types inside the namespace XDesign, registered with Q_ENUM_NS so that
// they are written by member name; the global aliases below are the names the code uses
// (TPelmarkType::dtValueIn). Member order is part of the contract: stored values, scripts and
// ordinal comparisons rely on it.
#include "SetType.h"
#include <QObject>

namespace XDesign {
Q_NAMESPACE

// Design flags: asked through IDGetDesignType.
enum class TPelmarkType {
    dtRepResetLine,
    dtRepAddLine,
    dtIsScheme,
    dtNotParentBound,
    dtDontResize,
    dtDontMove,
    dtDontObjectPropertyList,
    dtDontObjectMethodList,
    dtDontRotate,
    dtDontObjectList,
    dtDontVisible,
    dtDontCopy,
    dtDontDelete,
    dtDontReorder,
    dtProportional,
    dtDontExport,
    dtDontSelectForChange,
    dtDontSelect,
    dtValueIn,
    dtValueOut,
    dtLinkProvider,
    dtHaveEvent,
    dtEditValue,
    dtObjecInspectorDontMove,
    dtDontDesign,
    grHideT,
    grHideL,
    grHideB,
    grHideR,
    grHideLT,
    grHideRT,
    grHideLB,
    grHideRB,
    grIncludeObserver,
    NoSnapToGrid,
};
Q_ENUM_NS(TPelmarkType)

// Class flags: asked through IDGetClassType.
enum class TXClassType {
    ctHideChildLinkTo,
    ctBlockLang,
    crReport,
    ctBase,
    ctDesign,
    ctSQL,
    ctComponent,
    ctIgnoreSelect,
    ctServer,
    ctTag,
    ctProtokol,
    ctSerial,
    ctModBus,
    ctBinding,
    ctAnimation,
    ctEfect,
    ctLinkTo,
};
Q_ENUM_NS(TXClassType)

// What IDDoNotification tells an object about CurrObject.
enum class TXNotificationType { ntAfterRename, ntBeforeOtherDelete, ntRefreshPaths, ntRefreshImages, ntBeforeSelfDelete };
Q_ENUM_NS(TXNotificationType)

// Which link points an object shows at design time.
enum class TXPointIO { PoI, PoO, PoIO, PoN };
Q_ENUM_NS(TXPointIO)

enum class TXScriptLanguage { slPascal, clCPP, clBasic, clJavaScript };
Q_ENUM_NS(TXScriptLanguage)

enum class TXTopicType { mPubSub, mPub };
Q_ENUM_NS(TXTopicType)

// The type a value text stands for (DetectValueType, ConvertToValueType).
enum class TXValueType { vNumber, vString, vBoolean, vDate, vTime, vSpecialChars, vHexadecimal };
Q_ENUM_NS(TXValueType)

enum class TXSaveMethodType { svAppend, svRewrite };
Q_ENUM_NS(TXSaveMethodType)

enum class TXLangBaseType { lbResultRef, lbMainBracked, lbCondBracked, lbObjectBracked, lbSourceRef };
Q_ENUM_NS(TXLangBaseType)

enum class TXLangMarkType { mtNone, mtLangError, mtTrackRung, mtMarkRung };
Q_ENUM_NS(TXLangMarkType)

enum class TXDBTagType { ttReal, ttVirtual };
Q_ENUM_NS(TXDBTagType)

enum class TXMouseAction { mcUp, mcDown, mcUpDown };
Q_ENUM_NS(TXMouseAction)

enum class TXClickAction { caClick, caDoubleClick };
Q_ENUM_NS(TXClickAction)

// The operations of the logic language's operator element, in their stored order.
enum class TXMathOperations {
    moPlus,
    moMinus,
    moMul,
    moDiv,
    moResetBit,
    moSetBit,
    moGetBit,
    moGreater,
    moLess,
    moEqual,
    moDifferent,
    moLessEqual,
    moGreaterEqual,
    moAnd,
    moOr,
    boNot,
    moStartWith,
    boJustText,
    boJustNumber,
    boToText,
    boToNumber,
    moEmpty,
};
Q_ENUM_NS(TXMathOperations)

enum class TXLinkDirection { ldLeftRight, ldLeft, ldRight };
Q_ENUM_NS(TXLinkDirection)

// Modbus register data types, functions, directions and read schedules.
enum class TXRegType { tgBoolean, tgUint16, tgUint32, tgSint16, tgSint32, tgFloat32 };
Q_ENUM_NS(TXRegType)

enum class TXModBusRegFunction { fnHoldingReg, fnInputReg, fnInputBit, fnCoilBit };
Q_ENUM_NS(TXModBusRegFunction)

enum class TXModBusRW { iR, iW };
Q_ENUM_NS(TXModBusRW)

enum class TXReadType {
    rtAlways,
    rtOnTime,
    rtOnTimeOrAfterWrite,
    rtAfterWrite,
    rtAfterWriteOrReadDelay,
    rtAfterWriteOrDelayRead,
    rtReadDelay,
    rtDelayRead,
    rtNone,
};
Q_ENUM_NS(TXReadType)

enum class TXLabeValuelAfterPaste { apValueName, apKeepValue, apNullValue };
Q_ENUM_NS(TXLabeValuelAfterPaste)

enum class TXAutorizationType { atNone, atDefaultUser, atUserMenager };
Q_ENUM_NS(TXAutorizationType)

enum class TXLineState { duText, duHex, duHexText };
Q_ENUM_NS(TXLineState)

enum class TXAlarmType { etAlarmConfirmHide, etAlarmConfirmVisible };
Q_ENUM_NS(TXAlarmType)

enum class TXHeadType { arHeadBeginEnd, arHeadBegin, arHeadEnd, arHeadNil };
Q_ENUM_NS(TXHeadType)

enum class TXAccessResult { arEnable, arVisible };
Q_ENUM_NS(TXAccessResult)

enum class TXDateFormatType { dfLong, dfShort, dfCustom };
Q_ENUM_NS(TXDateFormatType)

} // namespace XDesign

using TPelmarkType = XDesign::TPelmarkType;
using TXClassType = XDesign::TXClassType;
using TXNotificationType = XDesign::TXNotificationType;
using TXPointIO = XDesign::TXPointIO;
using TXScriptLanguage = XDesign::TXScriptLanguage;
using TXTopicType = XDesign::TXTopicType;
using TXValueType = XDesign::TXValueType;
using TXSaveMethodType = XDesign::TXSaveMethodType;
using TXLangBaseType = XDesign::TXLangBaseType;
using TXLangMarkType = XDesign::TXLangMarkType;
using TXDBTagType = XDesign::TXDBTagType;
using TXMouseAction = XDesign::TXMouseAction;
using TXClickAction = XDesign::TXClickAction;
using TXMathOperations = XDesign::TXMathOperations;
using TXLinkDirection = XDesign::TXLinkDirection;
using TXRegType = XDesign::TXRegType;
using TXModBusRegFunction = XDesign::TXModBusRegFunction;
using TXModBusRW = XDesign::TXModBusRW;
using TXReadType = XDesign::TXReadType;
using TXLabeValuelAfterPaste = XDesign::TXLabeValuelAfterPaste;
using TXAutorizationType = XDesign::TXAutorizationType;
using TXLineState = XDesign::TXLineState;
using TXAlarmType = XDesign::TXAlarmType;
using TXHeadType = XDesign::TXHeadType;
using TXAccessResult = XDesign::TXAccessResult;
using TXDateFormatType = XDesign::TXDateFormatType;

using TPelmarkTypes = TSet<TPelmarkType>;
using TXClassTypes = TSet<TXClassType>;

// Makes the sets above known to the property layer and the stream (called by RegisterCoreClasses).
void RegisterDesignTypes();
