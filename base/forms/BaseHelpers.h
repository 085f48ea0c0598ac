// Small helpers the screen units share: a message text of the session's language, the text of a caught error,
// whether a dataset state is one of editing, the main window and the hourglass of a scope. Internal to the screen
// framework (not exported).
#pragma once

#include "platform/data/DataSet.h"

#include <QtCore/QString>
#include <exception>

class IMainFormIntf;
class TrdmCorvanClient;

namespace base_helpers {
// The session's text of the message key, or def without a session.
QString messageText(const char *key, const QString &def);
// The server's reason why its last UpdateClientData saved nothing (the field or the rule) as a paragraph to add to
// the message the user reads ("\r\n\r\n" and the reason); empty when the server gave none.
QString saveRefusalReason(const TrdmCorvanClient *server);
// The message of a platform exception, else what() as UTF-8.
QString errorText(const std::exception &e);
// Edit, insert and the states a dataset passes through while its record is written.
bool editing(TDataSetState s);
// The main window's interface, or nullptr while there is none.
IMainFormIntf *mainForm();
// The hourglass cursor while the scope runs, the default cursor after it.
struct THourGlass {
    THourGlass();
    ~THourGlass();
    THourGlass(const THourGlass &) = delete;
    THourGlass &operator=(const THourGlass &) = delete;
};
}   // namespace base_helpers
