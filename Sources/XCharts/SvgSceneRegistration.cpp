/*
 * Enters the SVG component, controls and scheme objects into the streaming and designer
 * registries. The streamed classes go in first, followed by their property defaults and the
 * conditions that decide whether a property is stored. The scheme objects then get their designer
 * captions, button properties and a few exceptions of their own.
 */
#include "SvgSceneRegistration.h"

#include "ClassRegistry.h"
#include "CoreRegistries.h"
#include "PropertyDefaults.h"
#include "PropertyTypeName.h"
#include "SVGDocumentComponent.h"
#include "SVGImageControl.h"
#include "SVGThreadImageControl.h"
#include "XSvgDocument.h"
#include "XSvgImage.h"

namespace {

// ButtonProperty is written as class and property, for example TXSvgImage.Value, and becomes the
// entry's one special property.
TDesignClassInfo SceneInfo(const char *Caption, const char *ButtonProperty)
{
    TDesignClassInfo info;
    info.Caption = QString::fromLatin1(Caption);
    info.SpecialProperties = {QString::fromLatin1(ButtonProperty)};
    return info;
}

} // namespace

void RegisterSvgSceneClasses()
{
    RegisterClasses<TCXFmxSVGDocument, TCXSVGImage, TCXSVGThreadImage>();
    // One text serves the document component and the threaded control, so their default options
    // cannot drift apart.
    const QString defaultOptions = QStringLiteral("[opExceptInvalidXML, opContainLanguage, opUseClipping, "
                                                  "opCompactXML, opSaveBinaryProperties, "
                                                  "opUseOnlyCenterRadialGradient, opUseFillCondition]");
    RegisterPropertyDefaults(&TCXFmxSVGDocument::staticMetaObject,
                             {{"DPI", 96}, {"EmbedSVGAsBinary", false}, {"Options", defaultOptions}});
    RegisterPropertyDefaults(&TCXSVGThreadImage::staticMetaObject,
                             {{"DPI", 96},
                              {"Quality", 1},
                              {"CursorTracking", false},
                              {"DisableInterpolation", false},
                              {"Options", defaultOptions},
                              {"ScaleOriginal", 1.0},
                              {"WrapMode", QStringLiteral("iwFit")}});
    // An embedded document travels in "SVGX" instead.
    for (const char *source : {"Filename", "Lines"})
        RegisterStoredCondition(&TCXFmxSVGDocument::staticMetaObject, source, [](const QObject *o) {
            // The static cast relies on the condition being registered for this class's
            // meta-object. While EmbedSVGAsBinary is true, neither Filename nor Lines is stored.
            return !static_cast<const TCXFmxSVGDocument *>(o)->EmbedSVGAsBinary();
        });
    RegisterDesignClass<TXSvgDocument>(SceneInfo("SVG Document", "TXSvgDocument.Data"));
    RegisterDesignClass<TXSvgImage>(SceneInfo("SVG Image", "TXSvgImage.Value"));
    RegisterPropertyTypeName(&TXSvgDocument::staticMetaObject, "LoadSvg", QStringLiteral("TButtonOnly"));
    // The selection outline is dotted unless the project says otherwise.
    RegisterPropertyDefault(&TXSvgImage::staticMetaObject, "SelectStroke.Dash", QStringLiteral("Dot"));
    // The image's document component has no name in the scheme: SvgDoc stands for it.
    RegisterStoredCondition(&TXSvgImage::staticMetaObject, "SVG", [](const QObject *) { return false; });
}
