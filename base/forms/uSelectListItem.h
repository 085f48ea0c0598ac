// Several entries of an id-caption list: a checked list with the caption shown and the id kept hidden.
#pragma once

#include "base/forms/ChoiceDialog.h"

#include <memory>

class TGroupBox;
class TListView;
class TStringList;

class STEMWERK_API TfSelectListItem : public TfChoiceDialog {
public:
    using TfChoiceDialog::TfChoiceDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TGroupBox, gbxHolder);
    CORVAN_DECLARED(TListView, lvSelectListItem);

    // Fills the list from an array of rows [id, caption]; anything but an array leaves the list as it is.
    void AddListItems(const Variant &vItemList);
    // The ids of the checked entries, in list order.
    std::unique_ptr<TStringList> GetSelectedItemsId() const;
};
