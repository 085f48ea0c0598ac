// TfBaseBrowseCard (unit uBaseBrowseCard): a list whose records are viewed and changed in their card, the screen
// of the list's FormID + 1: acShowCard (Ctrl+Enter, the "Карта" button's menu, a double click outside the choosing
// modes) opens it for the current row, the insert for a new record (in select-new mode for the list's own opener,
// the list closing itself), copy as new for a copy of the current row. A scanned document number filters the list
// on it and opens the card of the one document found.
//
// TfBaseBrowseCardNoDelete changes nothing from the list itself: edit, delete and insert stay off; the card still
// opens.
#pragma once

#include "base/formbases/BaseBrowse.h"

class STEMWERK_API TfBaseBrowseCard : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;

    CORVAN_DECLARED(TAction, acShowCard);
    CORVAN_DECLARED(TPopupMenu, pmCard);
    CORVAN_DECLARED(TMenuItem, miCard);
    CORVAN_DECLARED(TAdvGlowButton, btnCard);

    virtual void acShowCardExecute(TObject *Sender);
    // Shows pmCard at the button.
    virtual void btnCardClick(TObject *Sender);
    void dbgMasterDblClick(TObject *Sender) override;
    // Enter on a row opens its card outside the selection modes (in them it chooses, as the base screen has it).
    void dbgMasterKeyDown(TObject *Sender, Word &Key, TShiftState Shift) override;
    void acInsertRecordExecute(TObject *Sender) override;
    void acCopyNewExecute(TObject *Sender) override;
    void FormKeyPress(TObject *Sender, QChar &Key) override;
    virtual void FormUnDock(TObject *Sender) {}

    // True: the list's edit, delete and insert are on whenever the master may be changed (the edit and delete
    // check the list's rights when run; the insert leaves the right to the card).
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    // A scanned document number: the list is filtered on it; one document found opens its card.
    void BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType) override;
};

class STEMWERK_API TfBaseBrowseCardNoDelete : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    // False: edit, delete and insert stay off.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
};
