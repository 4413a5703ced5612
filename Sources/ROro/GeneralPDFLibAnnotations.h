#pragma once
// Link annotations: each link the drawing side reports becomes an annotation with a URI action,
// listed in its page's "/Annots" and written after the images. The form-field classes are
// declared for the object model; nothing creates them.
#include "GeneralPDFLib.h"

class TpdfGeneralPDFLibAcroFormField;

class TpdfGeneralPDFLibAnnotation : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
    // The active area as reported, in PDF space.
    TRectF Rect;
    TpdfGeneralPDFLibAcroFormField *AcroFormField = nullptr;
    // Left, Top, Right and Bottom rounded to integers (halves to even).
    QString RectAsString() const;
};

class TpdfGeneralPDFLibURL : public TpdfGeneralPDFLibAnnotation
{
public:
    using TpdfGeneralPDFLibAnnotation::TpdfGeneralPDFLibAnnotation;
    QString URL;
};

class TpdfGeneralPDFLibAcroForm : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
};

class TpdfGeneralPDFLibAcroFormField : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
};

class TpdfGeneralPDFLibAcroFormFieldContent : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
};

// The PDF/A colour profile's object.
class TpdfGeneralPDFLibDestOutputProfile : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
};
