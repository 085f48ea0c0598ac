// Comparing variants in tests: the same kind and the same value at every level, which Variant's own == (the
// classic comparison that converts between kinds) does not check.
#pragma once

#include "platform/rtl/Variant.h"

#include <QtCore/QString>

// True when a and b are of the same kind with the same value; arrays have the same bounds and their elements
// are the same one by one. Doubles and dates compare exactly (a NaN is the same as a NaN), currencies by their
// scaled integer, texts case-sensitively.
bool SameVariant(const Variant &a, const Variant &b);

// A text of a variant with its kind, bounds and nested arrays, for comparisons and failure messages:
// "Null", "Empty", "Int:5", "UString:abc", "1[Int:1,Null]" (low bound, then the elements). Two variants give the
// same text when they are of the same kinds and convert to the same texts.
QString VariantText(const Variant &v);
