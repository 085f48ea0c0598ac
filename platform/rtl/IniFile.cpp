/*
 * Holds an ini file in memory line by line, so that a save gives comments, blank lines and
 * untouched entries back as they were read. Load decodes and parses the bytes into a preamble and
 * sections, the read methods search these lists, and Save turns them into text and replaces the
 * file. TCustomIniFile calls BeforeRead ahead of its lookups and Changed after a modification.
 * TIniFile uses these hooks to reread a file that changed on disk and to save at once, while
 * TMemIniFile saves from UpdateFile.
 */
#include "platform/rtl/IniFile.h"

#include "platform/rtl/CodePages.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/StringsSupport.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace {

struct IniLine {
    // Other is text that is neither blank, a comment nor a pair. It is kept only so that a save
    // does not lose it.
    enum Kind : quint8 { Blank, Comment, Pair, Other };
    Kind kind = Other;
    QString raw;     // the line as read; empty for a pair written here (then key=value is written)
    QString key;     // trimmed
    QString value;   // trimmed, quotes kept
};

struct IniSection {
    QString name;
    // The header line as read, with its indent and anything after the bracket. Null for a section
    // created by write, in which case text() builds the header from the name.
    QString rawHeader;
    QList<IniLine> lines;
};

// Only a leading ";" makes a comment, so "#a=1" is a pair with the key "#a".
IniLine parseLine(const QString &line)
{
    IniLine l;
    l.raw = line;
    const QString t = Trim(line);
    if (t.isEmpty()) {
        l.kind = IniLine::Blank;
    } else if (t.startsWith(u';')) {
        l.kind = IniLine::Comment;
    } else {
        // The first "=" splits the line, so "a=b=c" has the key "a" and the value "b=c". A line
        // that begins with "=" has no key and stays Other.
        const qsizetype eq = t.indexOf(u'=');
        if (eq > 0) {
            l.key = Trim(t.left(eq));
            l.value = Trim(t.mid(eq + 1));
            l.kind = l.key.isEmpty() ? IniLine::Other : IniLine::Pair;
        }
    }
    return l;
}

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Line breaks in a written name or value become blanks: a value never adds lines to the file.
QString oneLine(const QString &s)
{
    if (!s.contains(u'\r') && !s.contains(u'\n')) return s;
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A carriage return and line feed pair counts as one break and gives one blank.
        if (c == u'\r') {
            r += u' ';
            if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            r += u' ';
        } else {
            r += c;
        }
    }
    return r;
}

TTextEncoding toTextEncoding(TIniEncoding e)
{
    switch (e) {
    case TIniEncoding::Ansi:
        return TTextEncoding::Ansi;
    case TIniEncoding::Utf8Bom:
        return TTextEncoding::Utf8Bom;
    // Keep also ends up here: as the encoding for new files it means UTF-8.
    default:
        return TTextEncoding::Utf8;
    }
}

}   // namespace

struct TCustomIniFile::Data {
    QString fileName;
    TIniFileOptions opts;
    bool stripQuotes = false;

    // Lines before the first section header. No lookup by name reaches them, but they are written
    // back first.
    QList<IniLine> preamble;
    QList<IniSection> sections;

    bool fileExisted = false;
    bool unreadable = false;   // the file exists but could not be read: writing it would lose its content
    // Plain ASCII bytes are the same in Windows-1251 and UTF-8, so such a file does not show which
    // encoding it is meant to have. writeEncoding depends on this.
    bool asciiOnly = true;
    TTextEncoding detected = TTextEncoding::Utf8;
    // What the file on disk looked like when last read or written (TIniFile rereads on a change).
    QDateTime stamp;
    // -1 means that there was no file, which differs from an empty file with size 0.
    qint64 size = -1;

    void clear()
    {
        preamble.clear();
        sections.clear();
    }

    void parse(const QString &text)
    {
        clear();
        // Points into `sections`. Appending may move the elements, so it is set again after each
        // append.
        IniSection *cur = nullptr;
        qsizetype i = 0;
        while (i < text.size()) {
            const QString line = TakeLine(text, i);
            const QString t = TrimLeft(line);
            // Text behind the closing bracket is not part of the name but survives in the raw
            // header. Without a closing bracket the line is treated like any other, so "[a=1"
            // becomes a pair.
            if (t.startsWith(u'[')) {
                const qsizetype close = t.indexOf(u']');
                if (close > 0) {
                    sections.append(IniSection{Trim(t.mid(1, close - 1)), line, {}});
                    cur = &sections.last();
                    continue;
                }
            }
            IniLine l = parseLine(line);
            if (cur)
                cur->lines.append(std::move(l));
            else
                preamble.append(std::move(l));
        }
    }

    QString text() const
    {
        QString r;
        auto put = [&r](const IniLine &l) {
            // Only a pair written here has a null raw. Everything else goes out as it was read,
            // apart from the line end, which is CR LF for every line.
            if (l.kind == IniLine::Pair && l.raw.isNull())
                r += l.key + u'=' + l.value;
            else
                r += l.raw;
            r += QLatin1String("\r\n");
        };
        for (const IniLine &l : preamble) put(l);
        for (const IniSection &s : sections) {
            r += s.rawHeader.isNull() ? u'[' + s.name + u']' : s.rawHeader;
            r += QLatin1String("\r\n");
            for (const IniLine &l : s.lines) put(l);
        }
        return r;
    }

    // The first section with the name wins, ignoring case. A later section with the same name is
    // not seen by lookups but stays in the file.
    const IniSection *findSection(const QString &name) const
    {
        const QString n = Trim(name);
        for (const IniSection &s : sections)
            if (sameName(s.name, n)) return &s;
        return nullptr;
    }

    IniSection *findSection(const QString &name)
    {
        return const_cast<IniSection *>(static_cast<const Data *>(this)->findSection(name));
    }

    // Also returns the first match. The pointer leads into the list and is valid only until the
    // lines change.
    static const IniLine *findKey(const IniSection &s, const QString &ident)
    {
        const QString k = Trim(ident);
        for (const IniLine &l : s.lines)
            if (l.kind == IniLine::Pair && sameName(l.key, k)) return &l;
        return nullptr;
    }

    QString readValue(const IniLine &l) const
    {
        const QString &v = l.value;
        // Removes one outer pair of equal quotes. The size check keeps a lone quote character from
        // counting as both ends.
        if (stripQuotes && v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            return v.mid(1, v.size() - 2);
        return v;
    }

    void write(const QString &section, const QString &ident, const QString &value)
    {
        // Breaks become blanks before the trimming, so a break at the end of a name vanishes
        // completely.
        const QString secName = Trim(oneLine(section));
        const QString key = Trim(oneLine(ident));
        const QString val = oneLine(value);
        IniSection *s = findSection(secName);
        if (!s) {
            sections.append(IniSection{secName, QString(), {}});
            s = &sections.last();
        }
        // Replaces the entry in place, the same first match that findKey returns, so the order of
        // the lines and the comments around it stay. Clearing raw makes text() write the new
        // value.
        for (IniLine &l : s->lines) {
            if (l.kind == IniLine::Pair && sameName(l.key, key)) {
                l.key = key;
                l.value = val;
                l.raw = QString();
                return;
            }
        }
        // A new key goes before the blank lines at the end of the section, which keeps the gap to
        // the next header: after "a=1" and one blank line it is inserted at index 1.
        qsizetype at = s->lines.size();
        while (at > 0 && s->lines[at - 1].kind == IniLine::Blank) --at;
        IniLine l;
        l.kind = IniLine::Pair;
        l.key = key;
        l.value = val;
        s->lines.insert(at, l);
    }

    // An explicit encoding is used as it is, without the Windows-1251 check below. With Keep, a
    // new file or a plain ASCII one takes NewFileEncoding, and any other file keeps the encoding
    // found when it was read.
    TTextEncoding writeEncoding(const QString &text) const
    {
        if (opts.Encoding != TIniEncoding::Keep) return toTextEncoding(opts.Encoding);
        TTextEncoding e;
        if (!fileExisted || (asciiOnly && detected == TTextEncoding::Utf8))
            e = toTextEncoding(opts.NewFileEncoding);
        else
            e = detected;
        // Keeping a Windows-1251 file must not turn characters it cannot hold into "?": such a file becomes UTF-8.
        if (e == TTextEncoding::Ansi && !CanEncodeWin1251(text)) e = TTextEncoding::Utf8;
        return e;
    }

    // Has to run after each own write too, or TIniFile would take its own save for a foreign
    // change and read the file again.
    void noteDisk()
    {
        const QFileInfo fi(fileName);
        if (fi.exists()) {
            stamp = fi.lastModified();
            size = fi.size();
        } else {
            stamp = QDateTime();
            size = -1;
        }
    }

    bool diskChanged() const
    {
        const QFileInfo fi(fileName);
        // A missing file is a change only if there was one before.
        if (!fi.exists()) return size != -1;
        return fi.size() != size || fi.lastModified() != stamp;
    }
};

// ---- TCustomIniFile --------------------------------------------------------------------------------------------

TCustomIniFile::TCustomIniFile(const QString &fileName, const TIniFileOptions &options, bool stripQuotes) : d(new Data)
{
    // Nothing is read here; the constructors of the derived classes call Load.
    d->fileName = fileName;
    d->opts = options;
    d->stripQuotes = stripQuotes;
}

TCustomIniFile::~TCustomIniFile() = default;

QString TCustomIniFile::FileName() const
{
    return d->fileName;
}

void TCustomIniFile::Load(bool raiseOnError)
{
    d->clear();
    d->fileExisted = false;
    d->unreadable = false;
    d->asciiOnly = true;
    d->detected = TTextEncoding::Utf8;
    // Taken before the bytes are read: if the file changes during the read, the next diskChanged
    // still sees a difference.
    d->noteDisk();
    // A missing file is no error and gives an empty document.
    if (!QFileInfo::exists(d->fileName)) return;
    QFile f(d->fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        d->unreadable = true;
        if (raiseOnError)
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(d->fileName, f.errorString()));
        return;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        d->unreadable = true;
        if (raiseOnError)
            throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(d->fileName, f.errorString()));
        return;
    }
    // Checked only when UTF-8 is asked for by name; the three bytes of the mark are left out of
    // the check. This throws even when raiseOnError is false.
    if (d->opts.StrictRead && (d->opts.Encoding == TIniEncoding::Utf8 || d->opts.Encoding == TIniEncoding::Utf8Bom) &&
        !IsValidUtf8(HasUtf8Bom(bytes) ? bytes.mid(3) : bytes))
        throw EEncodingError(
            QStringLiteral("No mapping for the Unicode character exists in the target multi-byte code page"));
    d->fileExisted = true;
    d->asciiOnly = IsAscii(bytes);
    // Reading goes by what the bytes look like. opts.Encoding decides only how the file is written
    // and whether the strict check runs.
    d->parse(DecodeText(bytes, TTextEncoding::Detect, &d->detected));
}

void TCustomIniFile::Save(bool iniFileError)
{
    const QString text = d->text();
    const TTextEncoding enc = d->writeEncoding(text);
    const QByteArray bytes = EncodeText(text, enc);
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    QString error;
    const QString dir = QFileInfo(d->fileName).absolutePath();
    if (d->unreadable) {
        error = QStringLiteral("the existing file could not be read");
    } else if (!QDir().mkpath(dir)) {
        error = QStringLiteral("Cannot create folder \"%1\"").arg(dir);
    } else {
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
        // leaves the old file intact.
        QSaveFile f(d->fileName);
        if (!f.open(QIODevice::WriteOnly)) {
            error = f.errorString();
        } else {
            // Set before any byte is written, so that the content is not open to other users in
            // the meantime.
            if (d->opts.OwnerOnly) f.setPermissions(ownerOnly);
            if (f.write(bytes) != bytes.size() || !f.commit()) error = f.errorString();
        }
    }
    if (error.isEmpty() && d->opts.OwnerOnly) QFile::setPermissions(d->fileName, ownerOnly);
    // The flag picks the exception class: TIniFile asks for EIniFileException,
    // TMemIniFile::UpdateFile gets EFCreateError with the reason in its text.
    if (!error.isEmpty()) {
        if (iniFileError) throw EIniFileException(QStringLiteral("Unable to write to %1").arg(d->fileName));
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(d->fileName, error));
    }
    // Reached only after success. The next save with Keep then goes by the encoding just written.
    d->fileExisted = true;
    d->detected = enc;
    d->asciiOnly = IsAscii(bytes);
    d->noteDisk();
}

QString TCustomIniFile::ReadString(const QString &Section, const QString &Ident, const QString &Default) const
{
    // Must come before the lookup, since a reload replaces the lists that the pointers lead into.
    BeforeRead();
    const IniSection *s = d->findSection(Section);
    // The default stands in for a missing section or key; a key with an empty value gives the
    // empty text.
    if (!s) return Default;
    const IniLine *l = Data::findKey(*s, Ident);
    return l ? d->readValue(*l) : Default;
}

void TCustomIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    // Brings in changes made on disk first, so that the save in TIniFile does not overwrite them
    // with older content.
    BeforeRead();
    d->write(Section, Ident, Value);
    Changed();
}

int TCustomIniFile::ReadInteger(const QString &Section, const QString &Ident, int Default) const
{
    return StrToIntDef(ReadString(Section, Ident, QString()), Default);
}

void TCustomIniFile::WriteInteger(const QString &Section, const QString &Ident, int Value)
{
    WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default) const
{
    // Any number other than 0 counts as true.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

// A missing key reads as empty text, which TryStrToFloat refuses, so it gives Default just as an
// unreadable number does.
double TCustomIniFile::ReadFloat(const QString &Section, const QString &Ident, double Default) const
{
    double v;
    return TryStrToFloat(ReadString(Section, Ident, QString()), v) ? v : Default;
}

void TCustomIniFile::WriteFloat(const QString &Section, const QString &Ident, double Value)
{
    // Uses the decimal separator of FormatSettings, and ReadFloat expects the same one when it
    // reads the value back.
    WriteString(Section, Ident, FloatToStr(Value));
}

TDateTime TCustomIniFile::ReadDate(const QString &Section, const QString &Ident, TDateTime Default) const
{
    TDateTime v;
    return TryStrToDate(ReadString(Section, Ident, QString()), v) ? v : Default;
}

TDateTime TCustomIniFile::ReadDateTime(const QString &Section, const QString &Ident, TDateTime Default) const
{
    TDateTime v;
    return TryStrToDateTime(ReadString(Section, Ident, QString()), v) ? v : Default;
}

TDateTime TCustomIniFile::ReadTime(const QString &Section, const QString &Ident, TDateTime Default) const
{
    TDateTime v;
    return TryStrToTime(ReadString(Section, Ident, QString()), v) ? v : Default;
}

void TCustomIniFile::WriteDate(const QString &Section, const QString &Ident, TDateTime Value)
{
    WriteString(Section, Ident, DateToStr(Value));
}

void TCustomIniFile::WriteDateTime(const QString &Section, const QString &Ident, TDateTime Value)
{
    WriteString(Section, Ident, DateTimeToStr(Value));
}

void TCustomIniFile::WriteTime(const QString &Section, const QString &Ident, TDateTime Value)
{
    WriteString(Section, Ident, TimeToStr(Value));
}

void TCustomIniFile::ReadSection(const QString &Section, TStrings &Strings) const
{
    BeforeRead();
    WithinUpdate(Strings, [&] {
        // The list is emptied even if the section does not exist, so nothing from an earlier call
        // remains.
        Strings.Clear();
        if (const IniSection *s = d->findSection(Section))
            for (const IniLine &l : s->lines)
                if (l.kind == IniLine::Pair) Strings.Add(l.key);
    });
}

// Builds each entry from the parsed key and value, so blanks around "=" are gone and quotes are
// treated as in ReadString.
void TCustomIniFile::ReadSectionValues(const QString &Section, TStrings &Strings) const
{
    BeforeRead();
    WithinUpdate(Strings, [&] {
        Strings.Clear();
        if (const IniSection *s = d->findSection(Section))
            for (const IniLine &l : s->lines)
                if (l.kind == IniLine::Pair) Strings.Add(l.key + u'=' + d->readValue(l));
    });
}

void TCustomIniFile::ReadSections(TStrings &Strings) const
{
    BeforeRead();
    WithinUpdate(Strings, [&] {
        Strings.Clear();
        // Names that differ only in case are listed once, in the spelling of the first, which is
        // also the one findSection would return.
        QStringList seen;
        for (const IniSection &s : d->sections) {
            bool dup = false;
            for (const QString &n : seen)
                if (sameName(n, s.name)) {
                    dup = true;
                    break;
                }
            if (!dup) {
                seen.append(s.name);
                Strings.Add(s.name);
            }
        }
    });
}

bool TCustomIniFile::SectionExists(const QString &Section) const
{
    BeforeRead();
    const IniSection *s = d->findSection(Section);
    if (!s) return false;
    // A section counts only if it has at least one pair; a header followed by nothing but comments
    // gives false.
    for (const IniLine &l : s->lines)
        if (l.kind == IniLine::Pair) return true;
    return false;
}

bool TCustomIniFile::ValueExists(const QString &Section, const QString &Ident) const
{
    BeforeRead();
    const IniSection *s = d->findSection(Section);
    return s && Data::findKey(*s, Ident);
}

void TCustomIniFile::EraseSection(const QString &Section)
{
    BeforeRead();
    const QString n = Trim(Section);
    const qsizetype before = d->sections.size();
    // Takes out every section of that name with all its lines, comments included. Otherwise a
    // second one would come into view once the first is gone.
    d->sections.removeIf([&](const IniSection &s) { return sameName(s.name, n); });
    // Without a real removal nothing is reported, which spares TIniFile a needless write.
    if (d->sections.size() != before) Changed();
}

void TCustomIniFile::DeleteKey(const QString &Section, const QString &Ident)
{
    BeforeRead();
    IniSection *s = d->findSection(Section);
    if (!s) return;
    const QString k = Trim(Ident);
    const qsizetype before = s->lines.size();
    // Removes all duplicates of the key within the section, so that a later one does not take its
    // place.
    s->lines.removeIf([&](const IniLine &l) { return l.kind == IniLine::Pair && sameName(l.key, k); });
    if (s->lines.size() != before) Changed();
}

TIniEncoding TCustomIniFile::Encoding() const
{
    return d->opts.Encoding;
}
void TCustomIniFile::SetEncoding(TIniEncoding e)
{
    // Only stored; the file on disk changes its encoding at the next save.
    d->opts.Encoding = e;
}
bool TCustomIniFile::OwnerOnly() const
{
    return d->opts.OwnerOnly;
}
void TCustomIniFile::SetOwnerOnly(bool b)
{
    d->opts.OwnerOnly = b;
}
bool TCustomIniFile::StripQuotes() const
{
    return d->stripQuotes;
}
void TCustomIniFile::SetStripQuotes(bool b)
{
    d->stripQuotes = b;
}

// ---- TIniFile --------------------------------------------------------------------------------------------------

TIniFile::TIniFile(const QString &fileName, const TIniFileOptions &options) : TCustomIniFile(fileName, options, true)
{
    // A file that cannot be opened does not throw here but leaves an empty document marked
    // unreadable; the first write then fails instead of replacing it.
    Load(false);
}

void TIniFile::BeforeRead() const
{
    // Checks the file on each call. Rereading changes only the copy in memory, which is why a
    // const method does it.
    if (d->diskChanged()) const_cast<TIniFile *>(this)->Load(false);
}

void TIniFile::Changed()
{
    try {
        Save(true);
    } catch (...) {
        Load(false);   // memory follows the file: the failed change is not seen by later reads
        throw;
    }
}

// Nothing left to do, since Changed saves after each modification.
void TIniFile::UpdateFile() {}

// ---- TMemIniFile -----------------------------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const QString &fileName, const TIniFileOptions &options)
    : TCustomIniFile(fileName, options, false)
{
    // Throws if the file exists but cannot be read, whereas TIniFile stays silent at this point.
    Load(true);
}

TMemIniFile::TMemIniFile(const QString &fileName, TIniEncoding encoding)
    : TCustomIniFile(fileName, TIniFileOptions{encoding}, false)
{
    Load(true);
}

void TMemIniFile::UpdateFile()
{
    Save(false);
}

void TMemIniFile::Clear()
{
    // Empties the memory only; the file keeps its content until UpdateFile.
    d->clear();
}

void TMemIniFile::GetStrings(TStrings &Strings) const
{
    Strings.SetText(d->text());
}

void TMemIniFile::SetStrings(const TStrings &Strings)
{
    // Replaces the whole content. What is known about the file, such as its detected encoding,
    // stays and still guides the next save.
    d->parse(Strings.Text());
}

void TMemIniFile::Rename(const QString &fileName, bool reload)
{
    d->fileName = fileName;
    // Without a reload the content in memory stays, and the next UpdateFile writes it under the
    // new name. The old file is not touched.
    if (reload) Load(true);
}
