// The object chooser of the rights of a group (FormID 422): the screens of the catalogue in a read-only grid that
// marks several rows, and on its filter page nine drop-downs, one per right ("", "Да", "Не": the codes 0, 1, 2).
// It is opened by the selector of the rights rows' object field; its select hands the marked objects to the
// rights of the group, each right of the selector's field list taking its drop-down's code and every other entry
// the marked row's field of that name. Deleting does nothing here.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGridFilter.h"

class TComboBox;
class TLabel;

class LEXICOR_API TfEdSetUserRights : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;
    ~TfEdSetUserRights() override;

    CORVAN_DECLARED(TComboBox, cbReadRight);
    CORVAN_DECLARED(TComboBox, cbEditRight);
    CORVAN_DECLARED(TComboBox, cbInsertRight);
    CORVAN_DECLARED(TComboBox, cbDeleteRight);
    CORVAN_DECLARED(TComboBox, cbFinishRight);
    CORVAN_DECLARED(TComboBox, cbPrintRight);
    CORVAN_DECLARED(TComboBox, cbExportRight);
    CORVAN_DECLARED(TComboBox, cbEditPropsRight);
    CORVAN_DECLARED(TComboBox, cbAnnulRight);

    void FormCreate(TObject *Sender) override;
    void acSelectExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override {}
    void CustomUpdateActionState() override;

    // The drop-down of a right by its field name (nullptr for another name).
    TComboBox *RightBox(const QString &FieldName) const;
};
