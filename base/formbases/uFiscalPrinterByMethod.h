// TfFiscalPrinterByMethod (11970): the company's payment methods in a grid with the fiscal printer (1 to 3) that
// prints the receipts of each. The client settings dialog creates it, marks each method with its printer from the
// printers' method lists (LoadPrinterIndex), shows it modally and, on OK, writes the lists back
// (GetPrinterSettings). A printer's method list holds the methods' ids in single quotes (an inner quote doubled)
// joined by ";"; the cash receipt takes the first printer whose list holds a method, printer 1 when none does.
#pragma once

#include "base/forms/Base.h"

struct TFiscalPrinerData;
class TDataSet;

class STEMWERK_API TfFiscalPrinterByMethod : public TfBase {
public:
    using TfBase::TfBase;
    static constexpr int kFormId = 11970;

    // Reads the methods (FormID 11970, dataset 0) with their field descriptions; Id and Description read-only.
    void FormCreate(TObject *Sender) override;
    void TryEditDataSet(TDataSet *ADataSet, TField *AField) override;
    void acEditRecordExecute(TObject *Sender) override;

    // Each method gets the number of the printer whose list holds its quoted Id (a later printer wins); a method
    // no list holds keeps its number.
    void LoadPrinterIndex(TFiscalPrinerData *FiscalPrinters, int Count);
    // Empties every list, then appends each method's quoted Id to the list of its printer (printer 1 when it has
    // none). A number outside 1..Count is refused with a message naming the method; the lists are then left as
    // they were.
    bool GetPrinterSettings(TFiscalPrinerData *FiscalPrinters, int Count);

    // The same over any dataset of rows Id, PrinterIdx (the screen's master).
    static void LoadPrinterIndexInto(TDataSet *Methods, TFiscalPrinerData *FiscalPrinters, int Count);
    // Empty when done, else the refusal's text (nothing changed).
    static QString PrinterSettingsFrom(TDataSet *Methods, TFiscalPrinerData *FiscalPrinters, int Count);
};
