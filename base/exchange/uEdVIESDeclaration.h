// The VIES declaration screen (FormID 11090): the declaration of the current company for a date range as the
// server computes it (the header: declarer, registered person, totals, number of lines; and the partner lines,
// both read with the parameters pStartPeriod and pEndPeriod, yyyymmdd), written as the tax authority's file
// (base/exchange/VIESFile.h) in its fixed-width form ("Експорт .TXT") or with ";" between the fields ("Експорт
// CSV"); both are enabled only for a declaration with lines.
//
// Opened with two default values (the VAT ledgers screen) it reads that range at once; opened without (the
// navigation), it is prepared hidden and asks the range first in the report-parameter window (the parameters
// pStartPeriod and pEndPeriod of its field descriptions); closing that window without a range closes the screen.
// The table filter action asks again; the lines follow the new range.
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
    // The parameter window over the master's descriptions, with the range in force.
    void acTableFilterExecute(TObject *Sender) override;
    // The range's days as yyyymmdd (a date typed as dd.mm.yyyy too); a value that is no date is said and nothing
    // is read. Then the base's read; the screen is shown the first time, the lines read again.
    void SetPblFilter(const Variant &Filter, const Variant &varParams, bool doGetAllFilter) override;
    // The parameter window this screen opened last (while it is open).
    TCustomForm *ParameterWindow() const { return m_paramWindow.get(); }
    void FormShow(TObject *Sender) override;
    virtual void acExportTXTExecute(TObject *Sender);
    virtual void acExportTXTUpdate(TObject *Sender);
    virtual void acExportCSVExecute(TObject *Sender);
    virtual void acExportCSVUpdate(TObject *Sender);
    // Asks for the file (the save dialog) and writes the declaration there; nothing when the user cancels.
    void ExportData(TExportType AExportType);
    // The parameters of a range: [["pStartPeriod", yyyymmdd], ["pEndPeriod", yyyymmdd]].
    static Variant RangeParams(const QString &FirstName, TDateTime First, const QString &SecondName, TDateTime Second);

private:
    TWeak<TCustomForm> m_paramWindow;
};
