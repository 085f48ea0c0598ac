// TItemList: the item texts of a list-like control (combo box, list box, memo lines, radio group, tabs) with an
// object attached to each item (for instance an id holder). Every change is reported to the control, which
// tells its peer. The list never owns the attached objects.
#pragma once

#include "Events.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class TItemList {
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

    std::function<void()> OnChange;

private:
    void changed();
    void check(int index) const;
    struct Item {
        QString Text;
        TObject *Object = nullptr;
    };
    QList<Item> m_items;
    int m_updating = 0;
    bool m_pending = false;
};
