// TStrings and TStringList: lists of texts, each with an optional object pointer, with the classic rules.
//
// - Name=value lines: Names(i), Values(name), ValueFromIndex(i); names compare without regard to case
//   (Unicode, as the classic AnsiCompareText) unless a TStringList is CaseSensitive. Setting a value to ""
//   deletes its line.
// - Text joins the lines with CR LF after every line; SetText splits at CR, LF and CR LF.
// - CommaText / DelimitedText with Delimiter, QuoteChar and StrictDelimiter follow the classic quoting rules:
//   an item holding the delimiter, the quote character or (unless strict) a blank or control character is
//   quoted with the quote character doubled inside; a list of one empty line gives two quote characters.
// - IndexOf is case-insensitive by default (CaseSensitive switches it).
// - Sorted lists keep their order on Add (Duplicates: dupIgnore, dupAccept, dupError) and refuse Insert and
//   SetStrings ("Operation not allowed on sorted list").
// - Bad indexes raise EStringListError "List index out of bounds (%d)".
// - OnChanging / OnChange fire around every change, once per BeginUpdate/EndUpdate bracket.
#pragma once

#include "platform/rtl/RtlExport.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

enum TDuplicates { dupIgnore, dupAccept, dupError };

class CORVAN_RTL_API TStrings : public TObject {
public:
    using TChangeEvent = TNotifyEvent;   // comparable slots: a handler can be saved, swapped and put back

    TStrings() = default;
    TStrings(const TStrings &) = default;
    TStrings &operator=(const TStrings &) = default;
    ~TStrings() override;
    QString ClassName() const override { return QStringLiteral("TStrings"); }

    // ---- primitives a descendant provides ----
    virtual int Count() const = 0;
    virtual QString Get(int index) const = 0;
    virtual void Put(int index, const QString &s);
    virtual TObject *GetObject(int index) const;
    virtual void PutObject(int index, TObject *obj);
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual void Insert(int index, const QString &s) = 0;
    virtual void InsertObject(int index, const QString &s, TObject *obj);
    virtual int Add(const QString &s);
    virtual int AddObject(const QString &s, TObject *obj);
    virtual int IndexOf(const QString &s) const;
    virtual void Exchange(int index1, int index2);
    virtual void Move(int curIndex, int newIndex);
    // Name and item comparison; TStrings compares without regard to case.
    virtual int CompareStrings(const QString &a, const QString &b) const;

    // ---- classic properties ----
    QString Strings(int index) const { return Get(index); }
    void SetStrings(int index, const QString &s) { Put(index, s); }
    QString operator[](int index) const { return Get(index); }
    TObject *Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, TObject *obj) { PutObject(index, obj); }
    bool IsEmpty() const { return Count() == 0; }

    QString Names(int index) const;
    QString Values(const QString &name) const;
    void SetValues(const QString &name, const QString &value);
    QString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const QString &value);
    int IndexOfName(const QString &name) const;
    int IndexOfObject(const TObject *obj) const;
    int AddPair(const QString &name, const QString &value);
    void Append(const QString &s) { Add(s); }

    QChar NameValueSeparator() const { return m_nameValueSeparator; }
    void SetNameValueSeparator(QChar c) { m_nameValueSeparator = c; }
    QChar Delimiter() const { return m_delimiter; }
    void SetDelimiter(QChar c) { m_delimiter = c; }
    QChar QuoteChar() const { return m_quoteChar; }
    void SetQuoteChar(QChar c) { m_quoteChar = c; }
    bool StrictDelimiter() const { return m_strictDelimiter; }
    void SetStrictDelimiter(bool b) { m_strictDelimiter = b; }
    QString LineBreak() const { return m_lineBreak; }
    void SetLineBreak(const QString &s) { m_lineBreak = s; }

    virtual QString Text() const;
    virtual void SetText(const QString &text);
    QString CommaText() const;
    void SetCommaText(const QString &text);
    QString DelimitedText() const;
    void SetDelimitedText(const QString &text);

    void AddStrings(const TStrings &other);
    void AddStrings(const QStringList &items);
    virtual void Assign(const TStrings &source);
    void SetStrings(const QStringList &items);   // replaces the content
    QStringList ToStringList() const;
    bool Equals(const TStrings &other) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    // Files: reading detects the encoding (byte-order mark, valid UTF-8, else Windows-1251) unless one is
    // given; writing uses the given encoding, else the one the list was loaded with, else Windows-1251.
    // Failures raise EFOpenError / EFCreateError. Saving replaces the file atomically.
    void LoadFromFile(const QString &fileName, TTextEncoding encoding = TTextEncoding::Detect);
    void SaveToFile(const QString &fileName) const;
    void SaveToFile(const QString &fileName, TTextEncoding encoding) const;
    TTextEncoding Encoding() const { return m_encoding; }
    void SetEncoding(TTextEncoding e) { m_encoding = e; }

protected:
    // Called with true when the first BeginUpdate starts and false when the last EndUpdate ends.
    virtual void SetUpdateState(bool updating);
    [[noreturn]] void Error(const QString &msg, int index) const;

private:
    QString delimitedText(QChar delimiter, QChar quoteChar, bool strict) const;
    void setDelimitedText(const QString &value, QChar delimiter, QChar quoteChar, bool strict);

private:
    QChar m_nameValueSeparator = u'=';
    QChar m_delimiter = u',';
    QChar m_quoteChar = u'"';
    bool m_strictDelimiter = false;
    QString m_lineBreak = QStringLiteral("\r\n");
    int m_updateCount = 0;
    TTextEncoding m_encoding = TTextEncoding::Detect;
};

class CORVAN_RTL_API TStringList : public TStrings {
public:
    using TStringListSortCompare = std::function<int(TStringList &list, int index1, int index2)>;

    TStringList() = default;
    explicit TStringList(bool ownsObjects) : m_ownsObjects(ownsObjects) {}
    // A copy holds the same texts and object pointers, but never owns the objects; events are not copied.
    TStringList(const TStringList &o);
    TStringList &operator=(const TStringList &o);
    TStringList(TStringList &&o) noexcept;
    TStringList &operator=(TStringList &&o) noexcept;
    ~TStringList() override;
    QString ClassName() const override { return QStringLiteral("TStringList"); }

    int Count() const override { return int(m_items.size()); }
    QString Get(int index) const override;
    void Put(int index, const QString &s) override;
    TObject *GetObject(int index) const override;
    void PutObject(int index, TObject *obj) override;
    void Clear() override;
    void Delete(int index) override;
    void Insert(int index, const QString &s) override;
    void InsertObject(int index, const QString &s, TObject *obj) override;
    int Add(const QString &s) override;
    int AddObject(const QString &s, TObject *obj) override;
    int IndexOf(const QString &s) const override;
    void Exchange(int index1, int index2) override;
    void Move(int curIndex, int newIndex) override;
    int CompareStrings(const QString &a, const QString &b) const override;
    void Assign(const TStrings &source) override;

    // Binary search of a sorted list: true when found; index is the position found or the insert position.
    bool Find(const QString &s, int &index) const;
    void Sort();
    void CustomSort(const TStringListSortCompare &compare);

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates d) { m_duplicates = d; }
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool cs);
    bool OwnsObjects() const { return m_ownsObjects; }
    void SetOwnsObjects(bool owns) { m_ownsObjects = owns; }

    TChangeEvent OnChange;
    TChangeEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    void Changed();
    void Changing();

private:
    struct Item {
        QString s;
        TObject *obj = nullptr;
    };
    void checkIndex(int index) const;
    void insertItem(int index, const QString &s, TObject *obj);
    void sortItems(const std::function<bool(const Item &, const Item &)> &less);

    QList<Item> m_items;
    bool m_sorted = false;
    bool m_caseSensitive = false;
    bool m_ownsObjects = false;
    TDuplicates m_duplicates = dupIgnore;
};
