// Checks of Bulgarian identifiers: the unified identification code of a company (BULSTAT, 9 or 13 digits),
// the 10-digit tax number and the personal number of a citizen (EGN). They only answer whether a text is a
// well-formed identifier.
#pragma once

#include "base/StemwerkExport.h"

class QString;

// True when S, trimmed, is a valid 9- or 13-digit BULSTAT code.
STEMWERK_API bool isCorrectBulstat(const QString &S);
// True when S, trimmed, is a valid 10-digit tax number.
STEMWERK_API bool isCorrectTaxNo(const QString &S);
// True when S (not trimmed) is a valid EGN: 10 digits, an existing birth date and a matching check digit.
STEMWERK_API bool isCorrectEGN(const QString &S);
