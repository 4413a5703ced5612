#include "SvgRegistration.h"
#include "SVGTypes.h"

void RegisterSvgClasses()
{
    RegisterSetType<TSVGElementType, 128>();
    RegisterSetType<TSVGStyleProperty, 64>();
    RegisterSetType<TExtendedFontStyle, 64>();
    RegisterSetType<TSVGOption, 64>();
    RegisterSetType<TSVGSelectOption, 64>();
}
