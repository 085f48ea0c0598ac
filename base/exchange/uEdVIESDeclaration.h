// The VIES declaration screen (FormID 11090): the declaration of the current company for a date range as the
// server computes it (the header: declarer, registered person, totals, number of lines; and the partner lines,
// both read with the parameters pStartPeriod and pEndPeriod, yyyymmdd), written as the tax authority's file
// (base/exchange/VIESFile.h) in its fixed-width form ("Експорт .TXT") or with ";" between the fields ("Експорт
// CSV"); both are enabled only for a declaration with lines.
//
// Opened with two default values (the VAT ledgers screen) it reads that range; opened without, it reads the
// previous month and the table filter changes the range.
#pragma once

#include "base/StemwerkExport.h"
#include "base/exchange/VIESFile.h"
#include "base/formbases/BaseEditDocument.h"

#include <functional>

class STEMWERK_API TfEdVIESDeclaration : public TfBaseEditDocument {
public:
    using TfBaseEditDocument::TfBaseEditDocument;
    ~TfEdVIESDeclaration() override;

    CORVAN_DECLARED(TAction, acExportTXT);
    CORVAN_DECLARED(TAction, acExportCSV);

    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    void acGetDetailsExecute(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    virtual void acExportTXTExecute(TObject *Sender);
    virtual void acExportTXTUpdate(TObject *Sender);
    virtual void acExportCSVExecute(TObject *Sender);
    virtual void acExportCSVUpdate(TObject *Sender);
    // Asks for the file (the save dialog) and writes the declaration there; nothing when the user cancels.
    void ExportData(TExportType AExportType);
    // The parameters of a range: [["pStartPeriod", yyyymmdd], ["pEndPeriod", yyyymmdd]].
    static Variant RangeParams(const QString &FirstName, TDateTime First, const QString &SecondName, TDateTime Second);
};
