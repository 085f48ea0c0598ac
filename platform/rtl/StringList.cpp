/*
 * Keeps an ordered list of strings, each with an optional object pointer. TStrings builds
 * searching, name and value access, text and delimited forms and file access on a few virtual
 * calls such as Get, Count, Insert and Delete; TStringList stores the items in an array and
 * overrides several of these to check indexes, fire events and free owned objects. Its edits run
 * between Changing and Changed, which stay silent inside BeginUpdate and EndUpdate, so a batch
 * fires one event of each kind. A sorted list finds and places items by binary search, so its
 * order must agree with CompareStrings.
 */
#include "platform/rtl/StringList.h"
#include "platform/rtl/StringsSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <algorithm>

// ---- TStrings --------------------------------------------------------------------------------------------------

TStrings::~TStrings() = default;

// Does not return. msg needs a "%1" place, which receives the index.
void TStrings::Error(const QString &msg, int index) const
{
    throw EStringListError(msg.arg(index));
}

// The object is read before Delete removes the row that holds it, then goes back in with the new
// text.
void TStrings::Put(int index, const QString &s)
{
    TObject *obj = GetObject(index);
    WithinUpdate(*this, [&] {
        Delete(index);
        InsertObject(index, s, obj);
    });
}

// Returns null and pairs with an empty PutObject, so a descendant that stores strings alone still
// works with AddObject, Move and Exchange.
TObject *TStrings::GetObject(int) const
{
    return nullptr;
}
void TStrings::PutObject(int, TObject *) {}

void TStrings::InsertObject(int index, const QString &s, TObject *obj)
{
    Insert(index, s);
    PutObject(index, obj);
}

int TStrings::Add(const QString &s)
{
    const int r = Count();
    Insert(r, s);
    return r;
}

// The object goes to the index Add returned, not to the end, because a descendant may place the
// string elsewhere.
int TStrings::AddObject(const QString &s, TObject *obj)
{
    const int r = Add(s);
    PutObject(r, obj);
    return r;
}

int TStrings::IndexOf(const QString &s) const
{
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

// Both rows are read before either is written, since the first Put overwrites text the second one
// needs. Put keeps the row's old object, hence the separate PutObject calls.
void TStrings::Exchange(int index1, int index2)
{
    WithinUpdate(*this, [&] {
        const QString s1 = Get(index1), s2 = Get(index2);
        TObject *o1 = GetObject(index1), *o2 = GetObject(index2);
        Put(index1, s2);
        PutObject(index1, o2);
        Put(index2, s1);
        PutObject(index2, o1);
    });
}

// newIndex counts positions after the removal: moving 0 to 2 in A B C D leaves B C D, and the
// insert at 2 gives B C A D.
void TStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex) return;
    WithinUpdate(*this, [&] {
        const QString s = Get(curIndex);
        TObject *o = GetObject(curIndex);
        Delete(curIndex);
        InsertObject(newIndex, s, o);
    });
}

int TStrings::CompareStrings(const QString &a, const QString &b) const
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Splits at the first separator. A line without one gives an empty name, the same result as a line
// that starts with the separator.
QString TStrings::Names(int index) const
{
    const QString s = Get(index);
    const qsizetype p = s.indexOf(m_nameValueSeparator);
    return p >= 0 ? s.left(p) : QString();
}

// The first match wins. Lines without a separator are passed over, so a bare "abc" is not found as
// a name. Case follows the virtual CompareStrings.
int TStrings::IndexOfName(const QString &name) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        // s has to outlive the comparison below, because the raw view points into its buffer.
        const QString s = Get(i);
        const qsizetype p = s.indexOf(m_nameValueSeparator);
        // The name is compared in place (a view of s, no copy per line).
        if (p >= 0 && CompareStrings(QString::fromRawData(s.constData(), p), name) == 0) return i;
    }
    return -1;
}

QString TStrings::Values(const QString &name) const
{
    const int i = IndexOfName(name);
    if (i < 0) return QString();
    const QString s = Get(i);
    // IndexOfName matched this line, so a separator is present. Cutting after the first one keeps
    // later ones in the value: with "=", "a=b=c" gives "b=c".
    return s.mid(s.indexOf(m_nameValueSeparator) + 1);
}

// An empty value deletes the line, or does nothing when the name is absent. Replacing a line also
// rewrites the name in the caller's spelling.
void TStrings::SetValues(const QString &name, const QString &value)
{
    const int i = IndexOfName(name);
    if (!value.isEmpty()) {
        const QString line = name + m_nameValueSeparator + value;
        if (i < 0)
            Add(line);
        else
            Put(i, line);
    } else if (i >= 0) {
        Delete(i);
    }
}

QString TStrings::ValueFromIndex(int index) const
{
    // A negative index reads as empty instead of raising, so the -1 of a failed IndexOfName can be
    // passed straight in.
    if (index < 0) return QString();
    const QString s = Get(index);
    const qsizetype p = s.indexOf(m_nameValueSeparator);
    return p >= 0 ? s.mid(p + 1) : QString();
}

void TStrings::SetValueFromIndex(int index, const QString &value)
{
    if (!value.isEmpty()) {
        // The new blank line has no name, so the Put below turns it into the separator followed by
        // the value.
        if (index < 0) index = Add(QString());
        Put(index, Names(index) + m_nameValueSeparator + value);
    } else if (index >= 0) {
        Delete(index);
    }
}

// Compares pointers, not contents; null finds the first item without an object.
int TStrings::IndexOfObject(const TObject *obj) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == obj) return i;
    return -1;
}

// Unlike SetValues, this does not look for an existing name and keeps an empty value, so
// duplicates and "name=" lines can arise.
int TStrings::AddPair(const QString &name, const QString &value)
{
    return Add(name + m_nameValueSeparator + value);
}

// The last line gets a break too, which tells a list of one empty string (a single break) from an
// empty list (no text).
QString TStrings::Text() const
{
    QString r;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        r += Get(i);
        r += m_lineBreak;
    }
    return r;
}

void TStrings::SetText(const QString &text)
{
    WithinUpdate(*this, [&] {
        Clear();
        // TakeLine moves i past the line it returns, which is what ends the loop. Empty text never
        // enters it and leaves the list empty.
        qsizetype i = 0;
        while (i < text.size()) Add(TakeLine(text, i));
    });
}

QString TStrings::DelimitedText() const
{
    return delimitedText(m_delimiter, m_quoteChar, m_strictDelimiter);
}

void TStrings::SetDelimitedText(const QString &value)
{
    setDelimitedText(value, m_delimiter, m_quoteChar, m_strictDelimiter);
}

QString TStrings::CommaText() const
{
    // The comma form always uses "," and '"', with blanks quoted.
    return delimitedText(u',', u'"', false);
}

void TStrings::SetCommaText(const QString &text)
{
    // Read with "," and '"'; with StrictDelimiter blanks belong to the items instead of separating them.
    setDelimitedText(text, u',', u'"', m_strictDelimiter);
}

QString TStrings::delimitedText(QChar delim, QChar quote, bool strict) const
{
    const int n = Count();
    // A single empty item would otherwise produce no text and read back as an empty list.
    // setDelimitedText turns the two quotes back into one empty item.
    if (n == 1 && Get(0).isEmpty()) return QString(2, quote);
    QString r;
    for (int i = 0; i < n; ++i) {
        const QString s = Get(i);
        bool needsQuotes = false;
        for (QChar c : s) {
            // Quotes any item the reader would split or misread. With a comma, "a" and "b c"
            // become a,"b c" when not strict and a,b c when strict, where blanks do not separate.
            if (c == quote || c == delim || c.unicode() == 0 || (!strict && c.unicode() <= ' ')) {
                needsQuotes = true;
                break;
            }
        }
        if (i > 0) r += delim;
        r += needsQuotes ? AnsiQuotedStr(s, quote) : s;
    }
    return r;
}

// Each pass of the main loop adds one item and then steps over its separator. When not strict,
// blanks separate as well, and blanks around a delimiter merge with it: a b,,c gives "a", "b", ""
// and "c".
void TStrings::setDelimitedText(const QString &value, QChar delim, QChar quote, bool strict)
{
    WithinUpdate(*this, [&] {
        Clear();
        const qsizetype n = value.size();
        qsizetype p = 0;
        // Blanks are the characters up to ' ', NUL included: a NUL inside the text (bytes from a file or a
        // field) must not stop the unquoted token scan without being stepped over (that added empty lines for ever).
        auto isBlank = [&](qsizetype i) { return i < n && value[i].unicode() <= ' '; };
        if (!strict)
            while (isBlank(p)) ++p;
        while (p < n) {
            QString s;
            if (value[p] == quote) {
                // The quoted text; a doubled quote character stands for one.
                ++p;
                // A missing closing quote is not an error: the item then runs to the end of the
                // text.
                while (p < n) {
                    if (value[p] == quote) {
                        ++p;
                        if (p < n && value[p] == quote) {
                            s += quote;
                            ++p;
                            continue;
                        }
                        break;
                    }
                    s += value[p++];
                }
            } else {
                // The token may be empty when p already stands on a delimiter; that is how two
                // delimiters in a row give an empty item.
                const qsizetype start = p;
                while (p < n && value[p] != delim && (strict || value[p].unicode() > ' ')) ++p;
                s = value.mid(start, p - start);
            }
            Add(s);
            if (!strict)
                while (isBlank(p)) ++p;
            if (p < n && value[p] == delim) {
                // A delimiter as the last character means one more, empty item. The main loop
                // would end before adding it, so "a," needs this line to give "a" and "".
                if (p + 1 >= n) Add(QString());
                do {
                    ++p;
                } while (!strict && isBlank(p));
            }
        }
    });
}

void TStrings::AddStrings(const TStrings &other)
{
    if (&other == this) {
        // Adding to the list being read would raise Count() with every step and the loop below
        // would not end, so the strings are copied first.
        const QStringList copy = other.ToStringList();
        AddStrings(copy);
        return;
    }
    WithinUpdate(*this, [&] {
        for (int i = 0; i < other.Count(); ++i) AddObject(other.Get(i), other.GetObject(i));
    });
}

void TStrings::AddStrings(const QStringList &items)
{
    WithinUpdate(*this, [&] {
        for (const QString &s : items) Add(s);
    });
}

void TStrings::Assign(const TStrings &source)
{
    // Without this test, Clear would empty the source before it is read.
    if (&source == this) return;
    WithinUpdate(*this, [&] {
        m_nameValueSeparator = source.m_nameValueSeparator;
        m_delimiter = source.m_delimiter;
        m_quoteChar = source.m_quoteChar;
        m_strictDelimiter = source.m_strictDelimiter;
        m_lineBreak = source.m_lineBreak;
        Clear();
        AddStrings(source);
    });
}

void TStrings::SetStrings(const QStringList &items)
{
    WithinUpdate(*this, [&] {
        Clear();
        AddStrings(items);
    });
}

QStringList TStrings::ToStringList() const
{
    QStringList r;
    r.reserve(Count());
    for (int i = 0; i < Count(); ++i) r.append(Get(i));
    return r;
}

// Compares text exactly and in order, with case counting whatever CompareStrings does. Objects and
// settings are ignored.
bool TStrings::Equals(const TStrings &other) const
{
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other.Get(i)) return false;
    return true;
}

// Calls nest: only the step from 0 to 1 reports the start, and only the return to 0 in EndUpdate
// reports the end.
void TStrings::BeginUpdate()
{
    if (m_updateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate()
{
    // A surplus EndUpdate is ignored, so the count cannot fall below zero.
    if (m_updateCount > 0 && --m_updateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

// The bytes are read and decoded before SetText, so a failed open or read leaves the list as it
// was. The encoding found is remembered for the one-argument SaveToFile.
void TStrings::LoadFromFile(const QString &fileName, TTextEncoding encoding)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, f.errorString()));
    TTextEncoding detected = encoding;
    const QString text = DecodeText(bytes, encoding, &detected);
    SetText(text);
    m_encoding = detected;
}

void TStrings::SaveToFile(const QString &fileName) const
{
    SaveToFile(fileName, m_encoding == TTextEncoding::Detect ? TTextEncoding::Ansi : m_encoding);
}

void TStrings::SaveToFile(const QString &fileName, TTextEncoding encoding) const
{
    if (encoding == TTextEncoding::Detect) encoding = TTextEncoding::Ansi;
    const QByteArray bytes = EncodeText(Text(), encoding);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed open, write
    // or commit leaves an existing file untouched.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
}

// ---- TStringList -----------------------------------------------------------------------------------------------

TStringList::TStringList(const TStringList &o)
    : TStrings(o), m_items(o.m_items), m_sorted(o.m_sorted), m_caseSensitive(o.m_caseSensitive), m_ownsObjects(false),
      m_duplicates(o.m_duplicates)
{
    // The source's BeginUpdate bracket is its own: the copy starts outside any (it has no events to fire yet).
    while (UpdateCount() > 0) EndUpdate();
}

TStringList &TStringList::operator=(const TStringList &o)
{
    if (this != &o) {
        // Frees the objects this list owns before the assignment below drops the pointers to them.
        Clear();
        TStrings::operator=(o);
        m_items = o.m_items;
        m_sorted = o.m_sorted;
        m_caseSensitive = o.m_caseSensitive;
        m_duplicates = o.m_duplicates;
    }
    return *this;
}

TStringList::TStringList(TStringList &&o) noexcept
    : TStrings(o), OnChange(std::move(o.OnChange)), OnChanging(std::move(o.OnChanging)), m_items(std::move(o.m_items)),
      m_sorted(o.m_sorted), m_caseSensitive(o.m_caseSensitive), m_ownsObjects(o.m_ownsObjects),
      m_duplicates(o.m_duplicates)
{
    // A moved-from container need not be empty. Any pointer left in it would be deleted by the
    // source's destructor too, as the source keeps its ownership flag.
    o.m_items.clear();
}

TStringList &TStringList::operator=(TStringList &&o) noexcept
{
    if (this != &o) {
        // Clear runs event handlers, which may throw; an exception leaving a noexcept function
        // would end the program.
        try {
            Clear();
        } catch (...) {}
        TStrings::operator=(o);
        m_items = std::move(o.m_items);
        o.m_items.clear();
        m_sorted = o.m_sorted;
        m_caseSensitive = o.m_caseSensitive;
        m_ownsObjects = o.m_ownsObjects;
        m_duplicates = o.m_duplicates;
        OnChange = std::move(o.OnChange);
        OnChanging = std::move(o.OnChanging);
    }
    return *this;
}

TStringList::~TStringList()
{
    OnChange = nullptr;
    OnChanging = nullptr;
    // Objects are deleted directly rather than through Clear, so destruction itself fires no
    // events.
    if (m_ownsObjects)
        for (Item &it : m_items) delete it.obj;
}

// Accepts 0 to size - 1, so every index fails on an empty list. InsertObject has its own test
// because it also allows the index equal to the size.
void TStringList::checkIndex(int index) const
{
    if (index < 0 || index >= m_items.size()) Error(QStringLiteral("List index out of bounds (%1)"), index);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

// Calls the handlers directly: the count is already 1 when the start is reported, so Changing
// would stay silent.
void TStringList::SetUpdateState(bool updating)
{
    if (updating) {
        if (OnChanging) OnChanging(this);
    } else {
        if (OnChange) OnChange(this);
    }
}

QString TStringList::Get(int index) const
{
    checkIndex(index);
    return m_items[index].s;
}

void TStringList::Put(int index, const QString &s)
{
    // New text could break the order that Find relies on, so a sorted list refuses it.
    if (m_sorted) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    checkIndex(index);
    Changing();
    m_items[index].s = s;
    Changed();
}

TObject *TStringList::GetObject(int index) const
{
    checkIndex(index);
    return m_items[index].obj;
}

// Allowed on a sorted list, since objects play no part in the order. The pointer replaced is not
// deleted, even when the list owns its objects.
void TStringList::PutObject(int index, TObject *obj)
{
    checkIndex(index);
    Changing();
    m_items[index].obj = obj;
    Changed();
}

void TStringList::Clear()
{
    if (m_items.isEmpty()) return;
    Changing();
    // The items are moved out first, so an object's destructor that looks at the list finds it
    // empty rather than holding deleted pointers.
    QList<Item> old;
    old.swap(m_items);
    if (m_ownsObjects)
        for (Item &it : old) delete it.obj;
    Changed();
}

void TStringList::Delete(int index)
{
    checkIndex(index);
    Changing();
    TObject *obj = m_items[index].obj;
    m_items.removeAt(index);
    if (m_ownsObjects) delete obj;
    Changed();
}

// Makes no checks of its own: callers must pass an index from 0 to the size and, in a sorted list,
// the one Find gave.
void TStringList::insertItem(int index, const QString &s, TObject *obj)
{
    Changing();
    m_items.insert(index, Item{s, obj});
    Changed();
}

void TStringList::Insert(int index, const QString &s)
{
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const QString &s, TObject *obj)
{
    if (m_sorted) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    if (index < 0 || index > m_items.size()) Error(QStringLiteral("List index out of bounds (%1)"), index);
    insertItem(index, s, obj);
}

int TStringList::Add(const QString &s)
{
    return AddObject(s, nullptr);
}

// An unsorted list appends and ignores m_duplicates. In a sorted one, Find sets index whether or
// not it succeeds: to the matching item, or to the place where the string belongs.
int TStringList::AddObject(const QString &s, TObject *obj)
{
    int index;
    if (!m_sorted) {
        index = int(m_items.size());
    } else if (Find(s, index)) {
        switch (m_duplicates) {
        case dupIgnore:
            // obj is not stored here; it stays with the caller, and the index is that of the item
            // already present.
            return index;
        case dupError:
            throw EStringListError(QStringLiteral("String list does not allow duplicates"));
        case dupAccept:
            // Find gave the first of the equal items, so the new one goes in front of them.
            break;
        }
    }
    insertItem(index, s, obj);
    return index;
}

int TStringList::IndexOf(const QString &s) const
{
    if (!m_sorted) return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

void TStringList::Exchange(int index1, int index2)
{
    checkIndex(index1);
    checkIndex(index2);
    Changing();
    std::swap(m_items[index1], m_items[index2]);
    Changed();
}

// Moves the item whole. The base version goes through Delete, which would free an owned object
// before it is inserted again.
void TStringList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex) return;
    checkIndex(curIndex);
    checkIndex(newIndex);
    if (m_sorted) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    Changing();
    m_items.move(curIndex, newIndex);
    Changed();
}

int TStringList::CompareStrings(const QString &a, const QString &b) const
{
    return QString::compare(a, b, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void TStringList::Assign(const TStrings &source)
{
    if (&source == this) return;
    WithinUpdate(*this, [&] {
        if (auto *sl = dynamic_cast<const TStringList *>(&source)) {
            Clear();
            m_sorted = false;   // the source's order is taken as it stands
            m_caseSensitive = sl->m_caseSensitive;
            m_duplicates = sl->m_duplicates;
            TStrings::Assign(source);
            // Set directly, as SetSorted would sort again. The items arrived in the source's order
            // along with its case setting, so a sorted source gives a sorted copy.
            m_sorted = sl->m_sorted;
        } else {
            // With another kind of source this list keeps its own sorting and duplicate rule, and
            // the added items pass through both.
            TStrings::Assign(source);
        }
    });
}

// Binary search, valid only while the items are in CompareStrings order. On failure index is the
// insertion point: "bb" in a, b, c gives 2, and an empty list gives 0.
bool TStringList::Find(const QString &s, int &index) const
{
    bool found = false;
    int l = 0, h = int(m_items.size()) - 1;
    while (l <= h) {
        const int i = (l + h) >> 1;
        const int c = CompareStrings(m_items[i].s, s);
        if (c < 0) {
            l = i + 1;
        } else {
            h = i - 1;
            if (c == 0) {
                found = true;
                // Where duplicates are not accepted, one match is enough: l = i with h = i - 1
                // ends the loop. With dupAccept the search goes on to the left, so "b" in a, b, b,
                // c gives 1, the first of the two.
                if (m_duplicates != dupAccept) l = i;
            }
        }
    }
    index = l;
    return found;
}

void TStringList::sortItems(const std::function<bool(const Item &, const Item &)> &less)
{
    if (m_items.size() < 2) return;
    Changing();
    // The stable sort keeps items that compare equal in their previous order.
    std::stable_sort(m_items.begin(), m_items.end(), less);
    Changed();
}

void TStringList::Sort()
{
    sortItems([this](const Item &a, const Item &b) { return CompareStrings(a.s, b.s) < 0; });
}

void TStringList::CustomSort(const TStringListSortCompare &compare)
{
    // A sorted list is left alone, because a foreign order would break Find.
    if (m_sorted || m_items.size() < 2) return;
    // The comparer reads items by index: sort a permutation, then apply it.
    QList<int> order(m_items.size());
    for (int i = 0; i < order.size(); ++i) order[i] = i;
    // No row moves until all comparisons are done, so the indexes given to compare stay valid. For
    // b, c, a in alphabetical order this yields 2, 0, 1, and the loop below copies the items in
    // that sequence.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    Changing();
    QList<Item> sorted;
    sorted.reserve(m_items.size());
    for (int i : order) sorted.append(m_items[i]);
    m_items.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool sorted)
{
    if (m_sorted == sorted) return;
    // Sorts before the flag is set, so the list does not claim an order it lacks. Existing
    // duplicates stay, and switching sorting off leaves the order as it is.
    if (sorted) Sort();
    m_sorted = sorted;
}

void TStringList::SetCaseSensitive(bool cs)
{
    if (m_caseSensitive == cs) return;
    // The flag must change before Sort, which compares through it. The order can differ: a, B, c
    // without case becomes B, a, c with it.
    m_caseSensitive = cs;
    if (m_sorted) Sort();
}
