// The workstation's settings the work order and offer cards read when they are shown: section "DMS" of the client
// ini (the lines name=value as the file holds them). The keys the cards use: A2AServerIp, A2AServerPort and Dealer_Id
// (the car maker's vehicle-data gateway and the dealer's number at it) and PartikonExePath (the folder of the parts
// catalogue program, without a closing separator). A key the section lacks is empty: no gateway, no catalogue.
#pragma once

#include "dealer/DealrixExport.h"
#include "platform/rtl/StringList.h"

#include <QtCore/QString>

#include <memory>

namespace workshopdms {

struct DEALRIX_API TSettings {
    QString A2AServerIp;
    QString A2AServerPort;
    QString DealerId;
    QString PartikonExePath;
};

// The section read into a new list; a failing read is logged under Screen + ".FormShow" and gives none (the card
// then has no settings list and opens all the same).
DEALRIX_API std::unique_ptr<TStringList> Read(const QString &Screen);

// The named settings of a list read (none: every one empty), each without surrounding blanks.
DEALRIX_API TSettings Of(const TStringList *List);

}   // namespace workshopdms
