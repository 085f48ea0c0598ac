// The sales report by document (FormID 10196), a report screen: the company's sale documents between two dates
// (the parameters "От дата" and "До дата", entered in the table filter window with any further conditions), with
// the number and quantity of their lines and their totals; the rows are coloured by the rules of its catalogue row.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/BaseReport.h"

class VENDARA_API TfBrSaleDocumentsReport : public TfBrReport {
public:
    using TfBrReport::TfBrReport;
    ~TfBrSaleDocumentsReport() override;
};
