/*
 * Keeps a set of action names as the keys of one ini section, where presence alone means "on".
 */
#include "shell/ActionsState.h"

#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanIniNames.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"

void SaveActionsState(const QStringList &CheckedNames)
{
    TMemIniFile ini(GetInitialDir() + CorvanClientINIFileName);
    // Erasing first drops the names that are no longer checked.
    ini.EraseSection(CorvanIni::sec_Actions_State);
    for (const QString &name : CheckedNames) ini.WriteString(CorvanIni::sec_Actions_State, name, QStringLiteral("-1"));
    // TMemIniFile holds the edits in memory until this call writes them.
    ini.UpdateFile();
}

QStringList LoadActionsState()
{
    TStringList lines;
    GetSectionFromIni(CorvanClientINIFileName, CorvanIni::sec_Actions_State, lines);
    QStringList names;
    // A line without "=" has no name part, so its whole text is taken.
    for (int i = 0; i < lines.Count(); ++i) names << (lines.Names(i).isEmpty() ? lines.Strings(i) : lines.Names(i));
    return names;
}
