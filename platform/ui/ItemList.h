// TItemList: the item texts of a list-like control (combo box, list box, memo lines, radio group, tabs) with an
// object attached to each item (for instance an id holder). Every change is reported to the control, which
// tells its peer. The list never owns the attached objects.
//
// Each item also carries the control's marks for it (chosen, selected, check state, disabled): they belong to
// the item and move with it when items are inserted, deleted, moved or sorted, as the object does. Replacing
// an item's text keeps its object and marks; Assign and SetText start with new, unmarked items.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/rtl/Events.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>

// Marks a control keeps on its items (see ItemFlags).
enum TItemFlag : uint32_t {
    ifChosen = 1,       // the control's ItemIndex
    ifSelected = 2,     // selected in a multi-selection list
    ifStateMask = 12,   // check state (TCheckBoxState) shifted by ifStateShift
    ifDisabled = 16,
};
constexpr int ifStateShift = 2;

class CORVAN_UI_API TItemList {
public:
    int Count() const { return int(m_items.size()); }
    QString Strings(int index) const;
    void SetStrings(int index, const QString &s);
    TObject *Objects(int index) const;
    void SetObjects(int index, TObject *o);
    int Add(const QString &s) { return AddObject(s, nullptr); }
    int AddObject(const QString &s, TObject *o);
    void Insert(int index, const QString &s, TObject *o = nullptr);
    void Delete(int index);
    void Clear();
    void Move(int from, int to);
    // Case-insensitive, as item lookups always were.
    int IndexOf(const QString &s) const;
    int IndexOfObject(const TObject *o) const;
    // Lines joined with CR LF (each followed by it); SetText splits at CR LF, LF or CR.
    QString Text() const;
    void SetText(const QString &text);
    // Items separated by commas; an item with a blank, comma or quote is double-quoted.
    QString CommaText() const;
    QStringList ToStringList() const;
    void Assign(const QStringList &items);
    void Assign(const TItemList &other);
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();
    // Sorted lists (a sorted list box) keep their items in text order, without regard to case: Add and
    // AddObject put the item in its place and answer that place; Insert puts it where it is told.
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool v);

    // Internal: the control's marks on an item (TItemFlag); setting them tells nobody.
    uint32_t ItemFlags(int index) const;
    void SetItemFlags(int index, uint32_t flags);
    // The first item that carries any of the marks, or -1.
    int IndexOfFlag(uint32_t mask) const;
    // Takes the marks off every item.
    void ClearFlags(uint32_t mask);

    std::function<void()> OnChange;

private:
    void changed();
    void check(int index) const;
    struct Item {
        QString Text;
        TObject *Object = nullptr;
        uint32_t Flags = 0;
    };
    void sort();
    QList<Item> m_items;
    int m_updating = 0;
    bool m_pending = false;
    bool m_sorted = false;
};
