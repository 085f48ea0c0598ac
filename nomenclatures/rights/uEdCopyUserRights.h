// The copy of rights (FormID 197), opened by "Копиране на права" of the rights of a group: the rights rows of
// another group of the company, chosen in the drop-down "Група права" (the first group when it opens). Its select
// first copies every column right of that group to the group being edited (one INSERT ... SELECT on the server,
// whatever rows are marked), then hands the marked rights rows (the current one when none is marked) to the
// rights of the group, which merges them.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGridFilter.h"

#include <QtCore/QStringList>

class TComboBox;
class TLabel;

class LEXICOR_API TfEdCopyUserRights : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;
    ~TfEdCopyUserRights() override;

    CORVAN_DECLARED(TLabel, lbGroup);
    CORVAN_DECLARED(TComboBox, cbGroup);

    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    virtual void cbGroupChange(TObject *Sender);
    void acSelectExecute(TObject *Sender) override;

    // The id of the chosen group (empty when none is chosen).
    QString ChosenGroup() const;
    // The script that copies the column rights of group From to group To in Company.
    static QString CopyColumnRightsSql(const QString &To, const QString &Company, const QString &From);

private:
    QStringList m_groupIds;
};
