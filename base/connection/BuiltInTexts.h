// The built-in Bulgarian texts of the client's two constant units, by key: uCorvanCnst (the texts needed before
// the login, button labels, format texts) and uCorvanClientConst (messages of the business packages, SQL and
// file-format templates). They are what a text reads while the server's message table is not loaded, and the
// templates other packages fill with the standard format function. Keys differ by case.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QList>
#include <QtCore/QString>

struct TBuiltInText {
    const char *Key;
    const char *Text;   // UTF-8
};

// The texts of each unit, in key order as the unit lists them.
STEMWERK_API QList<TBuiltInText> CorvanCnstTexts();
STEMWERK_API QList<TBuiltInText> CorvanClientConstTexts();

// The built-in text of a key, empty for a key of neither unit. A key of both units ("str_Invoice") reads
// uCorvanCnst's text.
STEMWERK_API QString BuiltInText(const QString &key);

// The payment names of the fiscal printers that take a payment by name: 1 "В Брой", 2 "Кредит"; empty for any
// other type.
STEMWERK_API QString list_ZekaPayType(int PayType);
