/*
 * Lays out three master cards as screen text in which every field is bound to cdsMaster, so what a
 * card shows and edits is decided by that text. The macros register each card under its class
 * name, and the destructors are defined here beside them. Only the posting group card adds code:
 * its FormShow looks up one of the pages named in the text and brings it to the front.
 */
#include "fixedasset/books/uEdFABook.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/ComCtrls.h"

CORVAN_DIALOG(TfEdFABook, "the depreciation book card: the books list (2430) opens it", R"~(
set self Caption="Амортизационна книга"
dataset cdsMaster
tab pcMaster tsMainData "Основни"
section "Книга"
field Id "Код" edit
field Description "Описание" edit Width=320
tab pcMaster tsIntegration "Счет. интеграция"
section "Счет. записи"
field G_LIntegr_AcqCost "Стойност придобиване" check
field G_LIntegr_Increase "Увеличение" check
field G_LIntegr_Decrease "Отписване" check
field G_LIntegr_Depr "Амортизация" check
field G_LIntegr_Realize "Реализация" check
field AllowDeprBelowZero "Позволява аморт. под 0" check
)~");

TfEdFABook::~TfEdFABook() = default;

// The name tsRealization is also used as a string in FormShow. If the page is renamed only here,
// the lookup finds nothing and the card stays on whatever page the base opened.
CORVAN_DIALOG(TfEdFASetupGroup, "the fixed-asset posting group card: its list (2440) opens it", R"~(
set self Caption="Група за осчетоводяване на ДА"
dataset cdsMaster
tab pcMaster tsMainData "Основни"
field Id "Код" edit
field Description "Описание" edit Width=320
field AcquisCostAccount_Id "Сметка придобиване" selector
field DepreciationAccount_Id "Сметка амортизация" selector
field IncreaseAccount_Id "Сметка увеличение" selector
field WriteDownAccount_Id "Сметка обезценка" selector
field DeprCostAccount_Id "Сметка разход за амортизация" selector
field AcquisBalAccount_Id "Кор. сметка придобиване" selector
tab pcMaster tsRealization "Реализация"
field AcqusAccountRealized_Id "Придобиване при реализация" selector
field DeprAccountRealized_Id "Амортизация при реализация" selector
field WriteDownAccountRealized_Id "Обезценка при реализация" selector
field IncreaseAccountRealized_Id "Увеличение при реализация" selector
field GainAccount_Id "Сметка печалба" selector
field LossAccount_Id "Сметка загуба" selector
)~");

TfEdFASetupGroup::~TfEdFASetupGroup() = default;

// The card opens on its "Реализация" page.
void TfEdFASetupGroup::FormShow(TObject *Sender)
{
    // The base runs first, so the page chosen below is the last choice made and is not overridden
    // by the base.
    TfBaseEditMaster::FormShow(Sender);
    auto *page = dynamic_cast<TTabSheet *>(FindComponent(QStringLiteral("tsRealization")));
    if (!page || !pcMaster) return;
    pcMaster->SetActivePage(page);
    // SelectFirst moves the focus into the page, so it waits until the form is visible and the
    // page can take focus.
    if (Visible() && page->CanFocus()) page->SelectFirst();
}

CORVAN_SCREEN(TfFASetup, R"~(
set self Caption="Настройки дълготрайни активи"
dataset cdsMaster
tab pcMaster tsMainData "Основни"
section "Общи настройки"
field FA_Series_Id "Серия за FA" edit
field DefaultDeprBook_Id "Fa Default Book" edit
field FirstOrLastDay "Аморт.към" combo
)~");

TfFASetup::~TfFASetup() = default;
