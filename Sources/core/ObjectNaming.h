#pragma once
// Names of new objects and of new projects.
#include <QString>

class TComponent;

// A new name for an object of ClassName in Scheme: the class name without its first two letters
// ("TXValue" gives "Value") followed by the smallest number from 1 that no object below the
// scheme bears (case included) and that the scheme could give one of its components (component
// names of one owner are unique regardless of case). Asking twice without assigning the first
// gives the same name. A Scheme that is not a scheme gets the message "For New Name Base Class
// is not TXScheme" and an empty name. UI thread.
QString MakeUniqueObjectName(TComponent *Scheme, const QString &ClassName);
// Text without its trailing run of decimal digits ("Tag007" gives "Tag").
QString StripTrailingDigits(const QString &Text);
// "Project1.xPrj".
QString DefaultProjectFileName();
