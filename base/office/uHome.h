// TfHome (unit uHome): a tile start page, "Начало". A row of module tiles at the top and one page per module with a
// tile for every screen of that module's navigation tree, grouped under bold headings: the top-level screens first,
// then each folder's screens under the folder's caption. The pages are built from the session's navigation-tree rows
// (the data module's tree dataset), whose filter and order are put back after each page is read. A module tile
// shows its page; a screen tile brings the screen's open window to the front or opens it. No menu or command opens
// this form; a shell that wants a start page creates it.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/ui/Forms.h"

#include <QtCore/QList>

#include <memory>

class TButton;
class TLabel;
class TPanel;
class TScrollBox;

class STEMWERK_API TFormItem {
public:
    QString Id;
    int ModuleId = 0;
    QString ParentId;
    int SubIndex = 0;
    bool isReport = false;
    int FormId = 0;
    QString FormClass;
    QString Caption;
    TButton *Button = nullptr;
    // Present for a group entry (FormId 0).
    std::unique_ptr<QList<std::shared_ptr<TFormItem>>> SubItems;
};

class STEMWERK_API TModule {
public:
    int Id = 0;
    TScrollBox *FPanel = nullptr;   // the page: scrolls up and down when its tiles reach below the window
    TLabel *FLabel = nullptr;
    QList<std::shared_ptr<TFormItem>> FForms;
    // The group headings laid out on the page.
    QList<TLabel *> FGroupLabels;
    bool Visible() const;
    void SetVisible(bool v);
};

class STEMWERK_API TfHome : public TForm {
public:
    explicit TfHome(TComponent *AOwner);
    ~TfHome() override;

    static constexpr int ModuleCount = 15;
    static constexpr int TileWidth = 120;
    static constexpr int TileHeight = 80;
    // The menu panel's width when the window has room for it; a narrower window narrows it.
    static constexpr int MenuWidth = 860;
    static QString ModuleHeading(int Id);

    QList<std::shared_ptr<TModule>> Modules;
    TPanel *pBackground = nullptr;
    TPanel *pMenu = nullptr;
    TPanel *pModuleTiles = nullptr;
    QList<TButton *> ModuleTiles;

    // The module tile's click: its page shown, the others hidden.
    void ModuleTileClick(TObject *Sender);
    // A screen tile's click: the open window of the FormID to the front, else the screen opened.
    void ButtonOnClick(TObject *Sender);
    void pBackgroundResize(TObject *Sender);

private:
    void createModule(int Id);
    void loadEntries(TModule &Module);
    void layOut(TModule &Module);
    int m_laidOutWidth = 0;   // the menu width the pages were laid out for
};
