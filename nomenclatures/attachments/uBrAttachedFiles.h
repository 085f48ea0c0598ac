// The attached files of one record (FormID 2990): an editable grid of the record's files with a preview of
// pictures beside it; the grid shows each row's file-type icon and the open and save glyphs as pictures of the
// image list ilAttImages. "Добави файл" reads a file into the current row (its bytes, name and the icon of its
// type), "Запази файл" writes the row's file where the user says; a double click on the preview column opens the
// file with the desktop's program for its type, from the session's private folder. The file travels with the
// screen's data request and save.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGrid.h"

class TAdvGlowButton;
class TImage;
class TImageList;
class TPanel;
class TSplitter;

class LEXICOR_API TfBrAttachedFiles : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfBrAttachedFiles() override;

    CORVAN_DECLARED(TAdvGlowButton, btnFunctions);
    CORVAN_DECLARED(TPopupMenu, pmFunctions);
    CORVAN_DECLARED(TMenuItem, miLoadFile);
    CORVAN_DECLARED(TMenuItem, miSaveFile);
    CORVAN_DECLARED(TPanel, pSideHolder);
    CORVAN_DECLARED(TSplitter, sFloat);
    CORVAN_DECLARED(TImage, imgPreview);
    // The grid's pictures: the preview and save glyphs, then the rows' icons.
    TImageList *ilAttImages = nullptr;

    // The design-time images of the grid's image list (preview and save glyphs) before the rows' icons.
    static constexpr int prPreloadedIcons = 2;

    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    void FormCreate(TObject *Sender) override;
    // A file belongs to a record: opened without one (from the menu), the screen adds no row.
    void acInsertRecordExecute(TObject *Sender) override;
    void CustomUpdateActionState() override;
    // Whether the screen was opened for one record (its Document_id among the default values).
    bool HasRecord() const;
    // The dataset's guard before a new row (also one the grid's own keys start): none without a record.
    void cdsMasterBeforeInsertGuard(TDataSet *DataSet);
    void acRefreshExecute(TObject *Sender) override;
    // Saves, then loads the icons again: the server numbers the saved rows' image indexes anew. A new row the user
    // left untouched is dropped first, not saved.
    void acSaveExecute(TObject *Sender) override;
    // A row is written only with its file and its name: a new row left untouched (neither) is dropped; a row with
    // one of the two is refused with a message naming the other, and stays as it is.
    void CDS_BeforePost(TDataSet *DataSet) override;
    // A new row that has neither a file nor a name yet.
    bool IsUntouchedNewRow() const;
    // The refusal of the current row (empty: it may be written): what of the file and its name is missing.
    QString MissingOfRow() const;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    void cdsMasterAfterScroll(TDataSet *DataSet) override;
    void dbgMasterDblClick(TObject *Sender) override;
    void GetFormSettings() override;
    void SaveFormSetings() override;
    virtual void miLoadFileClick(TObject *Sender);
    virtual void miSaveFileClick(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);

    // The preview of the current row: its picture when its name's extension is one of a picture kind and it has
    // content, else none. Content that does not decode as its extension says raises the reader's error (the
    // preview is cleared first).
    void LoadPreview();
    // The rows' icons from their IconData into the image list after the design-time images, each at the index its
    // row's IconIndex names; the grid is drawn again.
    void LoadIcons();
    // Writes the current row's file into the session's private folder and asks the desktop to open it; the path
    // written (empty when the row has no file or it could not be written).
    QString OpenCurrentFile();

private:
    // The icon, open and save columns shown as pictures of ilAttImages.
    void showImageColumns();
    // The current row's icon shown at once after its file was read: a row without an image index gets the next
    // free one; the icons are loaded again.
    void showCurrentIcon();
    // LoadIcons with the icon at CurrentIndex given (-1: none).
    void loadIcons(int CurrentIndex, const QByteArray &CurrentIcon);
};
