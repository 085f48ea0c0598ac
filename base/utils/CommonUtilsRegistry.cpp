/*
 * Keeps registry-style options in an ini file. A key path becomes a section name through
 * sectionOf, and a value becomes a tagged text that only the reader of the same kind accepts. Each
 * read, write or delete opens the store anew, so no contents are cached between calls, and a
 * change reaches the file through UpdateFile. The one shared state is the override of the file
 * name, guarded by its own mutex.
 */
#include "base/utils/CommonUtilsRegistry.h"

#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QLocale>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QStandardPaths>

#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString kCurrentUser = QStringLiteral("HKEY_CURRENT_USER");
const QString kLocalMachine = QStringLiteral("HKEY_LOCAL_MACHINE");
// The tags record the kind of a value. Writer and readers share them, so changing one makes the
// values already stored unreadable.
const QString kDword = QStringLiteral("dword:");
const QString kDouble = QStringLiteral("double:");
const QString kText = QStringLiteral("sz:");

// The override of the store path with the mutex that guards it; an empty file name means the
// default path.
struct StoreSeam {
    QMutex mutex;
    QString file;
};

StoreSeam &storeSeam()
{
    // Built on first use, so other static initialisers can call in here whatever their order.
    static StoreSeam s;
    return s;
}

// Root + "\" + key path, the separators at both ends of the path dropped.
QString sectionOf(const QString &key, bool currentUser)
{
    QString path = key.trimmed();
    while (path.startsWith(u'\\')) path.remove(0, 1);
    while (path.endsWith(u'\\')) path.chop(1);
    const QString root = currentUser ? kCurrentUser : kLocalMachine;
    return path.isEmpty() ? root : root + u'\\' + path;
}

// Every opening of the store uses these options, so reading and writing agree on the encoding.
TIniFileOptions storeOptions()
{
    TIniFileOptions o;
    o.Encoding = TIniEncoding::Utf8;
    o.OwnerOnly = true;
    return o;
}

// The key exists when its section, or a section of one of its sub-keys, is in the store.
bool keyExists(const TMemIniFile &ini, const QString &section)
{
    TStringList sections;
    ini.ReadSections(sections);
    // The added separator keeps a key "Soft" from being found through a section "Software".
    const QString sub = section + u'\\';
    for (int i = 0; i < sections.Count(); ++i) {
        const QString s = sections[i];
        if (AnsiSameText(s, section) || StartsText(sub, s)) return true;
    }
    return false;
}

// The backslash is escaped too; otherwise a text holding a backslash followed by the letter n
// would come back as a line break.
QString escapeText(const QString &s)
{
    QString r;
    r.reserve(s.size() + 2);
    for (QChar c : s) {
        if (c == u'\\')
            r += QStringLiteral("\\\\");
        else if (c == u'\r')
            r += QStringLiteral("\\r");
        else if (c == u'\n')
            r += QStringLiteral("\\n");
        else
            r += c;
    }
    return r;
}

// Reverses escapeText. A missing tag or quote, an unknown escape or a lone backslash at the end
// gives nullopt, which GetRegistryOption treats like a missing value.
std::optional<QString> unescapeText(const QString &stored)
{
    // sz:"<escaped>": the quotes keep blanks at both ends through the ini reader's trimming.
    if (!stored.startsWith(kText)) return std::nullopt;
    QString body = stored.mid(kText.size());
    // A single quote character would pass both the start and the end test, hence the check of the
    // length.
    if (body.size() < 2 || !body.startsWith(u'"') || !body.endsWith(u'"')) return std::nullopt;
    body = body.mid(1, body.size() - 2);
    QString r;
    r.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c != u'\\') {
            r += c;
            continue;
        }
        // Steps on to the character after the backslash; the loop's own increment then passes it.
        if (++i >= body.size()) return std::nullopt;
        const QChar e = body[i];
        if (e == u'\\')
            r += u'\\';
        else if (e == u'r')
            r += u'\r';
        else if (e == u'n')
            r += u'\n';
        else
            return std::nullopt;
    }
    return r;
}

std::optional<qint32> readDword(const QString &stored)
{
    if (!stored.startsWith(kDword)) return std::nullopt;
    bool ok = false;
    // Text that is not a decimal number, or one beyond 32 bits, fails the conversion and gives
    // nullopt.
    const int v = stored.mid(kDword.size()).toInt(&ok, 10);
    return ok ? std::optional<qint32>(v) : std::nullopt;
}

std::optional<double> readDouble(const QString &stored)
{
    if (!stored.startsWith(kDouble)) return std::nullopt;
    bool ok = false;
    // The C locale matches the writer, so the decimal point does not depend on the user's
    // settings.
    const double v = QLocale::c().toDouble(stored.mid(kDouble.size()), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Refuses names that would not survive as the left side of a Name=value line: "=" would end the
// name early, a line break would split the line, and a leading ";" or "[" would read as a comment
// or a section.
void checkValueName(const QString &name)
{
    const QString t = name.trimmed();
    if (t.isEmpty() || t.contains(u'=') || t.contains(u'\r') || t.contains(u'\n') || t.startsWith(u';') ||
        t.startsWith(u'['))
        throw Exception(QStringLiteral("Невалидно име на стойност в регистрите: \"%1\"").arg(name));
}

}   // namespace

void SetRegistryStoreFile(const QString &FileName)
{
    QMutexLocker lock(&storeSeam().mutex);
    storeSeam().file = FileName;
}

QString RegistryStoreFile()
{
    {
        QMutexLocker lock(&storeSeam().mutex);
        // The copy is made while the lock is still held; the default path below needs no lock.
        if (!storeSeam().file.isEmpty()) return storeSeam().file;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/Corvan/registry.ini");
}

// Turns the value into tagged text by its variant type first, and opens the store only afterwards.
void SetRegistryOption(const QString &Key, const QString &Name, const Variant &Value, bool CurrentUser)
{
    QString stored;
    switch (Value.VarType()) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
        stored = kDword + QString::number(qint32(Value.ToInt64()));
        break;
    case varSingle:
    case varDouble:
        // 17 digits bring back the same double: 0.1 is stored as 0.10000000000000001.
        stored = kDouble + QLocale::c().toString(Value.ToDouble(), 'g', std::numeric_limits<double>::max_digits10);
        break;
    case varBoolean:
        // A Boolean has no tag of its own, so it can also be read as the text "1" or "0", and a
        // stored text "1" reads as True.
        stored = kText + u'"' + (Value.ToBool() ? u'1' : u'0') + u'"';
        break;
    case varString:
    case varUString:   // the run-time's text variant
        stored = kText + u'"' + escapeText(Value.ToString()) + u'"';
        break;
    default: {
        // Any other kind writes nothing, but the key is created all the same (as opening it for writing does):
        // a value name written and deleted again leaves the key's section, empty.
        TMemIniFile ini(RegistryStoreFile(), storeOptions());
        const QString section = sectionOf(Key, CurrentUser);
        // A key that is already there needs no change, so the file is not rewritten.
        if (keyExists(ini, section)) return;
        const QString marker = QStringLiteral("_");
        ini.WriteString(section, marker, QString());
        ini.DeleteKey(section, marker);
        ini.UpdateFile();
        return;
    }
    }
    // Checked only here, after the kinds that write nothing have returned, so their names are not
    // tested.
    checkValueName(Name);
    TMemIniFile ini(RegistryStoreFile(), storeOptions());
    ini.WriteString(sectionOf(Key, CurrentUser), Name, stored);
    ini.UpdateFile();
}

Variant GetRegistryOption(const QString &Key, const QString &Name, int TypeCode, bool CurrentUser)
{
    // Held in an optional so that a failure to open ends as "key missing" instead of an exception
    // to the reader.
    std::optional<TMemIniFile> ini;
    try {
        ini.emplace(RegistryStoreFile(), storeOptions());
    } catch (...) {
        ini.reset();   // an unreadable store: every key is missing
    }
    const QString section = sectionOf(Key, CurrentUser);
    // A missing key is told apart from a missing value because the integer codes answer the two
    // differently.
    const bool opened = ini && keyExists(*ini, section);
    // A missing value reads as empty text, which carries no tag, so every decoder below rejects
    // it.
    const QString stored = opened ? ini->ReadString(section, Name, QString()) : QString();

    switch (TypeCode) {
    case varSmallint:
    case varInteger:
    case varShortInt: {
        if (!opened) return TypeCode == varInteger ? Variant(-1) : Variant::Null();
        const auto v = readDword(stored);
        return Variant(v ? int(*v) : -1);
    }
    case varSingle:
    case varDouble: {
        const auto v = opened ? readDouble(stored) : std::nullopt;
        // The fallback is the integer variant -1, not a floating-point one.
        return v ? Variant(*v) : Variant(-1);
    }
    case varBoolean: {
        const auto t = opened ? unescapeText(stored) : std::nullopt;
        return Variant(t && *t == u"1");
    }
    case varString: {
        const auto t = opened ? unescapeText(stored) : std::nullopt;
        return Variant(t ? *t : QString());
    }
    default:
        return Variant::Null();
    }
}

void DeleteRegistryOption(const QString &Key, const QString &Name, bool CurrentUser)
{
    TMemIniFile ini(RegistryStoreFile(), storeOptions());
    const QString section = sectionOf(Key, CurrentUser);
    // Returns before the write when there is nothing to delete, leaving the file untouched.
    if (!keyExists(ini, section) || !ini.ValueExists(section, Name)) return;
    ini.DeleteKey(section, Name);
    ini.UpdateFile();
}

void DeleteRegistryKey(const QString &Key, bool CurrentUser)
{
    const QString failed = QStringLiteral("Не може да изтрие ключа от регистрите.");
    const QString section = sectionOf(Key, CurrentUser);
    const QString root = CurrentUser ? kCurrentUser : kLocalMachine;
    try {
        TMemIniFile ini(RegistryStoreFile(), storeOptions());
        // The root is refused, so an empty key path cannot erase everything below it. The
        // exception is caught below and raised again with the same text.
        if (AnsiSameText(section, root) || !keyExists(ini, section)) throw Exception(failed);
        TStringList sections;
        // The names are copied into a list of their own, so erasing sections does not shift the
        // loop.
        ini.ReadSections(sections);
        const QString sub = section + u'\\';
        for (int i = 0; i < sections.Count(); ++i)
            if (AnsiSameText(sections[i], section) || StartsText(sub, sections[i])) ini.EraseSection(sections[i]);
        ini.UpdateFile();
    } catch (...) {
        throw Exception(failed);
    }
}

// Splits the reference and reads it through GetRegistryOption:
// "HKEY_CURRENT_USER\Software\Corvan|Path" gives the key "Software\Corvan" and the name "Path". A
// value that is merely missing gives empty text, not Null.
Variant CheckRegKey(const QString &Ref)
{
    try {
        bool currentUser = false;
        if (Ref.contains(kLocalMachine))
            currentUser = false;
        else if (Ref.contains(kCurrentUser))
            currentUser = true;
        QString s = Ref;
        // Everything up to the first backslash counts as the root and is dropped.
        const qsizetype slash = s.indexOf(u'\\');
        if (slash >= 0) s.remove(0, slash + 1);
        const qsizetype bar = s.indexOf(u'|');
        const QString key = bar >= 0 ? s.left(bar) : QString();
        // Without a bar the whole remainder is the value name, looked up directly under the root.
        const QString name = bar >= 0 ? s.mid(bar + 1) : s;
        return GetRegistryOption(key, name, varString, currentUser);
    } catch (...) {
        return Variant::Null();
    }
}
