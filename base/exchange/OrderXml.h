// The Order XML a buyer sends to a vendor's B2B service (PlaceOrder's xmlOrder): the buyer's credentials at the
// vendor, its order number and comment, and one Item (Code, Quantity) per line, in the Order.xsd namespace of the
// service, with every CR and LF taken out and the UTF-8 text Base64-encoded (standard alphabet, padded, one line).
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QList>
#include <QtCore/QString>

inline const QString kCorvanOrderNamespace = QStringLiteral("http://www.corvan.bg/CorvanAPI/Order.xsd");

struct STEMWERK_API TOrderXmlLine {
    QString Code;
    QString Quantity;   // as text with a decimal point
};

struct STEMWERK_API TOrderXml {
    QString Username;
    QString Password;
    QString ContragentOrderNo;
    QString Comment;
    bool WriteSubDocumentTypeId = false;   // the purchase order writes it (empty); the basket does not
    QString SubDocumentTypeId;
    QList<TOrderXmlLine> Items;
};

// The flattened XML text (declaration and elements, no CR or LF anywhere). Values are escaped as XML text; a
// character XML cannot carry raises Exception.
STEMWERK_API QString OrderXmlText(const TOrderXml &Order);
// The value of xmlOrder: the Base64 of OrderXmlText's UTF-8.
STEMWERK_API QString OrderXmlBase64(const TOrderXml &Order);
