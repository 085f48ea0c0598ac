// Captions of a window in the user's language from the caption table (cdsCaptions of the data module): the rows of
// every ancestor window class first, the window's own class last, so a screen overrides what its base screen
// sets. Then the window is tuned to the user's look settings.
#pragma once

#include "base/StemwerkExport.h"

class TClientDataSet;
class TForm;

// Applies the data module's caption table to Form (nothing without an open table). Failures are logged as
// "GetMultiLangCaptions"; captions set before the failure stay.
STEMWERK_API void GetMultiLangCaptions(TForm *&Form);
// The same with a given caption table (fields ClassName, ComponentClassName, ComponentName, Caption); the table is
// left filtered on Form's own class.
STEMWERK_API void ApplyMultiLangCaptions(TForm *Form, TClientDataSet *Captions);
