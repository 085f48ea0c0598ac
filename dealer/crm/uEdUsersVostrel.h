// The dealer edition's user card (FormID 860425): the user card with the edition's fields: the position, the
// activity e-mails and the receptionist's mark ("Други"), the sending of contract reports to the importer ("Права"),
// and on the page "Допълнителни" the user's accounts on the car maker's portal, the WEQ web site and the ordering
// network (whose password is masked). Loading, rights, password, fingerprint, e-mail accounts and saving are the user
// card's. The passwords are secret columns that only this card's query reads.
#pragma once

#include "dealer/DealrixExport.h"
#include "nomenclatures/users/uEdUsers.h"

class DEALRIX_API TfEdUsersVostrel : public TfEdUsers {
public:
    using TfEdUsers::TfEdUsers;
    ~TfEdUsersVostrel() override;
};
