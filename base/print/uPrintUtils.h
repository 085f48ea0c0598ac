// Helpers of the print commands: the user's remembered print form of a screen.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>

// The print form last printed from a screen (the entry DefaultPF of the user's settings node Node, e.g.
// "Form_Id410"), and remembering one there; the node's other entries (size, filter, order) stay.
STEMWERK_API QString RememberedPrintForm(const QString &Node);
STEMWERK_API void RememberPrintForm(const QString &Node, const QString &PrintFormId);
