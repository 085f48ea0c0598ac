// The data module's session state: the settings documents, the menu tree and text tables, the activity timer
// and what the login loop remembers between attempts. Internal to the session's files of this folder.
#pragma once

#include "base/StemwerkExport.h"
#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/Timer.h"

#include <QtXml/QDomDocument>

#include <memory>

struct STEMWERK_API TDMSessionState {
    std::shared_ptr<QDomDocument> xmlSettings;   // none until the first login's settings are read
    std::shared_ptr<QDomDocument> xmlUserData;
    bool xmlSettingsActive = false;
    TWeak<TIncClientDataSet> cdsTreeView;
    TWeak<TIncClientDataSet> cdsConstants;
    TWeak<TIncClientDataSet> cdsCaptions;
    TWeak<TTimer> tmrRegisterActivity;
};

// The last step of LoadLocalData: the user's settings row and documents (raises on failure).
STEMWERK_API void LoadUserSettingsStep(TDM &dm);

// The owner key of the menu rows of a user, company and business group ("AB", 1, 2 give "65_66_1_2").
STEMWERK_API QString OwnerKeyOf(const QString &user, const QString &company, const QString &group);

// The text of an exception (Exception's message, else what()).
STEMWERK_API QString SessionErrorText(const std::exception &e);

// Runs step; a failure is logged under procName (TELException) and goes no further. True when step finished.
template <typename F> bool SessionLogged(const QString &procName, F &&step);

// A filter row of a server request: [field, operator, value, logic].
STEMWERK_API Variant FilterRow(const QString &field, const QString &op, const Variant &value,
                               const QString &logic = QString());

#include "base/utils/ErrLogUtils.h"

template <typename F> bool SessionLogged(const QString &procName, F &&step)
{
    try {
        step();
        return true;
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        TELException log(SessionErrorText(e), procName);
    } catch (...) {
        TELException log(QStringLiteral("Unknown error"), procName);
    }
    return false;
}
