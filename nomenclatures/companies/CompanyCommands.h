// What the company screens share: the deletion of a company (the list and the card), the copyable tables (the
// copy-company wizard and the table copy) and a check list of them.
#pragma once

#include "nomenclatures/LexicorExport.h"

#include "platform/rtl/Variant.h"

#include <QtCore/QList>
#include <QtCore/QString>

class TCheckListBox;

namespace companies {

// One copyable table: the text shown and the table the server copies.
struct TCopyableTable {
    QString Description;
    QString BaseTable;
};

// The rows of S_CopyTableSetup with their query's BaseTable, in the server's order.
LEXICOR_API QList<TCopyableTable> CopyableTables();

// The tables of the ticked items of the check list (whose items carry a TIdStore with the table), in list order, as
// a variant array (empty when none is ticked).
LEXICOR_API Variant TickedTables(TCheckListBox *List);

// Fills the check list with the tables, each item carrying its table (a TIdStore the list's owner frees through
// FreeItemStores), unticked.
LEXICOR_API void FillTables(TCheckListBox *List, const QList<TCopyableTable> &Tables);
LEXICOR_API void FreeItemStores(TCheckListBox *List);

// "Избери Всички", "Откажи Всички", "Инверсно".
enum class TCheckAll { All, None, Invert };
LEXICOR_API void CheckItems(TCheckListBox *List, TCheckAll How);

// Steps 3 and 4 of a company's deletion, once the right is checked: the current company is refused (an error box,
// false), the question is asked (Cancel: false) and DeleteCompany runs; true when the server answered 0.
LEXICOR_API bool ConfirmAndDeleteCompany(const QString &CompanyId);

}   // namespace companies
