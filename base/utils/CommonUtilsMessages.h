// The one message box of the client, with the system's own rule: an error box is accompanied by the error
// sound. The box itself is the UI service's (caption, icon and button captions are its own for the type).
#pragma once

#include "base/StemwerkExport.h"
#include "platform/ui/UiTypes.h"

#include <QtCore/QString>
#include <exception>

// Plays "SystemHAND" (without waiting) when DlgType is mtError, then shows the modal box; with UseDefault the
// box gets DefaultButton as its default button, else the service chooses. Returns the modal result of the
// button that closed the box.
STEMWERK_API int MessageDlgCustom(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                                  TMsgDlgBtn DefaultButton, bool UseDefault);

// The message of a caught error: the platform exception's own message, else what() read as UTF-8.
STEMWERK_API QString ErrorMessageOf(const std::exception &e);
