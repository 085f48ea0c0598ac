// The sub-detail rights of one rights row (FormID 11370, opened by "Права - поддетайли" of the rights of a group):
// the row's object ("FormId", "FormName") and, under "Настройки", one grid row per detail dataset of the screen
// (the default value "CDSRows": rows [Id, Description, Ds_index]) with "Добавяне", "Редактиране", "Изтриване" as
// the texts of c_Yes / c_No. The grid loads the row's XML (the n-th "dsIndex" element is the n-th detail dataset;
// elements beyond the datasets are ignored); saving writes the XML back ("1" where the cell says yes, empty text
// when the grid has no dataset).
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMaster.h"

#include "platform/ui/Grids.h"

class TGroupBox;

class LEXICOR_API TfEdUserRightsSubDetails : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdUserRightsSubDetails() override;

    CORVAN_DECLARED(TGroupBox, gbSettings);
    CORVAN_DECLARED(TStringGrid, advgridSubDetailOptions);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;

    // The grid from the default value CDSRows and the record's XML.
    void LoadGridData();
    // The XML of the grid ("" without a data row).
    QString StoreDataToXML() const;

    const QString &YesText() const { return m_yes; }
    const QString &NoText() const { return m_no; }

private:
    void gridGetEditor(TObject *Sender, int ACol, int ARow, TCellEditor &Editor);
    void gridSetEditText(TObject *Sender, int ACol, int ARow, const QString &Value);

    QString m_yes, m_no;
    bool m_loading = false;
};
