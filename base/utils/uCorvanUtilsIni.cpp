/*
 * Settles at start-up which ini file the client uses and which documents folder goes with it, and
 * looks up the form style in that file. InitCorvanIniSettings has to run before GetAppSkin, which
 * otherwise reads under the default file name.
 */
#include "base/utils/uCorvanUtilsIni.h"

#include "platform/rtl/CodePages.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanIniNames.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

// Initialised ahead of ordinary static objects (see c_CorvanMyDocumentsDir): the error log opened at package load
// sets it.
__attribute__((init_priority(1000))) QString CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");

namespace {

// A folder name from Settings.ini: relative, no "..", no drive; "\" separators become "/". Empty when unusable.
QString usableFolderName(const QString &value)
{
    QString v = value.trimmed();
    v.replace(u'\\', u'/');
    // A colon anywhere rejects the value, which also covers drive-relative names such as C:data.
    if (v.isEmpty() || QDir::isAbsolutePath(v) || v.startsWith(u'~') || v.contains(u':')) return QString();
    const QStringList parts = v.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QString();
    for (const QString &p : parts)
        if (p == u"..") return QString();
    return v;
}

}   // namespace

void InitCorvanIniSettings()
{
    CorvanClientINIFileName = GetIniFileNameFromApp();
    const QString settings = ExecutableDir() + CorvanIni::file_Settings;
    // Without a readable Settings.ini the folder keeps its earlier value, but the file name above
    // is already set.
    if (!QFileInfo::exists(settings)) return;
    QFile f(settings);
    if (!f.open(QIODevice::ReadOnly)) return;
    TStringList lines;
    lines.SetText(DecodeText(f.readAll()));
    const QString folder = usableFolderName(lines.Values(CorvanIni::key_iniFolderName));
    if (!folder.isEmpty()) c_CorvanMyDocumentsDir = folder;
}

int GetAppSkin()
{
    // An exception during the read ends in the same 8 that StrToIntDef gives for text that is no
    // number.
    try {
        TStringList list;
        GetSectionFromIni(CorvanClientINIFileName, CorvanIni::sec_Style, list, false);
        return StrToIntDef(list.Values(CorvanIni::key_Skin), 8);
    } catch (...) {
        return 8;
    }
}
