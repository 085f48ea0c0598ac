// TfBaseEditTreeView (unit uBaseEditTreeView): the edit screen of a self-referencing table shown as a tree. Each
// record has a text code Id, a description (the field of dbedDescr, Caption unless a screen names another) and the
// code of its parent in Parent_Id (Null at the top level); some tables also keep SubIndex, the position among the
// siblings. The tree tvMain on the left mirrors the master dataset, which is read whole (no packets); the right side
// edits the current record and moves it under another parent through cbParents, which lists the top level
// ("str_MainNode") and every node indented by level.
//
// The tree follows the dataset after every open, refresh, cancel and save; a node is added on insert, retitled
// after a post and moved on a parent change. Deleting takes the record's whole subtree and saves at once. A node
// is never moved under itself or one of its descendants, and moving and deleting need the user's edit and delete
// rights on the screen. The table and field filters do nothing here.
#pragma once

#include "base/forms/BaseEdit.h"

class TComboBox;
class TDBEdit;
class TPanel;
class TSplitter;
class TTreeNode;
class TTreeView;

class STEMWERK_API TfBaseEditTreeView : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
    void AfterConstruction() override;

    CORVAN_DECLARED(TPanel, Panel1);
    CORVAN_DECLARED(TTreeView, tvMain);
    CORVAN_DECLARED(TSplitter, splitter);
    CORVAN_DECLARED(TPanel, pMainPlaceholder);
    CORVAN_DECLARED(TDBEdit, dbedId);
    CORVAN_DECLARED(TDBEdit, dbedDescr);
    CORVAN_DECLARED(TComboBox, cbParents);

    // Moves the selected record under the parent chosen in cbParents.
    virtual void cbParentsChange(TObject *Sender);
    void FormCreate(TObject *Sender) override;
    // Loads the whole hierarchy; a filter whose first row names a field ending in ".Id" opens on that record.
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void acInsertRecordExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;
    void acRefreshExecute(TObject *Sender) override;
    void acCancelExecute(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    void acTableFilterExecute(TObject *Sender) override {}
    void acFieldFilterExecute(TObject *Sender) override {}
    virtual void Button1Click(TObject *Sender);
    virtual void tvMainChanging(TObject *Sender, TTreeNode *Node, bool &AllowChange);
    virtual void tvMainDblClick(TObject *Sender);
    virtual void dbedIdEnter(TObject *Sender) {}
    virtual void cdsMasterAfterOpen(TDataSet *DataSet);
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    virtual void cdsMasterBeforeEdit(TDataSet *DataSet);
    virtual void cdsMasterAfterPost(TDataSet *DataSet);
    virtual void cdsMasterAfterScroll(TDataSet *DataSet);
    // A data edit in focus: the base screen's search; otherwise a search for a code over the master.
    void FindDialogExecute(const QString &Value) override;

protected:
    // The master's field shown as the node's text: the data field of dbedDescr.
    QString descriptionField() const;
    // Builds the tree and cbParents again from the master and stands on the current record's node.
    void redrawTree();
    // Selects Node from the program: the change of selection is not a user's move (no post, no locate).
    void selectNode(TTreeNode *Node);
    // Shows Parent's entry in cbParents (the top level for nullptr).
    void showParentEntry(TTreeNode *Parent);
    // The node of the current record, selected with its ancestors expanded.
    TTreeNode *positionOnCurrent();
    QString currentId() const;
    void errorBox(const char *Key, const QString &Suffix = QString());

private:
    bool m_syncing = false;
};
