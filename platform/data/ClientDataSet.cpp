/*
 * Keeps a table of records in memory for one cursor: rows arrive from a provider in packets, are
 * shown through a filter and an index, and are edited locally until the changes are sent back.
 * Records live in a store that several cursors may share, and are named by slot number; a cursor's
 * view is an array of those slots in display order. A post or delete updates the cursor's own view
 * and aggregates at once and marks the other cursors' views dirty, to be repaired when next used.
 * The store has to exist before fields, index and filter are resolved, because all three refer to
 * its column numbers.
 */
#include "platform/data/ClientDataSet.h"

#include "platform/data/FilterExpr.h"
#include "platform/data/RecordStore.h"

#include <QtCore/QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Stands for "no slot" wherever a record is expected; a missing position in the view is -1
// instead, so the two must not be mixed.
constexpr uint32_t None = TRecordStore::None;
// Rows asked for per packet when every remaining record is read (the provider may send fewer: a packet also
// stays within the size of one answer).
constexpr int kWholeReadPacket = 20000;

// One level of the index after its name was resolved. The column is a number in the store's
// layout, so these entries hold only as long as that layout: InternalRefresh parses the index
// again when the provider sends other fields.
struct IdxCol {
    int col;
    bool desc;
    bool caseIns;
};

// Frees every record and kept original row of the store and empties its change log; the layout stays.
void emptyStore(TRecordStore &s)
{
    // The slots are freed through the lists that name them, so both loops run before the lists are
    // cleared. Views still hold the freed slot numbers afterwards; the callers rebuild their own
    // view and notify the other cursors.
    for (uint32_t r : s.Natural) s.Free(r);
    for (const auto &o : s.Orig) s.Free(o.second);
    s.Natural.clear();
    s.Orig.clear();
    s.ChangeOrder.clear();
    s.ChangeCount = 0;
}
}

// The state of one cursor. Records, statuses and the change log sit in the shared store, while the
// view, the edit buffer, the index, the filter and the aggregates belong to this cursor alone.
struct TClientDataSet::Impl {
    explicit Impl(TClientDataSet *q) : q(q), aggregates(q) {}

    TClientDataSet *q;
    // Shared with clone cursors and null while the dataset is closed. CreateDataSet, SetData and
    // CloneCursor put a store here just before Open, and InternalOpen then asks no provider.
    std::shared_ptr<TRecordStore> store;
    QList<TPacketField> fieldDefs;

    TCustomRemoteServer *remoteServer = nullptr;
    QString providerName;
    std::shared_ptr<IDataProvider> directProvider;
    std::shared_ptr<IDataProvider> openProvider;   // the provider this dataset opened and fetches from
    QList<TProviderParam> params;
    // -1 reads the whole result at open, a positive number is the packet size, and 0 asks for no
    // rows at open and keeps the automatic fetches off. SetPacketRecords turns anything below -1
    // into -1.
    int packetRecords = -1;
    bool fetchOnDemand = true;
    // True also when there is nothing to read from, as in a created, loaded or cloned dataset.
    bool allFetched = true;
    // Why the last packet could not be read (empty while reading goes well): the rows read so far are not all of
    // them, and every later read raises the same failure until the dataset is opened again.
    QString fetchFailure;
    TApplyResult lastApply;

    TBigArray<uint32_t> view;        // visible records in view order
    bool viewDirty = false;          // another cursor changed records: the view is brought up to date on next use
    bool viewStale = false;          // ... so much that it is rebuilt whole (else only `changed` is merged in)
    std::vector<uint32_t> changed;   // records another cursor posted or deleted since the view was right
    // The record that was current when the view first went dirty, with its generation. The repair
    // returns the cursor to it only while the generation still matches, because a freed slot may
    // have been given to another record.
    uint32_t pendingId = None;
    uint32_t pendingGen = 0;
    // With an index and a filter: every live record in index order, kept from the unfiltered view when the filter
    // went on, so switching the filter (off, or to another text) filters it instead of sorting again. Records
    // changed since are in sortedChanged and merged in when it is used.
    TBigArray<uint32_t> sorted;
    bool sortedValid = false;
    std::vector<uint32_t> sortedChanged;

    // A slot of the shared store with the buffer kind, so it stands in neither the natural order
    // nor a view. An insert turns this very slot into the record; an edit copies it back into the
    // record and frees it.
    uint32_t buffer = None;    // edit/insert buffer
    uint32_t editRec = None;   // record being edited
    uint32_t editGen = 0;      // its generation: a refresh by another cursor may reuse the slot
    // The columns written in the edit buffer since the edit began (a bit a column) and the store's version then:
    // while no other change reached the store, the record still holds what the buffer was copied from, and a post
    // copies back only the written cells.
    std::vector<uint64_t> written;
    uint64_t editVersion = 0;
    bool appendMode = false;
    uint32_t anchor = None;   // insert: the record the new one goes before
    // Where the anchor stood when the insert began. It is a hint: each use first checks that the
    // view still holds the anchor there and otherwise searches for it.
    int anchorPos = -1;
    // Holds the values typed in key search mode. It is kept from one search to the next and freed
    // when the dataset closes or is destroyed.
    uint32_t keySlot = None;

    QString indexFieldNames;
    QString indexName;
    TIndexDefs indexDefs;
    std::vector<IdxCol> idx;
    int groupingLevel = 0;

    QString filterText;
    bool filtered = false;
    std::unique_ptr<TFilterExpr> filter;

    TAggregates aggregates;
    bool aggregatesActive = false;

    // ---- helpers -------------------------------------------------------------------------------------------
    int ColOf(const QString &name) const
    {
        // Gives -1 for a closed dataset and for an unknown name, so the callers turn a negative
        // column into their own error message.
        if (!store) return -1;
        const auto &defs = store->Defs();
        for (int i = 0; i < defs.size(); ++i)
            if (defs[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    // A record also passes when filtering is on but no expression is set.
    bool Passes(uint32_t slot) const { return !filtered || !filter || filter->Eval(*store, slot); }

    // Compares the leading index columns, at most `levels` of them; GetGroupState passes fewer to
    // find group borders. A descending column flips the sign of its own result. Zero means equal
    // keys, not the same record, and is also the answer without an index.
    int CompareIdx(uint32_t a, uint32_t b, size_t levels) const
    {
        for (size_t i = 0; i < levels && i < idx.size(); ++i) {
            int c = store->Compare(idx[i].col, a, b, idx[i].caseIns);
            if (c != 0) return idx[i].desc ? -c : c;
        }
        return 0;
    }
    bool Less(uint32_t a, uint32_t b) const { return CompareIdx(a, b, idx.size()) < 0; }

    // Reads the view as it stands, without repairing it. MarkDirty depends on that: it needs the
    // record that was current before the repair.
    uint32_t CurrentRecord() const
    {
        const int pos = q->CurrentPos();
        return pos >= 0 && size_t(pos) < view.size() ? view[size_t(pos)] : None;
    }

    // Builds the view from nothing: live records that pass the filter, in natural order, then
    // sorted. Filtering first keeps hidden records out of the sort, and the stable sort leaves
    // records with equal keys in natural order. Pending change lists are dropped because the fresh
    // view already contains their effect.
    void RebuildView()
    {
        DropSorted();
        changed.clear();
        viewStale = false;
        view.clear();
        view.reserve(store->Natural.size());
        for (uint32_t r : store->Natural)
            if (store->Status[r] != usDeleted && Passes(r)) view.push_back(r);
        if (!idx.empty())
            std::stable_sort(view.begin(), view.end(), [this](uint32_t a, uint32_t b) { return Less(a, b); });
        viewDirty = false;
        // The aggregates are only marked here; Value walks the view again when one of them is next
        // read.
        for (TAggregate *a : AggItems()) a->m_dirty = true;
    }

    // Rebuilds the view, keeping the current record when it is still visible.
    void RebuildKeepingCurrent()
    {
        // The current record has to be taken before the rebuild replaces the array. If it is no
        // longer visible the cursor stays at its old position within the new bounds: position 7 in
        // a view that shrank to 5 records becomes 4, and an empty view gives -1.
        const uint32_t cur = CurrentRecord();
        const int oldPos = q->CurrentPos();
        RebuildView();
        int pos = cur == None ? -1 : Find(cur);
        if (pos < 0) pos = view.empty() ? -1 : std::clamp(oldPos, 0, int(view.size()) - 1);
        q->SetCurrent(pos);
    }

    // Methods that are about to use positions or the view call this first, since another cursor's
    // post merely marks this view. The test is kept apart from the repair so that the usual,
    // up-to-date case costs one comparison.
    void EnsureView() const
    {
        if (viewDirty && store) RebuildDirtyView();
    }
    [[gnu::noinline]] void RebuildDirtyView() const
    {
        // The repair changes the cursor although it is reached from const readers such as
        // ViewCount and ReadValue; what they return is the view as it should already have been.
        auto *self = const_cast<Impl *>(this);
        const int oldPos = q->CurrentPos();
        if (!viewStale && !idx.empty()) {
            // An indexed view takes the changed records out and merges back those still visible: no sort of the
            // whole view. (Without an index the natural order is filtered again, which sorts nothing either.)
            self->MergeChanged(self->view, self->changed, true);
            self->changed.clear();
            self->viewDirty = false;
            for (TAggregate *a : AggItems()) a->m_dirty = true;
        } else {
            self->RebuildView();
        }
        // The slot number is checked against the store's size before its generation is read. A
        // record that was deleted, or whose slot now belongs to another record, is not looked for,
        // and the cursor falls back to its old position, clamped to the view.
        const bool same = pendingId != None && pendingId < store->SlotCount() && store->Gen[pendingId] == pendingGen;
        int pos = same ? Find(pendingId) : -1;
        if (pos < 0) pos = view.empty() ? -1 : std::clamp(oldPos, 0, int(view.size()) - 1);
        self->pendingId = None;
        self->q->SetCurrent(pos);
        // With no record left the cursor is at the beginning and at the end at once.
        if (pos < 0) self->q->SetBofEof(true, true);
    }

    // Another cursor changed the shared records: one record (posted or deleted), or any number (rec None).
    void MarkDirty(uint32_t rec)
    {
        // Records the notice without touching the view, so many posts by another cursor cost one
        // repair here. Only the first notice saves the current record; the later ones find the
        // view already out of date.
        if (!q->Active()) return;
        if (!viewDirty) {
            pendingId = CurrentRecord();
            pendingGen = pendingId == None ? 0 : store->Gen[pendingId];
            viewDirty = true;
        }
        // Past an eighth of the records a whole rebuild costs no more than merging the changes.
        if (rec == None || changed.size() > view.size() / 8 + 16) {
            // With 800 visible records the limit is 800 / 8 + 16 = 116. A notice is listed while
            // the list holds 116 entries or fewer, so the 118th one gives up the list and asks for
            // a whole rebuild. From then on single records need not be listed.
            viewStale = true;
            changed.clear();
        } else if (!viewStale) {
            changed.push_back(rec);
        }
        // The kept index order has its own list, because it also holds the records the filter
        // hides and is brought up to date at another time than the view.
        NoteSortedChange(rec);
    }

    // rec: the record posted or deleted (None: any number of records changed).
    void NotifyOthers(uint32_t rec = None)
    {
        // The version tells InternalPost whether anything else changed since the edit began, so a
        // change to records that bypasses this method would make it copy too few cells. This
        // cursor is skipped in the loop: the caller has already updated its own view.
        store->Version++;
        for (TClientDataSet *c : store->Cursors)
            if (c != q) c->d->MarkDirty(rec);
    }

    void DropSorted()
    {
        sortedValid = false;
        sorted.clear();   // keeps its memory for the next switch of the filter
        sortedChanged.clear();
    }
    void NoteSortedChange(uint32_t rec)
    {
        // Nothing is noted while no order is kept. Past the limit the order itself is given up,
        // and the next switch of the filter sorts again through RebuildView.
        if (!sortedValid) return;
        if (rec == None || sortedChanged.size() > sorted.size() / 8 + 16)
            DropSorted();
        else
            sortedChanged.push_back(rec);
    }

    bool Live(uint32_t rec) const
    {
        // A slot number noted earlier may since have been freed or reused for a buffer or an
        // original row, so its kind is tested before its status.
        return store->KindOf(rec) == TRecordStore::skRecord && store->Status[rec] != usDeleted;
    }

    // arr is in index order: the records of recs leave it and those still live (and passing the filter when
    // filter) come back at their places. Costs one pass over arr plus the sort of recs.
    void MergeChanged(TBigArray<uint32_t> &arr, std::vector<uint32_t> &recs, bool filter)
    {
        if (recs.empty()) return;
        // A record posted twice is listed twice. Without the sort and unique step it would be put
        // back into the array once for each entry. The caller's list is changed by this, and the
        // callers clear it afterwards.
        std::sort(recs.begin(), recs.end());
        recs.erase(std::unique(recs.begin(), recs.end()), recs.end());
        if (recs.size() <= 8) {
            // A few records: each is looked for (a plain scan, its key may have changed) and taken out.
            for (uint32_t r : recs) {
                const auto it = std::find(arr.begin(), arr.end(), r);
                if (it != arr.end()) arr.erase(it);
            }
        } else {
            // With more records one pass over the array is cheaper than a search for each. The
            // kept slots are moved down over the removed ones through the write index w, which
            // does not overtake the read index.
            std::vector<uint8_t> mark(store->SlotCount());
            for (uint32_t r : recs)
                if (r < mark.size()) mark[r] = 1;
            size_t w = 0;
            for (size_t i = 0; i < arr.size(); ++i)
                if (arr[i] >= mark.size() || !mark[arr[i]]) arr[w++] = arr[i];
            arr.resize(w);
        }
        // Deleted records, and those the filter hides when it is asked for, simply do not come
        // back; this is how a delete by another cursor leaves the view.
        std::vector<uint32_t> back;
        for (uint32_t r : recs)
            if (Live(r) && (!filter || Passes(r))) back.push_back(r);
        auto less = [this](uint32_t a, uint32_t b) { return Less(a, b); };
        std::stable_sort(back.begin(), back.end(), less);
        // A record goes after the equal ones already there (as an own post does).
        if (back.size() <= 64) {
            // Few: merged from the last one back, in place; each record's place is found by binary search and the
            // records after it move up in one block.
            size_t end = arr.size();
            arr.resize(end + back.size());
            // Keys 10, 20, 30 with 15 and 25 to add: the array grows to five. 25 belongs at 2, so
            // 30 moves to index 4 and 25 goes to 3. 15 is then searched among 10 and 20 only, 20
            // moves to 2 and 15 goes to 1. Going from the last one back, each old element moves
            // once at most, straight to its final place.
            for (size_t j = back.size(); j-- > 0;) {
                const size_t at = size_t(std::upper_bound(arr.begin(), arr.begin() + end, back[j], less) - arr.begin());
                std::memmove(arr.data() + at + j + 1, arr.data() + at, (end - at) * sizeof(uint32_t));
                arr[at + j] = back[j];
                end = at;
            }
        } else {
            // Many: one merge pass into a new array.
            TBigArray<uint32_t> merged;
            merged.resize(arr.size() + back.size());
            // On equal keys std::merge takes from the first range, so the records already in the
            // array stay ahead, as in the in-place branch.
            std::merge(arr.begin(), arr.end(), back.begin(), back.end(), merged.begin(), less);
            arr.swap(merged);
        }
    }

    // The view as the filter (now set) shows the index order kept in sorted.
    void FilterSorted()
    {
        // The filter argument is false because this array holds every live record, hidden ones
        // included. It must be current before the filter runs over it.
        MergeChanged(sorted, sortedChanged, false);
        sortedChanged.clear();
        // The filter runs over the records in natural order (close to storage order, so the cells are read in
        // sequence) into one bit per slot; the index order then only reads those bits.
        std::vector<uint64_t> passes((store->SlotCount() + 63) / 64);
        // Slot 70 is bit 6 of word 1. A deleted record that still stands in the natural order may
        // get a bit too, which has no effect: only slots found in the index order are looked up
        // below.
        for (uint32_t r : store->Natural)
            if (Passes(r)) passes[r >> 6] |= uint64_t(1) << (r & 63);
        view.clear();
        view.reserve(sorted.size());
        for (uint32_t r : sorted)
            if ((passes[r >> 6] >> (r & 63)) & 1) view.push_back(r);
        // The view now reflects the store as it is, so changes still waiting to be merged are
        // already in it.
        viewDirty = viewStale = false;
        changed.clear();
        for (TAggregate *a : AggItems()) a->m_dirty = true;
    }

    // Position of a record in the view, or -1. With an index a binary search finds the first
    // record with an equal key. A record not found that way is still looked for with a plain scan,
    // so asking for a hidden record costs a pass over the view.
    int Find(uint32_t rec) const
    {
        if (!idx.empty() && store->KindOf(rec) == TRecordStore::skRecord) {
            auto it =
                std::lower_bound(view.begin(), view.end(), rec, [this](uint32_t a, uint32_t b) { return Less(a, b); });
            // Records with equal keys stand side by side, so the slot itself has to be compared:
            // with keys 5, 7, 7, 7, 9 and a record of key 7 the walk covers three records and
            // stops at the 9.
            for (; it != view.end() && !Less(rec, *it); ++it)
                if (*it == rec) return int(it - view.begin());
        }
        auto it = std::find(view.begin(), view.end(), rec);
        return it == view.end() ? -1 : int(it - view.begin());
    }

    // The upper bound puts a record after those with an equal key, the same rule MergeChanged
    // follows. Without an index everything compares equal and the answer would be the end, so
    // callers test the index first.
    int InsertPosition(uint32_t rec) const
    {
        return int(
            std::upper_bound(view.begin(), view.end(), rec, [this](uint32_t a, uint32_t b) { return Less(a, b); }) -
            view.begin());
    }

    QList<TAggregate *> AggItems() const
    {
        QList<TAggregate *> r;
        for (int i = 0; i < aggregates.Count(); ++i) r.append(aggregates.Items(i));
        return r;
    }
    // Feeds one more visible record into the running totals, after its new values are in the
    // store. Aggregates that are dirty are skipped, since their next reading recounts the whole
    // view anyway.
    void AggAdd(uint32_t rec)
    {
        for (int i = 0; i < aggregates.Count(); ++i) {
            TAggregate *a = aggregates.Items(i);
            if (a->m_bound && !a->m_dirty) a->Add(rec);
        }
    }
    // Has to run while the record still holds the values that were added, so before a post copies
    // the buffer into it and before a delete frees it. Otherwise other numbers would be subtracted
    // than were once added.
    void AggRemove(uint32_t rec)
    {
        for (int i = 0; i < aggregates.Count(); ++i) {
            TAggregate *a = aggregates.Items(i);
            if (a->m_bound && !a->m_dirty) a->Remove(rec);
        }
    }
    // An expression resolves to a column number, so nothing can be bound while the dataset is
    // closed. An expression that cannot be bound raises from here, and the two activation setters
    // then switch themselves off again.
    void BindAggregates()
    {
        if (!aggregatesActive || !q->Active()) return;
        for (int i = 0; i < aggregates.Count(); ++i) {
            TAggregate *a = aggregates.Items(i);
            if (a->m_active && !a->m_bound) a->Bind();
        }
    }
    void UnbindAggregates()
    {
        for (int i = 0; i < aggregates.Count(); ++i) aggregates.Items(i)->Reset();
    }

    // Returns the parsed index instead of storing it, so applyIndex can find errors before the
    // running index is replaced. A named index takes precedence over the plain field list, and an
    // unknown name or field raises.
    std::vector<IdxCol> ParseIndex(int *grouping) const
    {
        std::vector<IdxCol> r;
        *grouping = 0;
        QString fields;
        const TIndexDef *def = nullptr;
        if (!indexName.isEmpty()) {
            def = indexDefs.Find(indexName);
            if (!def) q->Error(QStringLiteral("Index '%1' not found").arg(indexName));
            fields = def->Fields;
            *grouping = def->GroupingLevel;
        } else {
            fields = indexFieldNames;
        }
        auto inList = [](const QString &list, const QString &name) {
            for (const QString &p : list.split(u';'))
                if (p.trimmed().compare(name, Qt::CaseInsensitive) == 0) return true;
            return false;
        };
        for (const QString &part : fields.split(u';')) {
            // Empty parts are skipped, so "Name; Code;" gives two columns.
            const QString n = part.trimmed();
            if (n.isEmpty()) continue;
            const int col = ColOf(n);
            if (col < 0) q->Error(QStringLiteral("Field '%1' not found").arg(n));
            IdxCol c{col, false, false};
            if (def) {
                // An option of the definition covers all its columns, the name lists single ones:
                // fields "Name;Code" with "Code" in the descending list sorts by Name upwards and
                // by Code downwards within a name. A plain field list has no definition and sorts
                // upwards with case respected.
                c.desc = (def->Options & ixDescending) || inList(def->DescFields, n);
                c.caseIns = (def->Options & ixCaseInsensitive) || inList(def->CaseInsFields, n);
            }
            r.push_back(c);
        }
        return r;
    }

    // The packet fields an incremental dataset sends with every open (the first one and each refresh).
    QStringList PacketFieldList() const
    {
        // Other datasets get an empty list. Semicolons and commas both separate the names, so
        // "A;B, C" gives A, B and C.
        QStringList r;
        if (auto *inc = dynamic_cast<TIncClientDataSet *>(q)) {
            static const QRegularExpression sep(QStringLiteral("[;,]"));
            for (const QString &p : inc->PacketFields().split(sep))
                if (!p.trimmed().isEmpty()) r.append(p.trimmed());
        }
        return r;
    }

    std::shared_ptr<IDataProvider> ResolveProvider() const
    {
        // A provider set directly wins over the remote server. With neither the result is null
        // rather than an error, which lets InternalOpen and ApplyUpdates raise their own messages.
        if (directProvider) return directProvider;
        if (remoteServer) {
            if (providerName.isEmpty())
                q->Error(QStringLiteral("Missing provider name of dataset '%1'").arg(q->Name()));
            auto p = remoteServer->GetDataProvider(providerName);
            if (!p) q->Error(QStringLiteral("Provider '%1' not found").arg(providerName));
            return p;
        }
        return nullptr;
    }

    // Appends packet rows; on a bad row nothing of the packet stays.
    void AppendRows(const QList<QList<Variant>> &rows)
    {
        const int cols = store->ColCount();
        const size_t start = store->Natural.size();
        std::vector<uint32_t> added;
        added.reserve(size_t(rows.size()));
        try {
            // New rows join the natural order only after the whole packet was converted. A value
            // refused in row 300 therefore frees the 300 slots taken so far, and neither the
            // natural order nor the view has seen them.
            for (int r = 0; r < rows.size(); ++r) {
                const QList<Variant> &row = rows[r];
                if (row.size() != cols)
                    q->Error(QStringLiteral("Data packet row %1 has %2 values, %3 fields expected")
                                 .arg(r + 1)
                                 .arg(row.size())
                                 .arg(cols));
                const uint32_t slot = store->Alloc(TRecordStore::skRecord);
                added.push_back(slot);
                store->Status[slot] = usUnmodified;
                try {
                    for (int c = 0; c < cols; ++c) store->SetVariant(c, slot, row[c], store->Defs()[c].Name);
                } catch (EDatabaseError &e) {
                    // The row number is added to the message and the same exception goes on, to be
                    // caught below where the slots are freed.
                    e.SetMessage(QStringLiteral("Data packet row %1: %2").arg(r + 1).arg(e.Message()));
                    throw;
                }
            }
        } catch (...) {
            for (uint32_t s : added) store->Free(s);
            store->Natural.resize(start);
            throw;
        }
        store->Natural.insert(store->Natural.end(), added.begin(), added.end());
        // While the dataset is being opened the store alone is filled; InternalOpen builds the
        // view once the fields, index and filter are ready.
        if (!q->Active()) return;
        // Another cursor's changes are still waiting, so the view is rebuilt from the store, which
        // already contains the new rows.
        if (viewDirty) {
            RebuildKeepingCurrent();
        } else if (idx.empty() && !filtered) {
            // With neither index nor filter the view follows the natural order, and new rows
            // simply go to its end.
            view.insert(view.end(), added.begin(), added.end());
            for (uint32_t s : added) AggAdd(s);
        } else {
            // The packet's visible records are sorted and merged into the view (ties after the records already
            // there, as a stable sort of the natural order gives): a packet costs its own size, not the view's.
            const uint32_t cur = CurrentRecord();
            const size_t mid = view.size();
            for (uint32_t s : added) {
                // Noted before the filter is asked, because the kept index order also needs the
                // records the filter hides.
                NoteSortedChange(s);
                if (!Passes(s)) continue;
                view.push_back(s);
                AggAdd(s);
            }
            if (!idx.empty()) {
                auto less = [this](uint32_t a, uint32_t b) { return Less(a, b); };
                // The part from mid on holds this packet's visible rows. It is sorted by itself
                // first, since inplace_merge needs both halves in order.
                std::stable_sort(view.begin() + qsizetype(mid), view.end(), less);
                std::inplace_merge(view.begin(), view.begin() + qsizetype(mid), view.end(), less);
            }
            // Merged rows may have landed before the current record and shifted it, so the cursor
            // is moved to the record's new position.
            if (cur != None) q->SetCurrent(Find(cur));
        }
        NotifyOthers();
    }

    // Raises the failure of an earlier packet: the provider's cursor is gone with it.
    void CheckFetchFailure() const
    {
        if (!fetchFailure.isEmpty())
            q->Error(QStringLiteral("Not every record could be read%1: %2")
                         .arg(q->Name().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(q->Name()), fetchFailure));
    }

    // Takes the rows of one packet the provider gave; a packet asked for rows that is neither the last one nor
    // holds a row is a failure (reading on would never end).
    void TakePacket(const TDataPacket &p, bool last, int asked)
    {
        AppendRows(p.Rows);
        allFetched = last;
        if (!last && p.Rows.isEmpty() && asked != 0)
            fetchFailure = QStringLiteral("the provider sent an empty packet before its last record");
    }

    // Reads one packet and returns its number of rows, hidden ones included; 0 means there was
    // nothing left to read. With an index the rows may land anywhere in the view, not just at its
    // end.
    int Fetch(int count)
    {
        CheckFetchFailure();
        if (allFetched || !openProvider) return 0;
        Variant owner;
        q->BeforeGetRecords(q, owner);
        TDataPacket p;
        try {
            p = openProvider->GetNextPacket(count);
        } catch (const std::exception &e) {
            // The text is saved before the exception goes on, so that later reads can raise the
            // same reason through CheckFetchFailure.
            const auto *ex = dynamic_cast<const Exception *>(&e);
            fetchFailure = ex ? ex->Message() : QString::fromUtf8(e.what());
            throw;
        }
        // The end may be announced by the packet or by the provider; either one is enough.
        TakePacket(p, p.AllFetched || openProvider->AllFetched(), count);
        q->AfterGetRecords(q, owner);
        // Raises the failure TakePacket may just have noted for an empty packet, after the event
        // for received records has run.
        CheckFetchFailure();
        return int(p.Rows.size());
    }

    // Reads every remaining record packet by packet (never as one answer, whose size the connection bounds);
    // a packet that fails raises and leaves the dataset marked as not whole.
    void FetchRest()
    {
        // The loop below cannot spin on empty packets: one that is neither the last nor holds a
        // row has become a failure, which Fetch raises.
        CheckFetchFailure();
        while (!allFetched && openProvider) Fetch(kWholeReadPacket);
    }

    // The change packet of the log; recs (when given) receives the record of each packet record.
    TChangePacket BuildDelta(std::vector<uint32_t> *recs) const;
    // Takes the given records out of the change log as accepted (deleted ones leave for good).
    void MergeRecords(const std::vector<uint32_t> &recs);

    void RemoveFromNatural(uint32_t rec)
    {
        // A search through the whole natural order, used when a single record leaves the store.
        // Where many leave together, freeMarkedRecords drops them in one pass.
        auto &n = store->Natural;
        auto it = std::find(n.begin(), n.end(), rec);
        if (it != n.end()) n.erase(it);
    }
};

// ---- Index definitions ---------------------------------------------------------------------------------------

TIndexDef &TIndexDefs::Add(const QString &name, const QString &fields, TIndexOptions options)
{
    // The caller completes the definition through the returned reference, which points into the
    // list and should not be kept across another Add.
    TIndexDef d;
    d.Name = name;
    d.Fields = fields;
    d.Options = options;
    m_items.append(d);
    return m_items.last();
}

const TIndexDef *TIndexDefs::Find(const QString &name) const
{
    for (const TIndexDef &d : m_items)
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

// ---- Aggregates ----------------------------------------------------------------------------------------------

// Exact summation of doubles: partials holds non-overlapping values whose exact sum is the running total (each
// addition is split into the rounded sum and its rounding error with two-sum). Typically a handful of partials.
static void exactAdd(std::vector<double> &partials, double x)
{
    // Plain addition loses small terms: 1e16 + 1 gives 1e16 again. Here the lost 1 is kept, the
    // partials being 1 and 1e16, and adding -1e16 later leaves exactly 1. That is what lets Remove
    // take a value out of a running sum without leaving a rounding error behind.
    size_t i = 0;
    for (double y : partials) {
        // The formula for the rounding error holds only when x is the larger of the two in
        // magnitude.
        if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
        const double hi = x + y;
        const double lo = y - (hi - x);
        // Writes over entries the loop has already read, as i does not get ahead of it. Errors of
        // zero are dropped, which keeps the list short.
        if (lo != 0.0) partials[i++] = lo;
        x = hi;
    }
    partials.resize(i);
    if (x != 0.0 || partials.empty()) partials.push_back(x);
}

// The exact sum of the partials rounded once to the nearest double (ties to even).
static double exactSum(const std::vector<double> &partials)
{
    size_t n = partials.size();
    if (n == 0) return 0.0;
    // The partials grow in magnitude, so the sum starts from the last one. As soon as an addition
    // leaves a remainder, the smaller ones can matter only through the half-way case below.
    double hi = partials[--n];
    double lo = 0.0;
    while (n > 0) {
        const double x = hi;
        const double y = partials[--n];
        hi = x + y;
        lo = y - (hi - x);
        if (lo != 0.0) break;
    }
    // Half-way case: the rest of the partials decides the direction of the rounding.
    if (n > 0 && ((lo < 0 && partials[n - 1] < 0) || (lo > 0 && partials[n - 1] > 0))) {
        // For 1 + 2^-53 + 2^-105 the loop stops with hi = 1 and lo = 2^-53, a tie rounded to even.
        // The smaller positive partial shows that the true sum lies above the middle. Doubling lo
        // gives 2^-52, which adds to hi exactly, so the result becomes 1 + 2^-52.
        const double y = lo * 2;
        const double x = hi + y;
        if (y == x - hi) hi = x;
    }
    return hi;
}

void TAggregate::SetExpression(const QString &e)
{
    // On an active aggregate a faulty expression is reported here if the dataset is open and its
    // aggregates are on; otherwise it comes up when they are next bound or read.
    m_expression = e;
    Reset();
    if (m_active) m_dataSet->impl()->BindAggregates();
}

void TAggregate::SetActive(bool a)
{
    if (a == m_active) return;
    m_active = a;
    Reset();
    if (a) {
        try {
            m_dataSet->impl()->BindAggregates();
        } catch (...) {
            // A failed binding leaves the aggregate switched off, so it does not raise again at
            // each reading.
            m_active = false;
            Reset();
            throw;
        }
    }
}

void TAggregate::Reset()
{
    // Forgets the column and marks the totals dirty, so after the next binding they are counted
    // from the view and nothing of the old expression remains in them.
    m_bound = false;
    m_dirty = true;
    m_func = None;
    m_col = -1;
}

void TAggregate::Bind()
{
    // m_bound is set as the last step, so any error below leaves the aggregate unbound and without
    // a usable result.
    Reset();
    if (m_expression.trimmed().isEmpty()) {
        m_bound = true;   // no expression: the value stays Null
        return;
    }
    // Case and blanks do not matter: "Sum( [Total] )" gives SUM and [Total], and "count(*)" gives
    // COUNT and the star. The argument cannot contain parentheses.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(SUM|AVG|MIN|MAX|COUNT)\\s*\\(\\s*(\\*|[^()]*?)\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(m_expression);
    if (!m.hasMatch())
        throw EDatabaseError(
            QStringLiteral("Aggregate '%1': cannot parse the expression \"%2\"").arg(m_name, m_expression));
    const QString fn = m.captured(1).toUpper();
    const QString arg = m.captured(2).trimmed();
    m_func = fn == QStringLiteral("SUM") ? Sum
        : fn == QStringLiteral("AVG")    ? Avg
        : fn == QStringLiteral("MIN")    ? Min
        : fn == QStringLiteral("MAX")    ? Max
                                         : Count;
    if (arg == QStringLiteral("*")) {
        if (m_func != Count)
            throw EDatabaseError(QStringLiteral("Aggregate '%1': * is allowed only with COUNT").arg(m_name));
        // Column -1 makes COUNT count records instead of filled cells.
        m_col = -1;
    } else {
        QString name = arg;
        if (name.startsWith(u'[') && name.endsWith(u']')) name = name.mid(1, name.size() - 2);
        m_col = m_dataSet->impl()->ColOf(name);
        if (m_col < 0) throw EDatabaseError(QStringLiteral("Aggregate '%1': field '%2' not found").arg(m_name, name));
        // Text and blob columns are refused for SUM and AVG only; MIN, MAX and COUNT take any kind
        // of column.
        const TColKind k = m_dataSet->impl()->store->Kind(m_col);
        if ((m_func == Sum || m_func == Avg) && (k == TColKind::Str || k == TColKind::Blob))
            throw EDatabaseError(
                QStringLiteral("Aggregate '%1': %2 needs a numeric field, '%3' is not").arg(m_name, fn, name));
    }
    m_bound = true;
    m_dirty = true;
}

void TAggregate::Recompute() const
{
    auto *self = const_cast<TAggregate *>(this);
    // Starts from zero and runs Add over the visible records, so filtered and deleted ones do not
    // count. The view must already be up to date, which Value sees to before calling this.
    m_records = m_count = m_isum = 0;
    m_dsum.clear();
    m_extreme = Variant();
    m_dirty = false;
    const auto &view = m_dataSet->impl()->view;
    for (uint32_t r : view) self->Add(r);
}

void TAggregate::Add(uint32_t rec)
{
    // m_records counts every visible record, m_count those whose cell is not null. AVG divides by
    // the second, so null cells do not lower it.
    ++m_records;
    if (m_col < 0 || m_func == None) return;
    const TRecordStore &s = *m_dataSet->impl()->store;
    if (s.IsNull(m_col, rec)) return;
    ++m_count;
    switch (s.Kind(m_col)) {
    case TColKind::Int:
    case TColKind::Bool:
    case TColKind::Bcd:
        // These kinds are summed as integers, hence exactly. A Bcd cell comes as its raw value in
        // ten-thousandths: 12.5 adds 125000.
        m_isum += s.GetInt(m_col, rec);
        break;
    case TColKind::Float:
    case TColKind::Date:
        exactAdd(m_dsum, s.GetDouble(m_col, rec));
        break;
    default:
        break;
    }
    if (m_func == Min || m_func == Max) {
        const Variant v = s.GetVariant(m_col, rec);
        if (m_extreme.IsEmpty()) {
            m_extreme = v;
        } else {
            const TVariantRelationship r = VarCompareValue(v, m_extreme);
            if ((m_func == Min && r == vrLessThan) || (m_func == Max && r == vrGreaterThan)) m_extreme = v;
        }
    }
}

void TAggregate::Remove(uint32_t rec)
{
    // The exact reverse of Add, and it reads the same cells, so the record must still be
    // unchanged. Integer sums and the exact sum of doubles can both be undone this way.
    --m_records;
    if (m_col < 0 || m_func == None) return;
    const TRecordStore &s = *m_dataSet->impl()->store;
    if (s.IsNull(m_col, rec)) return;
    --m_count;
    switch (s.Kind(m_col)) {
    case TColKind::Int:
    case TColKind::Bool:
    case TColKind::Bcd:
        m_isum -= s.GetInt(m_col, rec);
        break;
    case TColKind::Float:
    case TColKind::Date:
        exactAdd(m_dsum, -s.GetDouble(m_col, rec));
        break;
    default:
        break;
    }
    // The runner-up was not remembered, so once a record equal to the extreme leaves, the next
    // reading has to look through the whole view. Removing any other record leaves the extreme
    // valid.
    if ((m_func == Min || m_func == Max) && !m_extreme.IsEmpty() &&
        VarCompareValue(s.GetVariant(m_col, rec), m_extreme) == vrEqual)
        m_dirty = true;
}

Variant TAggregate::Value() const
{
    if (!m_active || !m_dataSet->Active() || !m_dataSet->AggregatesActive()) return Variant::Null();
    if (!m_bound) const_cast<TAggregate *>(this)->Bind();
    if (m_func == None) return Variant::Null();
    // Comes before the test of m_dirty, because repairing the view may itself mark the aggregate
    // dirty.
    m_dataSet->impl()->EnsureView();
    if (m_dirty) Recompute();
    // With no visible record the result is Null, for COUNT as well. With records whose cells are
    // all null, COUNT of the field gives 0 and the other functions give Null.
    if (m_records == 0) return Variant::Null();
    if (m_func == Count) return Variant(qint64(m_col < 0 ? m_records : m_count));
    if (m_count == 0) return Variant::Null();
    const TColKind k = m_dataSet->impl()->store->Kind(m_col);
    switch (m_func) {
    case Sum:
        if (k == TColKind::Bcd) return Variant(Currency::fromRaw(m_isum));
        if (k == TColKind::Int || k == TColKind::Bool) return Variant(qint64(m_isum));
        return Variant(exactSum(m_dsum));
    case Avg:
        // 1.25 and 2.25 are 12500 and 22500 raw; 35000 / 10000 / 2 gives 1.75.
        if (k == TColKind::Bcd) return Variant(double(m_isum) / 10000.0 / double(m_count));
        if (k == TColKind::Int || k == TColKind::Bool) return Variant(double(m_isum) / double(m_count));
        return Variant(exactSum(m_dsum) / double(m_count));
    case Min:
    case Max:
        return m_extreme;
    default:
        return Variant::Null();
    }
}

TAggregates::~TAggregates()
{
    // The list owns its aggregates: pointers handed out by Add and Find end with Delete, Remove,
    // Clear or the list itself.
    qDeleteAll(m_items);
}

TAggregate *TAggregates::Add()
{
    auto *a = new TAggregate(m_dataSet);
    m_items.append(a);
    return a;
}

TAggregate *TAggregates::Find(const QString &name) const
{
    for (TAggregate *a : m_items)
        if (a->AggregateName().compare(name, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
}

void TAggregates::Delete(int i)
{
    delete m_items.takeAt(i);
}

void TAggregates::Remove(TAggregate *a)
{
    const int i = IndexOf(a);
    if (i >= 0) Delete(i);
}

void TAggregates::Clear()
{
    qDeleteAll(m_items);
    m_items.clear();
}

// ---- TClientDataSet ------------------------------------------------------------------------------------------

TClientDataSet::TClientDataSet(TComponent *AOwner) : TDataSet(AOwner), d(std::make_unique<Impl>(this)) {}

TClientDataSet::~TClientDataSet()
{
    if (d->store) {
        // Without this a clone that posts later would notify a cursor that no longer exists. The
        // buffer and key slots are given back because the store may live on in the clones.
        auto &c = d->store->Cursors;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
        if (d->buffer != None && d->store->KindOf(d->buffer) == TRecordStore::skBuffer) d->store->Free(d->buffer);
        if (d->keySlot != None) d->store->Free(d->keySlot);
    }
    if (d->openProvider) {
        // A provider that fails to close must not let an exception out of a destructor.
        try {
            d->openProvider->Close();
        } catch (...) {}
    }
    d->aggregates.Clear();
}

void TClientDataSet::AddFieldDef(const QString &name, TFieldType type, int size, bool required)
{
    TPacketField f;
    f.Name = name;
    f.DataType = type;
    f.Size = size;
    f.Required = required;
    d->fieldDefs.append(f);
}

QList<TPacketField> &TClientDataSet::FieldDefs()
{
    return d->fieldDefs;
}

void TClientDataSet::CreateDataSet()
{
    if (d->fieldDefs.isEmpty()) Error(QStringLiteral("Cannot create dataset '%1': no fields defined").arg(Name()));
    // Close drops the old store, so the new one has to be set after it. Open then finds a store
    // and needs no provider.
    Close();
    d->store = std::make_shared<TRecordStore>(d->fieldDefs);
    d->allFetched = true;
    Open();
}

void TClientDataSet::EmptyDataSet()
{
    CheckActive();
    // The pending edit is cancelled first, while its buffer and record still exist. The change log
    // is emptied along with the records, so nothing of this is sent as deletions to a provider.
    if (State() == dsEdit || State() == dsInsert) Cancel();
    emptyStore(*d->store);
    d->RebuildView();
    // The other cursors' views still list freed slots; a notice without a record makes them
    // rebuild whole.
    d->NotifyOthers();
    SetCurrent(-1);
    Resync();
}

TCustomRemoteServer *TClientDataSet::RemoteServer() const
{
    return d->remoteServer;
}
void TClientDataSet::SetRemoteServer(TCustomRemoteServer *s)
{
    d->remoteServer = s;
}
const QString &TClientDataSet::ProviderName() const
{
    return d->providerName;
}
void TClientDataSet::SetProviderName(const QString &n)
{
    d->providerName = n;
}
void TClientDataSet::SetProvider(std::shared_ptr<IDataProvider> p)
{
    // An open dataset goes on fetching from the provider it was opened with, while ApplyUpdates
    // resolves the provider again and so uses the new one.
    d->directProvider = std::move(p);
}
QList<TProviderParam> &TClientDataSet::Params()
{
    return d->params;
}
int TClientDataSet::PacketRecords() const
{
    return d->packetRecords;
}
void TClientDataSet::SetPacketRecords(int n)
{
    d->packetRecords = n < -1 ? -1 : n;
}
bool TClientDataSet::FetchOnDemand() const
{
    return d->fetchOnDemand;
}
void TClientDataSet::SetFetchOnDemand(bool v)
{
    d->fetchOnDemand = v;
}
bool TClientDataSet::AllFetched() const
{
    // After a failed packet the rows are known to be incomplete, so the answer is false even
    // though no further packet can be read; CanFetchMore is false then too.
    if (!d->fetchFailure.isEmpty()) return false;
    return d->allFetched || !d->openProvider;
}
bool TClientDataSet::CanFetchMore() const
{
    return d->fetchOnDemand && d->packetRecords > 0 && d->fetchFailure.isEmpty() && !d->allFetched && d->openProvider;
}
TApplyResult TClientDataSet::LastApplyResult() const
{
    return d->lastApply;
}

// ---- Open / close --------------------------------------------------------------------------------------------

void TClientDataSet::InternalOpen()
{
    // A store already in place comes from CreateDataSet, SetData or CloneCursor, and then nothing
    // is requested.
    if (!d->store) {
        auto provider = d->ResolveProvider();
        if (!provider)
            Error(QStringLiteral("Missing data provider or data packet%1")
                      .arg(Name().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Name())));
        const QStringList packetFields = d->PacketFieldList();
        Variant owner;
        BeforeGetRecords(this, owner);
        TDataPacket p = provider->Open(d->packetRecords, d->params, packetFields);
        // Set before the rows are taken, so that a packet with a bad row still leaves a provider
        // that InternalClose can close.
        d->openProvider = provider;
        d->fetchFailure.clear();
        d->store = std::make_shared<TRecordStore>(p.Fields);
        d->TakePacket(p, p.AllFetched || provider->AllFetched(), d->packetRecords);
        AfterGetRecords(this, owner);
        // All records at once: the provider may still hand them over in several packets (a failure closes the
        // dataset again: Open's cleanup).
        if (d->packetRecords < 0) d->FetchRest();
    }
    // From here on this cursor hears of changes other cursors make in the store.
    d->store->Cursors.push_back(this);
    CreateFields(d->store->Defs());
    int grouping = 0;
    // Index and filter are resolved against the store's columns and must both be ready before
    // RebuildView, which evaluates the one and sorts by the other.
    d->idx = d->ParseIndex(&grouping);
    d->groupingLevel = grouping;
    d->filter.reset();
    if (d->filtered)
        d->filter = TFilterExpr::Parse(d->filterText, *d->store, [this](const QString &n) { return d->ColOf(n); });
    d->RebuildView();
    d->viewDirty = false;
}

void TClientDataSet::InternalClose()
{
    // Bound column numbers belong to the layout that is about to go.
    d->UnbindAggregates();
    if (d->store) {
        auto &c = d->store->Cursors;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
        // Buffer and key slots are freed by hand because the store outlives this cursor when a
        // clone shares it. If no clone does, the records and their unsent changes go with it.
        if (d->buffer != None && d->store->KindOf(d->buffer) == TRecordStore::skBuffer) d->store->Free(d->buffer);
        if (d->keySlot != None) d->store->Free(d->keySlot);
    }
    d->buffer = d->editRec = d->keySlot = None;
    d->store.reset();
    d->view.clear();
    d->DropSorted();
    d->changed.clear();
    d->filter.reset();
    d->viewDirty = d->viewStale = false;
    if (d->openProvider) {
        // The member is emptied before the call, and a failure to close is ignored, so closing the
        // dataset always gets to its end.
        auto p = std::move(d->openProvider);
        d->openProvider.reset();
        try {
            p->Close();
        } catch (...) {}
    }
    d->allFetched = true;
    d->fetchFailure.clear();
    DestroyFields();
}

void TClientDataSet::InternalRefresh()
{
    if (!d->openProvider && !d->directProvider && !d->remoteServer) return;
    // Fresh records would replace the changed ones and the log with them, so unsent changes stop
    // the refresh.
    if (d->store->ChangeCount > 0)
        Error(QStringLiteral("Must apply updates before refreshing data%1")
                  .arg(Name().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Name())));
    auto provider = d->openProvider ? d->openProvider : d->ResolveProvider();
    const int pos = CurrentPos();
    provider->Close();
    Variant owner;
    BeforeGetRecords(this, owner);
    // The old records are still untouched at this point: if the provider fails to open, they
    // remain in the store.
    TDataPacket p = provider->Open(d->packetRecords, d->params, d->PacketFieldList());
    d->openProvider = provider;
    // The new records replace the old ones in the shared store, so clone cursors follow.
    bool sameLayout = p.Fields.isEmpty() || p.Fields.size() == d->store->Defs().size();
    // Names and types are compared column by column, in order. A packet without a field list
    // counts as the same layout.
    for (int i = 0; sameLayout && i < p.Fields.size(); ++i)
        sameLayout =
            p.Fields[i].Name == d->store->Defs()[i].Name && p.Fields[i].DataType == d->store->Defs()[i].DataType;
    // With other fields this cursor moves to a store of its own, and clones stay on the old one
    // with the old records. Index, filter and aggregates are resolved again because their column
    // numbers meant the old layout.
    if (!sameLayout) {
        auto &c = d->store->Cursors;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
        d->store = std::make_shared<TRecordStore>(p.Fields);
        d->store->Cursors.push_back(this);
        d->UnbindAggregates();
        CreateFields(d->store->Defs());
        int grouping = 0;
        d->idx = d->ParseIndex(&grouping);
        if (d->filtered)
            d->filter = TFilterExpr::Parse(d->filterText, *d->store, [this](const QString &n) { return d->ColOf(n); });
    } else {
        emptyStore(*d->store);
    }
    // The dataset is still active, so AppendRows will add to the view; it must not find the freed
    // slots of the old records there.
    d->view.clear();
    d->fetchFailure.clear();
    d->TakePacket(p, p.AllFetched || provider->AllFetched(), d->packetRecords);
    if (d->packetRecords < 0) d->FetchRest();
    d->RebuildView();
    d->NotifyOthers();
    d->BindAggregates();
    SetCurrent(d->view.empty() ? -1 : std::clamp(pos, 0, int(d->view.size()) - 1));
    AfterGetRecords(this, owner);
    // The cursor keeps its position: packets are fetched on demand up to it, as scrolling there did before.
    if (d->fetchOnDemand && d->packetRecords > 0) {
        // At position 120 with packets of 50 and no filter, two more packets are read, up to 150
        // rows, before the cursor returns to 120. A fetch that brings no row ends the loop, and
        // the position is then clamped.
        while (pos >= int(d->view.size()) && !AllFetched() && d->Fetch(d->packetRecords) > 0) {}
        SetCurrent(d->view.empty() ? -1 : std::clamp(pos, 0, int(d->view.size()) - 1));
    }
}

int TClientDataSet::ViewCount() const
{
    d->EnsureView();
    return int(d->view.size());
}

bool TClientDataSet::FetchMoreRecords()
{
    if (!d->fetchOnDemand || d->packetRecords <= 0 || AllFetched()) return false;
    return d->Fetch(d->packetRecords) > 0;
}

void TClientDataSet::FetchAllRecords()
{
    // This is the request made on the dataset's own account, so it obeys fetchOnDemand and the
    // packet size 0. FetchAll ignores both and reads whatever remains.
    d->CheckFetchFailure();
    if (!d->fetchOnDemand || d->packetRecords == 0 || AllFetched()) return;
    d->FetchRest();
}

int TClientDataSet::GetNextPacket()
{
    CheckActive();
    // Without a packet size the provider is asked with -1. The returned count includes rows the
    // filter hides.
    const int n = d->Fetch(d->packetRecords > 0 ? d->packetRecords : -1);
    if (n > 0) {
        // A dataset that had no current record gets its first one; otherwise the cursor stays
        // where it is.
        if (CurrentPos() < 0 && !d->view.empty()) SetCurrent(0);
        DataEvent(deDataSetChange);
    }
    return n;
}

void TClientDataSet::FetchAll()
{
    CheckActive();
    const int before = int(d->view.size());
    d->FetchRest();
    // Counts visible rows: if the filter hides everything that was read, no change is announced.
    const int n = int(d->view.size()) - before;
    if (n > 0) {
        if (CurrentPos() < 0 && !d->view.empty()) SetCurrent(0);
        DataEvent(deDataSetChange);
    }
}

void TIncClientDataSet::ResetIncrementalFetch()
{
    if (Active()) return;   // an open dataset keeps reading its provider; the reset applies to the next open
    impl()->allFetched = true;
    impl()->openProvider.reset();
}

uint32_t TClientDataSet::RecordIdAt(int pos) const
{
    d->EnsureView();
    return pos >= 0 && size_t(pos) < d->view.size() ? d->view[size_t(pos)] : None;
}

int TClientDataSet::PositionOf(uint32_t id) const
{
    d->EnsureView();
    return d->Find(id);
}

bool TClientDataSet::RecordExists(uint32_t id) const
{
    return d->store && d->store->KindOf(id) == TRecordStore::skRecord && d->store->Status[id] != usDeleted;
}

uint32_t TClientDataSet::RecordGeneration(uint32_t id) const
{
    // A slot can be reused after its record is gone, so whoever keeps a record number should keep
    // the generation beside it and compare both.
    return d->store && id < d->store->SlotCount() ? d->store->Gen[id] : 0;
}

// ---- Field values --------------------------------------------------------------------------------------------

Variant TClientDataSet::ReadValue(const TField *f, bool old) const
{
    const int col = f->FieldNo();
    if (old) {
        if (State() == dsInsert) return Variant::Null();
        // The old value during an edit is read from the record, not from the buffer. If the record
        // was changed earlier and is still in the log, the original row kept then is read instead,
        // so posts in between do not alter the old value.
        const uint32_t rec = State() == dsEdit ? d->editRec : d->CurrentRecord();
        if (rec == None) return Variant::Null();
        auto it = d->store->Orig.find(rec);
        return d->store->GetVariant(col, it != d->store->Orig.end() ? it->second : rec);
    }
    uint32_t slot;
    // Edits read their buffer and a key search its key slot, so what was just written is read back
    // before any post. Other states read the current record of an up-to-date view.
    switch (State()) {
    case dsEdit:
    case dsInsert:
        slot = d->buffer;
        break;
    case dsSetKey:
        slot = d->keySlot;
        break;
    default:
        d->EnsureView();
        slot = d->CurrentRecord();
        break;
    }
    if (slot == None) return Variant::Null();
    return d->store->GetVariant(col, slot);
}

bool TClientDataSet::ReadIsNull(const TField *f) const
{
    uint32_t slot;
    switch (State()) {
    case dsEdit:
    case dsInsert:
        slot = d->buffer;
        break;
    case dsSetKey:
        slot = d->keySlot;
        break;
    default:
        d->EnsureView();
        slot = d->CurrentRecord();
        break;
    }
    return slot == None || d->store->IsNull(f->FieldNo(), slot);
}

TDataSet::TNumberRead TClientDataSet::ReadNumber(const TField *f, qint64 &i, double &v) const
{
    const Impl &x = *d;
    uint32_t slot;
    const TDataSetState st = State();
    // A shorter way for numbers that builds no Variant. Both this and the browse branch below
    // avoid a call that would have nothing to do.
    if (st == dsEdit || st == dsInsert)   // a calculation's reads of the line it edits
        slot = x.buffer;
    else if (st == dsBrowse && !x.viewDirty) {   // browsing an up-to-date view
        const int pos = CurrentPos();
        // The cast turns position -1 into a very large number, so one comparison covers both ends
        // of the view.
        slot = unsigned(pos) < x.view.size() ? x.view[size_t(pos)] : None;
    } else if (st == dsSetKey)
        slot = x.keySlot;
    else {
        x.EnsureView();
        slot = x.CurrentRecord();
    }
    const TRecordStore &s = *x.store;
    const int col = f->FieldNo();
    switch (s.Kind(col)) {
    case TColKind::Int:
        if (slot == None || s.IsNull(col, slot)) return nrNull;
        i = s.GetInt(col, slot);
        return nrInt;
    case TColKind::Float:
    case TColKind::Date:
        if (slot == None || s.IsNull(col, slot)) return nrNull;
        v = s.GetDouble(col, slot);
        return nrDouble;
    default:
        // The remaining kinds, Bool and Bcd among them, are left to the general reading through a
        // Variant, and the two outputs are not set.
        return nrGeneral;
    }
}

Variant TClientDataSet::ReadRecordValue(uint32_t id, const TField *f, bool old) const
{
    // A handler run for display may have closed the dataset or deleted records: such a read gives Null.
    if (!d->store || d->store->KindOf(id) != TRecordStore::skRecord) return Variant::Null();
    if (old) {
        auto it = d->store->Orig.find(id);
        // The kept original row is a slot like any other, so reading the old value only needs the
        // other number.
        if (it != d->store->Orig.end()) id = it->second;
    }
    return d->store->GetVariant(f->FieldNo(), id);
}

int TClientDataSet::InsertRowPos() const
{
    d->EnsureView();
    const int n = int(d->view.size());
    if (d->appendMode) return n;
    // The new record goes before its anchor record; another cursor's change may have moved that.
    if (d->anchorPos >= 0 && d->anchorPos < n && d->view[size_t(d->anchorPos)] == d->anchor) return d->anchorPos;
    // The recorded position no longer fits, so the anchor is searched. If it has left the view the
    // new row is shown at the end.
    const int pos = d->anchor == None ? -1 : d->Find(d->anchor);
    return pos < 0 ? n : pos;
}

// A finite double written to a float column is stored as it is: the conversion to the column's form and back would
// give the same number (SetAsFloat, the line calculations' figures).
static inline bool plainDouble(const TRecordStore &s, int col, const Variant &v, double &d)
{
    if (v.VarType() != varDouble || s.Kind(col) != TColKind::Float) return false;
    d = v.DoubleValue();
    // NaN and infinities take the general conversion instead.
    return std::isfinite(d);
}

void TClientDataSet::WriteValue(TField *f, const Variant &v)
{
    Impl &x = *d;
    const TDataSetState st = State();
    const uint32_t slot = st == dsSetKey ? x.keySlot : x.buffer;
    if (slot == None) Error(QStringLiteral("Cannot modify field '%1': no record buffer").arg(f->FieldName()));
    const int col = f->FieldNo();
    TRecordStore &s = *x.store;
    double number;
    if (plainDouble(s, col, v, number))
        s.SetDouble(col, slot, number);
    else
        s.SetVariant(col, slot, v, f->DisplayName());
    // Marks the cell for InternalPost: column 65 is bit 1 of word 1. An insert needs no marks,
    // because its buffer becomes the record whole.
    if (st == dsEdit) x.written[size_t(col) >> 6] |= uint64_t(1) << (col & 63);
}

Variant TClientDataSet::ConvertValue(const TField *f, const Variant &v) const
{
    const int col = f->FieldNo();
    double number;
    if (plainDouble(*d->store, col, v, number)) return v;
    // Takes the value into the column's cell form and back without storing it, so the caller gets
    // what a read after the write would give.
    return d->store->CellToVariant(col, d->store->ToCell(col, v, f->DisplayName()));
}

// ---- Editing -------------------------------------------------------------------------------------------------

void TClientDataSet::InternalInitRecord(bool append)
{
    d->EnsureView();
    // The new record lives outside the natural order until it is posted. In an empty view an
    // insert is treated as an append, as there is no record to go before.
    d->buffer = d->store->Alloc(TRecordStore::skBuffer);
    d->appendMode = append || d->view.empty();
    d->anchorPos = d->appendMode ? -1 : CurrentPos();
    d->anchor = d->appendMode ? None : d->CurrentRecord();
}

void TClientDataSet::InternalEdit()
{
    d->EnsureView();
    const uint32_t rec = d->CurrentRecord();
    if (rec == None) Error(QStringLiteral("Cannot edit: no current record"));
    d->editRec = rec;
    // Slot number and generation together name the record; the post checks both, since another
    // cursor may delete it meanwhile.
    d->editGen = d->store->Gen[rec];
    d->buffer = d->store->Alloc(TRecordStore::skBuffer);
    d->store->CopyRow(rec, d->buffer);
    // One bit per column rounded up to whole words: 70 columns take 2. The version is read
    // together with the copy, so the post can tell whether the store changed after it.
    d->written.assign(size_t(d->store->ColCount() + 63) / 64, 0);
    d->editVersion = d->store->Version;
}

void TClientDataSet::InternalCancel()
{
    // The record itself was not touched during the edit, so dropping the buffer undoes everything.
    if (d->buffer != None) d->store->Free(d->buffer);
    d->buffer = d->editRec = None;
    d->anchor = None;
}

void TClientDataSet::InternalPost()
{
    TRecordStore &s = *d->store;
    d->EnsureView();
    // Taken now because both branches reset buffer and editRec before the other cursors are told
    // which record changed.
    const uint32_t postedRec = State() == dsInsert ? d->buffer : d->editRec;
    if (State() == dsInsert) {
        const uint32_t rec = d->buffer;
        // The buffer slot becomes the record without copying, and the buffer is let go at once so
        // that a later cancel or close cannot free a record.
        s.SetKind(rec, TRecordStore::skRecord);
        d->buffer = None;
        if (s.LogChanges) {
            s.Status[rec] = usInserted;
            s.ChangeCount++;
            s.LogFirstChange(rec);
        } else {
            s.Status[rec] = usUnmodified;
        }
        // Natural order: before the anchor record, or at the end.
        if (d->anchor != None) {
            // If the anchor has meanwhile left the store the search ends at the end of the list,
            // and the record goes last.
            auto it = std::find(s.Natural.begin(), s.Natural.end(), d->anchor);
            s.Natural.insert(it, rec);
        } else {
            s.Natural.push_back(rec);
        }
        // A new record the filter rejects is stored and logged but does not enter the view, and
        // the cursor stays put.
        if (d->Passes(rec)) {
            int pos;
            if (!d->idx.empty()) {
                pos = d->InsertPosition(rec);
            } else if (d->anchor == None) {
                pos = int(d->view.size());
            } else {
                pos = (d->anchorPos >= 0 && size_t(d->anchorPos) < d->view.size() &&
                       d->view[size_t(d->anchorPos)] == d->anchor)
                    ? d->anchorPos
                    : d->Find(d->anchor);
                if (pos < 0) pos = int(d->view.size());
            }
            d->view.insert(d->view.begin() + pos, rec);
            d->AggAdd(rec);
            SetCurrent(pos);
        }
        d->anchor = None;
    } else {
        const uint32_t rec = d->editRec;
        // Checked before anything is changed. The generation catches the case where the slot is in
        // use again for a different record, which kind and status alone would accept.
        if (rec == None || s.KindOf(rec) != TRecordStore::skRecord || s.Status[rec] == usDeleted ||
            s.Gen[rec] != d->editGen)
            Error(QStringLiteral("Record not found: the edited record was deleted by another cursor"));
        const int cur = CurrentPos();
        const int oldPos =
            (cur >= 0 && size_t(cur) < d->view.size() && d->view[size_t(cur)] == rec) ? cur : d->Find(rec);
        // Both the key comparison and the removal from the aggregates need the old values, so they
        // come before the copy below.
        const bool keyChanged = !d->idx.empty() && d->CompareIdx(rec, d->buffer, d->idx.size()) != 0;
        if (oldPos >= 0) d->AggRemove(rec);
        // The original row is kept at the first change only. Later posts find the status already
        // modified and leave it, so it remains the row as it was before the log began. Inserted
        // records have no original.
        if (s.LogChanges && s.Status[rec] == usUnmodified) {
            const uint32_t orig = s.Alloc(TRecordStore::skOriginal);
            s.CopyRow(rec, orig);
            s.Orig[rec] = orig;
            s.Status[rec] = usModified;
            s.ChangeCount++;
            s.LogFirstChange(rec);
        }
        // While the version stands the record equals what the buffer was copied from, and the
        // marked cells are enough: a change to 2 of 40 columns copies 2 cells. Otherwise the whole
        // row is copied.
        if (s.Version == d->editVersion && d->written.size() == size_t(s.ColCount() + 63) / 64)
            s.CopyCells(d->buffer, rec, d->written.data());
        else
            s.CopyRow(d->buffer, rec);
        s.Free(d->buffer);
        d->buffer = d->editRec = None;
        const bool passes = d->Passes(rec);
        int pos = oldPos;
        // A record leaves its place when the filter rejects its new values or its index key
        // changed. In the second case it comes back at its new place below.
        if (oldPos >= 0 && (!passes || keyChanged)) {
            d->view.erase(d->view.begin() + oldPos);
            pos = -1;
        }
        if (passes && pos < 0) {
            // Without an index an edited record keeps its place, and one that was not visible
            // before goes to the end.
            pos = d->idx.empty() ? std::min(oldPos < 0 ? int(d->view.size()) : oldPos, int(d->view.size()))
                                 : d->InsertPosition(rec);
            d->view.insert(d->view.begin() + pos, rec);
        }
        if (passes) {
            d->AggAdd(rec);
            SetCurrent(pos);
        } else {
            SetCurrent(oldPos);
        }
    }
    // The cursor's own view is already right, but the order kept for the filter may still have the
    // record at its old place.
    d->NoteSortedChange(postedRec);
    d->NotifyOthers(postedRec);
    s.MaybeCompact();
}

void TClientDataSet::InternalDelete()
{
    TRecordStore &s = *d->store;
    d->EnsureView();
    if (State() == dsEdit) InternalCancel();
    const int pos = CurrentPos();
    const uint32_t rec = d->CurrentRecord();
    if (rec == None) Error(QStringLiteral("Cannot delete: no current record"));
    // The aggregates read the record's cells, so this comes before the slot may be freed.
    d->AggRemove(rec);
    d->view.erase(d->view.begin() + pos);
    // A record inserted here is unknown to the provider, so it vanishes together with its change.
    // A modified one is already counted and only changes status. An unchanged one is counted now
    // and stays in the natural order as deleted, so it can be sent or brought back.
    switch (s.Status[rec]) {
    case usInserted:
        d->RemoveFromNatural(rec);
        s.Free(rec);
        s.ChangeCount--;
        break;
    case usModified:
        s.Status[rec] = usDeleted;
        break;
    default:
        if (s.LogChanges) {
            s.Status[rec] = usDeleted;
            s.ChangeCount++;
            s.LogFirstChange(rec);
        } else {
            d->RemoveFromNatural(rec);
            s.Free(rec);
        }
        break;
    }
    // The next record moves up to the same position. After the last one is deleted the cursor goes
    // to the one before it, and after the only one to -1.
    SetCurrent(std::min(pos, int(d->view.size()) - 1));
    d->NoteSortedChange(rec);
    d->NotifyOthers(rec);
    s.MaybeCompact();
}

// ---- Searching -----------------------------------------------------------------------------------------------

int TClientDataSet::FindRecord(const QList<TField *> &fields, const QList<Variant> &values, TLocateOptions options)
{
    d->EnsureView();
    const bool caseIns = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    std::vector<TCellValue> cells;
    std::vector<int> cols;
    for (int i = 0; i < fields.size(); ++i) {
        cols.push_back(fields[i]->FieldNo());
        // Each value is converted once into the form of its column, so the search compares cells
        // and a value that does not fit raises before it starts.
        cells.push_back(d->store->ToCell(cols.back(), values[i], fields[i]->DisplayName()));
    }
    const TRecordStore &s = *d->store;
    auto search = [&]() -> int {
        // Indexed: the key fields are the leading index fields with the same text comparison.
        bool indexed = cols.size() <= d->idx.size();
        for (size_t i = 0; indexed && i < cols.size(); ++i) {
            indexed = d->idx[i].col == cols[i] && (s.Kind(cols[i]) != TColKind::Str || d->idx[i].caseIns == caseIns);
        }
        if (indexed) {
            auto keyCmp = [&](uint32_t rec) {
                for (size_t i = 0; i < cols.size(); ++i) {
                    // In the indexed search a partial match is allowed for the last key field
                    // alone; a prefix on an earlier field would break the order the binary search
                    // depends on. A descending column flips its sign, as in CompareIdx.
                    int c = s.CompareValue(cols[i], rec, cells[i], caseIns, partial && i + 1 == cols.size());
                    if (c != 0) return d->idx[i].desc ? -c : c;
                }
                return 0;
            };
            auto it =
                std::partition_point(d->view.begin(), d->view.end(), [&](uint32_t rec) { return keyCmp(rec) < 0; });
            // The partition point is the first record not before the key, so with several matches
            // the first in view order is returned.
            if (it != d->view.end() && keyCmp(*it) == 0) return int(it - d->view.begin());
            return -1;
        }
        for (size_t p = 0; p < d->view.size(); ++p) {
            const uint32_t rec = d->view[p];
            bool match = true;
            for (size_t i = 0; match && i < cols.size(); ++i)
                match = s.CompareValue(cols[i], rec, cells[i], caseIns, partial) == 0;
            if (match) return int(p);
        }
        return -1;
    };
    int pos = search();
    // After a failed packet a miss proves nothing, as the record may be among the unread ones, so
    // the failure is raised. A hit is returned normally.
    if (pos < 0) d->CheckFetchFailure();
    if (pos < 0 && d->fetchOnDemand && d->packetRecords != 0 && !AllFetched()) {
        // The rest is read only after a miss, and the search is then repeated from the start
        // because new rows may have been merged anywhere into the view.
        d->FetchRest();
        pos = search();
    }
    return pos;
}

// ---- Change log ----------------------------------------------------------------------------------------------

bool TClientDataSet::LogChanges() const
{
    return d->store ? d->store->LogChanges : true;
}

void TClientDataSet::SetLogChanges(bool v)
{
    // The switch belongs to the store, so it applies to clones as well, and setting it on a closed
    // dataset has no effect.
    if (d->store) d->store->LogChanges = v;
}

int TClientDataSet::ChangeCount() const
{
    return d->store ? d->store->ChangeCount : 0;
}

TUpdateStatus TClientDataSet::UpdateStatus() const
{
    if (!d->store) return State() == dsInsert ? usInserted : usUnmodified;
    // A row read for display (a grid's cell-colour handler) answers for itself.
    const uint32_t shown = DisplayRecordId();
    if (shown != None)
        return d->store->KindOf(shown) == TRecordStore::skRecord ? TUpdateStatus(d->store->Status[shown])
                                                                 : usUnmodified;
    if (State() == dsInsert) return usInserted;
    const uint32_t rec = State() == dsEdit ? d->editRec : d->CurrentRecord();
    return rec == None ? usUnmodified : TUpdateStatus(d->store->Status[rec]);
}

static QList<Variant> rowValues(const TRecordStore &s, uint32_t slot)
{
    QList<Variant> r;
    r.reserve(s.ColCount());
    for (int c = 0; c < s.ColCount(); ++c) r.append(s.GetVariant(c, slot));
    return r;
}

TChangePacket TClientDataSet::DeltaPacket() const
{
    return d->BuildDelta(nullptr);
}

TChangePacket TClientDataSet::Impl::BuildDelta(std::vector<uint32_t> *recs) const
{
    TChangePacket p;
    if (!store) return p;
    const TRecordStore &s = *store;
    p.Fields = s.Defs();
    p.Records.reserve(qsizetype(s.ChangeCount));
    for (const auto &[rec, seq] : s.ChangeOrder) {
        // An entry counts while its number still equals the slot's. Slots that were accepted, or
        // freed and used again, leave old entries behind, and this test skips them.
        if (s.SlotSeq[rec] != seq || s.KindOf(rec) != TRecordStore::skRecord) continue;
        TChangeRecord r;
        auto orig = s.Orig.find(rec);
        switch (s.Status[rec]) {
        case usModified:
            r.Change = TChangeRecord::Modified;
            r.OldValues = rowValues(s, orig->second);
            r.NewValues.reserve(s.ColCount());
            // Unchanged cells are sent as empty variants, which shows the receiver what was
            // written: a row 1, 5, 9 whose second field became 8 has old values 1, 5, 9 and new
            // values empty, 8, empty.
            for (int c = 0; c < s.ColCount(); ++c)
                r.NewValues.append(s.SameCell(c, orig->second, rec) ? Variant() : s.GetVariant(c, rec));
            break;
        case usInserted:
            r.Change = TChangeRecord::Inserted;
            r.NewValues = rowValues(s, rec);
            break;
        case usDeleted:
            r.Change = TChangeRecord::Deleted;
            // A record that was modified before it was deleted is sent with its original values,
            // not with the unsent ones.
            r.OldValues = rowValues(s, orig != s.Orig.end() ? orig->second : rec);
            break;
        default:
            continue;
        }
        p.Records.append(r);
        // Appended together with the packet record, so both lists have the same index;
        // ApplyUpdates depends on that.
        if (recs) recs->push_back(rec);
    }
    return p;
}

// Status of a record the settling of the change log removes from the store.
constexpr uint8_t kStatusRemoved = 0xFF;

// Frees the records marked kStatusRemoved and drops them from the natural order.
static void freeMarkedRecords(TRecordStore &s)
{
    // One pass over the natural order, however many records leave. The kept ones stay in their
    // order.
    TBigArray<uint32_t> keep;
    keep.reserve(s.Natural.size());
    for (uint32_t r : s.Natural) {
        if (s.Status[r] == kStatusRemoved)
            s.Free(r);
        else
            keep.push_back(r);
    }
    s.Natural.swap(keep);
}

// Ends a pass over the whole change log: frees the kept original rows, then (when any record was marked
// kStatusRemoved) the marked records, and empties the log.
static void settleChangeLog(TRecordStore &s, bool removed)
{
    for (const auto &o : s.Orig) s.Free(o.second);
    s.Orig.clear();
    if (removed) freeMarkedRecords(s);
    s.ChangeOrder.clear();
    s.ChangeCount = 0;
}

void TClientDataSet::Impl::MergeRecords(const std::vector<uint32_t> &recs)
{
    TRecordStore &s = *store;
    bool removed = false;
    for (uint32_t rec : recs) {
        // Records without an open entry in the log have nothing to accept.
        if (s.KindOf(rec) != TRecordStore::skRecord || s.SlotSeq[rec] == 0) continue;
        if (s.Status[rec] == usDeleted) {
            s.Status[rec] = kStatusRemoved;
            removed = true;
        } else {
            s.Status[rec] = usUnmodified;
        }
        auto orig = s.Orig.find(rec);
        if (orig != s.Orig.end()) {
            s.Free(orig->second);
            s.Orig.erase(orig);
        }
        // Zero takes the record out of the log. Its entry in ChangeOrder stays but no longer
        // matches, so BuildDelta passes over it.
        s.SlotSeq[rec] = 0;
        --s.ChangeCount;
    }
    if (removed) freeMarkedRecords(s);
}

Variant TClientDataSet::Delta() const
{
    return ChangePacketToVariant(DeltaPacket());
}

void TClientDataSet::MergeChangeLog()
{
    if (!d->store) return;
    TRecordStore &s = *d->store;
    bool removed = false;
    for (const auto &[rec, seq] : s.ChangeOrder) {
        if (s.SlotSeq[rec] != seq || s.KindOf(rec) != TRecordStore::skRecord) continue;
        // Accepts every change as it stands. No view is rebuilt: the accepted records keep their
        // cells, and the deleted ones were already left out of the views.
        if (s.Status[rec] == usDeleted) {
            s.Status[rec] = kStatusRemoved;
            removed = true;
        } else {
            s.Status[rec] = usUnmodified;
        }
        s.SlotSeq[rec] = 0;
    }
    settleChangeLog(s, removed);
}

void TClientDataSet::CancelUpdates()
{
    if (!Active()) return;
    if (State() == dsEdit || State() == dsInsert) Cancel();
    TRecordStore &s = *d->store;
    bool removed = false;
    for (const auto &[rec, seq] : s.ChangeOrder) {
        if (s.SlotSeq[rec] != seq || s.KindOf(rec) != TRecordStore::skRecord) continue;
        auto orig = s.Orig.find(rec);
        // An inserted record goes away. A modified or deleted one gets its original row back if
        // one was kept; a record deleted without earlier changes has none and only needs its
        // status, which returns it to its old place in the natural order.
        if (s.Status[rec] == usInserted) {
            s.Status[rec] = kStatusRemoved;
            removed = true;
        } else {
            if (orig != s.Orig.end()) s.CopyRow(orig->second, rec);
            s.Status[rec] = usUnmodified;
        }
        s.SlotSeq[rec] = 0;
    }
    settleChangeLog(s, removed);
    d->RebuildKeepingCurrent();
    d->NotifyOthers();
    Resync();
}

void TClientDataSet::RevertRecord()
{
    CheckActive();
    if (State() == dsEdit || State() == dsInsert) Cancel();
    d->EnsureView();
    const uint32_t rec = d->CurrentRecord();
    TRecordStore &s = *d->store;
    // A zero here means the record has no logged change to undo.
    if (rec == None || s.SlotSeq[rec] == 0) return;
    if (s.Status[rec] == usInserted) {
        s.Status[rec] = kStatusRemoved;
        freeMarkedRecords(s);
    } else {
        auto orig = s.Orig.find(rec);
        if (orig != s.Orig.end()) {
            s.CopyRow(orig->second, rec);
            s.Free(orig->second);
            s.Orig.erase(orig);
        }
        s.Status[rec] = usUnmodified;
        s.SlotSeq[rec] = 0;
    }
    --s.ChangeCount;
    d->RebuildKeepingCurrent();
    d->NotifyOthers();
    Resync();
}

int TClientDataSet::ApplyUpdates(int maxErrors)
{
    CheckBrowseMode();
    if (ChangeCount() == 0) return 0;
    auto provider = d->ResolveProvider();
    if (!provider) Error(QStringLiteral("Cannot apply updates of dataset '%1': it has no provider").arg(Name()));
    std::vector<uint32_t> recs;
    const TChangePacket delta = d->BuildDelta(&recs);
    d->lastApply = provider->ApplyUpdates(delta, maxErrors);
    // Failures come back as indices into the packet: with records 12, 7 and 30 sent and index 1
    // failed, 12 and 30 leave the log and 7 stays. If errors are reported but no record is named,
    // the whole log stays.
    if (d->lastApply.ErrorCount == 0) {
        MergeChangeLog();
    } else if (!d->lastApply.FailedRecords.isEmpty()) {
        // The provider kept the other records: they leave the log, the failed ones stay for another try.
        std::vector<uint32_t> applied;
        for (size_t i = 0; i < recs.size(); ++i)
            if (!d->lastApply.FailedRecords.contains(int(i))) applied.push_back(recs[i]);
        d->MergeRecords(applied);
    }
    return d->lastApply.ErrorCount;
}

TClientDataSet::TStorageStats TClientDataSet::StorageStats() const
{
    TStorageStats r;
    if (!d->store) return r;
    r.TextUnits = d->store->TextArenaSize();
    r.TextGarbage = d->store->TextGarbage();
    r.Compactions = d->store->Compactions();
    r.Slots = d->store->SlotCount();
    return r;
}

// ---- Data as a variant ---------------------------------------------------------------------------------------

Variant TClientDataSet::Data() const
{
    if (!d->store) return Variant::Null();
    const TRecordStore &s = *d->store;
    // Each row is written as its status, its values and its original row or Null, in natural order
    // and with deleted records included, so SetData can restore the change log as well.
    TVariantArray rows;
    rows.reserve(qsizetype(s.Natural.size()));
    for (uint32_t r : s.Natural) {
        auto orig = s.Orig.find(r);
        TVariantArray row{Variant(int(s.Status[r])), Variant(TVariantArray(rowValues(s, r))),
                          orig != s.Orig.end() ? Variant(TVariantArray(rowValues(s, orig->second))) : Variant::Null()};
        rows.append(Variant(row));
    }
    return Variant(
        TVariantArray{Variant(QStringLiteral("CorvanData1")), PacketFieldsToVariant(s.Defs()), Variant(rows)});
}

void TClientDataSet::SetData(const Variant &data)
{
    auto bad = [this](const QString &what) {
        Error(QStringLiteral("Dataset '%1': the data is not a dataset content (%2)").arg(Name(), what));
    };
    if (!data.IsArray() || data.Count() != 3 || data[data.LowBound()].ToString() != QStringLiteral("CorvanData1"))
        bad(QStringLiteral("unknown format"));
    const int lo = data.LowBound();
    const QList<TPacketField> defs = PacketFieldsFromVariant(data[lo + 1]);
    // The new store is filled aside and takes the place of the old one only after the last row was
    // accepted; faulty data leaves the open dataset as it was.
    auto store = std::make_shared<TRecordStore>(defs);
    const Variant &rows = data[lo + 2];
    if (!rows.IsArray()) bad(QStringLiteral("no rows"));
    const int cols = int(defs.size());
    // Used for current and original rows alike. A conversion error is raised again with the row
    // number.
    auto fill = [&](uint32_t slot, const Variant &vals, int rowNo) {
        if (!vals.IsArray() || vals.Count() != cols)
            bad(QStringLiteral("row %1 has a wrong number of values").arg(rowNo));
        try {
            for (int c = 0; c < cols; ++c) store->SetVariant(c, slot, vals[vals.LowBound() + c], defs[c].Name);
        } catch (EDatabaseError &e) {
            bad(QStringLiteral("row %1: %2").arg(rowNo).arg(e.Message()));
        }
    };
    for (int i = 0; i < rows.Count(); ++i) {
        const Variant &row = rows[rows.LowBound() + i];
        if (!row.IsArray() || row.Count() != 3) bad(QStringLiteral("row %1").arg(i + 1));
        const int rl = row.LowBound();
        const int status = row[rl].ToInt();
        if (status < usUnmodified || status > usDeleted)
            bad(QStringLiteral("row %1 has status %2").arg(i + 1).arg(status));
        const uint32_t slot = store->Alloc(TRecordStore::skRecord);
        fill(slot, row[rl + 1], i + 1);
        store->Status[slot] = uint8_t(status);
        store->Natural.push_back(slot);
        if (status != usUnmodified) {
            store->ChangeCount++;
            // Changes are logged in row order, so a restored dataset sends them in natural order
            // and not in the order they were first made.
            store->LogFirstChange(slot);
            if (!row[rl + 2].IsNull()) {
                const uint32_t orig = store->Alloc(TRecordStore::skOriginal);
                fill(orig, row[rl + 2], i + 1);
                store->Orig[slot] = orig;
            } else if (status == usModified) {
                // BuildDelta reads the original row of a modified record without testing for it,
                // so such a row cannot be let in without one.
                bad(QStringLiteral("modified row %1 has no original values").arg(i + 1));
            }
        }
    }
    Close();
    d->store = store;
    d->allFetched = true;
    Open();
}

// ---- Clone cursors -------------------------------------------------------------------------------------------

void TClientDataSet::CloneCursor(TClientDataSet *source, bool reset, bool keepSettings)
{
    if (!source || !source->Active()) Error(QStringLiteral("Cannot clone the cursor of a closed dataset"));
    source->d->EnsureView();
    // The source's place is remembered before this dataset closes, to be found again in the
    // clone's own view.
    const TBookmark at = source->GetBookmark();
    Close();
    // Both cursors now use the same records. The clone itself fetches nothing; packets the source
    // reads later reach it through the source's notices.
    d->store = source->d->store;
    d->allFetched = true;
    if (reset) {
        d->indexFieldNames.clear();
        d->indexName.clear();
        d->filterText.clear();
        d->filtered = false;
    } else if (!keepSettings) {
        // By default the source's index and filter are copied. With keepSettings the clone's own
        // ones stay, and with reset it has neither.
        d->indexFieldNames = source->d->indexFieldNames;
        d->indexName = source->d->indexName;
        d->indexDefs = source->d->indexDefs;
        d->filterText = source->d->filterText;
        d->filtered = source->d->filtered;
    }
    Open();
    if (!reset && !at.IsEmpty()) {
        // The record may be hidden by the clone's filter; the cursor then stays where Open put it.
        const int pos = d->Find(at.Id);
        if (pos >= 0 && pos != CurrentPos()) {
            SetCurrent(pos);
            SetBofEof(false, false);
            DataEvent(deDataSetChange);
        }
    }
}

// ---- Index ---------------------------------------------------------------------------------------------------

const QString &TClientDataSet::IndexFieldNames() const
{
    return d->indexFieldNames;
}
const QString &TClientDataSet::IndexName() const
{
    return d->indexName;
}
TIndexDefs &TClientDataSet::IndexDefs()
{
    return d->indexDefs;
}

static void applyIndex(TClientDataSet *ds, TClientDataSet::Impl *d, const QString &names, const QString &indexName)
{
    const QString oldNames = d->indexFieldNames, oldName = d->indexName;
    // ParseIndex reads the names from these members, so they are set first and put back if
    // anything below raises. On a closed dataset they are just stored and resolved at open.
    d->indexFieldNames = names;
    d->indexName = indexName;
    if (!ds->Active()) return;
    try {
        int grouping = 0;
        auto idx = d->ParseIndex(&grouping);
        ds->CheckBrowseMode();
        d->CheckFetchFailure();
        // The remaining records are read before the index is changed, still under the old one. The
        // new index is taken over once nothing more can raise, so names and parsed columns stay in
        // step.
        if (d->fetchOnDemand && d->packetRecords != 0 && !ds->AllFetched()) d->FetchRest();
        d->idx = std::move(idx);
        d->groupingLevel = grouping;
    } catch (...) {
        d->indexFieldNames = oldNames;
        d->indexName = oldName;
        throw;
    }
    d->RebuildKeepingCurrent();
    ds->DataEvent(deDataSetChange);
}

void TClientDataSet::SetIndexFieldNames(const QString &names)
{
    applyIndex(this, d.get(), names, QString());
}

void TClientDataSet::SetIndexName(const QString &name)
{
    applyIndex(this, d.get(), QString(), name);
}

TGroupPosInds TClientDataSet::GetGroupState(int level) const
{
    CheckActive();
    d->EnsureView();
    const int pos = CurrentPos();
    const int n = int(d->view.size());
    if (pos < 0 || pos >= n) return 0;
    // A level beyond the index uses all its columns. At level 0 the whole view is one group, with
    // borders only at its ends.
    const size_t levels = size_t(std::clamp(level, 0, int(d->idx.size())));
    TGroupPosInds r = 0;
    // A group begins where the leading columns differ from the record before. For keys A, A, B at
    // level 1 the first record is gbFirst, the second gbLast, and the third both at once.
    const bool first =
        pos == 0 || (levels > 0 && d->CompareIdx(d->view[size_t(pos - 1)], d->view[size_t(pos)], levels) != 0);
    const bool last =
        pos == n - 1 || (levels > 0 && d->CompareIdx(d->view[size_t(pos)], d->view[size_t(pos + 1)], levels) != 0);
    if (first) r |= gbFirst;
    if (last) r |= gbLast;
    if (!first && !last) r |= gbMiddle;
    return r;
}

// ---- Key search ----------------------------------------------------------------------------------------------

void TClientDataSet::SetKey()
{
    CheckBrowseMode();
    if (d->idx.empty()) Error(QStringLiteral("Dataset '%1' has no index for a key search").arg(Name()));
    // The slot is reused from search to search and cleared each time, so no value of an earlier
    // search remains.
    if (d->keySlot == None) d->keySlot = d->store->Alloc(TRecordStore::skBuffer);
    for (int c = 0; c < d->store->ColCount(); ++c) d->store->SetNull(c, d->keySlot);
    SetState(dsSetKey);
    DataEvent(deDataSetChange);
}

bool TClientDataSet::GotoKey()
{
    if (State() != dsSetKey) Error(QStringLiteral("Dataset '%1' is not in key search mode (SetKey)").arg(Name()));
    QList<TField *> fields;
    QList<Variant> values;
    // Every index column takes part in the search, and one that was not set is searched with the
    // null SetKey put there.
    for (const IdxCol &c : d->idx) {
        TField *f = nullptr;
        for (TField *x : Fields())
            if (x->FieldNo() == c.col) f = x;
        if (!f) Error(QStringLiteral("Index field %1 is not a field of dataset '%2'").arg(c.col).arg(Name()));
        fields.append(f);
        values.append(d->store->GetVariant(c.col, d->keySlot));
    }
    CheckBrowseMode();
    DoBeforeScroll();
    // Options 0 ask for whole values with case respected. If a text column of the index ignores
    // case the comparisons differ, and FindRecord scans the view instead of using the index.
    const int pos = FindRecord(fields, values, 0);
    if (pos < 0) return false;
    SetCurrent(pos);
    SetBofEof(false, false);
    DataEvent(deDataSetChange);
    DoAfterScroll();
    return true;
}

bool TClientDataSet::FindKey(const QList<Variant> &values)
{
    CheckActive();
    // Fewer values than index fields are accepted; the remaining fields keep the null from SetKey.
    if (values.size() > int(d->idx.size()))
        Error(QStringLiteral("FindKey: %1 values for %2 index fields").arg(values.size()).arg(d->idx.size()));
    SetKey();
    try {
        for (int i = 0; i < values.size(); ++i) {
            for (TField *f : Fields())
                if (f->FieldNo() == d->idx[size_t(i)].col) f->SetValue(values[i]);
        }
    } catch (...) {
        // A value its field refuses must not leave the dataset in key search mode.
        Cancel();
        throw;
    }
    return GotoKey();
}

// ---- Filter --------------------------------------------------------------------------------------------------

const QString &TClientDataSet::Filter() const
{
    return d->filterText;
}
bool TClientDataSet::Filtered() const
{
    return d->filtered;
}

void TClientDataSet::SetFilter(const QString &f)
{
    if (f == d->filterText) return;
    if (Active() && d->filtered) {
        // Parsed before anything is changed, so a faulty text raises with the old filter still in
        // force.
        auto expr = TFilterExpr::Parse(f, *d->store, [this](const QString &n) { return d->ColOf(n); });
        CheckBrowseMode();
        d->EnsureView();
        d->filterText = f;
        d->filter = std::move(expr);
        if (d->sortedValid)
            d->FilterSorted();   // the index order is kept: no sort
        else
            d->RebuildView();
        // The old position means nothing in the newly filtered view, so the cursor goes to the
        // first record.
        SetCurrent(d->view.empty() ? -1 : 0);
        First();
        return;
    }
    // The filter is off, so the result is thrown away; parsing just reports a faulty text now
    // instead of when the filter is switched on.
    if (Active()) TFilterExpr::Parse(f, *d->store, [this](const QString &n) { return d->ColOf(n); });
    d->filterText = f;
}

void TClientDataSet::SetFiltered(bool v)
{
    if (v == d->filtered) return;
    if (!Active()) {
        d->filtered = v;
        return;
    }
    std::unique_ptr<TFilterExpr> expr;
    if (v) expr = TFilterExpr::Parse(d->filterText, *d->store, [this](const QString &n) { return d->ColOf(n); });
    CheckBrowseMode();
    // The view is about to become the kept index order, so changes by other cursors have to be
    // merged into it first.
    d->EnsureView();
    // With an index the order of every live record is kept across the switch, so neither way sorts again: on, the
    // unfiltered view (already in index order) is kept and filtered; off, the kept order comes back.
    const bool keepOrder = !d->idx.empty();
    if (keepOrder && v) {
        // The two arrays swap roles at each switch, so switching again allocates nothing.
        d->sorted.swap(d->view);
        d->sortedValid = true;
        d->sortedChanged.clear();
    }
    // Both members are set before FilterSorted or RebuildView runs, because Passes reads them.
    d->filtered = v;
    d->filter = std::move(expr);
    if (keepOrder && v) {
        d->FilterSorted();
    } else if (keepOrder && d->sortedValid) {
        // Records that changed while the filter was on are put in their places before the kept
        // order becomes the view again. The filter argument is false since hidden records are to
        // be shown now.
        d->MergeChanged(d->sorted, d->sortedChanged, false);
        d->view.swap(d->sorted);
        d->DropSorted();
        d->changed.clear();
        d->viewDirty = d->viewStale = false;
        for (TAggregate *a : d->AggItems()) a->m_dirty = true;
    } else {
        d->RebuildView();
    }
    SetCurrent(d->view.empty() ? -1 : 0);
    First();
}

// ---- Aggregates ----------------------------------------------------------------------------------------------

TAggregates &TClientDataSet::Aggregates()
{
    return d->aggregates;
}
bool TClientDataSet::AggregatesActive() const
{
    return d->aggregatesActive;
}

void TClientDataSet::SetAggregatesActive(bool v)
{
    if (v == d->aggregatesActive) return;
    d->aggregatesActive = v;
    if (!v) {
        d->UnbindAggregates();
        return;
    }
    try {
        d->BindAggregates();
    } catch (...) {
        // One faulty expression switches all aggregates of the dataset off again, including those
        // already bound in this call.
        d->aggregatesActive = false;
        d->UnbindAggregates();
        throw;
    }
}
