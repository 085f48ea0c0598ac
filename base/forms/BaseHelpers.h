// Small helpers the screen units share: a message text of the session's language, the text of a caught error and
// whether a dataset state is one of editing. Internal to the screen framework (not exported).
#pragma once

#include "data/DataSet.h"

#include <QtCore/QString>
#include <exception>

namespace base_helpers {
// The session's text of the message key, or def without a session.
QString messageText(const char *key, const QString &def);
// The message of a platform exception, else what() as UTF-8.
QString errorText(const std::exception &e);
// Edit, insert and the states a dataset passes through while its record is written.
bool editing(TDataSetState s);
} // namespace base_helpers
