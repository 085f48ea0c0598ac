#include "base/forms/HelpTopics.h"

#include "base/forms/Base.h"

void ShowHelpTopic(int, const QString &ProcName)
{
    ShowNotAvailableYet(ProcName, QStringLiteral("Помощта"));
}

void ShowHelpContents(const QString &ProcName)
{
    ShowNotAvailableYet(ProcName, QStringLiteral("Помощта"));
}
