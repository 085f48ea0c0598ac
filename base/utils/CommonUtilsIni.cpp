#include "base/utils/CommonUtilsIni.h"

#include "platform/rtl/CodePages.h"
#include "base/utils/CommonUtilsRegistry.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/StdCtrls.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QStandardPaths>

// Initialised ahead of ordinary static objects: the error log is opened by a static object at package load
// (ErrLogUnit.cpp) and reads this name.
__attribute__((init_priority(1000))) QString c_CorvanMyDocumentsDir = QStringLiteral("Corvan");

namespace {

struct PathSeams {
    QMutex mutex;
    QString exePath;
    QString documents;
    QString sysDir = QStringLiteral("/etc/corvan");
    QString winDir = QStringLiteral("/etc/corvan");
};

PathSeams &seams()
{
    static PathSeams s;
    return s;
}

QString withSlash(const QString &p)
{
    return p.endsWith(u'/') ? p : p + u'/';
}

QString withoutSlash(const QString &p)
{
    QString r = p;
    while (r.size() > 1 && r.endsWith(u'/')) r.chop(1);
    return r;
}

QString realExecutablePath()
{
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

// A connection string as lines, split at ";" (blank text gives no line, a trailing ";" a last empty line).
QStringList splitConStr(const QString &s)
{
    if (s.trimmed().isEmpty()) return {};
    return s.split(u';');
}

// Index of the first Name=Value line bearing Name (compared without regard to case), -1 when none.
int indexOfName(const QStringList &lines, const QString &name)
{
    for (int i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq >= 0 && QStringView(lines[i]).left(eq).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

}   // namespace

// ---- seams ----

void SetExecutablePath(const QString &Path)
{
    QMutexLocker lock(&seams().mutex);
    seams().exePath = Path;
}

QString ExecutablePath()
{
    {
        QMutexLocker lock(&seams().mutex);
        if (!seams().exePath.isEmpty()) return seams().exePath;
    }
    return realExecutablePath();
}

QString ExecutableFileName()
{
    return QFileInfo(ExecutablePath()).fileName();
}

QString ExecutableDir()
{
    return withSlash(QFileInfo(ExecutablePath()).absolutePath());
}

QString ExecutableBaseName()
{
    const QFileInfo fi(ExecutablePath());
    return fi.suffix().isEmpty() ? fi.fileName() : fi.completeBaseName();
}

void SetMyDocumentsDirOverride(const QString &Path)
{
    QMutexLocker lock(&seams().mutex);
    seams().documents = Path;
}

void SetSystemDirectory(const QString &Path)
{
    QMutexLocker lock(&seams().mutex);
    seams().sysDir = withoutSlash(Path);
}

void SetWindowsDirectory(const QString &Path)
{
    QMutexLocker lock(&seams().mutex);
    seams().winDir = withoutSlash(Path);
}

// ---- folders and file names ----

QString GetIniFileNameFromApp()
{
    const QString name = ExecutableFileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral(".ini");
}

QString GetMyDocumentsDir()
{
    QString dir;
    {
        QMutexLocker lock(&seams().mutex);
        dir = seams().documents;
    }
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dir = dir.trimmed();
    if (dir.isEmpty()) throw Exception(QStringLiteral("Could not determine My Documents path"));
    return withSlash(dir);
}

QString GetMyDocumentsInitialDir(const QString &Folder)
{
    QString name = Folder;
    if (name.isEmpty()) {
        name = ExecutableFileName();
        const qsizetype dot = name.indexOf(u'.');
        if (dot >= 0) name.truncate(dot);
    }
    const QString dir = withSlash(GetMyDocumentsDir() + name);
    // A fresh account may have no documents folder yet: create every missing level.
    if (!QFileInfo::exists(dir)) QDir().mkpath(dir);
    return dir;
}

QString GetInitialDir()
{
    return GetMyDocumentsInitialDir(c_CorvanMyDocumentsDir);
}

bool ReturnSystemDirectory(QString &S)
{
    S = IP_GetWinSysDir();
    return !S.isEmpty();
}

QString IP_GetWinSysDir()
{
    QMutexLocker lock(&seams().mutex);
    return seams().sysDir;
}

bool ReturnWindowsDirectory(QString &S)
{
    S = IP_GetWinDir();
    return !S.isEmpty();
}

QString IP_GetWinDir()
{
    QMutexLocker lock(&seams().mutex);
    return seams().winDir;
}

QString GetTempDirectory()
{
    return withSlash(QDir::tempPath());
}

QString IP_GetFileName(const QString &S)
{
    if (S.trimmed().isEmpty()) return S;
    QString r = S;
    r.replace(QStringLiteral("<#WINSYSDIR#>"), IP_GetWinSysDir());
    r.replace(QStringLiteral("<#WINDIR#>"), IP_GetWinDir());
    const qsizetype open = r.indexOf(QStringLiteral("<#"));
    if (open < 0) return r;
    const qsizetype close = r.indexOf(QStringLiteral("#>"), open + 2);
    if (close < 0) return r;   // no end marker: not a placeholder
    const QString ref = r.mid(open + 2, close - open - 2);
    const QString value = VarToStr(CheckRegKey(ref));
    // The placeholder is replaced where it stands (at the beginning of the text, its usual place, the value thus
    // goes in front of the rest).
    r.replace(open, close + 2 - open, value);
    return r;
}

// ---- ini sections ----

void GetSectionFromIni(const QString &IniName, const QString &Section, TStringList &List, bool FullPath)
{
    const QString path = FullPath ? IniName : GetInitialDir() + IniName;
    // Read by detection (byte-order mark, else UTF-8 when valid, else Windows-1251); a missing file is empty, an
    // unreadable one raises to the caller.
    TMemIniFile ini(path);
    List.Clear();
    try {
        ini.ReadSectionValues(Section, List);
    } catch (const Exception &e) {
        TELException(e.Message(), QStringLiteral("GetSectionFromIni"));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("GetSectionFromIni"));
    }
}

void SaveSectionToIni(const QString &IniName, const QString &Section, const TStringList &List)
{
    const QString path = GetInitialDir() + IniName;
    // Whatever the file's encoding (an ANSI file brought over from Windows included), it is read by detection and
    // written back whole as UTF-8 with a byte-order mark, owner-only. An unreadable file raises to the caller.
    TIniFileOptions options;
    options.Encoding = TIniEncoding::Utf8Bom;
    options.NewFileEncoding = TIniEncoding::Utf8Bom;
    options.OwnerOnly = true;
    TMemIniFile ini(path, options);
    try {
        for (int i = 0; i < List.Count(); ++i) {
            const QString name = List.Names(i);
            if (name.trimmed().isEmpty()) continue;   // a line without a name cannot be an ini key
            ini.DeleteKey(Section, name);
            ini.WriteString(Section, name, List.Values(name));
        }
        ini.UpdateFile();
    } catch (const Exception &e) {
        TELException(e.Message(), QStringLiteral("SaveSectionToIni"));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("SaveSectionToIni"));
    }
}

// ---- combo-box histories ----

void SaveCbHistoryItemsToIni(const QString &Prefix, QStringList &Items, const QString &Text, TStringList &List)
{
    for (int i = 0; i < Items.size(); ++i)
        if (Items[i].compare(Text, Qt::CaseInsensitive) == 0) {
            Items.removeAt(i);
            break;
        }
    Items.insert(0, Text);
    while (Items.size() > 5) Items.removeLast();
    for (int i = 0; i < Items.size(); ++i) List.Add(Prefix + QString::number(i) + u'=' + Items[i]);
}

void GetCbHistoryItemsFromIni(const TStringList &Lines, const QString &Text, const QString &Prefix, QStringList &Items,
                              QString &ComboText)
{
    ComboText = Text;
    for (int i = 0; i < Lines.Count(); ++i) {
        const QString line = Lines[i];
        if (line.startsWith(Prefix)) {
            const qsizetype eq = line.indexOf(u'=');
            Items.append(eq >= 0 ? line.mid(eq + 1) : QString());
        }
    }
}

void SaveCbHistoryItemsToIni(const QString &Prefix, TComponent *Combo, TStringList &List)
{
    auto *combo = dynamic_cast<TComboBox *>(Combo);
    if (!combo) {
        // Not a combo box: an empty text over no items.
        QStringList none;
        SaveCbHistoryItemsToIni(Prefix, none, QString(), List);
        return;
    }
    const QString text = combo->Text();
    TItemList &items = *combo->Items();
    const int found = items.IndexOf(text);
    if (found >= 0) items.Delete(found);
    items.Insert(0, text);
    while (items.Count() > 5) items.Delete(items.Count() - 1);
    for (int i = 0; i < items.Count(); ++i) List.Add(Prefix + QString::number(i) + u'=' + items.Strings(i));
    if (!text.isEmpty()) combo->SetText(text);   // the item operations may have cleared it
}

void GetCbHistoryItemsFromIni(const TStringList &Lines, const QString &Text, const QString &Prefix, TComponent *Combo)
{
    auto *combo = dynamic_cast<TComboBox *>(Combo);
    if (!combo) return;
    combo->SetText(Text);
    for (int i = 0; i < Lines.Count(); ++i) {
        const QString line = Lines[i];
        if (line.startsWith(Prefix)) {
            const qsizetype eq = line.indexOf(u'=');
            combo->Items()->Add(eq >= 0 ? line.mid(eq + 1) : QString());
        }
    }
}

// ---- connection strings ----

QString GetValueFromConnectionString(const QString &ConStr, const QString &Name)
{
    const QStringList lines = splitConStr(ConStr);
    const int i = indexOfName(lines, Name);
    return i < 0 ? QString() : lines[i].mid(lines[i].indexOf(u'=') + 1);
}

void SetValueToConString(const QString &Name, const QString &Value, QString &ConStr)
{
    QStringList lines = splitConStr(ConStr);
    const int i = indexOfName(lines, Name);
    const bool remove = Value.isEmpty() || Value == QString(QChar(27));
    if (remove) {
        if (i >= 0) lines.removeAt(i);
    } else if (i >= 0) {
        lines[i] = Name + u'=' + Value;
    } else {
        lines.append(Name + u'=' + Value);
    }
    ConStr = lines.join(u';');
}
