#include "base/print/uPrintUtils.h"

#include "base/connection/DataModule.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/rtl/StringList.h"

QString RememberedPrintForm(const QString &Node)
{
    if (!DM || !DM->xmlSettings()) return QString();
    TStringList list;
    GetNodeFromXml(DM->xmlSettings(), Node, list, false);
    return list.Values(QStringLiteral("DefaultPF"));
}

void RememberPrintForm(const QString &Node, const QString &PrintFormId)
{
    if (!DM || !DM->xmlSettings() || PrintFormId.isEmpty()) return;
    TStringList list;
    list.Add(QStringLiteral("DefaultPF=") + PrintFormId);
    SaveNodeToXml(DM->xmlSettings(), Node, list, false);
}
