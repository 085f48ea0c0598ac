// Ini files with the Windows rules.
//
// Reading: sections and keys are found without regard to case (Cyrillic included) and keep the case they were
// written with; the first of duplicate keys wins; keys and values are trimmed; lines that are blank, start with
// ";" or hold no "=" are not values, and neither are lines before the first section; values in matching single
// or double quotes lose them when StripQuotes is on (TIniFile, as the Windows reader; TMemIniFile keeps them).
// The file's encoding is detected: byte-order mark, else valid UTF-8, else Windows-1251.
//
// Writing keeps everything it does not change (comments, blank lines, order, unknown lines); a changed key is
// rewritten in place, a new key goes after the last line of its section, a new section at the end of the file.
// Line breaks inside a written value, key or section name become blanks, so a value can never add lines.
// The file is replaced atomically (a temporary file renamed over it), its folder created when missing, with
// owner-only permissions when OwnerOnly is set. Lines end with CR LF.
//
// TIniFile writes through at every change and rereads the file when it changed on disk; TMemIniFile reads the
// file once and writes it on UpdateFile.
#pragma once

#include "platform/rtl/RtlExport.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QString>
#include <memory>

class TStrings;

enum class TIniEncoding {
    Keep,      // the file's own encoding; NewFileEncoding for a new file or one of plain ASCII
    Utf8,      // without byte-order mark
    Utf8Bom,   // with byte-order mark
    Ansi,      // Windows-1251
};

struct CORVAN_RTL_API TIniFileOptions {
    TIniEncoding Encoding = TIniEncoding::Keep;
    TIniEncoding NewFileEncoding = TIniEncoding::Utf8;
    // With Encoding Utf8 or Utf8Bom: a file that is not valid UTF-8 raises EEncodingError when it is read
    // (callers that convert such files first ask for this); otherwise every file is read by detection.
    bool StrictRead = false;
    // Files holding credentials: written readable and writable by the owner only.
    bool OwnerOnly = false;
};

class CORVAN_RTL_API TCustomIniFile : public TObject {
public:
    ~TCustomIniFile() override;
    QString ClassName() const override { return QStringLiteral("TCustomIniFile"); }

    QString FileName() const;

    QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const;
    void WriteString(const QString &Section, const QString &Ident, const QString &Value);
    int ReadInteger(const QString &Section, const QString &Ident, int Default) const;   // "0x1F" read as hex
    void WriteInteger(const QString &Section, const QString &Ident, int Value);
    bool ReadBool(const QString &Section, const QString &Ident, bool Default) const;   // a number: 0 is false
    void WriteBool(const QString &Section, const QString &Ident, bool Value);          // "1" / "0"
    double ReadFloat(const QString &Section, const QString &Ident, double Default) const;
    void WriteFloat(const QString &Section, const QString &Ident, double Value);
    TDateTime ReadDate(const QString &Section, const QString &Ident, TDateTime Default) const;
    TDateTime ReadDateTime(const QString &Section, const QString &Ident, TDateTime Default) const;
    TDateTime ReadTime(const QString &Section, const QString &Ident, TDateTime Default) const;
    void WriteDate(const QString &Section, const QString &Ident, TDateTime Value);
    void WriteDateTime(const QString &Section, const QString &Ident, TDateTime Value);
    void WriteTime(const QString &Section, const QString &Ident, TDateTime Value);

    // The keys of a section, its Name=Value lines, the section names; each clears Strings first.
    void ReadSection(const QString &Section, TStrings &Strings) const;
    void ReadSectionValues(const QString &Section, TStrings &Strings) const;
    void ReadSections(TStrings &Strings) const;
    // A section exists when it holds at least one key (the classic rule).
    bool SectionExists(const QString &Section) const;
    bool ValueExists(const QString &Section, const QString &Ident) const;
    void EraseSection(const QString &Section);
    void DeleteKey(const QString &Section, const QString &Ident);

    virtual void UpdateFile() = 0;

    TIniEncoding Encoding() const;
    void SetEncoding(TIniEncoding e);
    bool OwnerOnly() const;
    void SetOwnerOnly(bool b);
    bool StripQuotes() const;
    void SetStripQuotes(bool b);

protected:
    TCustomIniFile(const QString &fileName, const TIniFileOptions &options, bool stripQuotes);
    // Reads the file into memory (a missing file is an empty ini). raiseOnError: an unreadable file raises
    // EFOpenError; otherwise it reads as empty.
    void Load(bool raiseOnError);
    // Writes the memory image; raises EIniFileException (TIniFile) or EFCreateError (TMemIniFile).
    void Save(bool iniFileError);
    virtual void Changed() = 0;          // after every change of the memory image
    virtual void BeforeRead() const {}   // before every read

    struct Data;
    std::unique_ptr<Data> d;
};

class CORVAN_RTL_API TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const QString &fileName, const TIniFileOptions &options = TIniFileOptions());
    QString ClassName() const override { return QStringLiteral("TIniFile"); }
    void UpdateFile() override;

protected:
    void Changed() override;
    void BeforeRead() const override;
};

class CORVAN_RTL_API TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const QString &fileName, const TIniFileOptions &options = TIniFileOptions());
    TMemIniFile(const QString &fileName, TIniEncoding encoding);
    QString ClassName() const override { return QStringLiteral("TMemIniFile"); }
    void UpdateFile() override;

    void Clear();
    // The whole file as lines / replaced by lines (not written until UpdateFile).
    void GetStrings(TStrings &Strings) const;
    void SetStrings(const TStrings &Strings);
    // Another file name; with reload the memory image is read from it.
    void Rename(const QString &fileName, bool reload);

protected:
    void Changed() override {}
};
