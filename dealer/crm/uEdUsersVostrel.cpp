/*
 * Adds the dealer's own fields to the pages of the user card purely through a dialog script bound
 * to cdsMaster, with no handlers of its own.
 */
#include "dealer/crm/uEdUsersVostrel.h"

#include "base/forms/ScreenRegistration.h"

// Each field line follows the tab and section above it, so moving a line moves the field. Several
// fields carry the same caption, and only their section tells the user which account they belong
// to.
CORVAN_DIALOG(TfEdUsersVostrel, "the dealer user card, opened from the dealer users list (860424)", R"~(
dataset cdsMaster
tab pcMaster tsMainData "Основни"
field _Position "Позиция" combo Width=240
tab pcMaster tsOther "Други"
field SendActivitiesEmail "Изпращане на дейности по e-mail" check
field isReceptionist "Приемчик" check
set edShowOnlyServerErrors Caption="Без инф. съобщения от сървъра"
tab pcMaster tsRights "Права"
section "Vostrel DMS"
field SendTBCReport "Изпращане на TBC към Vostrel" check
tab pcMaster tsAdditional "Допълнителни"
section "MyVostrel"
field MyVosterlUserName "Потребител" edit Width=240
field MyVosterlPassword "Парола" edit Width=240
section "WEQ Web Site"
field WEQWebSitePassword "Парола" edit Width=240
section "Pelvadrum"
field PelvadrumUser "Потребител" edit Width=240
field PelvadrumPass "Парола" edit Width=240
set edPelvadrumPass PasswordChar=*
)~");

TfEdUsersVostrel::~TfEdUsersVostrel() = default;
