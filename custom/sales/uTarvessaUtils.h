// The customer firm's sale-line hooks (unit uTarvessaUtils): eight free procedures that the customer edition's sale
// screens bind to header and line fields in place of the standard sale-line procedures of those fields. They re-price
// lines through the price lookup, copy posting groups, VAT data, series and payment method from their sources and
// hand the line to the standard discount, unit-value and total procedures (uSaleCallculations.h).
//
// The firm's own part is a pair of header surcharges: with the direct-pay flag `_DirectPay` on, its percent
// `_DirectPayPercent` is added to every re-priced line discount; with the own-transport flag `_OwnTransport` on, its
// percent `_OwnTransportPercent` as well. SaleDirectPayOnChangeTZ and SaleOwnTransportOnChangeTZ add the percent to
// (or, switched off, take it from) the discounts of the lines that take an invoice discount.
//
// Failures are logged with the procedure's name and end it; the user sees no message.
#pragma once

#include "custom/BespokanExport.h"

#include <QtCore/QString>

class TDataSet;

BESPOKAN_API void SaleDetailCodeOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange,
                                           bool RePrice, const QString &ContragentField);
BESPOKAN_API void SaleMeasureOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange,
                                        bool RePrice, const QString &ContragentField);
BESPOKAN_API void SaleQuantityOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange,
                                         bool RePrice, const QString &ContragentField);
BESPOKAN_API void ContragentOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool RePrice);
BESPOKAN_API void SaleSubDocTypeOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool RePrice,
                                           bool AskFirst);
BESPOKAN_API void SaleBusinessGroupOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc);
BESPOKAN_API void SaleDirectPayOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc);
BESPOKAN_API void SaleOwnTransportOnChangeTZ(TDataSet *Master, TDataSet *Detail, bool &InCalc);

namespace tarvessa {
// The header's surcharge percent: the percent field's value when the header has both fields and the flag is 1.
BESPOKAN_API double Surcharge(TDataSet *Master, const char *Flag, const char *Percent);
}   // namespace tarvessa
