#include "base/forms/HelpTopics.h"

#include "base/connection/DataModule.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/ui/UIService.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

namespace {
// Opens the page of the help folder beside the program; a page that is not there is said plainly (no help is a
// normal state of an installation, not an error to log).
void openHelpPage(const QString &Page, const QString &Missing, const QString &ProcName)
{
    const QString path = ExecutableDir() + QStringLiteral("help/") + Page;
    if (!QFileInfo(path).isFile()) {
        MessageDlgEx(Missing, mtInformation, MsgButtons({mbOK}), 0);
        return;
    }
    if (!UIService()->OpenUrl(QUrl::fromLocalFile(path).toString())) {
        TELException(QStringLiteral("The help page %1 could not be opened").arg(path), ProcName);
        MessageDlgEx(MessageTextOr(QStringLiteral("err_HelpNotOpened"),
                                   QStringLiteral("Страницата с помощта не може да бъде отворена.")),
                     mtError, MsgButtons({mbOK}), 0);
    }
}
}   // namespace

void ShowHelpTopic(int Topic, const QString &ProcName)
{
    const QString missing =
        MessageTextOr(QStringLiteral("inf_NoHelpForScreen"), QStringLiteral("Няма помощ за този екран."));
    if (Topic <= 0) {
        MessageDlgEx(missing, mtInformation, MsgButtons({mbOK}), 0);
        return;
    }
    openHelpPage(QString::number(Topic) + QStringLiteral(".html"), missing, ProcName);
}

void ShowHelpContents(const QString &ProcName)
{
    openHelpPage(QStringLiteral("index.html"),
                 MessageTextOr(QStringLiteral("inf_NoHelpContents"), QStringLiteral("Няма помощ за програмата.")),
                 ProcName);
}
