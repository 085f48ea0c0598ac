// Tree views of self-referencing datasets (unit uCorvanUtils): records point to their parent through "Parent_Id"
// (Null at the top level) and are identified by "Id". The routines build a tree control from such a dataset,
// clear and rebuild it, find a node by its key, delete a record with its whole subtree, locate a record by a
// field's text and fill a drop-down with the tree's nodes indented by level.
//
// Every node the builder makes carries its record's key (TTreeNodeKey, TreeNodeKey()): a whole number for a key
// field that is not a text field, else at most 32 characters of the text. The key blocks belong to the tree view
// (freed by ClearDBTreeView, at the latest with the tree view itself), never to the caller.
//
// Broken parent links never make the routines loop: a record is placed once, and records that cannot be reached
// from the top level (their parent is missing, or they lie in a cycle of parents) are placed at the top level with
// what lies below them, so they stay visible and can be given a proper parent. DeleteTree deletes a record below
// which a cycle closes only once.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Object.h"

#include <QtCore/QString>

#include <functional>

class TCustomComboBox;
class TDataSet;
class TTreeNode;
class TTreeView;

// The key block of a tree node.
class STEMWERK_API TTreeNodeKey : public TObject {
public:
    static constexpr int MaxTextKey = 32;
    bool IsText = true;
    int IntKey = 0;
    QString TextKey;   // at most MaxTextKey characters
    // The key as text (a whole number in decimals).
    QString Text() const { return IsText ? TextKey : QString::number(IntKey); }
    QString ClassName() const override { return QStringLiteral("TTreeNodeKey"); }
};

using TTreeNodeBuilt = std::function<void(TDataSet *DataSet, TTreeNode *Node)>;

// Builds the tree of DataSet's records into TreeView under its present nodes (see the file's comment): the node of
// a record shows DisplayField, followed by " (" + Id + ")" with ShowId; its key is KeyField's value. ExtraFilter is
// added to the dataset's filter while the records are read (a text joined to it, e.g. " AND Kind = 1"); the
// dataset's filter, position and after-scroll handler are put back afterwards. OnNode runs for the node of each
// record with a key that is no text, the dataset standing on the record. Failures are logged as "DStoTV".
STEMWERK_API void DStoTV(TDataSet *DataSet, TTreeView *TreeView, const QString &KeyField, const QString &ExtraFilter,
                         bool ShowId, const TTreeNodeBuilt &OnNode, const QString &DisplayField);
// Deletes every node of TreeView and frees their key blocks.
STEMWERK_API void ClearDBTreeView(TDataSet *DataSet, TTreeView *TreeView);
// ClearDBTreeView, then DStoTV with the key field "Id", no extra filter and no OnNode.
STEMWERK_API void RedrawDBTreeView(TDataSet *DataSet, TTreeView *TreeView, bool ShowId, const QString &DisplayField);
// The first node in tree order whose key text equals Id exactly: it is selected and it and its ancestors are
// expanded (one level each). nullptr when none.
STEMWERK_API TTreeNode *PosItemById(TTreeView *TreeView, TDataSet *DataSet, const QString &Id);
// Deletes the current record of DataSet and every record below it, children before their parents.
STEMWERK_API void DeleteTree(TDataSet *DataSet);
// Moves DataSet to the first record whose FieldName, as text, equals Value; False when none does. The filter and
// the after-scroll handler stay as they were; errors reach the caller after they are put back.
STEMWERK_API bool OurLocate(TDataSet *DataSet, const QString &FieldName, const QString &Value);
// Fills ComboBox with the text of "str_MainNode" (no node), then every node of TreeView in tree order, each level
// indented by two more blanks; selects the item of Selected, else item 0.
STEMWERK_API void FillTvItems(TCustomComboBox *ComboBox, TTreeView *TreeView, TTreeNode *Selected);

// The node an item of a combo box filled by FillTvItems stands for: nullptr for the top-level item, an index
// outside the list or a node no longer in the tree.
STEMWERK_API TTreeNode *TvItemNode(TCustomComboBox *ComboBox, int Index);
// The index of Node's item in a combo box filled by FillTvItems (0, the top-level item, for nullptr); -1 when
// the box has no item of it.
STEMWERK_API int TvItemIndex(TCustomComboBox *ComboBox, TTreeNode *Node);
// The key block of Node, nullptr when it has none.
STEMWERK_API TTreeNodeKey *TreeNodeKeyOf(TTreeNode *Node);
// The key text of Node; empty when it has none.
STEMWERK_API QString TreeNodeKey(TTreeNode *Node);
// Gives Node the text key Key (cut to 32 characters), making its key block when it has none.
STEMWERK_API void SetTreeNodeKey(TTreeNode *Node, const QString &Key);
// Whether Node lies below Ancestor (Node itself is not below itself).
STEMWERK_API bool IsTreeNodeBelow(TTreeNode *Node, TTreeNode *Ancestor);
