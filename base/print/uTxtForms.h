// A chooser of one text print form out of a combo box, with the forms' ids kept in a list beside it (created and
// freed with the dialog). OK confirms only a chosen form; a double click on the combo confirms.
#pragma once

#include "base/forms/ChoiceDialog.h"

#include <QtCore/QStringList>

class TComboBox;
class TGroupBox;

class STEMWERK_API TfTxtForms : public TfChoiceDialog {
public:
    using TfChoiceDialog::TfChoiceDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TGroupBox, gbNames);
    CORVAN_DECLARED(TComboBox, lbNames);

    // Appends a form: its id to the id list, its text to the combo.
    void addItem(const QString &inId, const QString &inItem);
    // The chosen form's id; empty when none is chosen.
    QString ChosenId() const;
    const QStringList &Ids() const { return FIds; }

    virtual void btnOkClick(TObject *Sender);
    virtual void lbNamesDblClick(TObject *Sender);

private:
    QStringList FIds;
};
