// Help by topic. A screen's help topic is its FormID; the help pages lie in the folder "help" beside the program.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>

// Opens the page of the topic; says plainly that there is no help for this screen when the page is missing.
// ProcName names the caller in the error log.
STEMWERK_API void ShowHelpTopic(int Topic, const QString &ProcName);
// Opens the help's contents page.
STEMWERK_API void ShowHelpContents(const QString &ProcName);
