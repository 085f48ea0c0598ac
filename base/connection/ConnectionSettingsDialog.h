// The client settings dialog limited to its connection page, shown modally before the login: by the login
// dialog's connection button and by the data module when the user chooses to correct the connection settings.
// The dialog lives in the settings unit (base/settings), which installs its opener here when the base package
// loads; without it the callers say that the connection settings are not available.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class TComponent;

struct STEMWERK_API TConnectionSettingsRequest {
    TComponent *Owner = nullptr;   // none: the application object
    QString CaptionSuffix;         // captions from S_Captions in the column "Caption" + suffix (none: as built)
    bool English = false;          // captions from the pre-login texts (cap_uSettings_<name>_ENG of LoginTexts)
    QStringList LoginTexts;        // the pre-login texts, one name=value line each
    // Answers: the server address and port the dialog showed when it opened, and those it holds when it closes.
    QString AddressShown;
    int PortShown = 0;
    QString Address;
    int Port = 0;
};

// Shows the dialog; the modal result (mrOk when the settings were saved). Empty until the settings unit loads.
using TConnectionSettingsOpener = std::function<int(TConnectionSettingsRequest &Request)>;
STEMWERK_API TConnectionSettingsOpener &ConnectionSettingsOpener();
