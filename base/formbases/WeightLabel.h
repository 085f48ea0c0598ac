// The scale's weight labels, as every barcode entry reads them: a scan that begins with the workstation's measure
// prefix (a number other than 0; the scan's first characters, as many as the prefix has, read as the same number)
// carries five characters of item code after the prefix, then, at the positions the item's cross-reference template
// gives (counted from 1 after the item code; a template without "W" puts the weight right after the code), five
// digits of weight in grams (the weight is their number / 1000) and, when the template has "L", as many digits of a
// part (lot) number as it has "L"s (the number's text, "42" for "0042"). Template letters count in upper case only.
// Any other scan is a plain code, looked up whole.
//
// Bad labels raise Exception with a message naming the scan (err_BarcodeWeightInvalid): a label too short for its
// item code, digits of weight or part number that are not digits.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>

struct TWeightLabel {
    bool IsLabel = false;     // the scan begins with the prefix
    QString ItemCode;         // the code to look up: the five characters after the prefix, else the whole scan
    double Weight = 0;        // kilograms (the label's grams / 1000)
    bool HasPartNo = false;   // the template has "L"
    QString PartNo;           // the part number's text
};

// The code of a scan (trimmed) for the prefix; a label's weight and part number are not read yet.
STEMWERK_API TWeightLabel WeightLabelCode(const QString &Barcode, const QString &Prefix);

// A label's weight and part number by its cross-reference's template; PartName names the part number in the message.
STEMWERK_API void ReadWeightLabel(TWeightLabel &Label, const QString &Barcode, const QString &Prefix,
                                  const QString &Template, const QString &PartName);
